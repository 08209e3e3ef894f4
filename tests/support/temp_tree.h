#pragma once

#include <string>
#include <vector>

namespace greldock::testing {

// A scratch directory tree below TMPDIR, removed again when it goes. The
// tests, the fuzzers and the benchmarks all make their scratch trees so.
class TempTree {
  public:
    // The directory's name starts with the prefix.
    explicit TempTree(const std::string& prefix = "greldock-test");
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const;

    void makeDirectory(const std::string& relative) const;
    // Writes a file, making its directories as needed.
    void writeFile(const std::string& relative, const std::string& bytes) const;
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Every file and directory below the root, as relative paths in byte order.
    std::vector<std::string> listAll() const;

  private:
    std::string root_;
};

// What running the built program in a drive tree gave.
struct ProgramRun {
    int exitStatus = -1;
    std::string output;
};

// Which built program to run, and how. The runner lives with the process
// spawner (spawn_options.cpp), in the test support only.
struct ProgramCall {
    std::string binary;  // empty: the built greldock
    std::vector<std::string> arguments;
    std::vector<std::string> extraEnvironment;
    bool captureErrors = false;  // standard error goes into the same capture
};

// Runs a built program with drive C: mapped to a directory, the working
// directory there too, standard output captured and no terminal anywhere.
ProgramRun runProgram(const std::string& driveC, const ProgramCall& call);

// Runs the built greldock so.
inline ProgramRun runProgram(const std::string& driveC,
                             const std::vector<std::string>& extraEnvironment = {}) {
    ProgramCall call;
    call.extraEnvironment = extraEnvironment;
    return runProgram(driveC, call);
}

}  // namespace greldock::testing
