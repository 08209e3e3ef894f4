#include "door/classic_writer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "door/shortest_decimal.h"
#include "records/caller_info.h"
#include "textio/channel_table.h"
#include "textio/text.h"

namespace greldock {

namespace {

constexpr int passwordPosition = 3;
// What the converted file holds where the BBS keeps the caller's password.
constexpr std::string_view passwordPlaceholder = "";

constexpr int cityPosition = 9;
constexpr int statePosition = 10;

// The channel the round trip reads on, the drop file's channel in a run.
constexpr int readBackChannel = 2;

// greldock's reader would cut an unquoted value at a comma, drop blanks at
// either end and a leading tab, and take a leading double quote as a quoted field.
bool needsQuotes(std::string_view value) {
    if (value.find(',') != std::string_view::npos)
        return true;
    return !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                              value.front() == '"' || value.back() == ' ');
}

// Makes a text value one that the form can carry, noting each change.
std::string carriableText(const std::string& value, std::vector<std::string>& changes) {
    std::string kept;
    bool brokeLine = false;
    bool dropped = false;
    for (char byte : value) {
        if (byte == '\r' || byte == '\n') {
            kept += ' ';
            brokeLine = true;
        } else if (byte == '\0' || byte == '\x1a') {
            dropped = true;
        } else {
            kept += byte;
        }
    }
    if (brokeLine)
        changes.emplace_back("a line break cannot stand inside a line, each became a blank");
    if (dropped)
        changes.emplace_back("NUL and byte 26 cannot be carried and were left out");
    if (kept.size() > maxTextLength) {
        kept.resize(maxTextLength);
        changes.emplace_back("cut to " + std::to_string(maxTextLength) + " bytes");
    }
    if (needsQuotes(kept) && kept.find('"') != std::string::npos) {
        std::replace(kept.begin(), kept.end(), '"', '\'');
        changes.emplace_back(
            "a double quote cannot stand inside a quoted value, each became "
            "an apostrophe");
    }
    return kept;
}

// Caller text is written so that no BBS display code can form from it: the
// notice that quotes it is read through the BBS's display interpreter.
std::string withoutBbsCodes(std::string value, std::vector<std::string>& changes) {
    if (!holdsBbsCodeByte(value))
        return value;
    std::string said;
    for (CodeByte code : bbsCodeBytes) {
        if (value.find(code.byte) == std::string::npos)
            continue;
        std::replace(value.begin(), value.end(), code.byte, code.replacement);
        said += std::string(said.empty() ? "" : " and ") + "each " + code.byte + " became " +
                code.replacement;
    }
    changes.push_back("a caller's text may hold no BBS display code, so " + said);
    return value;
}

void warn(std::vector<FieldWarning>& warnings, int position,
          const std::vector<std::string>& changes) {
    std::string message = fieldLabel(position) + ":";
    for (std::size_t i = 0; i < changes.size(); ++i) message += (i == 0 ? " " : "; ") + changes[i];
    warnings.push_back({position, message});
}

std::string encodedText(std::string_view value) {
    if (!needsQuotes(value))
        return std::string(value);
    std::string field(1, '"');
    field.append(value);
    field += '"';
    return field;
}

// The shortest decimal that is exactly the float as a double, so that the
// reader's rounding to a double and then to a float lands on it again.
std::string encodedFloat(float value) {
    return shortestDecimal(value);
}

float carriableFloat(float value, std::vector<std::string>& changes) {
    if (std::isnan(value)) {
        changes.emplace_back("not a number; written as 0");
        return 0;
    }
    if (std::isinf(value)) {
        changes.emplace_back("infinite; written as the largest float");
        return value < 0 ? -FLT_MAX : FLT_MAX;
    }
    return value;
}

}  // namespace

WrittenClassicForm writeClassicForm(const ClassicValues& values) {
    WrittenClassicForm form;
    std::vector<std::string> fieldBytes(classicFieldCount);
    for (std::size_t i = 0; i < classicFieldCount; ++i) {
        int position = static_cast<int>(i) + 1;
        ClassicValue value = values[i];
        std::vector<std::string> changes;
        switch (classicFields()[i].type) {
            case FieldType::Text:
                // The password is never copied: no warning, it is the form's rule.
                value.text = position == passwordPosition ? std::string(passwordPlaceholder)
                                                          : carriableText(value.text, changes);
                if (isCallerText(position))
                    value.text = withoutBbsCodes(std::move(value.text), changes);
                fieldBytes[i] = encodedText(value.text);
                break;
            case FieldType::Int16:
                fieldBytes[i] = std::to_string(value.level);
                break;
            case FieldType::Float32:
                value.number = carriableFloat(value.number, changes);
                fieldBytes[i] = encodedFloat(value.number);
                break;
        }
        if (!changes.empty())
            warn(form.warnings, position, changes);
        form.intended[i] = value;
    }
    for (std::size_t i = 0; i < classicFieldCount; ++i) {
        int position = static_cast<int>(i) + 1;
        form.bytes += fieldBytes[i];
        if (position == cityPosition) {
            // "City, ST" as the classic line has it; no blank when there is no state.
            form.bytes += ',';
            if (!fieldBytes[statePosition - 1].empty())
                form.bytes += ' ';
        } else {
            form.bytes += "\r\n";
        }
    }
    return form;
}

std::optional<RoundTripProblem> checkRoundTrip(const std::string& bytes,
                                               const ClassicValues& intended) {
    ChannelTable channels;
    RoundTripProblem problem;
    try {
        channels.openBytes(bytes, readBackChannel);
        ClassicValues readBack = valuesOf(readCallerInfo(channels, readBackChannel));
        for (std::size_t i = 0; i < classicFieldCount; ++i) {
            if (!sameValue(classicFields()[i].type, readBack[i], intended[i]))
                problem.differingPositions.push_back(static_cast<int>(i) + 1);
        }
        problem.bytesLeftOver = channels.readByte(readBackChannel).has_value();
        channels.closeChannel(readBackChannel);
    } catch (const Failure& failure) {
        problem.failure = failure.number();
    }
    if (!problem.failure && problem.differingPositions.empty() && !problem.bytesLeftOver)
        return std::nullopt;
    return problem;
}

}  // namespace greldock
