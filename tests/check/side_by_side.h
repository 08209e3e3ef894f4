#pragma once

// A dry run and a real run of the same tree side by side, each in a child
// process of its own, as the user the test can run them as: the user nobody
// when the tests run as root, the test's own user otherwise. A run that does
// not end within its watchdog's time (5 seconds) is taken to wait; the dry run
// never may (20 seconds, only to end a test that would hang).

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "check/dry_run.h"
#include "check/report.h"
#include "check_support.h"
#include "console/console.h"
#include "real_host.h"
#include "real_questions.h"
#include "run/notice_run.h"
#include "support/child_process.h"
#include "support/recording_process.h"
#include "support/tree_files.h"

namespace greldock::testing {

inline constexpr uid_t nobodyId = 65534;

// How a run ended, as far as the comparison needs: the ending, the step and
// number of its first failure, and for the dry run the files it lists.
struct RunSummary {
    bool waited = false;  // the run did not end in time; for a dry run, it said it would wait
    std::string ending;
    int step = 0;
    int failure = 0;
    std::map<std::string, std::string> files;  // written, by path below the tree root
    std::string report;                        // the dry run's
    int checkStatus = -1;
    bool operator==(const RunSummary&) const = default;
};

inline std::string endingName(RunEnding ending) {
    switch (ending) {
        case RunEnding::Normal:
            return "normal";
        case RunEnding::NoUserExit:
            return "no user";
        case RunEnding::TrapExit:
            return "trap exit";
        case RunEnding::Untrapped:
            return "untrapped";
    }
    return "?";
}

inline void summarizeRecord(const RunRecord& record, RunSummary& summary) {
    summary.ending = endingName(record.ending());
    std::vector<RaisedFailure> failures = record.failures();
    if (!failures.empty()) {
        summary.step = stepNumber(failures.front().step);
        summary.failure = static_cast<int>(failures.front().number);
    }
}

// Lines of "key length bytes", so that any bytes pass.
inline std::string encode(const RunSummary& s) {
    std::ostringstream out;
    auto put = [&](const std::string& key, const std::string& value) {
        out << key << ' ' << value.size() << ' ' << value << '\n';
    };
    put("waited", s.waited ? "1" : "0");
    put("ending", s.ending);
    put("step", std::to_string(s.step));
    put("failure", std::to_string(s.failure));
    put("report", s.report);
    put("status", std::to_string(s.checkStatus));
    for (const auto& [path, content] : s.files) {
        put("path", path);
        put("content", content);
    }
    return out.str();
}

inline RunSummary decode(const std::string& text) {
    RunSummary s;
    std::istringstream in(text);
    std::string key;
    std::string path;
    std::size_t size;
    while (in >> key >> size) {
        in.get();
        std::string value(size, '\0');
        in.read(value.data(), static_cast<std::streamsize>(size));
        in.get();
        if (key == "waited")
            s.waited = value == "1";
        else if (key == "ending")
            s.ending = value;
        else if (key == "step")
            s.step = std::stoi(value);
        else if (key == "failure")
            s.failure = std::stoi(value);
        else if (key == "report")
            s.report = value;
        else if (key == "status")
            s.checkStatus = std::stoi(value);
        else if (key == "path")
            path = value;
        else if (key == "content")
            s.files[path] = value;
    }
    return s;
}

// Becomes the user nobody when running as root; false when that fails, or when
// that user cannot reach the directory the scratch trees are made in (a
// directory above it closed to other users, as the root of some chroots is).
inline bool becomeUnprivileged() {
    if (geteuid() != 0)
        return true;
    if (setgroups(0, nullptr) != 0 || setgid(nobodyId) != 0 || setuid(nobodyId) != 0)
        return false;
    std::error_code unreachable;
    std::filesystem::path scratch = std::filesystem::temp_directory_path(unreachable);
    return !unreachable && access(scratch.c_str(), X_OK) == 0;
}

// Why a test that runs as the unprivileged user is skipped.
inline constexpr const char* cannotRunUnprivileged =
    "cannot run as the user nobody (65534) on the scratch trees here";

enum class ChildOutcome { Ended, TimedOut, CouldNotDropPrivileges, Crashed };

constexpr int cannotDropStatus = 77;

// Runs work in a child as the unprivileged user, with a watchdog; its text comes
// back. A prepare step runs first, still privileged; text from it ends the child.
inline ChildOutcome inChild(const std::function<std::string()>& work, unsigned seconds,
                            std::string& text, const std::function<std::string()>& prepare = {}) {
    SpawnedRun run = runInChildWithOutput([&](std::string& out) {
        alarm(seconds);
        out = prepare ? prepare() : std::string();
        if (out.empty() && !becomeUnprivileged())
            return cannotDropStatus;
        if (out.empty())
            out = work();
        return 0;
    });
    text = std::move(run.output);
    if (run.endingSignal != 0)
        return run.endingSignal == SIGALRM ? ChildOutcome::TimedOut : ChildOutcome::Crashed;
    if (run.exitStatus == cannotDropStatus)
        return ChildOutcome::CouldNotDropPrivileges;
    return run.exitStatus == 0 ? ChildOutcome::Ended : ChildOutcome::Crashed;
}

inline RunSummary dryRunSummary(const std::string& root) {
    RealFiles posix;
    TreeFiles host(posix, root);
    RealQuestions questions;
    DryRun dryRun(host, host.environment(), questions);
    CheckResult result = dryRun.run();
    RunSummary summary;
    summarizeRecord(result.record, summary);
    summary.report = formatReport(result, false);
    summary.checkStatus = exitStatusOf(result);
    // A run that waits and one that reads on for ever both never end.
    summary.waited = result.stop && result.stop->reason != OverlayStop::Reason::CeilingMet;
    if (summary.waited) {
        summary.ending.clear();
        summary.step = summary.failure = 0;
    }
    for (const PredictedFile& file : result.files) {
        // A device the run cannot cut is opened, never written.
        if (file.existsOnHost && file.hostKind != HostFileKind::Regular)
            continue;
        summary.files[file.hostPath.substr(root.size() + 1)] = file.content;
    }
    return summary;
}

inline RunSummary realRunSummary(const std::string& root) {
    RealFiles posix;
    TreeFiles host(posix, root);
    RecordingProcess process;
    std::unique_ptr<Console> console = openConsole(process);
    NoticeRun run(host, host.environment(), process, *console);
    RunRecord record;
    run.setObserver(&record);
    run.run();
    RunSummary summary;
    summarizeRecord(record, summary);
    return summary;
}

// Regular files whose bytes or times a real run changed, with their bytes now.
inline std::map<std::string, std::string> changedFiles(const std::string& root,
                                                       const TreeSnapshot& before) {
    std::map<std::string, std::string> changed;
    for (const auto& [path, state] : snapshot(root)) {
        if (!S_ISREG(state.mode))
            continue;
        auto old = before.find(path);
        if (old == before.end() || old->second.content != state.content ||
            old->second.modified != state.modified) {
            changed[path.substr(root.size() + 1)] = state.content;
        }
    }
    return changed;
}

struct SideBySide {
    bool skipped = false;
    std::string skipReason;
    RunSummary dry;
    RunSummary real;
    bool treeUnchanged = true;
    bool dryRunEnded = true;
};

// The dry run on one tree, the real run on its twin, built alike by setUp;
// tearDown, if any, undoes on each what would keep it from being removed.
inline SideBySide runSideBySide(const std::function<void(const TempTree&)>& setUp,
                                const std::function<void(const TempTree&)>& tearDown = {}) {
    SideBySide result;
    TempTree tree;
    TempTree twin;
    // Undone on every way out, a skip included: a flag such as immutable left
    // on a scratch tree keeps even root from removing it.
    struct TearDown {
        const std::function<void(const TempTree&)>& undo;
        const TempTree& tree;
        const TempTree& twin;
        ~TearDown() {
            if (undo) {
                undo(tree);
                undo(twin);
            }
        }
    } undoOnExit{tearDown, tree, twin};
    for (const TempTree* each : {&tree, &twin}) {
        chmod(each->root().c_str(), 0755);  // reachable for the unprivileged user
        setUp(*each);
    }
    auto before = snapshot(tree.root());
    auto twinBefore = snapshot(twin.root());

    std::string text;
    ChildOutcome dry = inChild([&] { return encode(dryRunSummary(tree.root())); }, 20, text);
    if (dry == ChildOutcome::CouldNotDropPrivileges) {
        result.skipped = true;
        result.skipReason = cannotRunUnprivileged;
        return result;
    }
    result.dryRunEnded = dry == ChildOutcome::Ended;
    result.dry = decode(text);
    result.treeUnchanged = snapshot(tree.root()) == before;

    ChildOutcome real = inChild([&] { return encode(realRunSummary(twin.root())); }, 5, text);
    result.real = real == ChildOutcome::TimedOut ? RunSummary{} : decode(text);
    result.real.waited = real == ChildOutcome::TimedOut;
    if (!result.real.waited)
        result.real.files = changedFiles(twin.root(), twinBefore);
    return result;
}

}  // namespace greldock::testing
