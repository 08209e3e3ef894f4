#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/classic_values.h"
#include "door/drop_format.h"
#include "door/drop_lines.h"
#include "door/field_mapping.h"
#include "textio/text.h"

namespace greldock {

// A drop file turned into the 21 values of the classic form.
struct ConvertedDropFile {
    DropFormat format = DropFormat::TribbsSys;
    FormatSource formatSource = FormatSource::Choice;
    std::string_view formDescription;    // "DOOR.SYS (52-line form)" and the like
    const FormLayout* layout = nullptr;  // where each value came from
    std::size_t linesRead = 0;
    ClassicValues values;
    // Each value's text as the form gave it, before any number conversion.
    std::array<std::string, classicFieldCount> sourceTexts;
    std::vector<FieldWarning> warnings;  // values changed on the way (a level out of range)
};

// Either the converted values or the reason the file cannot be converted.
struct DropFileReading {
    std::optional<ConvertedDropFile> converted;
    std::optional<DropFileRefusal> refusal;
};

// The most bytes a reader ever takes from a drop file: the lines the largest
// form needs, each at most a text value long, with its line end. A caller may
// hand over a file in blocks of any size and stop once wantsMore() is false,
// or hand over just this many bytes from its front.
inline constexpr std::size_t maxDropFileBytes = maxLinesNeeded * (maxTextLength + 2);

// Reads a drop file whose bytes arrive in blocks. The form comes from the
// explicit choice, else from the file's name, else from its content:
//   - DOOR.SYS begins with its comm port line, "COM" and a number ("COM0:").
//   - DOOR32.SYS is a short file, at most 12 lines, whose first line is the
//     connection type, a single digit.
//   - anything else is read as TRIBBS.SYS (which then needs its 19 or 20 lines).
// A file named dorinfo*.def is refused unless a form is chosen: DORINFOx.DEF
// does not carry the caller's record number.
class DropFileReader {
  public:
    DropFileReader(std::string_view fileName, std::optional<DropFormat> choice);

    bool wantsMore() const;
    // Takes what it needs from the block; bytes it does not want are ignored.
    void add(std::string_view block);
    // The end of the input, or of what the caller chose to hand over.
    DropFileReading finish();

  private:
    void updateLinesWanted();
    DropFormat formatFromContent() const;

    std::optional<DropFormat> format_;
    FormatSource formatSource_ = FormatSource::Choice;
    std::optional<DropFileRefusal> nameRefusal_;
    DropLineSplitter splitter_;
};

// Reads a drop file held whole in memory.
DropFileReading readDropFile(std::string_view bytes, std::string_view fileName,
                             std::optional<DropFormat> choice);

}  // namespace greldock
