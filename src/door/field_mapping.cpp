#include "door/field_mapping.h"

#include "platform/dos_name.h"

namespace greldock {

namespace {

// ---- Rules over the lines of a form -------------------------------------

// "City, ST": split at the first comma, each part trimmed as greldock's reader
// trims a field, so "Springfield, IL" gives "Springfield" and "IL" as greldock
// reads them from the classic line. No comma: all city, empty state.
template <int line>
std::string cityOf(const DropLines& lines) {
    std::string_view raw = lines.raw(line);
    return trimmedValue(raw.substr(0, raw.find(',')));
}

template <int line>
std::string stateOf(const DropLines& lines) {
    std::string_view raw = lines.raw(line);
    std::size_t comma = raw.find(',');
    return comma == std::string_view::npos ? "" : trimmedValue(raw.substr(comma + 1));
}

std::string yesNo(bool yes) {
    return yes ? "Y" : "N";
}

// DOOR.SYS line 20, the graphics mode: "GR" colour, "NG" none, "7E" seven-bit,
// and "RIP" from some writers. RIPscrip terminals also speak ANSI.
std::string graphicsMode(const DropLines& lines) {
    return toDosUpper(lines.value(20));
}
std::string ansiFromGraphics(const DropLines& lines) {
    std::string mode = graphicsMode(lines);
    return yesNo(mode == "GR" || mode == "RIP");
}
std::string ripFromGraphics(const DropLines& lines) {
    return yesNo(graphicsMode(lines) == "RIP");
}

// DOOR.SYS line 1, "COM1:" and so on, "COM0:" for a local call: the port
// number, which the classic form writes as 0 for a local call too.
std::string comPort(const DropLines& lines) {
    std::string port = toDosUpper(lines.value(1));
    if (port.starts_with("COM"))
        port.erase(0, 3);
    if (port.ends_with(":"))
        port.pop_back();
    return port;
}
bool isLocalCom(const DropLines& lines) {
    std::string port = comPort(lines);
    return port.empty() || port.find_first_not_of('0') == std::string::npos;
}
std::string rtsFromCom(const DropLines& lines) {
    return yesNo(!isLocalCom(lines));
}

// Some writers put the caller's real name on DOOR.SYS line 13 when the caller
// gave no phone, so a value there counts only when it reads as a number.
bool looksLikePhoneNumber(std::string_view value) {
    if (value.find_first_of("0123456789") == std::string_view::npos)
        return false;
    return value.find_first_not_of("0123456789 +-()./") == std::string_view::npos;
}
std::string doorSysPhone(const DropLines& lines) {
    std::string voice = lines.value(12);
    if (!voice.empty())
        return voice;
    std::string data = lines.value(13);
    return looksLikePhoneNumber(data) ? data : "";
}

// TRIBBS.SYS line 20, left out by writers of the 19-line form: no RIPscrip
// then, as every other form says when it carries no answer.
std::string tribbsRipscrip(const DropLines& lines) {
    return lines.count() < 20 ? "N" : lines.value(20);
}

// DOOR32.SYS line 1, the connection: 0 local, 1 serial, 2 telnet.
bool isSerial(const DropLines& lines) {
    return lines.value(1) == "1";
}
bool isTelnet(const DropLines& lines) {
    return lines.value(1) == "2";
}
std::string door32Port(const DropLines& lines) {
    return isSerial(lines) ? lines.value(2) : "0";
}
std::string rtsFromConnection(const DropLines& lines) {
    return yesNo(isSerial(lines));
}
std::string errorFreeFromConnection(const DropLines& lines) {
    return yesNo(isTelnet(lines));
}

// DOOR32.SYS line 10, the emulation: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 maximum graphics.
std::string ansiFromEmulation(const DropLines& lines) {
    std::string emulation = lines.value(10);
    return yesNo(emulation == "1" || emulation == "2" || emulation == "3" || emulation == "4");
}
std::string ripFromEmulation(const DropLines& lines) {
    return yesNo(lines.value(10) == "3");
}

// ---- The mapping of every form -------------------------------------------

// Each form's layout below is the one place that says where each classic
// field comes from, and what a field the form does not carry holds; the
// manual page's mapping tables are written from it. The password is never
// taken from any form.
constexpr std::string_view noPassword = "";
constexpr std::string_view notCarried = "";

constexpr FieldSource line(int number) {
    return FieldSource{number, 0, nullptr, {}};
}
constexpr FieldSource rule(std::string (*derive)(const DropLines&)) {
    return FieldSource{0, 0, derive, {}};
}
constexpr FieldSource fixed(std::string_view value) {
    return FieldSource{0, 0, nullptr, value};
}

const FormLayout tribbsLayout{
    DropFormat::TribbsSys,
    "TRIBBS.SYS",
    19,  // the RIPscrip line may be missing
    true,
    {line(1),           line(2),  fixed(noPassword),
     line(4),           line(5),  line(6),
     line(7),           line(8),  rule(&cityOf<9>),
     rule(&stateOf<9>), line(10), line(11),
     line(12),          line(13), line(14),
     line(15),          line(16), line(17),
     line(18),          line(19), rule(&tribbsRipscrip)},
};

// The four cells the two DOOR.SYS forms fill differently: the 52-line form
// carries them on lines past the 31-line form's end.
struct DoorSysLongCells {
    FieldSource birthdate;        // position 11
    FieldSource errorCorrecting;  // position 17
    FieldSource ignoredText19;    // position 19
    FieldSource alias;            // position 20
};

// The cells of either DOOR.SYS form, the other 17 being the same in both.
constexpr std::array<FieldSource, classicFieldCount> doorSysFields(const DoorSysLongCells& cells) {
    return {line(26),
            line(10),
            fixed(noPassword),
            line(15),
            line(22),
            rule(&ansiFromGraphics),
            line(19),
            rule(&doorSysPhone),
            rule(&cityOf<11>),
            rule(&stateOf<11>),
            cells.birthdate,
            line(4),
            rule(&comPort),
            line(2),
            line(5),
            rule(&rtsFromCom),
            cells.errorCorrecting,
            fixed(notCarried),
            cells.ignoredText19,
            cells.alias,
            rule(&ripFromGraphics)};
}

const FormLayout doorShortLayout{
    DropFormat::DoorSys,
    "DOOR.SYS (31-line form)",
    26,  // lines 27 to 31 carry nothing the classic form holds
    false,
    doorSysFields({fixed(notCarried), fixed("N"), fixed(notCarried), fixed(notCarried)}),
};

const FormLayout doorLongLayout{
    DropFormat::DoorSys,
    "DOOR.SYS (52-line form)",
    26,
    false,
    doorSysFields({line(32), line(38), line(35), line(36)}),
};

const FormLayout door32Layout{
    DropFormat::Door32Sys,
    "DOOR32.SYS",
    11,
    false,
    {line(5),
     line(6),
     fixed(noPassword),
     line(8),
     fixed("N"),
     rule(&ansiFromEmulation),
     line(9),
     fixed(notCarried),
     fixed(notCarried),
     fixed(notCarried),
     fixed(notCarried),
     line(11),
     rule(&door32Port),
     line(3),
     line(3),
     rule(&rtsFromConnection),
     rule(&errorFreeFromConnection),
     fixed(notCarried),
     fixed(notCarried),
     line(7),
     rule(&ripFromEmulation)},
};

// The 31-line form ends at line 31; a file with more lines is the 52-line form,
// unless every line the 52-line form adds that is read here is empty: one
// writer pads the 31-line form with empty lines to 52.
constexpr std::size_t shortDoorSysLines = 31;

bool addsNothingToShortForm(const std::vector<std::string>& lines) {
    for (std::size_t at = shortDoorSysLines; at < lines.size(); ++at) {
        if (!trimmedValue(lines[at]).empty())
            return false;
    }
    return true;
}

}  // namespace

std::size_t linesNeeded(DropFormat format) {
    switch (format) {
        case DropFormat::TribbsSys:
            return 20;
        case DropFormat::DoorSys:
            return maxLinesNeeded;  // line 38 of the 52-line form
        case DropFormat::Door32Sys:
            return 11;
    }
    return maxLinesNeeded;
}

const FormLayout& layoutOf(DropFormat format, const std::vector<std::string>& lines) {
    switch (format) {
        case DropFormat::TribbsSys:
            return tribbsLayout;
        case DropFormat::DoorSys:
            return lines.size() > shortDoorSysLines && !addsNothingToShortForm(lines)
                       ? doorLongLayout
                       : doorShortLayout;
        case DropFormat::Door32Sys:
            return door32Layout;
    }
    return tribbsLayout;
}

std::string sourceText(const FieldSource& source, const DropLines& lines) {
    if (source.rule != nullptr)
        return source.rule(lines);
    if (source.line == 0)
        return std::string(source.fixed);
    std::string value = lines.value(source.line);
    if (value.empty() && source.fallbackLine != 0)
        return lines.value(source.fallbackLine);
    return value;
}

}  // namespace greldock
