// Fuzzes a whole run: the input is split at the marker line "--8<--" into the
// configuration file, the drop file and the message template (a piece that is
// missing leaves its file missing). The run works on a scratch drive C: with a
// small BBS tree, laid anew for every input, and must end with status 0 or 255,
// every channel and descriptor closed, and no file created or changed anywhere
// but directly in the display directory, as a .BBS file that was not read-only.

#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/plain_console.h"
#include "run/notice_run.h"
#include "support/copy_rules.h"
#include "support/drive_files.h"
#include "support/recording_process.h"
#include "support/scratch.h"

using namespace greldock;
using namespace greldock::fuzzing;

namespace {

constexpr std::string_view pieceMarker = "\n--8<--\n";
constexpr std::string_view displayDirectory = "c/BBS/DISPLAY/";
// The notice file and the caller's display file.
constexpr std::size_t mostFilesWritten = 2;
constexpr std::string_view noticeFile = "c/BBS/DISPLAY/1.bbs";
constexpr std::string_view noticeStart =
    "@X0B========================================\r\n\r\n@X0BThis user was not validated...\r\n"
    "\r\n\r\n@X0BUser #: ";
constexpr std::string_view noticeEnd = "\r\n\r\n@PAUSE@\r\n";

const char* const piecePaths[] = {"c/TRIBBS/GRELDOCK.CFG", "c/BBS/TRIBBS.SYS", "c/BBS/WELCOME.TXT"};

// The scratch directory holds the drive's directory "c" and, beside it, a file
// that no run may reach. Laid once; each input only puts its pieces in.
const TreeSnapshot& baseTree() {
    static const TreeSnapshot base = [] {
        const std::string& top = scratchDirectory();
        writeHostFile(top + "/OUTSIDE.TXT", "beside the drive\r\n");
        const std::string drive = top + "/c";
        makeHostDirectory(drive);
        makeHostDirectory(drive + "/TRIBBS");
        makeHostDirectory(drive + "/BBS");
        makeHostDirectory(drive + "/BBS/DISPLAY");
        makeHostDirectory(drive + "/BBS/SUB");
        writeHostFile(drive + "/BBS/SUB/OTHER.TXT", "a file in another directory\r\n");
        writeHostFile(drive + "/BBS/display-readme.txt", "no DOS name\r\n");
        writeHostFile(drive + "/BBS/DISPLAY/1.bbs", "an old notice\r\n");
        writeHostFile(drive + "/BBS/DISPLAY/57.BBS", "an old display file\r\n");
        writeHostFile(drive + "/BBS/DISPLAY/README.TXT", "not a display file\r\n");
        writeHostFile(drive + "/BBS/DISPLAY/LOCKED.BBS", "read-only\r\n", 0444);
        return snapshotTree(top);
    }();
    return base;
}

// Puts the input's pieces into the base tree; gives what the tree then holds.
TreeSnapshot layPieces(const std::vector<std::string_view>& pieces) {
    const std::string& top = scratchDirectory();
    TreeSnapshot tree = baseTree();
    for (std::size_t i = 0; i < 3; ++i) {
        std::string path = top + "/" + piecePaths[i];
        if (i < pieces.size()) {
            writeHostFile(path, pieces[i]);
            tree[piecePaths[i]] = {false, true, false, std::string(pieces[i]), 0644};
        } else {
            ::unlink(path.c_str());
        }
    }
    return tree;
}

bool isPiece(const std::string& path) {
    for (const char* piece : piecePaths) {
        if (path == piece)
            return true;
    }
    return false;
}

// Takes back what the run wrote, so that the next input finds the base tree.
void restoreBase(const TreeSnapshot& after) {
    const std::string& top = scratchDirectory();
    const TreeSnapshot& base = baseTree();
    for (const auto& [path, entry] : after) {
        auto old = base.find(path);
        if (isPiece(path))
            continue;  // the next input lays its own
        if (old == base.end()) {
            ::unlink((top + "/" + path).c_str());
        } else if (!(old->second == entry)) {
            writeHostFile(top + "/" + path, old->second.bytes, old->second.mode);
        }
    }
}

bool endsWithBbs(std::string_view name) {
    if (name.size() < 4)
        return false;
    std::string extension(name.substr(name.size() - 4));
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".BBS";
}

// A file the run may write: directly in the display directory, named .BBS.
bool mayBeWritten(const std::string& path) {
    if (!path.starts_with(displayDirectory))
        return false;
    std::string_view name = std::string_view(path).substr(displayDirectory.size());
    return name.find('/') == std::string_view::npos && endsWithBbs(name);
}

void checkTree(const TreeSnapshot& before, const TreeSnapshot& after) {
    for (const auto& [path, entry] : before) {
        require(after.contains(path), "no file or directory is removed");
    }
    std::size_t written = 0;
    for (const auto& [path, entry] : after) {
        auto old = before.find(path);
        if (old != before.end() && old->second == entry)
            continue;
        require(!entry.isDirectory, "no directory is created or changed");
        require(mayBeWritten(path), "only .BBS files in the display directory are written");
        require(old == before.end() || (old->second.mode & 0222) != 0,
                "a read-only file is never written");
        require(old == before.end() || old->second.mode == entry.mode,
                "a file keeps its permissions");
        ++written;
    }
    require(written <= mostFilesWritten, "at most the notice and one display file are written");
}

void showRun(int status, const std::string& console, const std::string& top) {
    std::fprintf(stderr, "status %d\n--- console\n%s\n", status, console.c_str());
    for (const auto& [path, entry] : snapshotTree(top)) {
        if (path.starts_with(displayDirectory))
            std::fprintf(stderr, "--- %s\n%s\n", path.c_str(), entry.bytes.c_str());
    }
}

// Every exit writes two empty lines; the banner and a complete run write none.
bool endedNormally(int status, const std::string& console) {
    return status == 0 && console.find("\r\n\r\n") == std::string::npos;
}

// A complete run leaves the notice block in the notice file and, in the one
// display file it wrote, the copy of a file the tree held.
void checkCompleteRun(const TreeSnapshot& before, const TreeSnapshot& after) {
    const std::string& notice = after.at(std::string(noticeFile)).bytes;
    // 324 fixed bytes and three numbers of at least three bytes each.
    require(notice.size() >= 333 && notice.starts_with(noticeStart) && notice.ends_with(noticeEnd),
            "a complete run leaves the notice block in the notice file");
    for (const auto& [path, entry] : after) {
        auto old = before.find(path);
        if (path == noticeFile || (old != before.end() && old->second == entry))
            continue;
        bool copied = false;
        for (const auto& [source, held] : before) {
            if (!held.isDirectory && expectedCopy(held.bytes).bytes == entry.bytes) {
                copied = true;
                break;
            }
        }
        require(copied, "a complete run's display file is the copy of a file in the tree");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string& top = scratchDirectory();
    TreeSnapshot before = layPieces(splitInput(input, pieceMarker));
    int freeDescriptor = nextFreeDescriptor();

    int status;
    std::string shown;
    {
        DriveFiles files(top + "/c");
        testing::RecordingProcess process;
        PlainConsole console(process);
        NoticeRun run(files, files.environment(), process, console);
        status = run.run();
        shown = process.output;
        require(run.channels().openNumbers().empty(), "every channel is closed at the end");
        require(process.keyPrompts == 0, "no key prompt without a terminal");
        // To see what a reproducer does: GRELDOCK_FUZZ_SHOW=1 fuzz_notice_run FILE
        if (std::getenv("GRELDOCK_FUZZ_SHOW") != nullptr)
            showRun(status, process.output, top);
    }
    require(status == 0 || status == 255, "the status is 0 or 255");
    require(nextFreeDescriptor() == freeDescriptor, "no descriptor is left open");
    TreeSnapshot after = snapshotTree(top);
    checkTree(before, after);
    if (endedNormally(status, shown))
        checkCompleteRun(before, after);
    restoreBase(after);
    return 0;
}
