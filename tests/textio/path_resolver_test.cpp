/*
 * Checks how resolvePath turns a typed DOS path into a full upper-case one, or refuses it. Most
 * cases run from one table against a fixed set of drives, where relative paths start from the
 * working directory. Separate tests cover the length limit and how DriveTable derives the current
 * drive and directory from a host path.
 */
#include "textio/path_resolver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "failure/failure.h"

namespace greldock {
namespace {

// Drive C: holds the working directory \BBS\NODE1; D: is mapped too, E: is not.
DriveTable drives() {
    return DriveTable::fromRoots({{'C', "/srv/c"}, {'D', "/srv/d"}}, "/srv/c/bbs/node1");
}

struct Case {
    std::string text;
    std::string fullPath;  // empty when a failure is expected
    // Decides which branch the test takes; when it is empty, fullPath is compared.
    std::optional<FailureNumber> failure;
};

// Builds a fresh drive table for each call, so no case can affect another.
std::string resolved(const std::string& text) {
    return resolvePath(text, drives());
}

class ResolvePath : public ::testing::TestWithParam<Case> {};

TEST_P(ResolvePath, GivesTheFullPathOrItsFailure) {
    const Case& c = GetParam();
    if (c.failure) {
        try {
            resolved(c.text);
            // Reached only when the call above returned, so a path wrongly accepted is reported
            // instead of passing silently.
            FAIL() << "no failure for " << c.text;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), *c.failure) << c.text;
        }
    } else {
        EXPECT_EQ(resolved(c.text), c.fullPath) << c.text;
    }
}

constexpr auto bad = FailureNumber::BadFileName;

// A name without a dot spills over: ABCDEFGHIJKLM gives eight letters, three more as extension,
// and loses the rest. With a dot, an extension is cut to three, but more than eight letters in
// front of it are refused. From \BBS\NODE1 two ".." reach the root, so a third is a bad name.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolvePath,
    ::testing::Values(
        // Absolute and relative, drives, case, separators as written.
        Case{"\\tribbs\\greldock.cfg", "C:\\TRIBBS\\GRELDOCK.CFG", {}},
        Case{"tribbs.sys", "C:\\BBS\\NODE1\\TRIBBS.SYS", {}},
        Case{"d:\\bbs\\x.txt", "D:\\BBS\\X.TXT", {}},
        Case{"D:x.txt", "D:\\X.TXT", {}},  // another drive's current directory is its root
        Case{"c:x.txt", "C:\\BBS\\NODE1\\X.TXT", {}},
        Case{"C:/bbs/display/1.bbs", "C:/BBS/DISPLAY/1.BBS", {}},
        Case{"C:\\bbs/display\\1.bbs", "C:\\BBS/DISPLAY\\1.BBS", {}},
        Case{"e:\\x", "", FailureNumber::DeviceUnavailable},
        Case{"1:\\x", "", FailureNumber::DeviceUnavailable},
        // "." and "..".
        Case{"C:\\BBS\\.\\X", "C:\\BBS\\X", {}}, Case{"..\\x", "C:\\BBS\\X", {}},
        Case{"C:\\A\\B\\..\\..\\X", "C:\\X", {}}, Case{"C:\\..\\X", "", bad},
        Case{"..\\..\\..\\x", "", bad},
        // 8-plus-3 shaping.
        Case{"C:\\ABCDEFGHIJ", "C:\\ABCDEFGH.IJ", {}},
        Case{"C:\\ABCDEFGHIJKLM", "C:\\ABCDEFGH.IJK", {}},
        Case{"C:\\LONGDIRECTORY\\X", "C:\\LONGDIRE.CTO\\X", {}},
        Case{"C:\\NAME.TEXT", "C:\\NAME.TEX", {}}, Case{"C:\\ABCDEFGHIJ.TXT", "", bad},
        Case{"C:\\A.B.C", "", bad}, Case{"C:\\WELCOME.", "C:\\WELCOME", {}},
        // Bytes 128 to 255 pass unchanged, only ASCII letters change case.
        Case{"C:\\\xe9t\xc9.txt", "C:\\\xe9T\xc9.TXT", {}},
        // Forms no DOS name can have.
        Case{"C:\\...", "", bad}, Case{"C:\\.profile", "", bad}, Case{"C:\\..x", "", bad},
        Case{"C:\\BBS\\\\X", "", bad}, Case{"C:\\BBS\\", "", bad}, Case{"C:\\*.TXT", "", bad},
        Case{"C:\\A?C", "", bad},
        Case{"C:\\A*\\X", "C:\\A*\\X", {}},  // wildcards only count in the last name
        Case{"C:\\A\x1f", "", bad}, Case{"C:\\A\"", "", bad}, Case{"C:\\A+", "", bad},
        Case{"C:\\A,B", "", bad}, Case{"C:\\A:B", "", bad}, Case{"C:\\A;B", "", bad},
        Case{"C:\\A<B", "", bad}, Case{"C:\\A=B", "", bad}, Case{"C:\\A>B", "", bad},
        Case{"C:\\A[B", "", bad}, Case{"C:\\A]B", "", bad}, Case{"C:\\A|B", "", bad}));

// "C:" and 13 directories of 9 characters make 119; "\ABCDEFG.T" adds 10 for 129.
TEST(ResolvePathLength, AllowsOneHundredTwentyNineCharactersAndNoMore) {
    std::string directories = "C:";
    for (int i = 0; i < 13; ++i) directories += "\\ABCDEFGH";
    std::string fits = directories + "\\ABCDEFG.T";
    ASSERT_EQ(fits.size(), 129u);
    EXPECT_EQ(resolved(fits), fits);
    try {
        // Each name in this path is still a valid 8-plus-3 one, so only the one character too many
        // can cause the failure.
        resolved(directories + "\\ABCDEFG.TX");
        FAIL() << "a 130-character path was accepted";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), FailureNumber::BadFileName);
    }
}

// A host directory name is not cut to shape as a typed one is: "a-long-host-name" discards the
// whole working directory, and x.txt lands in the root.
TEST(ResolvePathWorkingDirectory, FallsBackToTheRootOfCWhenTheDirectoryIsNoDosName) {
    DriveTable table = DriveTable::fromRoots({{'C', "/srv/c"}}, "/srv/c/a-long-host-name/x");
    EXPECT_EQ(resolvePath("x.txt", table), "C:\\X.TXT");
    // No mapped root holds this directory, so C becomes the current drive although only D is
    // mapped, and the whole host path serves as its directory.
    DriveTable outside = DriveTable::fromRoots({{'D', "/srv/d"}}, "/home/sysop");
    EXPECT_EQ(outside.currentDrive(), 'C');
    EXPECT_EQ(resolvePath("x.txt", outside), "C:\\HOME\\SYSOP\\X.TXT");
}

// Both roots hold /srv/bbs/node1. Taking C would give C:\BBS\NODE1\X instead; the longer root
// wins, and the slash at the end of C's root does not matter.
TEST(ResolvePathWorkingDirectory, TakesTheDeepestDriveThatHoldsTheWorkingDirectory) {
    DriveTable table = DriveTable::fromRoots({{'C', "/srv/"}, {'E', "/srv/bbs"}}, "/srv/bbs/node1");
    EXPECT_EQ(table.currentDrive(), 'E');
    EXPECT_EQ(resolvePath("x", table), "E:\\NODE1\\X");
}

}  // namespace
}  // namespace greldock
