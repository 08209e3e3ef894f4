/*
 * Gives a benchmark a new directory that lasts as long as its ScratchDir object, and repeatable
 * text to fill files with.
 */
#include "scratch_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace greldock::bench {

ScratchDir::ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/greldock-bench-XXXXXX";
    // mkdtemp writes the chosen name over the Xs, so it needs a writable buffer ending in a null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch dir");
    root_ = name.data();
}

ScratchDir::~ScratchDir() {
    // With an error code, a failed removal does not throw, which in a destructor would end the
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void ScratchDir::writeFile(const std::string& name, const std::string& bytes) const {
    std::string path = root_ + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first, so a short write still closes the file, and its result catches a failed
    // flush.
    if (std::fclose(file) != 0 || !written)
        throw std::runtime_error("cannot write " + path);
}

std::string textOfLines(std::size_t size, std::size_t lineLength) {
    std::string text;
    text.reserve(size);
    std::size_t lineNumber = 0;
    while (text.size() < size) {
        std::size_t length = std::min(lineLength, size - text.size());
        if (length < 2) {
            text.append(length, 'x');
            break;
        }
        // Leaves two bytes for CR LF: length 80 gives 78 letters.
        for (std::size_t i = 0; i + 2 < length; ++i) {
            text += static_cast<char>('A' + (lineNumber + i) % 26);
        }
        text += "\r\n";
        ++lineNumber;
    }
    return text;
}

}  // namespace greldock::bench
