#include "check/report.h"

#include <cstring>

#include "check/visible_bytes.h"
#include "textio/number_output.h"

namespace greldock {

namespace {

std::string parentOf(const std::string& hostPath) {
    std::size_t slash = hostPath.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
}

std::string nameOf(const std::string& hostPath) {
    return hostPath.substr(hostPath.rfind('/') + 1);
}

std::string quoted(std::string_view bytes) {
    return "\"" + visibleBytes(bytes) + "\"";
}

std::string failureText(FailureNumber number) {
    return std::to_string(static_cast<int>(number)) + " \"" + std::string(failureMessage(number)) +
           "\"";
}

std::string stepText(Step step) {
    return "step " + std::to_string(stepNumber(step)) + " (" + std::string(stepTitle(step)) + ")";
}

std::string stepLine(Step step) {
    return "  step " + std::to_string(stepNumber(step)) + ": " + std::string(stepTitle(step)) + "\n";
}

void addDrives(const CheckResult& result, std::string& out) {
    out += "Drives\n";
    for (const DriveLine& drive : result.drives) {
        std::string variable = std::string("GRELDOCK_DRIVE_") + drive.letter;
        out += "  " + std::string(1, drive.letter) + ": " + drive.hostRoot;
        out +=
            drive.mapped ? "  (" + variable + ")" : "  (the default: " + variable + " is not set)";
        if (!drive.hostDirectoryExists)
            out += "  -- no such directory on the host";
        out += "\n";
    }
    for (const IgnoredDrive& ignored : result.ignoredDrives) {
        out += "  GRELDOCK_DRIVE_" + std::string(1, ignored.letter) + "=" + quoted(ignored.value) +
               " is ignored: not an absolute directory, so drive " +
               std::string(1, ignored.letter) + ": does not exist\n";
    }
    out += "  working directory " + result.workingDirectory + "\n";
    out += "  current drive and directory " + result.currentDirectory + "\n";
    if (result.currentDirectory == "C:\\") {
        for (const DriveLine& drive : result.drives) {
            if (drive.letter != 'C' || drive.hostRoot == result.workingDirectory)
                continue;
            const std::string& root = drive.hostRoot;
            bool below = root == "/" || result.workingDirectory.starts_with(root + "/");
            out += below ? "  (a name on the working directory's path below C: is not a DOS name,"
                           " so the root of C: is current)\n"
                         : "  (the working directory lies on no drive, or a name on its path"
                           " is not a DOS name, so the root of C: is current)\n";
        }
    }
}

std::string hostFileText(const ChannelOpen& open) {
    if (!open.fullPath)
        return "none";
    if (!open.location)
        return "not looked up: the open was refused before the host was asked";
    const HostLocation& location = *open.location;
    switch (location.status) {
        case HostLocation::Status::Found: {
            std::string text = location.hostPath;
            if (location.entry.isDirectory)
                text += " (a directory, not a file)";
            if (location.entry.readOnly)
                text += " (no write permission bit: read-only)";
            return text;
        }
        case HostLocation::Status::LastNameMissing:
            if (open.mode == OpenMode::Output) {
                return location.hostPath + " (does not exist yet; the run creates it)";
            }
            return "none: nothing in " + parentOf(location.hostPath) + " matches " +
                   nameOf(location.hostPath);
        case HostLocation::Status::Refused:
            if (location.errorInDirectory) {
                return "none: a directory of the path is missing or not a directory (" +
                       std::string(std::strerror(location.error)) + ")";
            }
            return "none: the host refused the look-up (" +
                   std::string(std::strerror(location.error)) + ")";
    }
    return "";
}

void addOpen(const ChannelOpen& open, std::string& out) {
    out += "    channel " + std::to_string(open.number) + ", " +
           (open.mode == OpenMode::Input ? "Input" : "Output") + "\n";
    out += "      path as built  " + quoted(open.pathAsBuilt) + "\n";
    out += "      DOS path       " +
           (open.fullPath ? visibleBytes(*open.fullPath) : "none: the path does not resolve") +
           "\n";
    out += "      host file      " + hostFileText(open) + "\n";
    out += "      outcome        " +
           (open.failure ? "failed: " + failureText(*open.failure) : std::string("opened")) + "\n";
}

std::string valueText(const ReplayedField& field) {
    if (field.failure)
        return "failed: " + failureText(*field.failure);
    switch (field.definition->type) {
        case FieldType::Text:
            return "value " + quoted(field.text);
        case FieldType::Int16:
            return "value " + plainInt16(field.int16);
        case FieldType::Float32:
            return "value " + plainFloat32(field.float32);
    }
    return "";
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.resize(width, ' ');
    return text;
}

void addFields(const ReplayedRecord& record, std::size_t fieldCount, std::string& out) {
    for (const ReplayedField& field : record.fields) {
        std::string position = std::to_string(field.definition->position);
        out += "    " + padded(std::string(3 - position.size(), ' ') + position, 4) +
               padded(std::string(field.definition->name), 17) +
               padded(std::string(fieldTypeName(field.definition->type)), 8) +
               "from " + quoted(field.bytes);
        if (field.metEnd)
            out += " and the end of the file";
        out += ", " + valueText(field) + "\n";
    }
    if (record.fields.size() < fieldCount) {
        out += "    fields " + std::to_string(record.fields.size() + 1) + " to " +
               std::to_string(fieldCount) + " are not read\n";
    }
}

struct Printer {
    const CheckResult& result;
    std::string& out;

    void operator()(const StepBegun& begun) {
        out += stepLine(begun.step);
        if (begun.step == Step::ReadConfig && result.configFields) {
            addFields(*result.configFields, configFields().size(), out);
        }
        if (begun.step == Step::ReadCallerInfo && result.callerFields) {
            addFields(*result.callerFields, callerFields().size(), out);
        }
    }
    void operator()(const TrapSet& set) {
        out += stepLine(stepSetting(set.trap));
    }
    void operator()(const ChannelOpen& open) { addOpen(open, out); }
    void operator()(const LevelTest& test) {
        bool equal = test.securityLevel == test.unvalidatedLevel;
        out +=
            "    securityLevel " + std::to_string(test.securityLevel) + ", unvalidatedLevel " +
            std::to_string(test.unvalidatedLevel) +
            (equal ? ": equal, the caller is reported\n" : ": they differ, no caller to report\n");
    }
    void operator()(const RaisedFailure& failure) {
        std::string text = "failure " + failureText(failure.number);
        if (failure.closingChannel != 0) {
            text += " while closing channel " + std::to_string(failure.closingChannel);
        }
        text += failure.trapped ? ": the " + std::string(trapName(failure.trap)) + " exit runs"
                                : ": no trap takes it";
        out += "    " + text + "\n";
    }
};

void addRun(const CheckResult& result, std::string& out) {
    out += "\nRun\n";
    for (const RunEvent& event : result.record.events()) std::visit(Printer{result, out}, event);
}

void addEnding(const CheckResult& result, std::string& out) {
    out += "\nEnding\n";
    const RunRecord& record = result.record;
    std::string status = std::to_string(record.exitStatus());
    switch (record.ending()) {
        case RunEnding::Normal:
            out +=
                "  normal end: every channel closed, greldock exits with status " + status + ".\n";
            return;
        case RunEnding::NoUserExit:
            out +=
                "  NoUserExit: the caller's level differs from the configured one, so greldock"
                " shows \"No users to process on this call.\", leaves the notice file empty"
                " and exits with status " +
                status + ".\n";
            return;
        case RunEnding::TrapExit:
        case RunEnding::Untrapped:
            break;
    }
    for (const RaisedFailure& failure : record.failures()) {
        std::string text;
        if (failure.trapped) {
            text = "trap exit " + std::string(trapName(failure.trap)) + " after failure " +
                   failureText(failure.number) + " at " + stepText(failure.step) +
                   ". The screen names the stage, not this failure.";
        } else {
            text = "untrapped failure " + failureText(failure.number) + " at " +
                   stepText(failure.step);
            if (failure.closingChannel != 0) {
                text += " while closing channel " + std::to_string(failure.closingChannel);
            }
            text += ": greldock writes the untrapped-failure report.";
        }
        out += "  " + text + "\n";
    }
    out += "  greldock exits with status " + status + ".\n";
}

void addScreen(const CheckResult& result, std::string& out) {
    out += "\nScreen (the bytes greldock writes with standard output redirected)\n";
    for (const std::string& line : visibleLines(result.screen)) out += "  | " + line + "\n";
}

std::string changeText(const PredictedFile& file) {
    std::string size = std::to_string(file.content.size()) + " bytes";
    if (!file.existsOnHost)
        return "would hold " + size + "; a new file";
    if (!file.onDisk)
        return "would hold " + size + "; what it holds now cannot be read";
    if (*file.onDisk == file.content)
        return "would hold " + size + ", the same bytes as now";
    return "would hold " + size + "; it holds " + std::to_string(file.onDisk->size()) +
           " bytes now, and they would change";
}

void addFiles(const CheckResult& result, bool showFiles, std::string& out) {
    out += "\nFiles the run would write\n";
    if (result.files.empty())
        out += "  none\n";
    for (const PredictedFile& file : result.files) {
        out += "  " +
               (file.dosPath.empty() ? file.hostPath : file.dosPath + " = " + file.hostPath) + "\n";
        out += "    " + changeText(file) + "\n";
        if (!showFiles)
            continue;
        for (const std::string& line : visibleLines(file.content)) out += "    | " + line + "\n";
    }
}

void addHints(const CheckResult& result, std::string& out) {
    if (result.hints.empty())
        return;
    out += "\nHints\n";
    for (const std::string& hint : result.hints) out += "  - " + hint + "\n";
}

}  // namespace

std::string formatReport(const CheckResult& result, bool showFiles) {
    std::string out =
        "greldock-check: what a greldock run here would do. Nothing on disk is changed.\n\n";
    addDrives(result, out);
    addRun(result, out);
    addEnding(result, out);
    addScreen(result, out);
    addFiles(result, showFiles, out);
    addHints(result, out);
    return out;
}

}  // namespace greldock
