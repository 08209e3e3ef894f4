#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/drive_table.h"
#include "platform/host_files.h"
#include "support/temp_tree.h"
#include "textio/channel_table.h"

namespace greldock::testing {

// A file in a scratch drive C:, open as Input on channel 1 of a real channel table.
class RecordFile : public ::testing::Test {
  protected:
    static constexpr int channel = 1;

    TempTree tree;
    PosixFiles files;
    DriveTable drives = DriveTable::fromRoots({{'C', tree.root()}}, tree.root());
    ChannelTable channels{files, drives};

    void open(const std::string& bytes) {
        tree.writeFile("RECORD.TXT", bytes);
        channels.openChannel("record.txt", channel, OpenMode::Input);
    }
};

}  // namespace greldock::testing
