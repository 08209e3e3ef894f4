// Fuzzes the dry run against the real run: the input builds a small random
// tree (directories and files in mixed case, random modes, links inside the
// tree, to nowhere and to /dev/null, links of another user (where the fuzzer
// runs as root), hard links, FIFOs, directories every user may write in,
// contents from the corpora of the other harnesses or from the input), twice. greldock-check's dry
// run looks at the first tree and a real run works on the second. They must end alike (ending, step
// and number of every failure), the files the dry run predicts must be what the real run wrote, and
// the first tree must be left exactly as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/dry_run.h"
#include "check/report.h"
#include "check/run_record.h"
#include "console/plain_console.h"
#include "real_questions.h"
#include "run/notice_run.h"
#include "support/drive_files.h"
#include "support/recording_process.h"
#include "support/scratch.h"

using namespace greldock;
using namespace greldock::fuzzing;

namespace {

// The names a tree is made of: what the run looks for, in several spellings,
// and a few that it must pass by.
const char* const directoryNames[] = {"TRIBBS", "tribbs", "BBS", "bbs", "DISPLAY", "Display"};
const char* const fileNames[] = {"GRELDOCK.CFG", "greldock.cfg", "TRIBBS.SYS",    "tribbs.sys",
                                 "WELCOME.TXT",  "welcome.txt",  "1.BBS",         "1.bbs",
                                 "57.BBS",       "door.sys",     "LONGNAME.TEXT", "CAF\xc9.TXT"};
const unsigned modes[] = {0644, 0444, 0600, 0000, 0755, 0777, 01777};
// Who owns a link "another user" made: neither root nor the usual test users.
constexpr uid_t anotherUser = 4242;

const std::vector<std::string>& corpusPieces() {
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> found = {
            "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n",
            "57\r\nSAMPLE CALLER\r\nXXXXXXXX\r\n10\r\nN\r\nY\r\n45\r\n555-555-0100\r\n"
            "SPRINGFIELD, IL\r\n01/02/70\r\n-1.5\r\n2\r\n14400\r\n19200\r\nY\r\nY\r\nN\r\nN\r\n"
            "NIGHT OWL\r\nN\r\n",
            "Welcome!\r\nThe sysop will validate you soon.\r\n"};
        for (const char* harness : {"notice_run", "field_reader", "line_copy"}) {
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(
                     std::string(GRELDOCK_FUZZ_CORPUS) + "/" + harness, ignored)) {
                std::ifstream in(entry.path(), std::ios::binary);
                found.emplace_back(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
            }
        }
        return found;
    }();
    return pieces;
}

// Takes bytes from the front of the input.
class Input {
  public:
    explicit Input(std::string_view bytes) : bytes_(bytes) {}
    bool empty() const { return bytes_.empty(); }
    unsigned byte() {
        if (bytes_.empty())
            return 0;
        auto value = static_cast<unsigned char>(bytes_.front());
        bytes_.remove_prefix(1);
        return value;
    }
    std::string_view take(std::size_t count) {
        std::string_view taken = bytes_.substr(0, count);
        bytes_.remove_prefix(taken.size());
        return taken;
    }

  private:
    std::string_view bytes_;
};

// One thing to make in the tree, below the drive's directory.
struct Item {
    enum Kind {
        Directory,
        File,
        LinkInside,
        LinkNowhere,
        LinkToNull,
        AnotherUsersLink,  // inside the tree; a plain link where the fuzzer is not root
        HardLink,          // a second name of a file in the same directory
        Fifo,
        KindCount
    } kind = File;
    std::string path;
    std::string content;
    unsigned mode = 0644;
    std::string target;
};

std::vector<Item> planTree(Input& input) {
    std::vector<Item> items = {{Item::Directory, "TRIBBS", "", 0755, ""},
                               {Item::Directory, "BBS", "", 0755, ""},
                               {Item::Directory, "BBS/DISPLAY", "", 0755, ""}};
    unsigned count = input.byte() % 10;
    for (unsigned i = 0; i < count && !input.empty(); ++i) {
        Item item;
        unsigned choice = input.byte();
        std::string parent = choice & 1 ? "BBS" : (choice & 2 ? "BBS/DISPLAY" : "TRIBBS");
        if (choice & 4)
            parent = directoryNames[input.byte() % std::size(directoryNames)];
        item.kind = static_cast<Item::Kind>(input.byte() % Item::KindCount);
        const char* name = item.kind == Item::Directory
                               ? directoryNames[input.byte() % std::size(directoryNames)]
                               : fileNames[input.byte() % std::size(fileNames)];
        item.path = parent + "/" + name;
        item.mode = modes[input.byte() % std::size(modes)];
        if (item.kind == Item::Directory)
            item.mode |= 0700;
        unsigned source = input.byte();
        const std::vector<std::string>& pieces = corpusPieces();
        item.content =
            source < 128 ? pieces[source % pieces.size()] : std::string(input.take(source - 100));
        item.target = fileNames[input.byte() % std::size(fileNames)];
        items.push_back(item);
    }
    return items;
}

void makeLink(const Item& item, const std::string& path) {
    bool inside = item.kind == Item::LinkInside || item.kind == Item::AnotherUsersLink;
    std::string target = inside                           ? item.target
                         : item.kind == Item::LinkNowhere ? "NO-SUCH-FILE"
                                                          : "/dev/null";
    require(::symlink(target.c_str(), path.c_str()) == 0, "a link can be made");
    if (item.kind == Item::AnotherUsersLink && ::geteuid() == 0)
        require(::lchown(path.c_str(), anotherUser, anotherUser) == 0, "a link can be given away");
}

// A FIFO, a hard link (where its file is there) or a symbolic link.
void makeSpecial(const Item& item, const std::string& path) {
    if (item.kind == Item::Fifo) {
        require(::mkfifo(path.c_str(), item.mode) == 0, "a FIFO can be made");
        ::chmod(path.c_str(), item.mode);
    } else if (item.kind == Item::HardLink) {
        std::string target = path.substr(0, path.rfind('/') + 1) + item.target;
        ::link(target.c_str(), path.c_str());
    } else {
        makeLink(item, path);
    }
}

// The usual files first, so that most trees get far into the run; the plan
// may then spoil, replace or shadow them.
void layTree(const std::string& drive, const std::vector<Item>& items) {
    makeHostDirectory(drive);
    for (const Item& item : items) {
        std::string path = drive + "/" + item.path;
        std::string parent = path.substr(0, path.rfind('/'));
        struct stat status {};
        if (::lstat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;
        // The first item to claim a name keeps it; a later directory of the
        // same name gives it its mode (the display directory opened to all).
        if (::lstat(path.c_str(), &status) == 0) {
            if (item.kind == Item::Directory && S_ISDIR(status.st_mode))
                ::chmod(path.c_str(), item.mode);
            continue;
        }
        if (item.kind == Item::Directory) {
            ::mkdir(path.c_str(), item.mode);
            ::chmod(path.c_str(), item.mode);  // the mode mask keeps no write bit for others
        } else if (item.kind == Item::File) {
            writeHostFile(path, item.content, item.mode);
        } else {
            makeSpecial(item, path);
        }
    }
}

std::vector<Item> usualFiles() {
    const std::vector<std::string>& pieces = corpusPieces();
    return {{Item::File, "TRIBBS/GRELDOCK.CFG", pieces[0], 0644, ""},
            {Item::File, "BBS/TRIBBS.SYS", pieces[1], 0644, ""},
            {Item::File, "BBS/WELCOME.TXT", pieces[2], 0644, ""}};
}

struct Outcome {
    RunEnding ending = RunEnding::Normal;
    std::vector<std::pair<int, int>> failures;  // step, number
};

Outcome outcomeOf(const RunRecord& record) {
    Outcome outcome{record.ending(), {}};
    for (const RaisedFailure& failure : record.failures())
        outcome.failures.emplace_back(stepNumber(failure.step), static_cast<int>(failure.number));
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<Item> items = usualFiles();
    std::vector<Item> planned = planTree(input);
    items.insert(items.begin(), planned.begin(), planned.end());

    const std::string& top = scratchDirectory();
    emptyHostDirectory(top);
    const std::string dryDrive = top + "/dry";
    const std::string realDrive = top + "/real";
    layTree(dryDrive, items);
    layTree(realDrive, items);
    auto dryBefore = snapshotTree(dryDrive);
    auto realBefore = snapshotTree(realDrive);
    require(dryBefore == realBefore, "the two trees are laid alike");

    DriveFiles dryHost(dryDrive);
    testing::RealQuestions dryQuestions;
    DryRun dryRun(dryHost, dryHost.environment(), dryQuestions);
    CheckResult predicted = dryRun.run();
    formatReport(predicted, true);
    require(snapshotTree(dryDrive) == dryBefore, "the dry run changes nothing");
    require(predicted.unanswered.empty(), "every question of the check is answered");
    if (predicted.stop)
        return 0;  // the real run would write more than the check holds

    DriveFiles realHost(realDrive);
    testing::RecordingProcess process;
    PlainConsole console(process);
    NoticeRun run(realHost, realHost.environment(), process, console);
    RunRecord record;
    run.setObserver(&record);
    run.run();

    Outcome dry = outcomeOf(predicted.record);
    Outcome real = outcomeOf(record);
    if (std::getenv("GRELDOCK_FUZZ_SHOW")) {
        std::fprintf(stderr, "%s\nreal run:", formatReport(predicted, false).c_str());
        for (const auto& [step, number] : real.failures)
            std::fprintf(stderr, " failure %d at step %d;", number, step);
        std::fprintf(stderr, "\n");
    }
    require(dry.ending == real.ending, "the dry run ends as the real run");
    require(dry.failures == real.failures, "the dry run fails where the real run does");

    std::string dryTop = dryDrive;
    if (char* resolved = ::realpath(dryDrive.c_str(), nullptr)) {
        dryTop = resolved;
        std::free(resolved);
    }
    std::map<std::string, std::string> written;
    for (const PredictedFile& file : predicted.files) {
        if (file.existsOnHost && file.hostKind != HostFileKind::Regular)
            continue;
        // A link is written through: the file that changes is its target.
        std::string path = file.hostPath;
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            path = resolved;
            std::free(resolved);
        }
        if (path.starts_with(dryTop + "/"))
            written[path.substr(dryTop.size() + 1)] = file.content;
    }
    // A file written in place under one name changes under every other name it
    // has (a hard link of the sysop's own): those names count as predicted too.
    std::map<std::pair<dev_t, ino_t>, std::string> writtenFiles;
    for (const auto& [path, content] : written) {
        struct stat status {};
        if (::stat((realDrive + "/" + path).c_str(), &status) == 0)
            writtenFiles[{status.st_dev, status.st_ino}] = content;
    }
    for (const auto& [path, entry] : snapshotTree(realDrive)) {
        auto old = realBefore.find(path);
        bool changed = old == realBefore.end() || !(old->second == entry);
        auto prediction = written.find(path);
        struct stat status {};
        if (prediction == written.end() && entry.isRegular &&
            ::lstat((realDrive + "/" + path).c_str(), &status) == 0) {
            auto sameFile = writtenFiles.find({status.st_dev, status.st_ino});
            if (sameFile != writtenFiles.end())
                prediction = written.emplace(path, sameFile->second).first;
        }
        if (changed && prediction == written.end() && std::getenv("GRELDOCK_FUZZ_SHOW"))
            std::fprintf(stderr, "%s\nwritten but not predicted: %s\n",
                         formatReport(predicted, true).c_str(), path.c_str());
        if (changed)
            require(prediction != written.end(), "every file the real run wrote is predicted");
        if (prediction != written.end() && entry.isRegular)
            require(prediction->second == entry.bytes, "a predicted file holds what the run wrote");
    }
    return 0;
}
