#include "run/run_plan.h"

namespace greldock {

std::string_view stepTitle(Step step) {
    switch (step) {
        case Step::None:
            return "";
        case Step::Banner:
            return "banner";
        case Step::SetConfigTrap:
            return "set ConfigTrap";
        case Step::OpenConfig:
            return "open the configuration file";
        case Step::ReadConfig:
            return "read the configuration";
        case Step::SetDropFileTrap:
            return "set DropFileTrap";
        case Step::OpenDropFile:
            return "open the drop file";
        case Step::OpenNotice:
            return "open the notice file (a real run empties it here)";
        case Step::ReadCallerInfo:
            return "read the drop file";
        case Step::LevelTest:
            return "level test";
        case Step::WriteNotice:
            return "write the notice block";
        case Step::SetTemplateTrap:
            return "set TemplateTrap";
        case Step::OpenTemplate:
            return "open the message template";
        case Step::OpenDisplayFile:
            return "check the user number, open the user display file";
        case Step::CopyTemplate:
            return "copy the template";
        case Step::CloseChannels:
            return "close channels 1 to 5";
        case Step::EndOfRun:
            return "end of run: close what is still open";
        case Step::ExitMessage:
            return "exit message";
    }
    return "";
}

Step stepSetting(Trap trap) {
    switch (trap) {
        case Trap::ConfigTrap:
            return Step::SetConfigTrap;
        case Trap::DropFileTrap:
            return Step::SetDropFileTrap;
        case Trap::TemplateTrap:
            return Step::SetTemplateTrap;
        case Trap::None:
            break;
    }
    return Step::None;
}

int channelOpenedAt(Step step) {
    switch (step) {
        case Step::OpenConfig:
            return configChannel;
        case Step::OpenDropFile:
            return dropFileChannel;
        case Step::OpenNotice:
            return noticeChannel;
        case Step::OpenTemplate:
            return templateChannel;
        case Step::OpenDisplayFile:
            return displayChannel;
        default:
            return 0;
    }
}

}  // namespace greldock
