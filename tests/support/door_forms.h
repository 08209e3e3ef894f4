#pragma once

// The drop files of each form a BBS writes, and the classic TRIBBS.SYS each
// converts to, spelled out by hand line by line (without line ends). The
// conversion tests and the tests of the built greldock-door share them.

#include <cstddef>
#include <string>
#include <vector>

namespace greldock::testing {

// The newer DOOR.SYS, 52 lines, a remote caller in colour.
inline const std::vector<std::string> door52Lines{"COM1:",
                                                  "38400",
                                                  "8",
                                                  "2",
                                                  "38400",
                                                  "Y",
                                                  "Y",
                                                  "Y",
                                                  "Y",
                                                  "John Smith",
                                                  "Springfield, IL",
                                                  "217 555-1234",
                                                  "217 555-9876",
                                                  "secret",
                                                  "10",
                                                  "5",
                                                  "01/01/26",
                                                  "3600",
                                                  "60",
                                                  "GR",
                                                  "24",
                                                  "N",
                                                  "1,2,3",
                                                  "1",
                                                  "12/31/26",
                                                  "42",
                                                  "Z",
                                                  "0",
                                                  "0",
                                                  "0",
                                                  "9999",
                                                  "03/15/80",
                                                  "C:\\BBS\\MSGS",
                                                  "C:\\BBS\\FILES",
                                                  "Sysop Sam",
                                                  "Johnny",
                                                  "00:05",
                                                  "Y",
                                                  "N",
                                                  "Y",
                                                  "7",
                                                  "0",
                                                  "01/01/26",
                                                  "10:00",
                                                  "10:05",
                                                  "32768",
                                                  "0",
                                                  "0",
                                                  "0",
                                                  "A note",
                                                  "0",
                                                  "0"};

inline const std::vector<std::string> door52Expected{"42",
                                                     "John Smith",
                                                     "",
                                                     "10",
                                                     "N",
                                                     "Y",
                                                     "60",
                                                     "217 555-1234",
                                                     "Springfield, IL",
                                                     "03/15/80",
                                                     "2",
                                                     "1",
                                                     "38400",
                                                     "38400",
                                                     "Y",
                                                     "Y",
                                                     "",
                                                     "Sysop Sam",
                                                     "Johnny",
                                                     "N"};

// The older DOOR.SYS, 31 lines, from a local call on a Unix BBS that uses
// levels up to 32768: no voice phone, a location without a state, RIP graphics
// and the old Y/N "locked" flag on line 5.
inline const std::vector<std::string> door31Lines{
    "COM0:",    "0",        "8",        "1",   "Y",        "Y",       "Y",     "Y",
    "Y",        "Jane Doe", "Tinytown", "",    "555-9876", "hunter2", "32768", "5",
    "01/01/26", "2700",     "45",       "RIP", "24",       "Y",       "1",     "1",
    "12/31/26", "7",        "Z",        "0",   "0",        "0",       "9999"};

inline const std::vector<std::string> door31Expected{
    "7", "Jane Doe", "",  "32767", "Y", "Y", "45", "555-9876", "Tinytown,", "",
    "1", "0",        "0", "0",     "N", "N", "",   "",         "",          "Y"};

// DOOR32.SYS from a telnet call; a real name with a comma in it.
inline const std::vector<std::string> door32Lines{
    "2",  "5", "115200", "Example BBS 1.0", "1234", "Ann O'Neil, Jr.", "Annie", "20",
    "30", "1", "3"};

inline const std::vector<std::string> door32Expected{"1234",   "\"Ann O'Neil, Jr.\"",
                                                     "",       "20",
                                                     "N",      "Y",
                                                     "30",     "",
                                                     ",",      "",
                                                     "3",      "0",
                                                     "115200", "115200",
                                                     "N",      "Y",
                                                     "",       "",
                                                     "Annie",  "N"};

// The classic form itself, as greldock reads it: it converts to itself, the
// quoted name included, except for the password.
inline const std::vector<std::string> tribbsLines{
    "5",          "\"Smith, Bob\"", "pw",    "10", "N",    "Y",     "45.5", "555-1212",
    "Boston, MA", "01/02/70",       "1",     "1",  "2400", "19200", "Y",    "N",
    "The Board",  "Sysop",          "Bobby", "N"};

// Differs from tribbsLines in the third line alone, where pw becomes empty. The time 45.5 keeps
// its fraction, and the quotes around the name are neither doubled nor dropped.
inline const std::vector<std::string> tribbsExpected{
    "5",          "\"Smith, Bob\"", "",      "10", "N",    "Y",     "45.5", "555-1212",
    "Boston, MA", "01/02/70",       "1",     "1",  "2400", "19200", "Y",    "N",
    "The Board",  "Sysop",          "Bobby", "N"};

// Gives a copy with one line replaced, counted from 1 as in the descriptions of the forms:
// withLine(door52Lines, 15, "20") turns the level 10 into 20.
inline std::vector<std::string> withLine(std::vector<std::string> lines, std::size_t number,
                                         std::string value) {
    // The index is not checked, so number must lie from 1 to the size of the table; 0 would wrap
    // round to a huge index.
    lines[number - 1] = std::move(value);
    return lines;
}

// Gives a copy of exactly count lines. Padding door31Lines to 52 adds 21 empty lines at the end.
inline std::vector<std::string> paddedTo(std::vector<std::string> lines, std::size_t count) {
    // A count below the present size cuts lines off the end instead of adding any.
    lines.resize(count);
    return lines;
}

// Gives a copy one line short, such as 51 lines from door52Lines, for a file that ends too early.
inline std::vector<std::string> withoutLastLine(std::vector<std::string> lines) {
    // The table must hold at least one line, since pop_back on an empty vector is undefined.
    lines.pop_back();
    return lines;
}

}  // namespace greldock::testing
