// A field or a line far longer than any value the run accepts, from a file
// made up as it is read (nothing that large is ever stored): the read ends as
// a short overlong one does, and the heap never holds more than a bound,
// however long the field.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <variant>

#include "real_host.h"
#include "support/temp_tree.h"
#include "support/tree_files.h"
#include "textio/channel_table.h"
#include "textio/field_reader.h"
#include "textio/line_reader.h"

// The live heap of this test program, counted in every allocation: what a
// read holds at its peak is the peak minus what was live before it.
namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};
constexpr std::size_t sizeHeader = alignof(std::max_align_t);

void* counted(std::size_t size) {
    void* block = std::malloc(size + sizeHeader);
    if (block == nullptr)
        throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    std::size_t live = liveBytes += size;
    std::size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + sizeHeader;
}

void uncounted(void* pointer) noexcept {
    if (pointer == nullptr)
        return;
    char* block = static_cast<char*>(pointer) - sizeHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    liveBytes -= size;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* pointer) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer) noexcept {
    uncounted(pointer);
}
void operator delete(void* pointer, std::size_t /*size*/) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer, std::size_t /*size*/) noexcept {
    uncounted(pointer);
}

namespace greldock::testing {
namespace {

// Far more than a bound, far less than a test should take to read.
constexpr std::uint64_t hugeRun = std::uint64_t{16} << 20;
// What a read may hold at its peak: a text value and a little more.
constexpr std::size_t heldBound = std::size_t{256} << 10;

// A file of a head, one byte repeated, and a tail, made as it is read.
struct MadeUpFile {
    std::string head;
    char fill = 'A';
    std::uint64_t fillCount = hugeRun;
    std::string tail;

    std::uint64_t size() const { return head.size() + fillCount + tail.size(); }
    char at(std::uint64_t offset) const {
        if (offset < head.size())
            return head[static_cast<std::size_t>(offset)];
        offset -= head.size();
        if (offset < fillCount)
            return fill;
        return tail[static_cast<std::size_t>(offset - fillCount)];
    }
};

// The tree's files, with HUGE.TXT read from a made-up file rather than the disk.
class MadeUpFiles final : public TreeFiles {
  public:
    MadeUpFiles(RealFiles& real, const std::string& driveC, MadeUpFile file)
        : TreeFiles(real, driveC), file_(std::move(file)) {}

    HostResult openForReading(const std::string& path) override {
        HostResult opened = TreeFiles::openForReading(path);
        if (opened.ok() && path.ends_with("HUGE.TXT"))
            madeUp_ = static_cast<int>(opened.value);
        return opened;
    }
    HostResult read(int descriptor, void* buffer, std::size_t size) override {
        if (descriptor != madeUp_)
            return TreeFiles::read(descriptor, buffer, size);
        auto count = static_cast<std::size_t>(
            std::min<std::uint64_t>(size, file_.size() - std::min(offset_, file_.size())));
        for (std::size_t i = 0; i < count; ++i)
            static_cast<char*>(buffer)[i] = file_.at(offset_ + i);
        offset_ += count;
        return HostResult::success(static_cast<long>(count));
    }

  private:
    MadeUpFile file_;
    int madeUp_ = -1;
    std::uint64_t offset_ = 0;
};

enum class Read { Text, Int16, Line };

struct HugeCase {
    const char* label;
    MadeUpFile file;
    Read read;
    std::variant<FailureNumber, std::string, std::int16_t> gives;
};

void PrintTo(const HugeCase& huge, std::ostream* out) {
    *out << huge.label;
}

const HugeCase hugeCases[] = {
    {"text_far_too_long",
     {"", 'A', hugeRun, "\r\nNEXT\r\n"},
     Read::Text,
     FailureNumber::IllegalFunctionCall},
    {"quoted_text_without_its_end",
     {"\"", 'A', hugeRun, ""},
     Read::Text,
     FailureNumber::IllegalFunctionCall},
    {"blanks_inside_then_a_byte",
     {"A", ' ', hugeRun, "B\r\n"},
     Read::Text,
     FailureNumber::IllegalFunctionCall},
    {"trailing_blanks_are_not_the_value",
     {"ABC", ' ', hugeRun, "\r\n"},
     Read::Text,
     std::string("ABC")},
    {"leading_tabs_are_not_the_value",
     {"", '\t', hugeRun, "ABC\r\n"},
     Read::Text,
     std::string("ABC")},
    {"number_behind_line_feeds", {"", '\n', hugeRun, "57\r\n"}, Read::Int16, std::int16_t{57}},
    {"radix_number_behind_zeros", {"&H", '0', hugeRun, "1F\r\n"}, Read::Int16, std::int16_t{31}},
    {"decimal_number_far_too_long",
     {"1", '0', hugeRun, "\r\n"},
     Read::Int16,
     FailureNumber::Overflow},
    {"line_far_too_long",
     {"", 'A', hugeRun, "\r\n"},
     Read::Line,
     FailureNumber::IllegalFunctionCall},
};

class HugeField : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugeField, EndsAsAShortOneAndHoldsNoMoreThanABound) {
    const HugeCase& huge = GetParam();
    TempTree tree;
    tree.writeFile("HUGE.TXT", "");
    RealFiles real;
    MadeUpFiles files(real, tree.root(), huge.file);
    DriveTable drives = DriveTable::fromRoots({{'C', tree.root()}}, tree.root());
    ChannelTable channels(files, drives);
    channels.openChannel("C:\\HUGE.TXT", 1, OpenMode::Input);

    std::variant<FailureNumber, std::string, std::int16_t> gave;
    const std::size_t liveBefore = liveBytes.load();
    peakBytes = liveBefore;
    try {
        switch (huge.read) {
            case Read::Text:
                gave = FieldReader(channels, 1).readText();
                break;
            case Read::Int16:
                gave = FieldReader(channels, 1).readInt16();
                break;
            case Read::Line:
                gave = LineReader(channels).readLine(1);
                break;
        }
    } catch (const Failure& failure) {
        gave = failure.number();
    }
    const std::size_t held = peakBytes.load() - liveBefore;
    EXPECT_EQ(gave, huge.gives);
    EXPECT_LT(held, heldBound) << "the read held " << held << " bytes at its peak";
    channels.closeChannel(1);
}

INSTANTIATE_TEST_SUITE_P(FromAMadeUpFile, HugeField, ::testing::ValuesIn(hugeCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

}  // namespace
}  // namespace greldock::testing
