#include "door/drop_file_reader.h"

#include <cfloat>
#include <cmath>

#include "failure/problem.h"
#include "platform/dos_name.h"
#include "textio/number_parser.h"

namespace greldock {

namespace {

// A DOOR.SYS begins with "COM1:" and the like; some writers leave the colon out.
bool isComPortLine(std::string_view line) {
    std::string port = toDosUpper(trimmedValue(line));
    if (!port.starts_with("COM"))
        return false;
    port.erase(0, 3);
    if (port.ends_with(":"))
        port.pop_back();
    return !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
}

bool isSingleDigit(std::string_view line) {
    std::string value = trimmedValue(line);
    return value.size() == 1 && value[0] >= '0' && value[0] <= '9';
}

// A DORINFOx.DEF names its comm port on line 4 ("COM1" or "COM0") and its
// rate on line 5, "2400 BAUD,N,8,1" and the like.
bool hasDorinfoShape(const std::vector<std::string>& lines) {
    return lines.size() >= 5 && isComPortLine(lines[3]) &&
           toDosUpper(lines[4]).find("BAUD") != std::string::npos;
}

constexpr std::string_view dorinfoAdvice =
    "DORINFOx.DEF does not carry the caller's user record number, which names the "
    "caller's display file; choose DOOR32.SYS or DOOR.SYS in the BBS's settings instead";

// At most this many lines in a DOOR32.SYS (11 lines, and a writer may add one).
constexpr std::size_t longestDoor32Sys = 12;

// Whether a number field's text holds a number at all, as greldock's number
// rules would find one; a word or an empty line reads as 0 without one.
bool holdsNumber(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos)
        return false;
    if (text[at] == '&')
        return true;
    if (text[at] == '+' || text[at] == '-')
        ++at;
    auto isDigitAt = [&](std::size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    return isDigitAt(at) || (at < text.size() && text[at] == '.' && isDigitAt(at + 1));
}

bool isNegative(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t");
    return at != std::string_view::npos && text[at] == '-';
}

// The number without a type suffix whose requirement it misses ("1.5%").
std::string withoutSuffix(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t");
    std::size_t suffix = text.find_first_of("%&@", start == std::string_view::npos ? 0 : start + 1);
    return std::string(text.substr(0, suffix));
}

std::string quoted(std::string_view text) {
    std::string shown(1, '"');
    shown.append(text);
    shown += '"';
    return shown;
}

std::int16_t levelFrom(std::string_view text, int position, std::vector<FieldWarning>& warnings) {
    NumberConversion<std::int16_t> level = convertToInt16(text);
    if (level.ok()) {
        if (!holdsNumber(text)) {
            warnings.push_back({position, fieldLabel(position) + ": " + quoted(text) +
                                              " is not a number; written as 0, as greldock "
                                              "reads a level that holds no number"});
        }
        return level.value;
    }
    NumberConversion<float> loose = convertToFloat32(withoutSuffix(text));
    double value = loose.ok() ? std::nearbyint(static_cast<double>(loose.value))
                              : (isNegative(text) ? -HUGE_VAL : HUGE_VAL);
    double nearest = std::fmax(-32768.0, std::fmin(32767.0, value));
    auto written = static_cast<std::int16_t>(nearest);
    warnings.push_back({position, fieldLabel(position) + ": " + quoted(text) +
                                      " is not a 16-bit level; written as the nearest, " +
                                      std::to_string(written)});
    return written;
}

float numberFrom(std::string_view text, int position, std::vector<FieldWarning>& warnings) {
    NumberConversion<float> number = convertToFloat32(text);
    if (number.ok())
        return number.value;
    NumberConversion<float> loose = convertToFloat32(withoutSuffix(text));
    float written = loose.ok() ? loose.value : (isNegative(text) ? -FLT_MAX : FLT_MAX);
    warnings.push_back(
        {position, fieldLabel(position) + ": " + quoted(text) +
                       " is not a number greldock can read; written as the "
                       "nearest, " +
                       shownValue(FieldType::Float32, ClassicValue{"", 0, written})});
    return written;
}

ClassicValue valueFrom(FieldType kind, std::string text, int position,
                       std::vector<FieldWarning>& warnings) {
    ClassicValue value;
    switch (kind) {
        case FieldType::Text:
            value.text = std::move(text);
            break;
        case FieldType::Int16:
            value.level = levelFrom(text, position, warnings);
            break;
        case FieldType::Float32:
            value.number = numberFrom(text, position, warnings);
            break;
    }
    return value;
}

// The user record number names the caller's display file, <number>.BBS, in the
// display directory: it must be one DOS file name and nothing more.
Problem userNumberProblem(const std::string& number) {
    constexpr std::string_view advice =
        "; choose a drop file the BBS fills with the caller's record number "
        "(DOOR32.SYS or the 52-line DOOR.SYS)";
    if (number.empty())
        return Problem(std::string("the user record number is empty, so it cannot name the ") +
                       "caller's display file" + std::string(advice));
    bool isOneName = number.find_first_of("\\/") == std::string::npos;
    if (!isOneName || !isDosName(number + ".BBS")) {
        return Problem("the user record number " + quoted(number) +
                       " does not make a DOS file name (" + number +
                       ".BBS) for the caller's display file" + std::string(advice));
    }
    return {};
}

// A record number as a BBS writes it: digits alone, blanks or tabs around them.
bool isPlainNumber(std::string_view text) {
    std::string value = trimmedValue(text);
    return !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
}

// A level as a number in its own right, blanks or tabs around it: a sign,
// digits with or without a point, an exponent, a type suffix; "12.5", "1e9"
// and "10%" are numbers, an empty line, a word or "10 SYSOP" are not.
bool isWholeNumber(std::string_view text) {
    std::string value = trimmedValue(text);
    std::size_t at = 0;
    auto digitsFrom = [&] {
        std::size_t begin = at;
        while (at < value.size() && value[at] >= '0' && value[at] <= '9') ++at;
        return at - begin;
    };
    if (at < value.size() && (value[at] == '+' || value[at] == '-'))
        ++at;
    std::size_t digits = digitsFrom();
    if (at < value.size() && value[at] == '.') {
        ++at;
        digits += digitsFrom();
    }
    if (digits == 0)
        return false;
    if (at < value.size() && std::string_view("eEdD").find(value[at]) != std::string_view::npos) {
        ++at;
        if (at < value.size() && (value[at] == '+' || value[at] == '-'))
            ++at;
        if (digitsFrom() == 0)
            return false;
    }
    if (at < value.size() && std::string_view("%&!#@").find(value[at]) != std::string_view::npos)
        ++at;
    return at == value.size();
}

// The shape DOOR.SYS and DOOR32.SYS must have for their values to be trusted:
// a plain record number, which names the display file, and a level that is a
// number, which decides whether anything is written.
std::optional<DropFileRefusal> shapeProblem(const ConvertedDropFile& converted) {
    if (converted.format == DropFormat::TribbsSys)
        return std::nullopt;
    for (std::size_t i = 0; i < classicFieldCount; ++i) {
        const std::string& text = converted.sourceTexts[i];
        auto line = static_cast<std::size_t>(converted.layout->fields[i].line);
        if (i == 0 && !text.empty() && !isPlainNumber(text)) {
            return DropFileRefusal{line, "the user record number " + quoted(text) +
                                             " is not a plain number; the lines may have "
                                             "shifted, so nothing is written"};
        }
        if (classicFields()[i].type == FieldType::Int16 && !isWholeNumber(text)) {
            return DropFileRefusal{line, "the security level " + quoted(text) +
                                             " is not a number; the lines may have shifted, "
                                             "so nothing is written"};
        }
    }
    return std::nullopt;
}

DropFileReading refused(DropFileRefusal refusal) {
    return DropFileReading{std::nullopt, std::move(refusal)};
}

}  // namespace

DropFileReader::DropFileReader(std::string_view fileName, std::optional<DropFormat> choice) {
    if (choice) {
        format_ = choice;
        formatSource_ = FormatSource::Choice;
    } else if (std::optional<DropFormat> named = formatFromFileName(fileName)) {
        format_ = named;
        formatSource_ = FormatSource::FileName;
    } else if (isDorinfoFileName(fileName)) {
        nameRefusal_ = DropFileRefusal{0, std::string(dorinfoAdvice)};
    } else {
        formatSource_ = FormatSource::Content;
    }
    updateLinesWanted();
}

bool DropFileReader::wantsMore() const {
    return !nameRefusal_ && splitter_.wantsMore();
}

void DropFileReader::add(std::string_view block) {
    while (!block.empty() && wantsMore()) {
        block.remove_prefix(splitter_.add(block));
        updateLinesWanted();
    }
}

// A form known in advance needs its own lines; otherwise the first line tells
// a DOOR.SYS, and 20 lines are enough to tell DOOR32.SYS from TRIBBS.SYS.
void DropFileReader::updateLinesWanted() {
    if (format_) {
        splitter_.setLinesWanted(linesNeeded(*format_));
    } else if (splitter_.lines().empty()) {
        splitter_.setLinesWanted(1);
    } else if (isComPortLine(splitter_.lines().front())) {
        splitter_.setLinesWanted(linesNeeded(DropFormat::DoorSys));
    } else {
        splitter_.setLinesWanted(linesNeeded(DropFormat::TribbsSys));
    }
}

DropFormat DropFileReader::formatFromContent() const {
    const std::vector<std::string>& lines = splitter_.lines();
    if (isComPortLine(lines.front()))
        return DropFormat::DoorSys;
    if (lines.size() <= longestDoor32Sys && isSingleDigit(lines.front()))
        return DropFormat::Door32Sys;
    return DropFormat::TribbsSys;
}

DropFileReading DropFileReader::finish() {
    if (nameRefusal_)
        return refused(*nameRefusal_);
    splitter_.finish();
    if (splitter_.refusal())
        return refused(*splitter_.refusal());
    if (splitter_.isEmpty())
        return refused({0, "is empty"});

    const std::vector<std::string>& lines = splitter_.lines();
    ConvertedDropFile converted;
    converted.format = format_ ? *format_ : formatFromContent();
    converted.formatSource = formatSource_;
    converted.linesRead = lines.size();
    const FormLayout& layout = layoutOf(converted.format, lines);
    converted.formDescription = layout.description;
    converted.layout = &layout;
    if (lines.size() < layout.minimumLines) {
        // Too short for the form it was taken for: a DORINFOx.DEF under another
        // name gets the advice its own name would have given.
        if (formatSource_ != FormatSource::Choice && hasDorinfoShape(lines))
            return refused({0, "has the shape of a " + std::string(dorinfoAdvice)});
        return refused({lines.size() + 1, "missing: the file ends after " +
                                              std::to_string(lines.size()) + " lines, and a " +
                                              std::string(layout.description) + " has at least " +
                                              std::to_string(layout.minimumLines)});
    }

    DropLines view(lines, layout.unquoteValues);
    for (std::size_t i = 0; i < classicFieldCount; ++i) {
        int position = static_cast<int>(i) + 1;
        converted.sourceTexts[i] = sourceText(layout.fields[i], view);
        converted.values[i] = valueFrom(classicFields()[i].type, converted.sourceTexts[i], position,
                                        converted.warnings);
    }
    if (std::optional<DropFileRefusal> problem = shapeProblem(converted))
        return refused(*problem);
    if (Problem problem = userNumberProblem(converted.values[0].text)) {
        return refused({static_cast<std::size_t>(layout.fields[0].line), problem.reason()});
    }
    return DropFileReading{std::move(converted), std::nullopt};
}

DropFileReading readDropFile(std::string_view bytes, std::string_view fileName,
                             std::optional<DropFormat> choice) {
    DropFileReader reader(fileName, choice);
    reader.add(bytes);
    return reader.finish();
}

}  // namespace greldock
