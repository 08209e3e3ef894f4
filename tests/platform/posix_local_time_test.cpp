// The door's own reckoning of local time against the C library's localtime,
// for every zone file of the machine and for POSIX rules given in TZ.

#include "platform/posix_local_time.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace greldock::testing {
namespace {

const char* const zoneDirectory = "/usr/share/zoneinfo";

// Sets TZ for the library, or unsets it.
void useSetting(const char* tz) {
    if (tz == nullptr)
        unsetenv("TZ");
    else
        setenv("TZ", tz, 1);
    tzset();
}

// What localtime gives under the TZ set, in the same fields.
LocalTime libraryLocalTime(long long moment) {
    time_t when = static_cast<time_t>(moment);
    tm fields{};
    localtime_r(&when, &fields);
    LocalTime local;
    local.year = fields.tm_year + 1900LL;
    local.month = fields.tm_mon + 1;
    local.day = fields.tm_mday;
    local.hour = fields.tm_hour;
    local.minute = fields.tm_min;
    local.second = fields.tm_sec;
    local.offsetSeconds = fields.tm_gmtoff;
    return local;
}

std::string shown(const LocalTime& local) {
    std::ostringstream text;
    text << local.year << '-' << local.month << '-' << local.day << ' ' << local.hour << ':'
         << local.minute << ':' << local.second << " offset " << local.offsetSeconds;
    return text.str();
}

// The span of moments the library can convert here: 1902 to 2038 where a
// time_t has 32 bits.
constexpr long long earliest = -2147483647LL;
constexpr long long latest = sizeof(time_t) >= 8 ? 4102444800LL : 2147483647LL;

// Seeded moments from 1902 on, with the seconds about each change of offset
// the library's own conversion shows from 1970 to 2040, looked for four weeks
// apart.
std::vector<long long> momentsFor(std::mt19937_64& random) {
    constexpr long long step = 86400LL * 28;
    std::vector<long long> moments;
    std::uniform_int_distribution<long long> span(earliest, latest);
    for (int i = 0; i < 40; ++i) moments.push_back(span(random));
    long long previous = libraryLocalTime(0).offsetSeconds;
    for (long long moment = step; moment < std::min(latest, 2208988800LL); moment += step) {
        long long offset = libraryLocalTime(moment).offsetSeconds;
        if (offset == previous)
            continue;
        previous = offset;
        long long low = moment - step;
        long long high = moment;
        long long before = libraryLocalTime(low).offsetSeconds;
        while (high - low > 1) {
            long long middle = low + (high - low) / 2;
            (libraryLocalTime(middle).offsetSeconds == before ? low : high) = middle;
        }
        for (long long near : {high - 1, high, high + 1}) moments.push_back(near);
    }
    return moments;
}

// Leaves TZ as the test found it.
class LocalTimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
    }
    void TearDown() override { useSetting(saved_ ? saved_->c_str() : nullptr); }

  private:
    std::optional<std::string> saved_;
};

TEST_F(LocalTimeTest, IsTheLibrarysInEveryZoneFile) {
    if (!std::filesystem::is_directory(zoneDirectory))
        GTEST_SKIP() << "no zone files in " << zoneDirectory;
    std::mt19937_64 random(20261225);
    int zones = 0;
    int differing = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(zoneDirectory)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.compare(0, 4, "TZif") != 0)
            continue;
        ++zones;
        std::string path = entry.path().string();
        useSetting(path.c_str());
        for (long long moment : momentsFor(random)) {
            std::optional<LocalTime> ours = localTimeInZoneFile(moment, bytes);
            ASSERT_TRUE(ours.has_value()) << path;
            std::string expected = shown(libraryLocalTime(moment));
            if (shown(*ours) != expected && ++differing <= 10)
                ADD_FAILURE() << path << " at " << moment << ": " << shown(*ours)
                              << " where localtime gives " << expected;
        }
    }
    EXPECT_GT(zones, 0);
    EXPECT_EQ(differing, 0);
}

TEST_F(LocalTimeTest, IsTheLibrarysForEachKindOfSetting) {
    const char* settings[] = {
        "",
        "UTC0",
        "CET-1CEST,M3.5.0,M10.5.0/3",
        "EST5EDT,M3.2.0,M11.1.0",
        "<-03>3",
        "<+0330>-3:30",
        "AEST-10AEDT,M10.1.0,M4.1.0/3",
        "NZST-12NZDT,M9.5.0,M4.1.0/3",
        "IST-1GMT0,M10.5.0,M3.5.0/1",
        "XXX3YYY,J60/1,J300/2",
        "XXX3YYY2,59,300/-1",
        "<-02>2<-01>,M3.5.0/-1,M10.5.0/0",
        "EST5EDT",
        "ABC5DEF",
        "ABC5DEF4",
        ":Europe/Berlin",
        "Europe/Berlin",
        "America/Sao_Paulo",
        "/usr/share/zoneinfo/Asia/Kolkata",
        "Not/A_Zone",
        "nonsense",
    };
    // From 2007, when the United States' rules that a rule without dates
    // takes came in, to 2100.
    std::mt19937_64 random(1225);
    std::uniform_int_distribution<long long> span(1167609600LL, latest);
    for (const char* setting : settings) {
        useSetting(setting);
        for (int i = 0; i < 2000; ++i) {
            long long moment = span(random);
            std::string ours = shown(localTimeAt(moment, {std::string(setting), std::nullopt}));
            std::string expected = shown(libraryLocalTime(moment));
            if (ours != expected) {
                ADD_FAILURE() << "TZ=" << setting << " at " << moment << ": " << ours
                              << " where localtime gives " << expected;
                break;
            }
        }
    }
    useSetting(nullptr);
    long long now = static_cast<long long>(time(nullptr));
    EXPECT_EQ(shown(localTimeAt(now, {})), shown(libraryLocalTime(now)));
}

// A zone file of one change, to 3600 seconds ahead at the moment 0, in the
// first form (32-bit times), with the counts given.
std::string smallZoneFile(std::uint32_t transitions, unsigned char typeIndex) {
    std::string bytes = "TZif";
    bytes.append(16, '\0');
    for (std::uint32_t count : {0U, 0U, 0U, transitions, 1U, 4U}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((count >> shift) & 0xff);
    }
    bytes.append(4, '\0');  // the change, at 0
    bytes += static_cast<char>(typeIndex);
    bytes += std::string("\0\0\x0e\x10\0\0", 6);  // 3600 ahead, standard time
    bytes += std::string("CET\0", 4);
    return bytes;
}

TEST(LocalTimeZoneFile, RefusesBytesThatAreNoZoneFile) {
    std::optional<LocalTime> read = localTimeInZoneFile(100, smallZoneFile(1, 0));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->offsetSeconds, 3600);
    EXPECT_EQ(read->hour, 1);
    std::string whole = smallZoneFile(1, 0);
    const std::string notZoneFiles[] = {
        "",
        whole.substr(0, 43),
        whole.substr(0, whole.size() - 1),
        "TZiX" + whole.substr(4),
        smallZoneFile(1, 1),
        smallZoneFile(0xffffffffU, 0),
    };
    for (const std::string& bytes : notZoneFiles)
        EXPECT_FALSE(localTimeInZoneFile(100, bytes).has_value()) << bytes.size() << " bytes";
}

}  // namespace
}  // namespace greldock::testing
