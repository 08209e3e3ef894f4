#pragma once

#include <gtest/gtest.h>

#include "platform/drive_table.h"
#include "platform/host_files.h"
#include "real_host.h"
#include "support/faulty_files.h"
#include "support/in_place_files.h"
#include "support/temp_tree.h"
#include "textio/channel_table.h"

namespace greldock::testing {

// A real channel table on a scratch drive C:, which is the working directory
// too. Every host call goes through a FaultyFiles, so that a test can count or
// fail one; with no fault planned it only passes the calls on. Files are
// written in place, cut first, which is what the channels' own rules speak
// of; ReplacingScratchChannels writes them as new files that replace the old.
class ScratchChannels : public ::testing::Test {
  protected:
    TempTree tree;
    RealFiles real;
    InPlaceFiles inPlace{real};
    FaultyFiles files{inPlace};
    DriveTable drives = DriveTable::fromRoots({{'C', tree.root()}}, tree.root());
    ChannelTable channels{files, drives};
};

// The same on the real host as it is, which replaces a file whole where it can.
class ReplacingScratchChannels : public ::testing::Test {
  protected:
    TempTree tree;
    RealFiles real;
    FaultyFiles files{real};
    DriveTable drives = DriveTable::fromRoots({{'C', tree.root()}}, tree.root());
    ChannelTable channels{files, drives};
};

}  // namespace greldock::testing
