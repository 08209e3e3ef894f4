// Fuzzes the line reader through the template copy: the input is the template.
// The copy is checked against the copy rules written out plainly in
// support/copy_rules.cpp, and against the invariants that follow from them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "output/template_copy.h"
#include "support/copy_rules.h"
#include "support/drive_files.h"
#include "support/scratch.h"
#include "textio/channel_table.h"
#include "textio/line_reader.h"

using namespace greldock;
using namespace greldock::fuzzing;

namespace {

constexpr int templateChannel = 4;
constexpr int displayChannel = 5;
constexpr char endOfFileByte = 26;

// Checks what must hold without knowing the exact bytes. The line count is the one expectedCopy
// gives for the template; it is not counted from the copy.
void checkInvariants(const std::string& copy, std::string_view templ, std::size_t lines) {
    require(copy.find('\0') == std::string::npos, "the copy holds no NUL");
    require(copy.find(endOfFileByte) == std::string::npos, "the copy holds no byte 26");
    require(copy.empty() || copy.ends_with("\r\n"), "the copy ends in CR LF unless empty");
    // A template of 3 bytes read as one line may give at most 3 + 2 * 1 = 5 bytes.
    require(copy.size() <= templ.size() + 2 * lines, "each line gains at most CR LF");
    // An empty line still counts: its CR LF alone makes the copy non-empty.
    require(copy.empty() == (lines == 0), "the copy is empty only when no line was read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view templ(reinterpret_cast<const char*>(data), size);
    const std::string& drive = scratchDirectory();
    writeHostFile(drive + "/TEMPLATE.TXT", templ);
    DriveFiles files(drive);
    DriveTable drives = DriveTable::fromRoots({{'C', drive}}, drive);
    ChannelTable channels(files, drives);
    // The display file of the input before stays in place: it must be emptied.
    channels.openChannel("C:\\TEMPLATE.TXT", templateChannel, OpenMode::Input);
    channels.openChannel("C:\\OUT.TXT", displayChannel, OpenMode::Output);

    // The failure is kept instead of ending the run, so that the checks on the output file also
    // cover a copy that broke off.
    std::optional<FailureNumber> failure;
    try {
        copyTemplate(channels, templateChannel, displayChannel);
    } catch (const Failure& raised) {
        failure = raised.number();
    }
    ExpectedCopy expected = expectedCopy(templ);
    // Both sides are optional, so a missing failure, an unexpected one and one with another number
    // all break this check.
    require(failure == (expected.tooLong ? std::optional(FailureNumber::IllegalFunctionCall)
                                         : std::nullopt),
            "the copy fails only at a line of more than 32,766 bytes");
    // Only a copy that ran through must have left the template channel at its end.
    if (!failure) {
        LineReader reader(channels);
        require(reader.endOfFile(templateChannel), "the copy stops at the end");
        // Asked twice, since the first question must not change the answer.
        require(reader.endOfFile(templateChannel), "the end stays the end");
        try {
            reader.readLine(templateChannel);
            // Reached only if the read returned instead of raising a Failure.
            require(false, "a line read behind the end fails");
        } catch (const Failure& raised) {
            require(raised.number() == FailureNumber::InputPastEndOfFile, "behind the end: 62");
        }
    }
    // Both channels are closed before the host file is read back, so the comparison sees the
    // finished output.
    channels.closeChannel(templateChannel);
    channels.closeChannel(displayChannel);

    std::string copy = readHostFile(drive + "/OUT.TXT");
    // After a failure too, the file must hold exactly the expected bytes.
    checkInvariants(copy, templ, expected.lines);
    require(copy == expected.bytes, "the copy holds the lines the copy rules give");
    return 0;
}
