#include "records/run_config.h"

#include "textio/field_reader.h"

namespace greldock {

RunConfig readRunConfig(ChannelTable& channels, int channel) {
    FieldReader reader(channels, channel);
    RunConfig config;
    config.bbsPath = reader.readText();
    config.unvalidatedLevel = reader.readInt16();
    config.templateName = reader.readText();
    return config;
}

}  // namespace greldock
