#pragma once

#include <string>

#include "support/scratch_channels.h"

namespace greldock::testing {

// A file in a scratch drive C:, open as Input on channel 1 of a real channel table.
class RecordFile : public ScratchChannels {
  protected:
    static constexpr int channel = 1;

    void open(const std::string& bytes) {
        tree.writeFile("RECORD.TXT", bytes);
        channels.openChannel("record.txt", channel, OpenMode::Input);
    }
};

}  // namespace greldock::testing
