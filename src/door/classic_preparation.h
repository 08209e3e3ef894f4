#pragma once

#include <optional>
#include <string>
#include <vector>

#include "door/classic_writer.h"
#include "door/door_options.h"
#include "door/drop_file_reader.h"
#include "platform/host_files.h"
#include "platform/host_locator.h"

namespace greldock {

// Everything greldock-door settles before it takes the node lock: bbsPath from
// the configuration, the drop file read and converted, the classic form's
// bytes checked against greldock's own reader, and the host file they replace.
// greldock-door puts the bytes in place; greldock-check shows them and keeps
// them in memory. Nothing here writes.
struct ClassicPreparation {
    enum class Outcome {
        NoConfiguration,  // the run ends in its configuration exit; nothing converted
        Refused,          // greldock-door stops with nothing written
        Ready,            // the bytes and their place are known
    };
    Outcome outcome = Outcome::NoConfiguration;
    std::string bbsPath;
    DropFileReading reading;  // once the drop file was read
    std::optional<WrittenClassicForm> written;
    std::vector<std::string> warnings;  // message lines, in the order given
    std::string refusal;                // the message line when refused
    std::string targetHostPath;         // bbsPath\tribbs.sys on the host, when ready
    std::string targetDirectory;        // where the temporary file goes
};

// Paths are looked up with a locator that the run after it shares, so that the
// run reads no directory again that this read.
ClassicPreparation prepareClassicForm(HostFiles& files, HostLocator& locator,
                                      const DoorOptions& options);

}  // namespace greldock
