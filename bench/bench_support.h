#pragma once

#include <cstddef>
#include <string>

#include "platform/drive_table.h"
#include "platform/posix_host.h"
#include "support/temp_tree.h"
#include "textio/channel_table.h"

namespace greldock::bench {

// A real channel table on a scratch drive C: that holds one file, straight on
// the POSIX host, so that only the program's own path is measured.
struct BenchDrive {
    BenchDrive(const std::string& name, const std::string& bytes) { dir.writeFile(name, bytes); }

    testing::TempTree dir{"greldock-bench"};
    PosixFiles files;
    DriveTable drives = DriveTable::fromRoots({{'C', dir.root()}}, dir.root());
    ChannelTable channels{files, drives};
};

// Lines of the given length (CR LF included) filling exactly the given size;
// the last line is shorter when the size is not a multiple of the length.
std::string textOfLines(std::size_t size, std::size_t lineLength);

}  // namespace greldock::bench
