#pragma once

// The drop files greldock-door refuses, one table that the reader's own tests,
// the built greldock-door and greldock-check --dropfile all run through.

#include <cerrno>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host_error.h"

namespace greldock::testing {

struct DropFileRefusal {
    // How the drop file stands in the tree: its bytes in a file, no file at
    // all, or a directory in its place (the last two cannot be read at all).
    enum class Kind { Bytes, Missing, Directory };
    const char* label;
    std::string path;  // below the drive's directory
    std::string bytes;
    std::size_t line;        // the line the refusal names; 0 for the whole file
    std::string reasonPart;  // words the reason holds
    Kind kind = Kind::Bytes;
};

inline void PrintTo(const DropFileRefusal& refusal, std::ostream* out) {
    *out << refusal.label;
}

inline std::string crlfJoined(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// A DOOR32.SYS with one line changed.
inline std::string door32With(std::size_t line, const std::string& value) {
    std::vector<std::string> lines{"0",   "0",  "2400", "Example BBS", "1", "Pat",
                                   "Pat", "10", "60",   "1",           "1"};
    lines[line - 1] = value;
    return crlfJoined(lines);
}

inline std::string tribbsWithUserNumber(const std::string& number) {
    std::vector<std::string> lines(20, "x");
    lines[0] = number;
    lines[3] = "10";
    return crlfJoined(lines);
}

inline const std::vector<DropFileRefusal>& dropFileRefusals() {
    using Kind = DropFileRefusal::Kind;
    static const std::vector<DropFileRefusal> cases = {
        {"missing", "node1/none.sys", "", 0, "cannot be read: " + hostErrorText(ENOENT),
         Kind::Missing},
        {"directory", "node1/dir.sys", "", 0, "cannot be read: " + hostErrorText(EISDIR),
         Kind::Directory},
        {"empty", "node1/door.sys", "", 0, "is empty"},
        {"only_an_end_of_file_mark", "node1/door32.sys", "\x1a", 0, "is empty"},
        {"nul_bytes", "node1/door.sys", std::string("COM1:\r\n2400\r\n\0\0\0\0", 17), 3,
         "binary data (byte 0)"},
        {"escape_byte", "node1/door32.sys", door32With(6, "Pat\x1b[2J"), 6,
         "binary data (byte 27)"},
        {"far_too_few_lines_door_sys", "node1/door.sys", crlfJoined({"COM1:", "2400", "8", "1"}), 5,
         "ends after 4 lines, and a DOOR.SYS (31-line form) has at least 26"},
        {"far_too_few_lines_lf", "node1/door.sys", "COM1:\n2400\n8\n1\n", 5,
         "missing: the file ends after 4 lines"},
        {"far_too_few_lines_tribbs_sys", "node1/tribbs.sys",
         crlfJoined(std::vector<std::string>(18, "1")), 19,
         "ends after 18 lines, and a TRIBBS.SYS has at least 19"},
        {"door32_sys_one_line_short", "node1/door32.sys",
         door32With(1, "0").substr(0, door32With(1, "0").rfind("1\r\n")), 11, "at least 11"},
        {"user_number_climbs_out", "node1/tribbs.sys", tribbsWithUserNumber("..\\..\\x"), 1,
         "does not make a DOS file name (..\\..\\x.BBS)"},
        {"user_number_nine_characters", "node1/tribbs.sys", tribbsWithUserNumber("123456789"), 1,
         "does not make a DOS file name (123456789.BBS)"},
        {"user_number_with_a_slash", "node1/tribbs.sys", tribbsWithUserNumber("a/b"), 1,
         "does not make a DOS file name"},
        {"user_number_with_a_dot", "node1/tribbs.sys", tribbsWithUserNumber("1.2"), 1,
         "does not make a DOS file name"},
        {"user_number_empty", "node1/door32.sys", door32With(5, "  "), 5,
         "user record number is empty"},
        {"user_number_a_word", "node1/door32.sys", door32With(5, "LOGON"), 5,
         "the user record number \"LOGON\" is not a plain number"},
        {"level_empty", "node1/door32.sys", door32With(8, ""), 8,
         "the security level \"\" is not a number"},
        {"level_a_word", "node1/door32.sys", door32With(8, "Sysop"), 8,
         "the security level \"Sysop\" is not a number"},
        {"dorinfo", "node1/DORINFO1.DEF", crlfJoined(std::vector<std::string>(13, "1")), 0,
         "choose DOOR32.SYS or DOOR.SYS"},
        {"dorinfo_short", "node1/DORINFO1.DEF", "SOME BBS\r\n", 0, "choose DOOR32.SYS or DOOR.SYS"},
        {"dorinfo_lower_case", "node1/dorinfo2.def", "", 0, "DORINFOx.DEF does not carry"},
        // A DORINFOx.DEF under another name, 12 lines as one writer leaves it.
        {"dorinfo_shape_under_another_name", "node1/dropfile",
         crlfJoined({"THE BOARD", "SAM", "SYSOP", "COM1", "38400 BAUD,N,8,1", " 0", "JANE", "DOE",
                     "TINYTOWN, ST", "1", "10", "60"}),
         0, "has the shape of a DORINFOx.DEF"},
        {"line_longer_than_a_text_value", "node1/door32.sys",
         door32With(6, std::string(32768, 'a')), 6, "longer than 32767 bytes"},
    };
    return cases;
}

}  // namespace greldock::testing
