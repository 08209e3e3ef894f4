#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace greldock {

// Why a drop file cannot be converted: the line it concerns (0 for the file as
// a whole) and the reason, worded to follow "<file>: line N: ".
struct DropFileRefusal {
    std::size_t line = 0;
    std::string reason;
};

// Cuts a drop file into lines as its bytes arrive, block by block. CR LF, a
// lone LF and a lone CR each end a line, so files from DOS and from Unix
// writers, and files that mix them, read alike. A byte 26 (Ctrl-Z) ends the
// data, as it ends a DOS text file. A last line without a line end counts.
//
// It takes no byte past the last line wanted, so a huge file costs no more
// than its first lines; a line longer than a text value can hold is refused
// at once, so at most wanted * (maxTextLength + 2) bytes are ever taken.
//
// Binary bytes are refused: NUL and the control bytes 1 to 31 other than tab,
// LF, CR and 26. Bytes 127 to 255 are text in the machine's code page.
class DropLineSplitter {
  public:
    // Lines wanted in all; it may be raised or lowered between blocks.
    void setLinesWanted(std::size_t wanted) {
        wanted_ = wanted;
        lines_.reserve(wanted);  // a form's lines are few: one allocation holds them
    }
    bool wantsMore() const;

    // Takes bytes from the front of block up to and including the end of the
    // next complete line, or the whole block; gives the count taken.
    std::size_t add(std::string_view block);
    // The end of the input.
    void finish();

    const std::vector<std::string>& lines() const { return lines_; }
    const std::optional<DropFileRefusal>& refusal() const { return refusal_; }
    // No byte of data came before the end (or before a byte 26).
    bool isEmpty() const { return !sawData_; }

  private:
    void endLine();
    void refuse(std::string reason);

    std::size_t wanted_ = 1;
    std::vector<std::string> lines_;
    std::string current_;
    bool skipLf_ = false;  // the last line ended in CR: an LF behind it belongs to it
    bool sawData_ = false;
    bool ended_ = false;
    std::optional<DropFileRefusal> refusal_;
};

}  // namespace greldock
