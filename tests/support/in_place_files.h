#pragma once

#include <cerrno>
#include <string>

#include "platform/forwarding_files.h"

namespace greldock::testing {

// Host files that write every file in place, cut first and then written, as
// a host does where a file cannot be replaced whole (Windows, a link, a
// device): for the tests of what a run leaves there.
class InPlaceFiles final : public ForwardingFiles {
  public:
    using ForwardingFiles::ForwardingFiles;
    HostResult openReplacement(int /*descriptor*/, const std::string& /*path*/) override {
        return HostResult::failure(ENOTSUP);
    }
};

}  // namespace greldock::testing
