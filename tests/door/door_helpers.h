#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "door/classic_writer.h"
#include "door/drop_file_reader.h"

namespace greldock::testing {

// Lines joined with one line end, the last line too.
inline std::string joinLines(const std::vector<std::string>& lines, std::string_view end) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += end;
    }
    return bytes;
}

inline std::string crlf(const std::vector<std::string>& lines) {
    return joinLines(lines, "\r\n");
}

// The classic form written from a drop file, or a failed expectation.
inline WrittenClassicForm convertedForm(const DropFileReading& reading) {
    if (!reading.converted) {
        ADD_FAILURE() << "refused: line " << reading.refusal->line << ": "
                      << reading.refusal->reason;
        return {};
    }
    return writeClassicForm(reading.converted->values);
}

inline std::vector<int> warnedPositions(const std::vector<FieldWarning>& warnings) {
    std::vector<int> positions;
    for (const FieldWarning& warning : warnings) positions.push_back(warning.position);
    return positions;
}

}  // namespace greldock::testing
