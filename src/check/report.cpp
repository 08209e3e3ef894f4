/*
 * Turns a finished CheckResult into the text of the dry-run report. formatReport starts one string
 * and hands it to the section functions, which append to it in a fixed order, while the smaller
 * helpers return fragments for them to join. The recorded run events go through Printer, which
 * writes them in the order they happened and puts the field tables under the steps that read them.
 * When a drop file is involved and greldock-door would not start the run, the report ends early
 * and leaves out the sections about the run. A stop at the size ceiling likewise cuts the event
 * list and replaces the ending and the screen, because what follows is not known.
 */
#include "check/report.h"

#include <algorithm>
#include <string>
#include <variant>

#include "check/visible_bytes.h"
#include "door/door_status.h"
#include "door/field_mapping.h"
#include "platform/drive_table.h"
#include "platform/host_error.h"
#include "platform/host_path.h"
#include "records/caller_info.h"
#include "textio/number_output.h"

namespace greldock {

namespace {

// The quotes go on after visibleBytes has done its work, so they mark where the shown value starts
// and ends.
std::string quoted(std::string_view bytes) {
    return "\"" + visibleBytes(bytes) + "\"";
}

// The form for use inside a sentence, as in the failure lines of addEnding; stepLine gives the
// same number and title as a line of its own, with indent and newline.
std::string stepText(Step step) {
    return "step " + std::to_string(stepNumber(step)) + " (" + std::string(stepTitle(step)) + ")";
}

std::string stepLine(Step step) {
    return "  step " + std::to_string(stepNumber(step)) + ": " + std::string(stepTitle(step)) +
           "\n";
}

// The switch has no default, so a compiler that checks enum switches can point out a new Reason
// without a text. The return after it covers a value outside the enumerators.
std::string ignoredReason(const IgnoredDriveVariable& ignored) {
    switch (ignored.reason) {
        case IgnoredDriveVariable::Reason::Empty:
            return "it is empty";
        case IgnoredDriveVariable::Reason::NotAbsolute:
            return "not an absolute directory (" + std::string(absoluteHostPathRule()) + ")";
        case IgnoredDriveVariable::Reason::NotALetter:
            return "the name does not end in one drive letter A to Z (upper case)";
    }
    return "";
}

// Tells both why a variable is ignored and what that does to the drive. The result is one of three
// endings: no drive concerned, C: falling back to the host root, or the drive not existing.
void addIgnoredDrive(const CheckResult& result, const IgnoredDriveVariable& ignored,
                     std::string& out) {
    out += "  " + visibleBytes(ignored.name) + "=" + quoted(ignored.value) +
           " is ignored: " + ignoredReason(ignored);
    // This case has to leave first: the code below takes the last character of the name as a drive
    // letter, which a NotALetter name does not have.
    if (ignored.reason == IgnoredDriveVariable::Reason::NotALetter) {
        out += "; no drive is mapped by it\n";
        return;
    }
    char letter = ignored.name.back();
    if (letter == 'C') {
        // Only a C: entry that no variable maps counts as the fallback. If the list has none, C:
        // gets the same "does not exist" ending as the other letters.
        auto root = std::find_if(result.drives.begin(), result.drives.end(),
                                 [](const DriveLine& d) { return d.letter == 'C' && !d.mapped; });
        if (root != result.drives.end()) {
            out += "; so C: falls back to the host root " + root->hostRoot + "\n";
            return;
        }
    }
    out += "; so drive " + std::string(1, letter) + ": does not exist\n";
}

// Lists the drives in the order of result.drives, then the ignored variables, then the
// directories, so that the notes on the current directory can build on the roots already shown.
void addDrives(const CheckResult& result, std::string& out) {
    out += "Drives\n";
    for (const DriveLine& drive : result.drives) {
        std::string variable = DriveTable::variableName(drive.letter);
        out += "  " + std::string(1, drive.letter) + ": " + visibleBytes(drive.hostRoot);
        if (drive.mapped)
            out += "  (" + variable + ")";
        else
            out += "  (the default: " + variable + " does not map it)";
        // Absence is tested before the kind, so a root that is missing is not described as
        // something other than a directory.
        if (!drive.hostEntryExists)
            out += "  -- no such directory on the host";
        else if (!drive.hostDirectoryExists)
            out += "  -- not a directory on the host: every path on " +
                   std::string(1, drive.letter) + ": fails";
        out += "\n";
    }
    for (const IgnoredDriveVariable& ignored : result.ignoredDrives)
        addIgnoredDrive(result, ignored, out);
    if (result.workingDirectoryKnown)
        out += "  working directory " + visibleBytes(result.workingDirectory) + "\n";
    else
        out +=
            "  working directory unknown: the host does not give it (removed, or a directory"
            " above it cannot be searched), so greldock takes the root of C: as current\n";
    out += "  current drive and directory " + visibleBytes(result.currentDirectory) + "\n";
    if (result.currentDirectory == "C:\\" && result.workingDirectoryKnown) {
        for (const DriveLine& drive : result.drives) {
            if (drive.letter != 'C' || drive.hostRoot == result.workingDirectory)
                continue;
            const std::string& root = drive.hostRoot;
            bool below =
                hostRootHolds(root, result.workingDirectory) && result.workingDirectory != root;
            out += below ? "  (a name on the working directory's path below C: is not a DOS name,"
                           " so the root of C: is current)\n"
                         : "  (the working directory lies on no drive, or a name on its path"
                           " is not a DOS name, so the root of C: is current)\n";
        }
    }
}

// Returns a suffix with its own leading blank, or nothing for a path that is not in oddFiles, so
// the caller can append it without a test. A link to a FIFO gives " (a link to a FIFO (named
// pipe))", a plain socket " (a socket)".
std::string oddFileText(const CheckResult& result, const std::string& hostPath) {
    auto found = result.oddFiles.find(hostPath);
    if (found == result.oddFiles.end())
        return "";
    const HostFileFacts& facts = found->second;
    std::string text = facts.isLink ? " (a link" : " (";
    // Kind Other on a link is read as a target that cannot be reached. The same kind without a
    // link goes on to kindText and becomes "an entry of an unknown kind".
    if (facts.isLink && facts.kind == HostFileKind::Other)
        return text + " that leads nowhere)";
    text += std::string(facts.isLink ? " to " : "") + kindText(facts.kind);
    return text + ")";
}

// The tests follow the stages of an open: first the DOS path must resolve, then the host must have
// been asked, and only then is there a location to read. Both optionals are therefore checked
// before anything is taken from them.
std::string hostFileText(const CheckResult& result, const ChannelOpen& open) {
    if (!open.fullPath)
        return "none";
    if (!open.location)
        return "not looked up: the open was refused before the host was asked";
    const HostLocation& location = *open.location;
    switch (location.status) {
        case HostLocation::Status::Found: {
            std::string text = visibleBytes(location.hostPath);
            if (location.entry.isDirectory)
                text += " (a directory, not a file)";
            if (location.entry.readOnly)
                text += " (no write permission bit: read-only)";
            return text;
        }
        case HostLocation::Status::LastNameMissing:
            // This comes before the test of the mode, because an Output open on such a link would
            // otherwise be described as creating a new file. Under LastNameMissing, merely being
            // listed in oddFiles is enough to mean a dangling link.
            if (result.oddFiles.contains(location.hostPath))
                return visibleBytes(location.hostPath) + " is a link that leads nowhere";
            if (open.mode == OpenMode::Output) {
                return visibleBytes(location.hostPath) +
                       " (does not exist yet; the run creates it)";
            }
            return "none: nothing in " + visibleBytes(hostDirectoryOf(location.hostPath)) +
                   " matches " + visibleBytes(hostNameOf(location.hostPath));
        case HostLocation::Status::Refused:
            // The error text alone would not say which part of the path was at fault, so a failure
            // in a directory above the file gets a wording of its own.
            if (location.errorInDirectory) {
                return "none: a directory of the path is missing or not a directory (" +
                       hostErrorText(location.error) + ")";
            }
            return "none: the host refused the look-up (" + hostErrorText(location.error) + ")";
    }
    return "";
}

// Writes one open as a channel line followed by the path as the program built it, the resolved DOS
// path, the host file and the outcome, so a reader can see at which stage it went wrong.
void addOpen(const CheckResult& result, const ChannelOpen& open, std::string& out) {
    out += "    channel " + std::to_string(open.number) + ", " +
           (open.mode == OpenMode::Input ? "Input" : "Output") + "\n";
    out += "      path as built  " + quoted(open.pathAsBuilt) + "\n";
    out += "      DOS path       " +
           (open.fullPath ? visibleBytes(*open.fullPath) : "none: the path does not resolve") +
           "\n";
    // The check on location guards the dereference in the next line. The suffix is asked for only
    // when the entry was found, since hostFileText already has its own sentence for a link that
    // leads nowhere and would otherwise say it twice.
    bool found = open.location && open.location->status == HostLocation::Status::Found;
    std::string odd = found ? oddFileText(result, open.location->hostPath) : "";
    out += "      host file      " + hostFileText(result, open) + odd + "\n";
    out += "      outcome        " +
           (open.failure ? "failed: " + failureText(*open.failure) : std::string("opened")) + "\n";
}

}  // namespace

// The phrases carry their article because they are set into running text, such as "a link to ..."
// in oddFileText and "is ... on the host" in changeText. This function, failureText and
// fieldValueText stand outside the unnamed namespace, so other source files can link to them.
std::string kindText(HostFileKind kind) {
    switch (kind) {
        case HostFileKind::Regular:
            return "a regular file";
        case HostFileKind::Directory:
            return "a directory";
        case HostFileKind::Fifo:
            return "a FIFO (named pipe)";
        case HostFileKind::CharacterDevice:
            return "a character device";
        case HostFileKind::BlockDevice:
            return "a block device";
        case HostFileKind::Socket:
            return "a socket";
        case HostFileKind::Other:
            return "an entry of an unknown kind";
    }
    return "";
}

// Gives the number and then the message in quotes, the same shape as the 70 "Permission denied"
// written out in addLockNotes.
std::string failureText(FailureNumber number) {
    return std::to_string(static_cast<int>(number)) + " \"" + std::string(failureMessage(number)) +
           "\"";
}

// A failure is looked at first, because a failed field has no value to show. After that the type
// in the definition decides which of text, int16 and float32 is read; the other two are not
// consulted.
std::string fieldValueText(const ReplayedField& field) {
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

namespace {

// The caller's password stands in the drop file as the field the run keeps
// as ignoredText3; the report never shows it, only how long it is.
bool isPassword(const ReplayedField& field) {
    // The field is recognised by the address of its definition, not by name or position. So
    // field.definition must point into the table that callerFields() returns, as a copied
    // definition would not match and its bytes would be printed. The index comes from
    // callerInfoFields(), so both tables must keep the same order.
    const auto& fields = callerInfoFields();
    return field.definition == &callerFields()[indexOfMember(fields, &CallerInfo::ignoredText3)];
}

// A drop-file field that ran over a line end (an LF-only file read as one
// field) may hold the password line: only its first line is shown.
std::optional<std::size_t> endOfFirstLine(const std::string& bytes) {
    // The result is the offset of the first CR or LF, or nothing when the value can be shown
    // whole. The "+ 2" lets a value through that merely closes with CR LF: "ab\r\n" has end 2 and
    // size 4, so nothing is returned. For "ab\ncd" end is 2 and the size 5, so the result is 2.
    std::size_t end = bytes.find_first_of("\r\n");
    if (end == std::string::npos || end + 2 >= bytes.size())
        return std::nullopt;
    return end;
}

// Describes the raw bytes a field was read from, with the password test first so that no later
// branch can print them. field.size is the full length, while field.bytes may hold just the
// beginning of it.
std::string sourceText(const ReplayedField& field, bool dropFile) {
    if (dropFile && isPassword(field))
        return "(hidden: the caller's password, " + std::to_string(field.size) + " bytes)";
    // The search for a second line is made for the drop file alone; configuration fields are shown
    // as far as their bytes were kept.
    std::optional<std::size_t> end = dropFile ? endOfFirstLine(field.bytes) : std::nullopt;
    // A field far longer than any value is shown by its start and its length.
    if (!end && field.size > field.bytes.size())
        return quoted(field.bytes) + " and " + std::to_string(field.size - field.bytes.size()) +
               " bytes more, not shown";
    if (!end)
        return quoted(field.bytes);
    // The line-end character found is shown as part of the first line, and the rest is counted
    // from the full size. For "ab\ncd" with size 5, three bytes are shown and 5 - 2 - 1 = 2 are
    // reported as left out.
    return quoted(field.bytes.substr(0, *end + 1)) + " and " +
           std::to_string(field.size - *end - 1) +
           " bytes more, not shown (they may hold the caller's password)";
}

// Keeps the value column in step with sourceText: what is hidden as source bytes must not reappear
// as the parsed value.
std::string shownValueText(const ReplayedField& field, bool dropFile) {
    bool hidden = dropFile && (isPassword(field) || endOfFirstLine(field.bytes));
    // Only a text that was read successfully can repeat the hidden bytes in this way, so it is
    // replaced by its length. Failed fields and numbers go on to fieldValueText.
    if (hidden && !field.failure && field.definition->type == FieldType::Text)
        return "value (hidden, " + std::to_string(field.text.size()) + " bytes)";
    return fieldValueText(field);
}

// Text that is already as wide as the column is returned uncut, so a long name pushes the rest of
// its line to the right and loses nothing.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.resize(width, ' ');
    return text;
}

// Writes a line for each field the run got to. fieldCount is the size of the full table and serves
// to tell how many were left, and dropFile switches on the hiding in sourceText and
// shownValueText.
void addFields(const ReplayedRecord& record, std::size_t fieldCount, bool dropFile,
               std::string& out) {
    for (const ReplayedField& field : record.fields) {
        std::string position = std::to_string(field.definition->position);
        // The number is set flush right in three places and then gets one blank: 7 becomes "  7 "
        // and 12 becomes " 12 ". A position may have at most three digits, because the subtraction
        // is unsigned and would wrap round.
        out += "    " + padded(std::string(3 - position.size(), ' ') + position, 4) +
               padded(std::string(field.definition->name), 17) +
               padded(std::string(fieldTypeName(field.definition->type)), 8) + "from " +
               sourceText(field, dropFile);
        if (field.metEnd)
            out += " and the end of the file";
        out += ", " + shownValueText(field, dropFile) + "\n";
    }
    // Reading can end early, so the record may be shorter than the table. With 4 fields read out
    // of 9 the line says that fields 5 to 9 are not read.
    if (record.fields.size() < fieldCount) {
        out += "    fields " + std::to_string(record.fields.size() + 1) + " to " +
               std::to_string(fieldCount) + " are not read\n";
    }
}

// The visitor that addRun passes to std::visit, with one overload per kind of event. An event type
// added to RunEvent needs an overload here, or the visit does not compile. It holds references, so
// it must not outlive the result and the string it was built from.
struct Printer {
    const CheckResult& result;
    std::string& out;

    // The two reading steps have their field tables printed directly below the step line. The flag
    // is true for the caller's file, which holds the password, and false for the configuration.
    void operator()(const StepBegun& begun) {
        out += stepLine(begun.step);
        if (begun.step == Step::ReadConfig && result.configFields) {
            addFields(*result.configFields, configFields().size(), false, out);
        }
        if (begun.step == Step::ReadCallerInfo && result.callerFields) {
            addFields(*result.callerFields, callerFields().size(), true, out);
        }
    }
    // The step that sets a trap has its own line.
    void operator()(const TrapSet& /*set*/) {}
    void operator()(const ChannelOpen& open) { addOpen(result, open, out); }
    // Both levels are printed before the verdict, since the comparison decides between reporting
    // the caller and the NoUserExit ending.
    void operator()(const LevelTest& test) {
        bool equal = test.securityLevel == test.unvalidatedLevel;
        out +=
            "    securityLevel " + plainInt16(test.securityLevel) + ", unvalidatedLevel " +
            plainInt16(test.unvalidatedLevel) +
            (equal ? ": equal, the caller is reported\n" : ": they differ, no caller to report\n");
    }
    // A closingChannel of 0 means that no channel was being closed, so the phrase is added only
    // for other numbers. The trap name is read just for a trapped failure.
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

// Shared by the door, run and ending sections, so that a stop is explained in the same words
// wherever it shows. Dividing by 1048576 turns bytes into whole MiB, rounded down.
std::string stopText(const OverlayStop& stop) {
    return "the run would write more than " + std::to_string(writtenFileCeiling / 1048576) +
           " MiB into " + visibleBytes(stop.hostPath) +
           ", the most the check holds in memory for one file; the check stops the run"
           " here, and the real run would go on writing";
}

// ---- What greldock-door would do before the run (--dropfile) -------------

std::string formatSourceText(FormatSource source) {
    // Tells how the form of the drop file was settled, so that a user who sees the wrong form
    // knows whether the option, the name or the content led to it.
    switch (source) {
        case FormatSource::Choice:
            return "as chosen with --format";
        case FormatSource::FileName:
            return "from the file's name";
        case FormatSource::Content:
            return "from its content";
    }
    return "";
}

// Field 3 is the caller's password in the BBS's own files: never taken.
constexpr int passwordPosition = 3;

// The order of the tests matters. The password position comes first, so its text is not printed
// even if the form gives it a line. A line number of 0 means no line, and then a rule, if there is
// one, explains a worked-out value.
std::string mappedSource(const FieldSource& source, const std::string& text, int position) {
    if (position == passwordPosition)
        return "never taken from the drop file: written empty";
    if (source.line != 0) {
        std::string from = "line " + std::to_string(source.line);
        if (source.fallbackLine != 0)
            from += " (line " + std::to_string(source.fallbackLine) + " when it is empty)";
        return from + " " + quoted(text);
    }
    if (source.rule != nullptr)
        return "worked out from the lines: " + quoted(text);
    return "not in this form: " + quoted(text);
}

// Quotes are kept for text, where blanks and emptiness matter; numbers are shown bare.
std::string mappedValue(FieldType kind, const ClassicValue& value) {
    std::string shown = shownValue(kind, value);
    return kind == FieldType::Text ? quoted(shown) : shown;
}

// The definitions, the layout, the source texts, the values and the written values are parallel
// arrays that share the index i. The printed position is i + 1, which is also what mappedSource
// compares with passwordPosition.
void addMappedValues(const ConvertedDropFile& converted, const WrittenClassicForm& written,
                     std::string& out) {
    const FormLayout& layout = *converted.layout;
    std::span<const FieldDefinition> fields = classicFields();
    out += "  the 21 values of the classic TRIBBS.SYS, and where each comes from\n";
    for (std::size_t i = 0; i < classicFieldCount; ++i) {
        int position = static_cast<int>(i) + 1;
        std::string number = std::to_string(position);
        FieldType kind = fields[i].type;
        out += "    " + padded(std::string(3 - number.size(), ' ') + number, 4) +
               padded(std::string(fields[i].name), 17) +
               mappedSource(layout.fields[i], converted.sourceTexts[i], position) + ", value " +
               mappedValue(kind, converted.values[i]);
        // Writing may change a value, so the written one is added only where it differs from the
        // converted one. Without this the reader would take the converted value for what greldock
        // goes on to read.
        if (!sameValue(kind, converted.values[i], written.intended[i]))
            out += ", written as " + mappedValue(kind, written.intended[i]);
        out += "\n";
    }
}

// Needs preparation.written to be set, since it is dereferenced without a test. addDoor calls it
// only after the missing-configuration, stopped, refused and locked cases have returned.
void addClassicBytes(const DoorPreview& door, std::string& out) {
    const ClassicPreparation& preparation = door.preparation;
    const std::string& bytes = preparation.written->bytes;
    out += "  the classic TRIBBS.SYS greldock-door writes, " + std::to_string(bytes.size()) +
           " bytes\n";
    for (const std::string& line : visibleLines(bytes)) out += "    | " + line + "\n";
    out += "    (each line is shown without its CR LF. " + std::string(visibleBytesLegend) + ")\n";
    out += "  it " + std::string(door.targetExists ? "replaces " : "is created as ") +
           visibleBytes(preparation.targetHostPath) +
           " (a temporary file in the same directory, then a rename; here in memory only)\n";
    out += "  greldock-door locks " + visibleBytes(preparation.targetDirectory) +
           " from before it writes until the run has ended; the check takes no lock and"
           " never waits for one\n";
}

// Joins the ids with commas and a final "and", and a negative id stands for a holder the host does
// not name. The list 12, 34, -1 becomes "processes 12, 34 and (one the host does not name)".
std::string processesText(const std::vector<long>& processes) {
    std::string text = processes.size() == 1 ? "process " : "processes ";
    for (std::size_t i = 0; i < processes.size(); ++i) {
        if (i > 0)
            text += i + 1 == processes.size() ? " and " : ", ";
        text += processes[i] < 0 ? std::string("(one the host does not name)")
                                 : std::to_string(processes[i]);
    }
    return text;
}

// Returns a phrase that starts with its verb, to follow "greldock-door" in the sentence. Zero
// seconds has its own wording because there is no wait at all, and 1 takes the singular.
std::string waitText(const DoorOptions& options) {
    return options.waitSeconds == 0 ? std::string("does not wait for it (--wait 0)")
                                    : "waits for it up to " + std::to_string(options.waitSeconds) +
                                          (options.waitSeconds == 1 ? " second" : " seconds");
}

// Describes what holds at the moment of the check as well as what follows if it lasts: the wait
// chosen by the user, then the exit status for a lock that was not released.
void addNodeLockHeld(const DoorPreview& door, std::string& out) {
    out += "  another node (" + processesText(door.nodeLockHolders) + ") holds the lock on " +
           visibleBytes(door.preparation.targetDirectory) +
           " now; the check takes no lock and"
           " never waits for one\n";
    out += "  greldock-door " + waitText(door.options) +
           "; if it is still held then, greldock-door writes nothing, does not run greldock"
           " and exits with status " +
           std::to_string(doorLockTimedOut) + ".\n";
}

// A stop before the run is one of greldock-door's own writes.
void addDoor(const DoorPreview& door, const std::optional<OverlayStop>& stop, std::string& out) {
    // The section follows greldock-door's own stages and returns at the first one that ends its
    // work. Whatever stands after a return is therefore text that must not appear for that
    // outcome, so a new stage has to be put in at its proper place.
    const ClassicPreparation& preparation = door.preparation;
    out += "\ngreldock-door with the drop file " + quoted(door.options.dropFile) + "\n";
    if (preparation.outcome == ClassicPreparation::Outcome::NoConfiguration) {
        out +=
            "  the configuration cannot be read, so greldock-door reads no drop file and"
            " writes nothing: the run below ends in its configuration exit, as greldock's"
            " would\n";
        return;
    }
    out += "  bbsPath " + quoted(preparation.bbsPath) + " (from the configuration)\n";
    // The mapping is shown before the refusal is looked at, so a drop file that was converted and
    // then refused still shows its values. A converted file must come with preparation.written,
    // which is dereferenced here.
    if (const auto& converted = preparation.reading.converted) {
        out += "  form " + std::string(converted->formDescription) + ", " +
               formatSourceText(converted->formatSource) + "; " +
               std::to_string(converted->linesRead) + " lines read\n";
        addMappedValues(*converted, *preparation.written, out);
    }
    for (const std::string& warning : preparation.warnings)
        out += "  warning: " + visibleBytes(warning) + "\n";
    if (stop) {
        out += "  the check stops here: " + stopText(*stop) + "\n";
        return;
    }
    if (preparation.outcome == ClassicPreparation::Outcome::Refused) {
        out += "  greldock-door refuses it: " + visibleBytes(preparation.refusal) + "\n";
        out += "  It writes nothing, does not run greldock and exits with status " +
               std::to_string(doorDropFileRefused) + ".\n";
        return;
    }
    if (!door.nodeLockHolders.empty()) {
        addNodeLockHeld(door, out);
        return;
    }
    addClassicBytes(door, out);
    // The bytes have been printed by now, so the user sees what would have been written even
    // though putting it in place fails. The same exit status is given as for a refused drop file.
    if (door.installProblem) {
        out += "  greldock-door cannot put it in place: " +
               visibleBytes(door.installProblem.reason()) + "; the drop file is unchanged\n";
        out += "  It does not run greldock and exits with status " +
               std::to_string(doorDropFileRefused) + ".\n";
        return;
    }
    out += "  the run below reads this TRIBBS.SYS\n";
}

// Replays the recorded events in order, each through a Printer that lasts just for that visit.
void addRun(const CheckResult& result, std::string& out) {
    out += "\nRun\n";
    const std::vector<RunEvent>& events = result.record.events();
    // After a stop the recording may go on with events that come from the check's own ceiling, not
    // from the real run, so they are cut off. With eventsBeforeStop 5 and 8 events recorded, 5 are
    // shown; the minimum keeps the loop inside the list.
    std::size_t shown =
        result.stop ? std::min(result.eventsBeforeStop, events.size()) : events.size();
    for (std::size_t i = 0; i < shown; ++i) std::visit(Printer{result, out}, events[i]);
    if (result.stop)
        out += "    the check stops here: " + stopText(*result.stop) + "\n";
}

// The normal and no-user endings are told in one sentence and return. The two failing endings
// share the code below the switch.
void addEnding(const CheckResult& result, std::string& out) {
    out += "\nEnding\n";
    if (result.stop) {
        out += "  not known: " + stopText(*result.stop) +
               ". What greldock does after that"
               " point is not shown.\n";
        return;
    }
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
    // The wording follows the trapped flag of each failure and not the ending as a whole, so a run
    // with several failures gets a fitting line for each, in the order they were recorded.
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

// What the real run does at a file another process keeps locked: it waits,
// and the check shows the run as it goes when the lock is still held then.
void addLockNotes(const CheckResult& result, std::string& out) {
    // Nothing is printed, not even the heading, when no lock was noted.
    if (result.lockNotes.empty())
        return;
    out += "\nLocks held now (the check takes no lock and never waits for one)\n";
    for (const LockNote& note : result.lockNotes) {
        out += "  " + visibleBytes(note.hostPath) + " is locked now by " +
               processesText(note.processes) + "\n";
    }
    // The limit depends on who does the waiting: with a drop file it is the door's --wait option,
    // otherwise the fixed writeLockWait.
    std::string wait = result.door ? "greldock-door " + waitText(result.door->options)
                                   : "greldock waits for it up to " +
                                         std::to_string(writeLockWait.count()) + " seconds";
    out += "  " + wait +
           "; the run above is the one that follows when the lock is still held then: its"
           " open fails with 70 \"Permission denied\"";
    // Only the door has an exit status of its own for this case. Without it the sentence ends at
    // the failed open, whose effect the run section already shows.
    out += result.door ? ", and greldock-door names the file and exits with status " +
                             std::to_string(doorLockTimedOut) + ".\n"
                       : ".\n";
}

// After a stop none of the recorded screen is printed, even though part of it may have been
// collected, since the rest of the real screen is unknown.
void addScreen(const CheckResult& result, std::string& out) {
    out += "\nScreen (the bytes greldock writes with standard output redirected)\n";
    if (result.stop) {
        out += "  not known past the point where the check stopped the run\n";
        return;
    }
    for (const std::string& line : visibleLines(result.screen)) out += "  | " + line + "\n";
}

// The ceiling is tested first, because then content is just the kept beginning and its size must
// not be given as the final one. A file of 120 bytes that replaces a regular one of 300 gives
// "would hold 120 bytes; it holds 300 bytes now".
std::string changeText(const PredictedFile& file) {
    std::string size = std::to_string(file.content.size()) + " bytes";
    if (file.ceilingMet)
        return "would hold more than the " + std::to_string(writtenFileCeiling / 1048576) +
               " MiB the check keeps; the first " + size + " are kept";
    if (!file.existsOnHost)
        return "would hold " + size + "; a new file";
    // Content was predicted for this path, but a FIFO or device on the host would not take it as a
    // regular file does, so the kind is reported in place of a size.
    if (file.hostKind != HostFileKind::Regular)
        return "is " + kindText(file.hostKind) +
               " on the host: greldock opens it for writing, but"
               " the host refuses to cut it to length 0 when the first bytes go out";
    return "would hold " + size + "; it holds " + std::to_string(file.hostSize) +
           " bytes now (size from the host; the check never reads a file the run only writes)";
}

// The number of free entries is printed only when the facts say it was counted; otherwise it would
// be a figure without meaning.
std::string roomText(const RoomNote& note) {
    std::string text = "  " + visibleBytes(note.directory) + ": its file system has " +
                       std::to_string(note.facts.freeBytes) + " bytes";
    if (note.facts.entriesCounted)
        text += " and " + std::to_string(note.facts.freeEntries) + " file entries";
    return text + " free now\n";
}

// Adds up the content kept for all predicted files, whichever directory they belong to. A file
// that met the ceiling counts with its kept part alone.
std::size_t bytesToWrite(const CheckResult& result) {
    std::size_t total = 0;
    for (const PredictedFile& file : result.files) total += file.content.size();
    return total;
}

// Only a Ready preparation has a target that the door really writes. The match is on the exact
// host path, so both sides must spell it the same way.
bool isDoorTarget(const CheckResult& result, const PredictedFile& file) {
    return result.door && result.door->preparation.outcome == ClassicPreparation::Outcome::Ready &&
           result.door->preparation.targetHostPath == file.hostPath;
}

// Lists the predicted files whether or not showFiles is set; that flag adds their content and the
// legend explaining how it is printed.
void addFiles(const CheckResult& result, bool showFiles, std::string& out) {
    out += "\nFiles the run would write (the check holds at most " +
           std::to_string(writtenFileCeiling / 1048576) + " MiB of each in memory)\n";
    if (result.files.empty())
        out += "  none\n";
    for (const PredictedFile& file : result.files) {
        std::string hostPath = visibleBytes(file.hostPath);
        // A file may have no DOS path, and then the host path stands alone without an equals sign.
        out += "  " + (file.dosPath.empty() ? hostPath : file.dosPath + " = " + hostPath) + "\n";
        out += "    " + changeText(file) + "\n";
        if (isDoorTarget(result, file))
            out += "    (greldock-door writes it before the run)\n";
        if (!showFiles)
            continue;
        for (const std::string& line : visibleLines(file.content)) out += "    | " + line + "\n";
    }
    if (showFiles && !result.files.empty())
        out += "  (each line is shown without its CR LF. " + std::string(visibleBytesLegend) +
               " --show=raw prints the exact bytes.)\n";
    if (!result.files.empty()) {
        out +=
            "  These hold only while there is room: a full disk when the files are written"
            " out, or a directory that can take no new entry, makes the real run fail where"
            " the check cannot see it without writing.\n";
        for (const RoomNote& note : result.roomNotes) {
            out += roomText(note);
            // The free space of each noted file system is compared with the total for the whole
            // run. With 1000 bytes free and 1500 to write the warning appears; when the two are
            // equal it does not.
            if (note.facts.freeBytes < bytesToWrite(result))
                out += "    less than the " + std::to_string(bytesToWrite(result)) +
                       " bytes the run writes: the real run would likely end in \"Disk full\"\n";
        }
    }
}

// Names the call and, in brackets, what it was meant to find out. Questions without a phrase of
// their own share the general one, so a new enumerator still gives a readable line.
std::string callName(HostQuestion call) {
    switch (call) {
        case HostQuestion::DescribePath:
            return "stat (the kind and size of a file)";
        case HostQuestion::CheckAccess:
            return "access for the effective user (may a file be made here?)";
        case HostQuestion::DescribeFileSystem:
            return "statvfs (is the file system read-only or full?)";
        case HostQuestion::ResolveLinks:
            return "realpath (where does a link lead?)";
        case HostQuestion::LockHolders:
            return "read the host's lock table (who holds a lock here?)";
        default:
            return "a host call";
    }
}

// The overload for the other enum a failed question can carry. The variable prefix is taken from
// DriveTable so that the text follows the name in use there.
std::string callName(HostCall call) {
    switch (call) {
        case HostCall::WorkingDirectory:
            return "get the working directory";
        case HostCall::Inspect:
            return "stat";
        case HostCall::ListDirectory:
            return "list a directory";
        case HostCall::FindEntry:
            return "lstat";
        case HostCall::CheckListable:
            return "open a directory";
        case HostCall::ListEnvironment:
            return "list the " + std::string(DriveTable::variablePrefix) + " variables";
        default:
            return "a host call";
    }
}

void addUnanswered(const CheckResult& result, std::string& out) {
    if (result.unanswered.empty())
        return;
    out += "\nThe check itself could not look\n";
    for (const UnansweredQuestion& question : result.unanswered) {
        // question.call is a variant of the two enums. The generic lambda is compiled for both,
        // and the type held at the time selects the matching callName.
        out += "  " + std::visit([](auto call) { return callName(call); }, question.call) + " on " +
               visibleBytes(question.path) + ": " + hostErrorText(question.error) + "\n";
    }
    out += "  The prediction above may be wrong where it rests on these answers.\n";
}

// Hints are finished sentences from the result and are copied as they stand, one to a line.
void addHints(const CheckResult& result, std::string& out) {
    if (result.hints.empty())
        return;
    out += "\nHints\n";
    for (const std::string& hint : result.hints) out += "  - " + hint + "\n";
}

}  // namespace

// The one entry point for the whole report. It only reads the result, and the order of the calls
// below is the order the reader sees, with later sections relying on what the earlier ones have
// shown.
std::string formatReport(const CheckResult& result, bool showFiles) {
    std::string out =
        "greldock-check: what a greldock run here would do. Nothing on disk is changed.\n\n";
    addDrives(result, out);
    // A stop belongs to the door only when the door would not go on to the run. If it would,
    // nullopt is passed here, and the stop is told in the run and ending sections instead.
    if (result.door)
        addDoor(*result.door, result.door->wouldRun() ? std::nullopt : result.stop, out);
    // Without a run there are no events, ending, screen or files to describe. The unanswered
    // questions are still added, because they may affect what was said about the door.
    if (result.door && !result.door->wouldRun()) {
        addUnanswered(result, out);
        return out;
    }
    addRun(result, out);
    addEnding(result, out);
    addLockNotes(result, out);
    addScreen(result, out);
    addFiles(result, showFiles, out);
    addHints(result, out);
    addUnanswered(result, out);
    return out;
}

}  // namespace greldock
