/*
 * Turns a finished dry run into sentences that tell the user which set-up mistake explains what
 * happened. findHints calls one function for each kind of mistake. Each looks for its own pattern
 * in the CheckResult, appends to the shared list when it matches and otherwise adds nothing, so
 * the order of the calls is the order in which the user reads the hints. The evidence is mostly
 * the recorded opens with their failure numbers, the replayed fields and the oddFiles map, which
 * must all be filled beforehand. Functions that put further questions to the overlay note a
 * missing answer there instead of guessing.
 */
#include "check/hints.h"

#include <algorithm>

#include "check/dry_run.h"
#include "check/report.h"
#include "check/visible_bytes.h"
#include "door/classic_values.h"
#include "platform/dos_name.h"
#include "platform/drive_table.h"
#include "platform/host_locator.h"
#include "platform/host_path.h"

namespace greldock {

namespace {

// The text passes through visibleBytes before the quotes go round it, because it comes from files
// and paths that may hold bytes unfit for a message.
std::string quoted(std::string_view text) {
    return "\"" + visibleBytes(text) + "\"";
}

// Accepts null, so the result of get_if or openOf can be passed straight in. A true answer also
// proves that open is not null, and callers dereference it on that ground. An open that did not
// fail has an empty failure, which equals no number.
bool failedWith(const ChannelOpen* open, FailureNumber number) {
    return open != nullptr && open->failure == number;
}

// The last name of a DOS path, whose names either separator may end.
std::string lastName(std::string_view path) {
    // Both separators count: "C:\BBS/DISPLAY" gives "DISPLAY". A path without a separator comes
    // back whole, and one that ends in a separator gives an empty name.
    std::size_t separator = path.find_last_of("\\/");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

// A field whose bytes run over LF line ends up to the end of the file: the
// whole file, or its rest, was taken as one field.
const ReplayedField* fieldOverLfLines(const ReplayedRecord& record) {
    for (const ReplayedField& field : record.fields) {
        // A normal CR LF end also holds an LF, so the absence of any CR is what marks the mistake.
        // "C:\BBS\n20\nNOTE.TXT\n" read as one field has LFs, no CR, and met the end of the file,
        // so it matches.
        bool hasLf = field.bytes.find('\n') != std::string::npos;
        bool hasCr = field.bytes.find('\r') != std::string::npos;
        if (hasLf && !hasCr && field.metEnd)
            return &field;
    }
    return nullptr;
}

void lfOnlyHint(const ReplayedRecord& record, const char* fileName,
                std::vector<std::string>& hints) {
    const ReplayedField* field = fieldOverLfLines(record);
    if (field == nullptr)
        return;
    // The field named here is the first that swallowed line ends. Fields before it ended properly,
    // at a comma for instance, and are not blamed.
    hints.push_back(std::string(fileName) +
                    " has lines that end in LF only. greldock ends a field at a comma or a CR"
                    " (CR LF, or a CR alone), never at an LF, so everything from field " +
                    std::to_string(field->definition->position) + " (" +
                    std::string(field->definition->name) +
                    ") to the end of the file was read as that one field. Save the file with"
                    " CR LF line ends (for example with unix2dos).");
}

// The number of fields a record held when a read met the end of the file.
std::optional<std::size_t> fieldsBeforeEnd(const ReplayedRecord& record) {
    if (record.fields.empty())
        return std::nullopt;
    const ReplayedField& last = record.fields.back();
    if (last.failure != FailureNumber::InputPastEndOfFile)
        return std::nullopt;
    // The failed field is itself the last entry, so it is taken off: three entries of which the
    // third met the end of the file mean that two fields were held.
    return record.fields.size() - 1;
}

void shortRecordHints(const CheckResult& result, std::vector<std::string>& hints) {
    // A file with LF line ends runs out of fields as well, because one field swallows the rest.
    // lfOnlyHint already explains that case, and a count of missing fields beside it would
    // mislead.
    if (result.configFields && !fieldOverLfLines(*result.configFields)) {
        if (std::optional<std::size_t> held = fieldsBeforeEnd(*result.configFields)) {
            hints.push_back("GRELDOCK.CFG holds only " + std::to_string(*held) + " of the " +
                            std::to_string(configFields().size()) +
                            " fields greldock reads: the BBS directory, the security level of"
                            " unvalidated callers, and the message template's name.");
        }
    }
    if (result.callerFields && !fieldOverLfLines(*result.callerFields)) {
        if (std::optional<std::size_t> held = fieldsBeforeEnd(*result.callerFields)) {
            hints.push_back("TRIBBS.SYS holds only " + std::to_string(*held) + " of the " +
                            std::to_string(callerFields().size()) +
                            " fields greldock reads. In the usual layout the city and state"
                            " stand on one line as \"City, ST\" (two fields on one line), and"
                            " the last line read is the RIPscrip answer (Y or N).");
        }
    }
}

// A test of shape, not of the calendar: at least one digit, at least one separator and nothing
// else. "01/02/80" and "1-2-80" pass, "12345" lacks a separator, and "99/99" passes although it is
// no date.
bool looksLikeDate(std::string_view text) {
    bool digit = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    bool separator = text.find_first_of("/-") != std::string_view::npos;
    bool onlyDate = text.find_first_not_of("0123456789/-") == std::string_view::npos;
    return digit && separator && onlyDate;
}

bool endsAtLineEnd(const ReplayedField& field) {
    return field.endsAtLineEnd;
}

void locationHint(const CheckResult& result, std::vector<std::string>& hints) {
    if (!result.callerFields)
        return;
    const std::vector<ReplayedField>& fields = result.callerFields->fields;
    // The positions are looked up by member, so the test follows the field table if its order
    // changes.
    const std::size_t city = indexOfMember(callerInfoFields(), &CallerInfo::city);
    const std::size_t state = indexOfMember(callerInfoFields(), &CallerInfo::state);
    // Fields are stored in reading order, so a list long enough to hold the state also holds the
    // city that is read before it. This bound therefore covers both indexes used below.
    if (fields.size() <= state || fields[state].failure)
        return;
    // A city that ended at a comma was written as intended. One that ended at the line end but has
    // a comma in its text is not the mistake looked for here either.
    if (!endsAtLineEnd(fields[city]) || fields[city].text.find(',') != std::string::npos)
        return;
    // The line "Springfield" followed by "01/02/80" gets this far: the city ended at its line end
    // and the state holds a date. With any other text in the state there is no proof of a shift,
    // and nothing is said.
    if (!looksLikeDate(fields[state].text))
        return;
    hints.push_back("TRIBBS.SYS: the location line " + quoted(fields[city].text) +
                    " has no comma, so it is one field (city), the state took the next line " +
                    quoted(fields[state].text) +
                    " (meant as the birth date), and every later field is shifted by one."
                    " Write the location as \"City, ST\".");
}

// greldock copies the caller's text into the notice as it stands, and the BBS
// shows the notice through its display interpreter, which acts on @ codes and
// | colours: a caller could clear the sysop's screen or worse.
void bbsCodeHints(const CheckResult& result, std::vector<std::string>& hints) {
    if (!result.callerFields)
        return;
    for (const ReplayedField& field : result.callerFields->fields) {
        // A failed field has no text to test, and fields that do not hold caller text are passed
        // over. Each remaining field with such a byte gets a hint of its own.
        if (field.failure || !isCallerText(field.definition->position) ||
            !holdsBbsCodeByte(field.text))
            continue;
        std::string replacements;
        // Built from the same table that lists the code bytes, so the advice changes along with
        // it. The comma is put before every entry but the first.
        for (CodeByte code : bbsCodeBytes)
            replacements += std::string(replacements.empty() ? "" : ", ") + code.byte + " as " +
                            code.replacement;
        hints.push_back("TRIBBS.SYS: field " + std::to_string(field.definition->position) + " (" +
                        std::string(field.definition->name) + ") " + quoted(field.text) +
                        " holds a byte that begins a BBS display code (an @ code such as @CLS@,"
                        " or a | colour such as |07). greldock copies it into the notice as it"
                        " stands, and the BBS acts on it when the notice is shown. Have the BBS"
                        " filter such bytes from what callers type, or run greldock through"
                        " greldock-door, which writes them " +
                        replacements + ".");
    }
}

// Where a DOS path leaves the host tree: the first directory of it that does
// not exist, and the host directory it was looked for in.
std::optional<std::pair<std::string, std::string>> missingDirectory(HostFiles& files,
                                                                    const DriveTable& drives,
                                                                    const std::string& fullPath) {
    // The first character of a full path is its drive letter. The walk starts at that drive's host
    // root, which is also the answer when the very first directory is missing.
    std::string lookedIn = drives.hostRoot(fullPath[0]);
    // The search starts at index 3, behind "C:\", so the root itself is not tested. For
    // C:\BBS\DISPLAY\57.BBS the separators at 6 and 14 give the prefixes C:\BBS and
    // C:\BBS\DISPLAY. The last name has no separator behind it and is never taken for a directory.
    for (std::size_t at = fullPath.find_first_of("\\/", 3); at != std::string::npos;
         at = fullPath.find_first_of("\\/", at + 1)) {
        std::string prefix = fullPath.substr(0, at);
        HostLocation location = locateHostPath(files, drives, prefix);
        // An entry that exists but is no directory ends the walk too, since no path can lead
        // through it.
        if (location.status != HostLocation::Status::Found || !location.entry.isDirectory) {
            return std::make_pair(prefix, lookedIn);
        }
        // Moves one level down, so that a later miss names the directory where the search failed
        // and not the drive's root.
        lookedIn = location.hostPath;
    }
    return std::nullopt;
}

void missingDirectoryHints(const CheckResult& result, HostFiles& files, const DriveTable& drives,
                           std::vector<std::string>& hints) {
    for (const RunEvent& event : result.record.events()) {
        const auto* open = std::get_if<ChannelOpen>(&event);
        if (!failedWith(open, FailureNumber::PathNotFound) || !open->fullPath)
            continue;
        auto missing = missingDirectory(files, drives, *open->fullPath);
        // Every directory on the path was found this time, so the failure has some cause this hint
        // cannot explain.
        if (!missing)
            continue;
        const auto& [dosDirectory, lookedIn] = *missing;
        std::string hint = "The directory " + dosDirectory + " does not exist: nothing in " +
                           lookedIn + " matches " + quoted(lastName(dosDirectory)) +
                           ", so channel " + std::to_string(open->number) + " (" + *open->fullPath +
                           ") cannot be opened.";
        // Compared in upper case, since DOS names ignore case. This directory gets extra advice
        // because the notice and display files go there.
        if (toDosUpper(lastName(dosDirectory)) == "DISPLAY") {
            hint += " The display directory must exist before greldock runs";
            // Only for the notice file's channel does the missing directory send the run through
            // that trap, so the sentence is tied to the channel and not to the directory.
            if (open->number == noticeChannel) {
                hint +=
                    "; without it the run ends through DropFileTrap even though"
                    " TRIBBS.SYS was read fine";
            }
            hint += ". Create " + joinHostPath(lookedIn, "display") + ".";
        }
        const char driveLetter = dosDirectory[0];
        auto drive =
            std::find_if(result.drives.begin(), result.drives.end(),
                         [&](const DriveLine& line) { return line.letter == driveLetter; });
        // A drive that is not in the list, or is there by default, may be why the search went to
        // an unexpected place. For one not in the list the plain host root is named. A mapped
        // drive gets no such sentence, as its variable did take effect.
        if (drive == result.drives.end() || !drive->mapped) {
            std::string root =
                drive == result.drives.end() ? std::string(1, hostSeparator) : drive->hostRoot;
            hint += " " + DriveTable::variableName(driveLetter) + " is not set, so " +
                    std::string(1, dosDirectory[0]) + ": is the host root " + root + ".";
        }
        hints.push_back(hint);
    }
}

void unmappedDriveHints(const CheckResult& result, std::vector<std::string>& hints) {
    for (const RunEvent& event : result.record.events()) {
        const auto* open = std::get_if<ChannelOpen>(&event);
        if (!failedWith(open, FailureNumber::DeviceUnavailable))
            continue;
        // The letter is taken from the path as built, the same text the hint quotes. It is put in
        // upper case first, so "d:\BBS" leads to the variable of drive D.
        char letter = toDosUpper(open->pathAsBuilt[0]);
        std::string variable = DriveTable::variableName(letter);
        hints.push_back("Drive " + std::string(1, letter) + ": is not mapped: the path " +
                        quoted(open->pathAsBuilt) + " names it, but " + variable +
                        " is not set to an absolute host directory. Set " + variable +
                        " to the directory that stands for " + std::string(1, letter) + ":.");
    }
}

// The host directory the template would be found in, when the run tells it.
std::optional<std::string> templateDirectory(const CheckResult& result, const ChannelOpen& open) {
    // The surest source: everything but the last name was found, so the parent of the missing file
    // is the directory that was searched.
    if (open.location && open.location->status == HostLocation::Status::LastNameMissing) {
        return hostDirectoryOf(open.location->hostPath);
    }
    const ChannelOpen* dropFile = result.record.openOf(dropFileChannel);
    const std::optional<RunConfig>& config = result.record.config();
    // Without a usable location, the drop file's directory can stand in, because greldock puts the
    // same BBS directory in front of both names. A template name with a separator of its own may
    // lie elsewhere, so it is not guessed at, and neither is one from a run without a
    // configuration.
    bool plainName = config && config->templateName.find_first_of("\\/") == std::string::npos;
    if (plainName && dropFile != nullptr && dropFile->location &&
        dropFile->location->status == HostLocation::Status::Found) {
        return hostDirectoryOf(dropFile->location->hostPath);
    }
    return std::nullopt;
}

void templateNameHint(const CheckResult& result, HostFiles& files,
                      std::vector<std::string>& hints) {
    const ChannelOpen* open = result.record.openOf(templateChannel);
    // The wrong name shows itself in two ways: the host has no match for it, or it is no file name
    // at all. Past this test open is known not to be null, which the call of templateDirectory
    // needs.
    if (!failedWith(open, FailureNumber::FileNotFound) &&
        !failedWith(open, FailureNumber::BadFileName)) {
        return;
    }
    if (!result.record.config())
        return;
    std::optional<std::string> directory = templateDirectory(result, *open);
    if (!directory)
        return;
    std::vector<std::string> names;
    // Without a listing there is nothing to compare, so the hint is dropped. The failed open is
    // still in the record.
    if (!files.listDirectory(*directory, names).ok())
        return;
    // A directory listing has no fixed order. Sorting gives the same hints in the same order on
    // every run.
    std::sort(names.begin(), names.end());

    std::string wanted = lastName(result.record.config()->templateName);
    // May be empty when the name cannot be shaped. Only the plain comparison is then left in the
    // loop.
    std::optional<std::string> wantedDos = shapeDosName(wanted);
    for (const std::string& name : names) {
        // A name with no DOS spelling at all matches no DOS name, even shaped.
        std::optional<std::string> dosSpelling = dosNameOfHostName(name);
        // A name that already is a DOS name can be reached by the run's own lookup, so it cannot
        // be a file that was missed because of its spelling.
        if (!dosSpelling || isDosName(*dosSpelling))
            continue;
        std::optional<std::string> dos = shapeDosName(*dosSpelling);
        // Two ways to match: the spellings are equal apart from case, as WELCOME.TEXT and
        // Welcome.text are, or both shape to the same DOS name. Two names that cannot be shaped do
        // not count as equal.
        bool same = equalIgnoringAsciiCase(*dosSpelling, wanted) ||
                    (dos && wantedDos && *dos == *wantedDos);
        if (!same)
            continue;
        std::string hint = "The template " + quoted(wanted) + " matches the host file " +
                           joinHostPath(*directory, name) +
                           " only by a name that is not a valid DOS name (at most 8 characters,"
                           " a dot, at most 3), and greldock reaches files by DOS names alone.";
        // The rename is spelled out only when a DOS name could be formed. Otherwise the choice of
        // a short name is left to the user.
        hint += dos ? " Rename the file to " + *dos + " and put that name in GRELDOCK.CFG."
                    : " Give the file an 8.3 name and put that name in GRELDOCK.CFG.";
        hints.push_back(hint);
    }
}

void readOnlyHints(const CheckResult& result, std::vector<std::string>& hints) {
    for (const RunEvent& event : result.record.events()) {
        const auto* open = std::get_if<ChannelOpen>(&event);
        if (!failedWith(open, FailureNumber::PathFileAccessError) || !open->location)
            continue;
        // The same failure number has other causes, such as a refused link or a directory. This
        // hint is for a file opened for writing whose entry is marked read-only; a read needs no
        // write bit.
        if (open->mode != OpenMode::Output || !open->location->entry.readOnly)
            continue;
        hints.push_back(open->location->hostPath +
                        " has no write permission bit, so greldock treats it as a read-only"
                        " file and cannot write it, whoever runs it. Give it a write bit"
                        " (chmod u+w).");
    }
}

// The drop file's open, when the run failed it.
const ChannelOpen* failedDropFileOpen(const CheckResult& result) {
    const ChannelOpen* open = result.record.openOf(dropFileChannel);
    // Null stands both for a drop file that was never opened and for one that opened well, so
    // callers can treat null as "nothing to explain".
    return open != nullptr && open->failure ? open : nullptr;
}

void bbsPathHints(const CheckResult& result, std::vector<std::string>& hints) {
    const std::optional<RunConfig>& config = result.record.config();
    if (!config || config->bbsPath.empty())
        return;
    const std::string& bbsPath = config->bbsPath;
    // Looked at even when every open worked, because the doubled separator goes into each path the
    // run builds: "C:\BBS\" gives "C:\BBS\\TRIBBS.SYS". The check for an empty path above makes
    // back() and front() valid here.
    if (bbsPath.back() == '\\' || bbsPath.back() == '/') {
        hints.push_back("The BBS directory " + quoted(bbsPath) +
                        " in GRELDOCK.CFG ends in a backslash, and greldock puts one of its own"
                        " in front of every name, so its paths read like " +
                        quoted(bbsPath + std::string(dropFileName)) +
                        ". Write the directory without the backslash at the end (C:\\BBS).");
    }
    // The remaining forms are legal DOS paths that may be meant, so they are questioned only when
    // the drop file could not be opened.
    const ChannelOpen* open = failedDropFileOpen(result);
    if (open == nullptr)
        return;
    bool hasDrive = bbsPath.size() >= 2 && bbsPath[1] == ':';
    // Three forms have no drive. "/home/bbs" is taken for a Linux path, "BBS" for a relative one,
    // and "\BBS" gets no hint because it starts at the root of the current drive. With "C:\BBS"
    // the colon at index 1 sets hasDrive and neither branch applies.
    if (!hasDrive && bbsPath.front() == '/') {
        hints.push_back("The BBS directory " + quoted(bbsPath) +
                        " in GRELDOCK.CFG is written as a Linux path. greldock reads it as a DOS"
                        " path on the current drive (" +
                        result.currentDirectory.substr(0, 2) + "), so it looks for " +
                        (open->fullPath ? *open->fullPath : std::string("TRIBBS.SYS")) +
                        ". Write a DOS path such as C:\\BBS, and map its drive with a " +
                        std::string(DriveTable::variablePrefix) + " variable.");
    } else if (!hasDrive && bbsPath.front() != '\\') {
        hints.push_back("The BBS directory " + quoted(bbsPath) +
                        " in GRELDOCK.CFG is a relative path: greldock reads it below the"
                        " current directory " +
                        visibleBytes(result.currentDirectory) +
                        ", which depends on where the BBS starts greldock. Write it from the"
                        " root of a drive, such as C:\\BBS.");
    }
}

void doorFileHints(const CheckResult& result, HostFiles& files, std::vector<std::string>& hints) {
    const ChannelOpen* open = failedDropFileOpen(result);
    // Only a file that was not found can mean that the BBS writes another layout. Where the open
    // failed for another reason, a neighbouring drop file would explain nothing.
    if (open == nullptr || open->failure != FailureNumber::FileNotFound || !open->location)
        return;
    std::string directory = hostDirectoryOf(open->location->hostPath);
    std::vector<std::string> names;
    if (!files.listDirectory(directory, names).ok())
        return;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The case of the host name does not matter, and a directory with both files gives two
        // hints, each naming the file as it is spelled on the host.
        if (!equalIgnoringAsciiCase(name, "door.sys") &&
            !equalIgnoringAsciiCase(name, "door32.sys"))
            continue;
        hints.push_back(joinHostPath(directory, name) +
                        " is a drop file of another layout. greldock reads TRIBBS.SYS only; for"
                        " a BBS that writes " +
                        toDosUpper(name) + " run greldock-door instead.");
    }
}

// Describes a path for a hint; a host that cannot say is noted.
bool described(OverlayFiles& files, const std::string& path, HostFileFacts& facts) {
    HostResult result = files.describePath(path, facts);
    if (!result.ok() && !OverlayFiles::isAnswer(result.error))
        files.noteUnanswered(HostQuestion::DescribePath, path, result.error);
    // False covers both "not there" and "could not be asked", so callers may use facts only after
    // true.
    return result.ok();
}

// A template whose lines end in LF alone is one long line to greldock.
void lfOnlyTemplateHint(const CheckResult& result, OverlayFiles& files,
                        std::vector<std::string>& hints) {
    const ChannelOpen* open = result.record.openOf(templateChannel);
    // A template that never opened has no bytes to judge, and its failure belongs to other hints.
    if (open == nullptr || open->failure || !open->location)
        return;
    const std::string& path = open->location->hostPath;
    HostFileFacts facts;
    if (!described(files, path, facts) || facts.kind != HostFileKind::Regular)
        return;
    // The first block the run read tells; the run reads in blocks of this size.
    std::string_view start = files.bytesRead(path).substr(0, channelBufferSize);
    // One CR anywhere in the block is enough to keep quiet, since the file then has at least one
    // line end greldock knows. Nothing read means no LF, and so no hint.
    if (start.find('\n') == std::string_view::npos || start.find('\r') != std::string_view::npos)
        return;
    hints.push_back("The template " + visibleBytes(path) +
                    " has lines that end in LF only. greldock ends a line at a CR, so it copies"
                    " the whole template as one line with CR LF behind it. Save it with CR LF"
                    " line ends (for example with unix2dos).");
}

bool below(const std::string& root, const std::string& path) {
    return hostRootHolds(root, path);
}

// A notice or display file that is a link out of its drive's directory.
void linkHints(const CheckResult& result, OverlayFiles& files, const DriveTable& drives,
               std::vector<std::string>& hints) {
    // These are the channels of the two files written below the display directory. A link matters
    // here because the write goes to whatever it points at.
    for (int channel : {noticeChannel, displayChannel}) {
        const ChannelOpen* open = result.record.openOf(channel);
        // A link the open refused is written through by no run.
        if (open == nullptr || !open->fullPath || !open->location || open->failure ||
            open->location->status != HostLocation::Status::Found)
            continue;
        const std::string& path = open->location->hostPath;
        HostFileFacts facts;
        if (!described(files, path, facts) || !facts.isLink)
            continue;
        std::string target;
        std::string root;
        HostResult resolved = files.resolveLinks(path, target);
        // The root is resolved as well, because it may be a link itself. If /bbs leads to
        // /srv/bbs, the target /srv/bbs/display/57.BBS lies inside the drive, but compared with
        // the plain "/bbs" it would look like a file outside.
        HostResult rootResolved = files.resolveLinks(drives.hostRoot((*open->fullPath)[0]), root);
        if (!resolved.ok() || !rootResolved.ok()) {
            // When both questions failed, the error of the file's own path is the one that counts,
            // and the note carries that path in either case.
            int error = resolved.ok() ? rootResolved.error : resolved.error;
            if (!OverlayFiles::isAnswer(error))
                files.noteUnanswered(HostQuestion::ResolveLinks, path, error);
            continue;
        }
        // A link that stays within its drive's directory is an ordinary arrangement and needs no
        // warning.
        if (below(root, target))
            continue;
        hints.push_back(visibleBytes(path) + " is a link to " + visibleBytes(target) +
                        ", outside the directory of drive " + std::string(1, (*open->fullPath)[0]) +
                        ": (" + visibleBytes(root) + "). greldock follows it and writes there." +
                        " If that is not meant, remove the link.");
    }
}

// A create refused by the directory itself, for the user who runs this.
void directoryRefusalHints(const CheckResult& result, std::vector<std::string>& hints) {
    for (const RunEvent& event : result.record.events()) {
        const auto* open = std::get_if<ChannelOpen>(&event);
        if (open == nullptr || !open->failure || !open->location ||
            open->mode != OpenMode::Output ||
            open->location->status != HostLocation::Status::LastNameMissing)
            continue;
        // These three numbers are the ones the reasons below can explain. A number added here
        // without a reason of its own would fall through to the last text, about the user's
        // rights, and be explained wrongly.
        if (open->failure != FailureNumber::PathFileAccessError &&
            open->failure != FailureNumber::PermissionDenied &&
            open->failure != FailureNumber::TooManyFiles)
            continue;
        if (result.oddFiles.contains(open->location->hostPath))
            continue;  // a link that leads nowhere refuses it, not the directory
        std::string directory = visibleBytes(hostDirectoryOf(open->location->hostPath));
        // PermissionDenied and TooManyFiles each have one meaning here. What remains is
        // PathFileAccessError, which does not tell missing rights from an immutable directory, so
        // the text names both.
        std::string why =
            open->failure == FailureNumber::PermissionDenied
                ? "its file system is mounted read-only"
            : open->failure == FailureNumber::TooManyFiles
                ? "its file system can take no new file entry"
                : "the user running this may not write or search in it (or it is immutable)";
        hints.push_back("greldock would create " + visibleBytes(open->location->hostPath) +
                        ", but " + directory + " refuses a new file: " + why +
                        ". Run the check as the user the BBS runs greldock as.");
    }
}

// A file to be written whose name is a link to nothing: greldock makes no file
// through it, since the name it leads to may lie outside every drive.
void nowhereLinkHints(const CheckResult& result, std::vector<std::string>& hints) {
    for (const RunEvent& event : result.record.events()) {
        const auto* open = std::get_if<ChannelOpen>(&event);
        if (open == nullptr || !open->location || open->mode != OpenMode::Output ||
            open->location->status != HostLocation::Status::LastNameMissing)
            continue;
        // Takes up exactly the paths that directoryRefusalHints passes over when they are links,
        // so a failed create is explained by the link or by its directory, not by both. It relies
        // on describeFoundFiles having filled the map.
        auto odd = result.oddFiles.find(open->location->hostPath);
        if (odd == result.oddFiles.end() || !odd->second.isLink)
            continue;
        hints.push_back(visibleBytes(open->location->hostPath) +
                        " is a link that leads nowhere (to " +
                        visibleBytes(odd->second.linkTarget) +
                        "). greldock creates no file through such a link, so the open fails with " +
                        failureText(FailureNumber::PathFileAccessError) +
                        ". Remove the link, or make the file it names.");
    }
}

// User 1's display file is named as the notice file is, so the run that
// reports user 1 finds its notice file still open when it comes to the copy.
void userOneHint(const CheckResult& result, std::vector<std::string>& hints) {
    const std::optional<CallerInfo>& caller = result.record.caller();
    const ChannelOpen* open = result.record.openOf(displayChannel);
    // The user number is compared as text, so "01" would not match. Without a failed open of the
    // display file there is nothing to explain, even for user 1.
    if (!caller || caller->userNumber != "1" || open == nullptr || !open->failure)
        return;
    const std::optional<RunConfig>& config = result.record.config();
    // The level in brackets is left out when no configuration was recorded, and the sentence reads
    // on without it.
    std::string level = config ? " (" + std::to_string(config->unvalidatedLevel) + ")" : "";
    hints.push_back(
        "The caller is user 1, and user 1's display file " +
        (open->fullPath ? *open->fullPath : std::string("1.BBS")) +
        " is the notice file itself, which the run still holds open with the notice in it,"
        " so the copy of the template cannot open it. On a new board user 1 is usually the"
        " sysop, at the level new users get: validate that account first (give it a level"
        " other than the unvalidated level" +
        level + " of GRELDOCK.CFG), then test with another new user.");
}

// What to change where the open rules of the host refuse the file itself.
std::string openRuleAdvice(OpenRefusal refusal, const std::string& path,
                           const CheckResult& result) {
    // The pieces shared by the two link cases are built first. Both refusals depend on who else
    // may write in the directory, so both explain that and both offer a private directory as the
    // way out.
    std::string directory = visibleBytes(hostDirectoryOf(path));
    std::string shared =
        directory +
        " is a directory that users other than the one running greldock may write in (a write"
        " bit for its group or for everyone, or another owner), so another user could have"
        " put that name there";
    std::string privateDirectory =
        " Remove it, or make " + directory +
        " the BBS user's alone: owned by that user, with no write bit for group or others"
        " (chmod go-w).";
    // If the file was not described, the general wording stands in for its kind and the sentence
    // still holds.
    auto odd = result.oddFiles.find(path);
    std::string kind = odd == result.oddFiles.end() ? std::string("not a regular file")
                                                    : kindText(odd->second.kind);
    switch (refusal) {
        case OpenRefusal::NotAFileToRead:
            return visibleBytes(path) + " is " + kind +
                   ". greldock reads only regular files, so that no run waits for ever on a FIFO"
                   " or a socket or reads on without end from a device. Put a regular file"
                   " there.";
        case OpenRefusal::NotAFileToWrite:
            return visibleBytes(path) + " is " + kind +
                   ". greldock writes only into a regular file or a character device (such as"
                   " /dev/null), so that no run waits for ever on a FIFO. Put a regular file"
                   " there, or remove it and greldock makes one.";
        case OpenRefusal::ForeignLink:
            return visibleBytes(path) +
                   " is a symbolic link that belongs neither to the user running greldock nor"
                   " to the owner of its directory, and " +
                   shared +
                   ". greldock follows a link there only when one of those two made it, so that"
                   " nobody can make it write into another file." +
                   privateDirectory;
        case OpenRefusal::SeveralLinks:
            return visibleBytes(path) +
                   " has more than one link: it is another name of a file that may lie"
                   " anywhere on its file system, and " +
                   shared + ". greldock writes only a file with one link there." + privateDirectory;
        // No rule refused the file. The empty text returned below tells openRuleHints to stay
        // silent.
        case OpenRefusal::None:
            break;
    }
    return "";
}

// An open that the host's rules for what the run opens refuse, whatever the
// permissions say.
void openRuleHints(const CheckResult& result, OverlayFiles& files,
                   std::vector<std::string>& hints) {
    for (const RunEvent& event : result.record.events()) {
        const auto* open = std::get_if<ChannelOpen>(&event);
        // Only an entry that is there can be refused for what it is. Failed creates have the
        // status LastNameMissing and are explained by the directory and link hints.
        if (!failedWith(open, FailureNumber::PathFileAccessError) || !open->location ||
            open->location->status != HostLocation::Status::Found)
            continue;
        const std::string& path = open->location->hostPath;
        OpenRefusal refusal = OpenRefusal::None;
        // The record keeps just the failure number, which does not say which rule refused the
        // open. The question is therefore put again, with the same direction, since the rules for
        // reading and for writing differ.
        HostResult asked = files.openRefusal(path, open->mode == OpenMode::Output, refusal);
        if (!asked.ok()) {
            if (!OverlayFiles::isAnswer(asked.error))
                files.noteUnanswered(HostQuestion::OpenRefusal, path, asked.error);
            continue;
        }
        std::string advice = openRuleAdvice(refusal, path, result);
        // Empty advice means that the failure came from something other than these rules, for
        // instance the missing write bit that readOnlyHints reports.
        if (!advice.empty())
            hints.push_back(advice + " The open fails with " +
                            failureText(FailureNumber::PathFileAccessError) + ".");
    }
}

}  // namespace

std::vector<std::string> findHints(const CheckResult& result, OverlayFiles& files,
                                   const DriveTable& drives) {
    std::vector<std::string> hints;
    // No record exists when nothing was read from the file, so each one is tested before it is
    // dereferenced. The functions called after these two make that test themselves.
    if (result.configFields)
        lfOnlyHint(*result.configFields, "GRELDOCK.CFG", hints);
    if (result.callerFields)
        lfOnlyHint(*result.callerFields, "TRIBBS.SYS", hints);
    // None of the calls reads what earlier ones appended, so moving one changes the order of the
    // report and not which hints appear. Mistakes in the files' contents come first, then those in
    // paths, names and permissions.
    locationHint(result, hints);
    bbsCodeHints(result, hints);
    shortRecordHints(result, hints);
    unmappedDriveHints(result, hints);
    missingDirectoryHints(result, files, drives, hints);
    templateNameHint(result, files, hints);
    readOnlyHints(result, hints);
    bbsPathHints(result, hints);
    doorFileHints(result, files, hints);
    lfOnlyTemplateHint(result, files, hints);
    linkHints(result, files, drives, hints);
    directoryRefusalHints(result, hints);
    nowhereLinkHints(result, hints);
    userOneHint(result, hints);
    openRuleHints(result, files, hints);
    return hints;
}

}  // namespace greldock
