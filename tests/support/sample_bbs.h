#pragma once

// The sample board the end-to-end and records tests share: the caller in its
// drop file and the notice block that caller gives. What the program shows on
// a redirected output is in support/run_screen.h.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace greldock::testing {

// Lines joined with CR LF, the last one too.
inline std::string crlfLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// The fields of the sample caller that tests change; every other field stays
// as the sample has it. Level 10 is the level the sample configuration looks for.
struct SampleCaller {
    std::string userNumber = "57";
    std::string userName = "SAMPLE CALLER";
    std::string level = "10";
    std::string alias = "NIGHT OWL";
};

// The 21 fields of the sample drop file, in file order.
inline std::vector<std::string> sampleDropFields(const SampleCaller& caller = {}) {
    return {caller.userNumber,
            caller.userName,
            "XXXXXXXX",
            caller.level,
            "N",
            "Y",
            "45",
            "555-555-0100",
            "SPRINGFIELD",
            "IL",
            "01/02/70",
            "1",
            "2",
            "14400",
            "19200",
            "Y",
            "Y",
            "N",
            "N",
            caller.alias,
            "N"};
}

// The lines real boards write: city and state on one line as "City, ST", whose
// comma splits it into the two fields, so that 20 lines hold the 21 fields.
inline std::vector<std::string> usualLayoutDropLines(const SampleCaller& caller = {}) {
    std::vector<std::string> lines = sampleDropFields(caller);
    lines[8] += ", " + lines[9];
    lines.erase(lines.begin() + 9);
    return lines;
}

// The drop file, one field a line; fewer lines make a short file.
inline std::string sampleDropFile(const SampleCaller& caller = {}, std::size_t lineCount = 21) {
    std::vector<std::string> fields = sampleDropFields(caller);
    fields.resize(lineCount);
    return crlfLines(fields);
}

// The notice block of a caller at the unvalidated level: 399 bytes for the
// sample caller. The level stands as the program prints a number, with a blank
// for its sign and one behind it.
inline std::string sampleNoticeBlock(const SampleCaller& caller = {}) {
    return crlfLines({"@X0B========================================",
                      "",
                      "@X0BThis user was not validated...",
                      "",
                      "",
                      "@X0BUser #: " + caller.userNumber,
                      "@X0BUser name: " + caller.userName,
                      "@X0BAlias: " + caller.alias,
                      "@X0BBirthdate: 01/02/70",
                      "@X0BSecurity Level:  " + caller.level + " ",
                      "",
                      "@X0BCity & State: SPRINGFIELD, IL",
                      "@X0BPhone: 555-555-0100",
                      "",
                      "@X0BANSI? Y",
                      "@X0BRipscrip? N",
                      "@X0BError correcting connection? Y",
                      "@X0BRTS used? Y",
                      "@X0BNode:  1 ",
                      "@X0BBaud:  14400 ",
                      "",
                      "@PAUSE@"});
}

}  // namespace greldock::testing
