// A greldock started with rights its user was not given (installed
// set-user-ID or set-group-ID) touches no file: it ends as after a failure no
// stage handles, its one-line reason above the report.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "real_host.h"
#include "run/notice_run.h"
#include "run/untrapped_report.h"
#include "support/faulty_files.h"
#include "support/recording_process.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"
#include "support/tree_files.h"

namespace greldock::testing {
namespace {

struct ElevatedCase {
    const char* label;
    bool terminal;
    int keyPrompts;
};

class ElevatedRun : public ::testing::TestWithParam<ElevatedCase> {};

TEST_P(ElevatedRun, RefusesBeforeAnyFileWithStatus255) {
    TempTree tree;
    const std::string oldNotice = "THE NOTICE OF AN EARLIER CALL\r\n";
    tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
    tree.writeFile("BBS/TRIBBS.SYS", crlfLines(usualLayoutDropLines()));
    tree.writeFile("BBS/WELCOME.TXT", "Welcome\r\n");
    tree.writeFile("BBS/DISPLAY/1.BBS", oldNotice);
    RealFiles real;
    TreeFiles rooted(real, tree.root());
    FaultyFiles files(rooted);
    RecordingProcess process;
    process.setIdElevated = true;
    process.inputIsTerminal = process.outputIsTerminal = GetParam().terminal;
    EXPECT_EQ(runGreldock(files, rooted.environment(), process), 255);

    const std::string reasonAndReport =
        "greldock: " + std::string(setIdRefusal) + "\r\n" +
        untrappedFailureReport(FailureNumber::PermissionDenied, Step::None);
    // On a terminal the console adds its own control bytes around the text.
    if (GetParam().terminal)
        EXPECT_NE(process.output.find(reasonAndReport), std::string::npos) << process.output;
    else
        EXPECT_EQ(process.output, reasonAndReport);
    EXPECT_EQ(process.keyPrompts, GetParam().keyPrompts);
    EXPECT_EQ(files.callCount(HostCall::OpenForReading), 0);
    EXPECT_EQ(files.callCount(HostCall::OpenForWriting), 0);
    EXPECT_EQ(files.callCount(HostCall::Create), 0);
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1.BBS"), oldNotice);
    EXPECT_FALSE(tree.exists("BBS/DISPLAY/57.BBS"));
}

INSTANTIATE_TEST_SUITE_P(Outputs, ElevatedRun,
                         ::testing::Values(ElevatedCase{"redirected", false, 0},
                                           ElevatedCase{"terminal", true, 1}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

}  // namespace
}  // namespace greldock::testing
