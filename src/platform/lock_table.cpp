/*
 * Turns the text of a lock table into entries, one line at a time. parseLockTable cuts the lines,
 * readLine splits each into words and looks for the one shaped like a file, and readFile and
 * readNumber turn words into numbers. A failure at any step drops that line only, and the entries
 * hold plain numbers that do not refer to the text.
 */
#include "platform/lock_table.h"

#include <charconv>

namespace greldock {

namespace {

// Runs of blanks part words as one blank does. The words are views into the line, so its text must
// outlive them.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

template <typename Number>
bool readNumber(std::string_view text, Number& value, int base = 10) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // The whole text must be a number in range: "12a" stops early and fails, as does an empty
    // word.
    return error == std::errc() && stop == end;
}

// "major:minor:inode", the device numbers in hexadecimal.
bool readFile(std::string_view word, LockTableEntry& entry) {
    std::size_t first = word.find(':');
    // In "00:2d:5678" the colons are at 2 and 5, which gives major 0, minor 45 (hexadecimal 2d)
    // and inode 5678.
    std::size_t second = first == std::string_view::npos ? first : word.find(':', first + 1);
    if (second == std::string_view::npos)
        return false;
    return readNumber(word.substr(0, first), entry.deviceMajor, 16) &&
           readNumber(word.substr(first + 1, second - first - 1), entry.deviceMinor, 16) &&
           readNumber(word.substr(second + 1), entry.inode);
}

// "1: FLOCK  ADVISORY  WRITE 1234 00:2d:5678 0 EOF", with "->" after the
// number for a process that waits: the process is the word before the file.
bool readLine(std::string_view line, LockTableEntry& entry) {
    std::vector<std::string_view> words = wordsOf(line);
    if (words.size() < 3 || !words[0].ends_with(':'))
        return false;
    entry.waiting = words[1] == "->";
    // The file is found by its shape, since "->" shifts the words by one. Starting at 2 keeps the
    // word before it clear of the line's number.
    for (std::size_t i = 2; i < words.size(); ++i) {
        if (readFile(words[i], entry))
            return readNumber(words[i - 1], entry.process);
    }
    return false;
}

}  // namespace

std::vector<LockTableEntry> parseLockTable(std::string_view text) {
    std::vector<LockTableEntry> entries;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline takes all that is left, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        LockTableEntry entry;
        if (readLine(line, entry))
            entries.push_back(entry);
    }
    return entries;
}

}  // namespace greldock
