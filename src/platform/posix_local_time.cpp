/*
 * Turns a count of seconds since 1970 UTC into a calendar date, a time of day and an offset,
 * without the C library's time zone code. localTimeAt picks a path from the setting and reads the
 * file whole; parseZoneFile turns its bytes into tables and localTimeIn looks the moment up in
 * them. Where no zone file can be used, the TZ text itself is parsed as a POSIX rule, and UTC is
 * the last resort. Both routes meet in offsetUnderRule, since a zone file may end with such a
 * rule, and in civilFromSeconds. Parsing failures travel up as empty optionals, and no state is
 * kept between calls.
 */
#include "platform/posix_local_time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/posix_calls.h"

namespace greldock {

namespace {

constexpr long long secondsPerDay = 86400;
constexpr long secondsPerHour = 3600;
// A zone file is a few kilobytes; anything much larger is not one.
constexpr std::size_t largestZoneFile = 1 << 20;

// Days from 1970-01-01, negative before it. Years are counted from March so that a leap day comes
// last and shifts no other month. 1970-01-01 becomes year 1969, era 4, year 369 of the era, day
// 306: 4 * 146097 + 135080 - 719468 = 0.
long long daysFromCivil(long long year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are lowered by 399 first to round down:
    // year -1 belongs to era -1, which keeps yearOfEra within 0 to 399.
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long yearOfEra = year - era * 400;
    // March is month 0 and February month 11 here; (153 * m + 2) / 5 gives the days before month
    // m: 0, 31, 61, 92 and so on.
    long long dayOfYear = (153LL * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The caller has already added the offset to seconds; here it is only recorded in the result, so
// adding it again would shift the clock twice.
LocalTime civilFromSeconds(long long seconds, long offset) {
    LocalTime local;
    local.offsetSeconds = offset;
    long long days = seconds / secondsPerDay;
    long long rest = seconds % secondsPerDay;
    // A moment before 1970 leaves a negative remainder. For -1 this gives day -1 and second 86399,
    // which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += secondsPerDay;
        --days;
    }
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, gives
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a year too many.
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long monthIndex = (5 * dayOfYear + 2) / 153;
    local.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    local.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February end the March-based year, so they belong to the next calendar year.
    local.year = yearOfEra + era * 400 + (local.month <= 2 ? 1 : 0);
    local.hour = static_cast<int>(rest / secondsPerHour);
    local.minute = static_cast<int>(rest % secondsPerHour / 60);
    local.second = static_cast<int>(rest % 60);
    return local;
}

bool isLeapYear(long long year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// One end of daylight saving time in a POSIX rule: Jn (1 to 365, no February
// 29), n (0 to 365) or Mm.w.d (day d of week w of month m, week 5 the last),
// at a local time that may be negative or past midnight.
struct RuleDate {
    // 'M', 'J', or 'D' for a plain day number. For 'M', first holds the month; for the other two
    // it holds the day, and week and weekday are unused.
    char kind = 'M';
    int first = 0;
    int week = 0;
    int weekday = 0;
    long time = 2 * secondsPerHour;
};

// Offsets are in seconds. daylightOffset, start and end mean something only while daylight is
// true.
struct PosixZone {
    long standardOffset = 0;  // ahead of UTC
    bool daylight = false;
    long daylightOffset = 0;
    RuleDate start;
    RuleDate end;
};

// A cursor over the rule's text. take leaves the position alone when the character differs, but a
// failed name, number, duration or date may have consumed part of the text, so a caller gives up
// at the first failure instead of trying another form.
class RuleReader {
  public:
    explicit RuleReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return position_ == text_.size(); }
    bool take(char wanted) {
        if (position_ < text_.size() && text_[position_] == wanted) {
            ++position_;
            return true;
        }
        return false;
    }
    bool peekDigitOrSign() const {
        if (position_ >= text_.size())
            return false;
        char next = text_[position_];
        return next == '+' || next == '-' || (next >= '0' && next <= '9');
    }

    // A zone's abbreviation: three or more letters, or anything but '>' in <>.
    bool name() {
        std::size_t start = position_;
        if (take('<')) {
            while (position_ < text_.size() && text_[position_] != '>') ++position_;
            // start is at the '<', so one is taken off the length: in "<+03>" the '>' is at index
            // 4 and the name has 3 characters.
            return position_ - start - 1 >= 3 && take('>');
        }
        while (position_ < text_.size() && isLetter(text_[position_])) ++position_;
        return position_ - start >= 3;
    }

    std::optional<long> number(long largest) {
        std::size_t start = position_;
        long value = 0;
        while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
            value = value * 10 + (text_[position_++] - '0');
            // Checked after each digit, so a long run of digits fails before value can overflow.
            if (value > largest)
                return std::nullopt;
        }
        if (position_ == start)
            return std::nullopt;
        return value;
    }

    // [+|-]hh[:mm[:ss]] in seconds, the sign as written.
    std::optional<long> duration(long largestHours) {
        // The comma operator consumes an optional '+' and yields 1 whether or not it was there.
        long sign = take('-') ? -1 : (take('+'), 1);
        std::optional<long> hours = number(largestHours);
        if (!hours)
            return std::nullopt;
        long seconds = *hours * secondsPerHour;
        // Minutes, then seconds, stopping at the first missing ':'. The sign covers the whole sum:
        // "-5:30" is -(18000 + 1800) = -19800.
        for (long unit : {60L, 1L}) {
            if (!take(':'))
                break;
            std::optional<long> part = number(59);
            if (!part)
                return std::nullopt;
            seconds += *part * unit;
        }
        return sign * seconds;
    }

    std::optional<RuleDate> date() {
        RuleDate date;
        if (take('M')) {
            std::optional<long> month = number(12);
            // Each part is read only if the one before it and its '.' were there, so the single
            // test below covers a failure in any of them.
            std::optional<long> week = take('.') ? number(5) : std::nullopt;
            std::optional<long> weekday = week && take('.') ? number(6) : std::nullopt;
            if (!month || *month < 1 || !week || *week < 1 || !weekday)
                return std::nullopt;
            date = RuleDate{'M', static_cast<int>(*month), static_cast<int>(*week),
                            static_cast<int>(*weekday)};
        } else {
            date.kind = take('J') ? 'J' : 'D';
            std::optional<long> day = number(365);
            if (!day || (date.kind == 'J' && *day < 1))
                return std::nullopt;
            date.first = static_cast<int>(*day);
        }
        if (take('/')) {
            // Up to 167 hours either way, so a change can fall almost a week from the date named.
            std::optional<long> time = duration(167);
            if (!time)
                return std::nullopt;
            date.time = *time;
        }
        return date;
    }

  private:
    static bool isLetter(char byte) {
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

// Accepts the text only if it is consumed to its end. "CET-1CEST,M3.5.0,M10.5.0/3" gives a
// standard offset of 3600, a daylight offset of 7200, a start at the default 02:00 and an end at
// 03:00.
std::optional<PosixZone> parsePosixZone(std::string_view text) {
    RuleReader reader(text);
    PosixZone zone;
    if (!reader.name())
        return std::nullopt;
    std::optional<long> standard = reader.duration(24);
    if (!standard)
        return std::nullopt;
    // POSIX counts hours west of Greenwich.
    zone.standardOffset = -*standard;
    if (reader.atEnd())
        return zone;
    if (!reader.name())
        return std::nullopt;
    zone.daylight = true;
    zone.daylightOffset = zone.standardOffset + secondsPerHour;
    if (reader.peekDigitOrSign()) {
        std::optional<long> daylight = reader.duration(24);
        if (!daylight)
            return std::nullopt;
        zone.daylightOffset = -*daylight;
    }
    if (reader.atEnd()) {
        // No dates given: the rules of the United States since 2007.
        zone.start = RuleDate{'M', 3, 2, 0};
        zone.end = RuleDate{'M', 11, 1, 0};
        return zone;
    }
    if (!reader.take(','))
        return std::nullopt;
    std::optional<RuleDate> start = reader.date();
    // end stays empty when start failed, so testing end alone covers both.
    std::optional<RuleDate> end = start && reader.take(',') ? reader.date() : std::nullopt;
    if (!end || !reader.atEnd())
        return std::nullopt;
    zone.start = *start;
    zone.end = *end;
    return zone;
}

// The day of the year, from 0, that a rule's date falls on.
long long dayOfYear(const RuleDate& date, long long year) {
    // Day J60 is March 1 in every year: index 59 in a common year, 60 in a leap year.
    if (date.kind == 'J')
        return date.first - 1 + (isLeapYear(year) && date.first >= 60 ? 1 : 0);
    if (date.kind == 'D')
        return date.first;
    long long firstOfMonth = daysFromCivil(year, date.first, 1);
    long long firstOfYear = daysFromCivil(year, 1, 1);
    // 1970-01-01 was a Thursday, weekday 4.
    long long weekdayOfFirst = ((firstOfMonth % 7) + 11) % 7;
    // First the weekday's first occurrence in the month, then whole weeks; week 5 may overshoot
    // and is brought back by the loop. For M10.5.0 in 2024, October 1 is a Tuesday: (0 - 2 + 7) %
    // 7 + 28 = 33, past 31 days, so 26, which is October 27.
    long long day = (date.weekday - weekdayOfFirst + 7) % 7 + 7LL * (date.week - 1);
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long long length = monthDays[date.first - 1] + (date.first == 2 && isLeapYear(year) ? 1 : 0);
    while (day >= length) day -= 7;
    return firstOfMonth - firstOfYear + day;
}

// The moment a rule's date is reached on a clock running at `offset`.
long long changeMoment(const RuleDate& date, long long year, long offset) {
    return (daysFromCivil(year, 1, 1) + dayOfYear(date, year)) * secondsPerDay + date.time - offset;
}

long offsetUnderRule(const PosixZone& zone, long long moment) {
    if (!zone.daylight)
        return zone.standardOffset;
    // The year of the moment in UTC decides which year's dates apply.
    long long year = civilFromSeconds(moment, 0).year;
    // Daylight time starts on a clock still showing standard time and ends on one showing daylight
    // time, hence the different offsets. The CET rule above changes at 01:00 UTC both times.
    long long start = changeMoment(zone.start, year, zone.standardOffset);
    long long end = changeMoment(zone.end, year, zone.daylightOffset);
    // When the start falls later in the year than the end, as south of the equator, daylight time
    // runs over the new year and covers both ends of the year. The start moment is included, the
    // end moment is not.
    bool daylight = start < end ? moment >= start && moment < end : moment < end || moment >= start;
    return daylight ? zone.daylightOffset : zone.standardOffset;
}

// Only has checks the bounds; skip, signedNumber and byte rely on the caller having asked first.
// The position must not pass the end, or the unsigned subtraction in has would wrap.
class ZoneFileReader {
  public:
    explicit ZoneFileReader(std::string_view bytes) : bytes_(bytes) {}

    bool has(std::size_t count) const { return bytes_.size() - position_ >= count; }
    void skip(std::size_t count) { position_ += count; }
    std::size_t position() const { return position_; }
    std::string_view rest() const { return bytes_.substr(position_); }

    // Reads a big-endian two's complement number of size bytes: four bytes of ff become -1.
    std::int64_t signedNumber(std::size_t size) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes_[position_ + i]);
        position_ += size;
        // Copies the sign bit into the upper bytes. Eight-byte values need none of this, and a
        // shift by 64 would be undefined.
        if (size < 8 && (value >> (size * 8 - 1)) != 0)
            value |= ~std::uint64_t{0} << (size * 8);
        return static_cast<std::int64_t>(value);
    }
    unsigned byte() { return static_cast<unsigned char>(bytes_[position_++]); }

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

struct ZoneType {
    long offset = 0;
    bool daylight = false;
};

// correction is the total in force from moment on, not the step made by this one record.
struct LeapRecord {
    std::int64_t moment = 0;
    std::int64_t correction = 0;
};

// transitions and typeOfTransition run in parallel, and each entry of the latter is an index into
// types. The lookup's binary search counts on transitions being in ascending order.
struct ZoneFile {
    std::vector<std::int64_t> transitions;
    std::vector<unsigned> typeOfTransition;
    std::vector<ZoneType> types;
    std::vector<LeapRecord> leaps;
    std::optional<PosixZone> rule;  // for moments after the last transition
};

struct Counts {
    std::size_t utIndicators, standardIndicators, leaps, transitions, types, characters;
};

std::optional<Counts> header(ZoneFileReader& reader, char& version) {
    // The header is 44 bytes: the 4-byte mark, the version, 15 bytes that are skipped, and six
    // 4-byte counts.
    if (!reader.has(44) || reader.rest().substr(0, 4) != "TZif")
        return std::nullopt;
    version = reader.rest()[4];
    reader.skip(20);
    Counts counts{};
    // This list follows the order of the counts in the file, so it must not be rearranged.
    for (std::size_t* count : {&counts.utIndicators, &counts.standardIndicators, &counts.leaps,
                               &counts.transitions, &counts.types, &counts.characters}) {
        // No count can pass the file's size, and a smaller bound keeps the
        // sizes reckoned from them within a 32-bit size_t.
        std::int64_t value = reader.signedNumber(4) & 0xffffffff;
        if (value > static_cast<std::int64_t>(largestZoneFile))
            return std::nullopt;
        *count = static_cast<std::size_t>(value);
    }
    // Later code takes types.front() without asking, so a zone has at least one type.
    if (counts.types == 0)
        return std::nullopt;
    return counts;
}

// A transition takes its time plus a one-byte type index; a type takes 6 bytes: offset, daylight
// flag and abbreviation index. Two transitions, two types and 8 characters make 30 bytes with
// 4-byte times and 38 with 8-byte ones.
std::size_t dataSize(const Counts& counts, std::size_t timeSize) {
    return counts.transitions * (timeSize + 1) + counts.types * 6 + counts.characters +
           counts.leaps * (timeSize + 4) + counts.standardIndicators + counts.utIndicators;
}

std::optional<ZoneFile> parseZoneFile(std::string_view bytes) {
    ZoneFileReader reader(bytes);
    char version = 0;
    std::optional<Counts> counts = header(reader, version);
    // One check for the whole block lets the loops below read without checking again.
    if (!counts || !reader.has(dataSize(*counts, 4)))
        return std::nullopt;
    std::size_t timeSize = 4;
    if (version != '\0') {
        // The second part holds the same data with 64-bit times, and the rule after it.
        reader.skip(dataSize(*counts, 4));
        counts = header(reader, version);
        timeSize = 8;
        if (!counts || !reader.has(dataSize(*counts, 8)))
            return std::nullopt;
    }
    ZoneFile zone;
    for (std::size_t i = 0; i < counts->transitions; ++i)
        zone.transitions.push_back(reader.signedNumber(timeSize));
    // The file holds all the times first and then all the type indexes, so the two loops can't be
    // merged.
    for (std::size_t i = 0; i < counts->transitions; ++i)
        zone.typeOfTransition.push_back(reader.byte());
    for (std::size_t i = 0; i < counts->types; ++i) {
        ZoneType type;
        type.offset = static_cast<long>(reader.signedNumber(4));
        type.daylight = reader.byte() != 0;
        reader.skip(1);
        zone.types.push_back(type);
    }
    reader.skip(counts->characters);
    for (std::size_t i = 0; i < counts->leaps; ++i) {
        LeapRecord leap;
        leap.moment = reader.signedNumber(timeSize);
        leap.correction = reader.signedNumber(4);
        zone.leaps.push_back(leap);
    }
    reader.skip(counts->standardIndicators + counts->utIndicators);
    // Checked once here, so that offsetInZoneFile can index types directly.
    for (unsigned type : zone.typeOfTransition) {
        if (type >= zone.types.size())
            return std::nullopt;
    }
    std::string_view footer = reader.rest();
    // The rule stands between two newlines after the 64-bit data. If it is empty or can't be
    // parsed, the file is still used, and its last transition stays in force for later moments.
    if (timeSize == 8 && footer.size() >= 2 && footer[0] == '\n') {
        std::size_t close = footer.find('\n', 1);
        if (close != std::string_view::npos && close > 1)
            zone.rule = parsePosixZone(footer.substr(1, close - 1));
    }
    return zone;
}

long offsetInZoneFile(const ZoneFile& zone, long long moment) {
    if (zone.transitions.empty() || moment < zone.transitions.front()) {
        // Before the first change: the first type that is not daylight saving time.
        auto standard = std::find_if(zone.types.begin(), zone.types.end(),
                                     [](const ZoneType& type) { return !type.daylight; });
        return standard != zone.types.end() ? standard->offset : zone.types.front().offset;
    }
    if (moment >= zone.transitions.back() && zone.rule)
        return offsetUnderRule(*zone.rule, moment);
    auto after = std::upper_bound(zone.transitions.begin(), zone.transitions.end(), moment);
    // upper_bound finds the first transition after the moment, so the one before it is in force.
    // With transitions at 100, 200 and 300, moment 200 gives index 1. The test above for earlier
    // moments keeps this from going below 0.
    auto index = static_cast<std::size_t>(after - zone.transitions.begin()) - 1;
    return zone.types[zone.typeOfTransition[index]].offset;
}

LocalTime localTimeIn(const ZoneFile& zone, long long moment) {
    long offset = offsetInZoneFile(zone, moment);
    // A zone that counts leap seconds: its clock is behind by those passed, and
    // the leap second itself shows as second 60.
    std::int64_t correction = 0;
    bool inLeapSecond = false;
    // Goes from the newest record back to the first one at or before the moment; earlier moments
    // keep a correction of 0.
    for (std::size_t i = zone.leaps.size(); i-- > 0;) {
        if (moment < zone.leaps[i].moment)
            continue;
        correction = zone.leaps[i].correction;
        std::int64_t before = i == 0 ? 0 : zone.leaps[i - 1].correction;
        // Only an added second is shown as 60. With a first record at 78796800 and correction 1,
        // that moment is reckoned as 78796799, 23:59:59 UTC, and the increment below makes it
        // 23:59:60; the next moment is 00:00:00.
        inLeapSecond = moment == zone.leaps[i].moment && correction > before;
        break;
    }
    LocalTime local = civilFromSeconds(moment - correction + offset, offset);
    if (inLeapSecond)
        local.second += 1;
    return local;
}

std::optional<std::string> readZoneFile(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path names a FIFO; the file's
    // kind is judged afterwards on the descriptor.
    long descriptor = withoutInterruption(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (descriptor < 0)
        return std::nullopt;
    int file = static_cast<int>(descriptor);
    struct stat status {};
    std::optional<std::string> bytes;
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::size_t>(status.st_size) <= largestZoneFile) {
        std::string read(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t got = 0;
        // A read may return less than asked, so it is repeated. If the file shrank after fstat,
        // the count falls short and nothing is returned, rather than bytes padded with zeros.
        while (got < read.size()) {
            long count = withoutInterruption(
                [&] { return ::read(file, read.data() + got, read.size() - got); });
            if (count <= 0)
                break;
            got += static_cast<std::size_t>(count);
        }
        if (got == read.size())
            bytes = std::move(read);
    }
    ::close(file);
    return bytes;
}

}  // namespace

std::optional<LocalTime> localTimeInZoneFile(long long moment, std::string_view bytes) {
    std::optional<ZoneFile> zone = parseZoneFile(bytes);
    if (!zone)
        return std::nullopt;
    return localTimeIn(*zone, moment);
}

LocalTime localTimeAt(long long moment, const ZoneSetting& setting) {
    std::string name = setting.tz.value_or("");
    if (setting.tz && name.empty())
        return civilFromSeconds(moment, 0);
    // For a TZ of just ":" the name becomes empty: the path then ends in '/', which gives no
    // regular file, the rule fails to parse, and the result is UTC.
    if (!name.empty() && name.front() == ':')
        name.erase(0, 1);
    // The file is tried before the rule, so a TZ that is both a zone's name and a valid rule takes
    // the file.
    std::string path = !setting.tz ? "/etc/localtime"
                       : !name.empty() && name.front() == '/'
                           ? name
                           : setting.zoneDirectory.value_or("/usr/share/zoneinfo") + "/" + name;
    if (std::optional<std::string> bytes = readZoneFile(path)) {
        if (std::optional<LocalTime> local = localTimeInZoneFile(moment, *bytes))
            return *local;
    }
    // Only a TZ setting has text to parse as a rule; an unusable /etc/localtime leads straight to
    // UTC.
    if (setting.tz) {
        if (std::optional<PosixZone> zone = parsePosixZone(name)) {
            long offset = offsetUnderRule(*zone, moment);
            return civilFromSeconds(moment + offset, offset);
        }
    }
    return civilFromSeconds(moment, 0);
}

}  // namespace greldock
