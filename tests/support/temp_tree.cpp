#include "support/temp_tree.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace greldock::testing {

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::string pattern = (fs::temp_directory_path() / "greldock-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempTree::~TempTree() {
    std::error_code ignored;
    // Tests take write bits away; give them back so that everything can go.
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
}

std::string TempTree::path(const std::string& relative) const {
    return root_ + "/" + relative;
}

void TempTree::makeDirectory(const std::string& relative) const {
    fs::create_directories(path(relative));
}

void TempTree::writeFile(const std::string& relative, const std::string& bytes) const {
    fs::path target = path(relative);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempTree::readFile(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + relative);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempTree::exists(const std::string& relative) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path(relative), ignored));
}

std::vector<std::string> TempTree::listAll() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        names.push_back(fs::relative(entry.path(), root_).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

ProgramRun runProgram(const std::string& driveC, const ProgramCall& call) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> environment = {"GRELDOCK_DRIVE_C=" + driveC, "PATH=/usr/bin:/bin"};
    environment.insert(environment.end(), call.extraEnvironment.begin(),
                       call.extraEnvironment.end());
    std::vector<std::string> words = {call.binary};
    words.insert(words.end(), call.arguments.begin(), call.arguments.end());
    std::vector<char*> environmentPointers;
    for (std::string& item : environment) environmentPointers.push_back(item.data());
    environmentPointers.push_back(nullptr);
    std::vector<char*> wordPointers;
    for (std::string& word : words) wordPointers.push_back(word.data());
    wordPointers.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        if (call.captureErrors)
            dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        if (chdir(driveC.c_str()) != 0)
            _exit(120);
        execve(call.binary.c_str(), wordPointers.data(), environmentPointers.data());
        _exit(121);
    }
    close(pipeEnds[1]);
    ProgramRun result;
    std::array<char, 4096> chunk;
    ssize_t got;
    while ((got = read(pipeEnds[0], chunk.data(), chunk.size())) > 0) {
        result.output.append(chunk.data(), static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace greldock::testing
