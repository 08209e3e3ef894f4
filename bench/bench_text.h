#pragma once

#include <string>

namespace greldock::bench {

// A scratch directory for one benchmark, removed again when it goes.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& root() const { return root_; }
    void writeFile(const std::string& name, const std::string& bytes) const;

  private:
    std::string root_;
};

// Lines of the given length (CR LF included) filling exactly the given size;
// the last line is shorter when the size is not a multiple of the length.
std::string textOfLines(std::size_t size, std::size_t lineLength);

}  // namespace greldock::bench
