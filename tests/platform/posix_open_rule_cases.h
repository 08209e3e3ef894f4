#pragma once

// The entries the POSIX layer's opens must refuse at once, or may open, in a
// directory that the process alone or others too may write. The layer's own
// tests open each, and the check's tests probe each as greldock-check does.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/open_rules.h"
#include "support/temp_tree.h"

namespace greldock::testing {

// Users who are neither the test's nor each other's, to own what "another
// user" plants; only root can give an entry away.
inline constexpr uid_t plantingUser = 4242;
inline constexpr uid_t directoryOwner = 4243;

// What stands in the scratch directory DIR before one open, and what the
// open must give: 0 for a descriptor, else the host's error number.
struct OpenRuleCase {
    const char* name;
    mode_t directoryMode;  // 0777: others may write in DIR; 0700: the process's alone
    std::function<void(const TempTree&)> plant;
    bool forWriting;
    int error;
    OpenRefusal predicted;  // what openRefusalOf says before the open
    bool needsRoot = false;
};

inline void makeFifo(const TempTree& tree, const std::string& relative) {
    ASSERT_EQ(::mkfifo(tree.path(relative).c_str(), 0666), 0);
}

inline void linkOwnedBy(const TempTree& tree, const std::string& target,
                        const std::string& relative, uid_t owner) {
    std::filesystem::create_symlink(target, tree.path(relative));
    ASSERT_EQ(::lchown(tree.path(relative).c_str(), owner, owner), 0);
}

inline void hardLink(const TempTree& tree, const std::string& target, const std::string& relative) {
    std::filesystem::create_hard_link(tree.path(target), tree.path(relative));
}

inline const std::vector<OpenRuleCase>& openRuleCases() {
    using R = OpenRefusal;
    // In the tree: PRIVATE, a file outside DIR, and DIR, where every open goes.
    static const std::vector<OpenRuleCase> cases = {
        {"ReadAFifo", 0700, [](auto& t) { makeFifo(t, "DIR/F"); }, false, EACCES,
         R::NotAFileToRead},
        {"WriteAFifo", 0700, [](auto& t) { makeFifo(t, "DIR/F"); }, true, EACCES,
         R::NotAFileToWrite},
        {"ReadAnEndlessDevice", 0700,
         [](auto& t) { std::filesystem::create_symlink("/dev/zero", t.path("DIR/F")); }, false,
         EACCES, R::NotAFileToRead},
        {"WriteTheNullDevice", 0700,
         [](auto& t) { std::filesystem::create_symlink("/dev/null", t.path("DIR/F")); }, true, 0,
         R::None},
        {"ReadADirectory", 0700, [](auto& t) { t.makeDirectory("DIR/F"); }, false, 0, R::None},
        {"WriteOwnFileInASharedDirectory", 0777, [](auto& t) { t.writeFile("DIR/F", "x"); }, true,
         0, R::None},
        {"WriteThroughOwnLinkInASharedDirectory", 0777,
         [](auto& t) { linkOwnedBy(t, "../PRIVATE", "DIR/F", ::geteuid()); }, true, 0, R::None},
        {"WriteThroughTheDirectoryOwnersLink", 0777,
         [](auto& t) {
             ASSERT_EQ(::chown(t.path("DIR").c_str(), directoryOwner, directoryOwner), 0);
             linkOwnedBy(t, "../PRIVATE", "DIR/F", directoryOwner);
         },
         true, 0, R::None, true},
        {"WriteThroughAnotherUsersLinkInASharedDirectory", 0777,
         [](auto& t) { linkOwnedBy(t, "../PRIVATE", "DIR/F", plantingUser); }, true, EACCES,
         R::ForeignLink, true},
        {"WriteThroughAnotherUsersLinkInASharedStickyDirectory", 01777,
         [](auto& t) { linkOwnedBy(t, "../PRIVATE", "DIR/F", plantingUser); }, true, EACCES,
         R::ForeignLink, true},
        {"WriteThroughAnotherUsersLinkInAPrivateDirectory", 0700,
         [](auto& t) { linkOwnedBy(t, "../PRIVATE", "DIR/F", plantingUser); }, true, 0, R::None,
         true},
        {"WriteAHardLinkInASharedDirectory", 0777, [](auto& t) { hardLink(t, "PRIVATE", "DIR/F"); },
         true, EACCES, R::SeveralLinks},
        {"WriteAHardLinkInAGroupWritableDirectory", 0770,
         [](auto& t) { hardLink(t, "PRIVATE", "DIR/F"); }, true, EACCES, R::SeveralLinks},
        {"WriteAHardLinkInAPrivateDirectory", 0700,
         [](auto& t) { hardLink(t, "PRIVATE", "DIR/F"); }, true, 0, R::None},
        {"ReadAnotherUsersLinkInASharedDirectory", 0777,
         [](auto& t) { linkOwnedBy(t, "../PRIVATE", "DIR/F", plantingUser); }, false, 0, R::None,
         true},
    };
    return cases;
}

// A test of one case: the scratch tree laid as the case says, with the
// entry to open at DIR/F.
class OpenRuleTest : public ::testing::TestWithParam<OpenRuleCase> {
  protected:
    void SetUp() override {
        const OpenRuleCase& c = GetParam();
        if (c.needsRoot && ::geteuid() != 0)
            GTEST_SKIP() << "only root can make an entry another user's";
        tree.writeFile("PRIVATE", "private");
        tree.makeDirectory("DIR");
        c.plant(tree);
        ASSERT_EQ(::chmod(tree.path("DIR").c_str(), c.directoryMode), 0);
    }

    TempTree tree{"greldock-posix"};
};

}  // namespace greldock::testing
