// Each built program, installed set-user-ID or set-group-ID by mistake,
// refuses to run and touches no file. Run as root on a copy owned by nobody
// (65534), the copy's real user is 0 and its effective user 65534.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host_process.h"
#include "run/untrapped_report.h"
#include "support/sample_bbs.h"
#include "support/sanitized_build.h"
#include "support/spawn_options.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

constexpr uid_t nobody = 65534;

// Why a set-user-ID copy cannot be made and run here, or empty when it can.
std::string whySetIdCannotBeTried(const std::string& directory) {
    if (getuid() != 0)
        return "only root can give a copy to another user";
    if (sanitizedBuild)
        return "LeakSanitizer cannot end a set-user-ID process cleanly";
    if (builtProgramsRunUnderEmulator())
        return "the emulator, not the program, is what the kernel starts";
    // A nosuid mount makes the kernel ignore the set-ID bits, so the copy would run as an ordinary
    // program and have nothing to refuse. If statvfs itself fails, the check is passed over and
    // the test goes ahead.
    struct statvfs volume {};
    if (statvfs(directory.c_str(), &volume) == 0 && (volume.f_flag & ST_NOSUID) != 0)
        return "the scratch file system is mounted nosuid";
    // With no_new_privs set, exec ignores the set-ID bits as well. Where the status file cannot be
    // read, the loop finds no line and the test is tried.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("NoNewPrivs:") && line.find('1') != std::string::npos)
            return "this process may gain no privileges (no_new_privs)";
    return "";
}

struct SetIdCase {
    const char* label;
    const char* binary;
    std::vector<std::string> arguments;
    mode_t mode;  // set-user-ID or set-group-ID
    int status;
    std::string said;  // the refusal as the program writes it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SetIdCase.
void PrintTo(const SetIdCase& run, std::ostream* out) {
    *out << run.label;
}

// greldock refuses with status 255, CR LF line ends and its untrapped failure report; the other
// two programs give status 2 and a single line. The door case with an unknown option expects the
// refusal, not a complaint about the option, so the identity check has to come before the
// arguments are judged.
std::vector<SetIdCase> setIdCases() {
    const std::string reason(setIdRefusal);
    const std::string greldockSays =
        "greldock: " + reason + "\r\n" +
        untrappedFailureReport(FailureNumber::PermissionDenied, Step::None);
    return {
        {"greldock_set_uid", GRELDOCK_BINARY, {}, S_ISUID, 255, greldockSays},
        {"greldock_set_gid", GRELDOCK_BINARY, {}, S_ISGID, 255, greldockSays},
        {"check_set_uid",
         GRELDOCK_CHECK_BINARY,
         {"--dropfile", "BBS/TRIBBS.SYS"},
         S_ISUID,
         2,
         "greldock-check: " + reason + "\n"},
        {"door_wrong_command_set_uid",
         GRELDOCK_DOOR_BINARY,
         {"--screen", "screen.log", "--no-such-option"},
         S_ISUID,
         2,
         "greldock-door: " + reason + "\n"},
        {"door_set_gid",
         GRELDOCK_DOOR_BINARY,
         {"BBS/TRIBBS.SYS"},
         S_ISGID,
         2,
         "greldock-door: " + reason + "\n"},
    };
}

class SetIdProgram : public ::testing::TestWithParam<SetIdCase> {};

TEST_P(SetIdProgram, RefusesWithItsStatusAndChangesNothing) {
    const SetIdCase& run = GetParam();
    // The copy lives in a tree of its own, so it does not appear in the listing of the board
    // compared below.
    TempTree installed;
    if (std::string why = whySetIdCannotBeTried(installed.root()); !why.empty())
        GTEST_SKIP() << why;
    const std::string copy = installed.path("program");
    std::filesystem::copy_file(run.binary, copy);
    ASSERT_EQ(chown(copy.c_str(), nobody, nobody), 0);
    // The mode is set after the owner, because a chown can clear the set-ID bits.
    ASSERT_EQ(chmod(copy.c_str(), 0755 | run.mode), 0);
    // Opens the scratch directory so that the copy can be reached by users other than the
    // directory's owner.
    ASSERT_EQ(chmod(installed.root().c_str(), 0755), 0);

    TempTree tree;
    const std::string oldNotice = "THE NOTICE OF AN EARLIER CALL\r\n";
    tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
    tree.writeFile("BBS/TRIBBS.SYS", crlfLines(usualLayoutDropLines()));
    tree.writeFile("BBS/WELCOME.TXT", "Welcome\r\n");
    // A notice is already there, so a program that wrote one before refusing would replace these
    // bytes without adding a name to the tree; that is why the content is compared as well as the
    // listing.
    tree.writeFile("BBS/DISPLAY/1.BBS", oldNotice);
    const std::vector<std::string> before = tree.listAll();

    ProgramCall call;
    call.binary = copy;
    call.arguments = run.arguments;
    call.captureErrors = true;
    ProgramRun ran = runProgram(tree.root(), call);
    EXPECT_EQ(ran.exitStatus, run.status);
    // The whole output must match, so even one extra line beside the refusal fails the test.
    EXPECT_EQ(ran.output, run.said);
    EXPECT_EQ(tree.listAll(), before);
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1.BBS"), oldNotice);
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Programs, SetIdProgram, ::testing::ValuesIn(setIdCases()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

}  // namespace
}  // namespace greldock::testing
