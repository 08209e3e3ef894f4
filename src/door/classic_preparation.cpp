/*
 * Runs a chain of steps in which each needs the one before: the configured path, the drop file's
 * blocks, the converted values, the encoded bytes, their read-back check and the place on the
 * host. The result begins as NoConfiguration, becomes Refused once the path is known and Ready
 * only at the very end, so an early return leaves the right outcome behind. Host errors and the
 * failures caught here turn into message lines in the result. The file system is only read.
 */
#include "door/classic_preparation.h"

#include <array>
#include <new>

#include "door/drop_file_install.h"
#include "platform/host_locator.h"
#include "records/run_config.h"
#include "run/run_plan.h"
#include "textio/path_resolver.h"
#include "textio/text.h"

namespace greldock {

namespace {

// Big enough to take a whole drop file in a call or two, small enough that a
// huge file costs nothing past the lines the reader wants.
constexpr std::size_t readBlockSize = 4096;

// bbsPath as a run reads it, or nothing when the run would end in its
// configuration exit.
std::optional<std::string> readBbsPath(HostFiles& files, HostLocator& locator) {
    ChannelTable channels(files, locator);
    std::optional<std::string> bbsPath;
    try {
        channels.openChannel(configPath, configChannel, OpenMode::Input);
        bbsPath = readRunConfig(channels, configChannel).bbsPath;
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
    // Reached after success and after either caught exception, so the channel is closed on both
    // paths. The empty handler lets a failure at closing pass without losing a path already read.
    channels.closeAllChannels([](const Failure&) {});
    return bbsPath;
}

// Reads the drop file in blocks until the reader wants no more.
DropFileReading readDropFileFrom(HostFiles& files, const DoorOptions& options) {
    auto unreadable = [&](int error) {
        DropFileReading reading;
        reading.refusal = DropFileRefusal{0, "cannot be read: " + hostErrorText(error)};
        return reading;
    };
    DropFileReader reader(options.dropFile, options.format);
    HostResult opened = files.openForReading(options.dropFile);
    if (!opened.ok())
        return unreadable(opened.error);
    int descriptor = static_cast<int>(opened.value);
    std::array<char, readBlockSize> block;
    // Stops at the reader's word or at the end of the file, whichever comes first. With full
    // blocks, a 10000-byte file wanted whole comes as 4096, 4096 and 1808 bytes, then a read of 0.
    while (reader.wantsMore()) {
        HostResult got = files.read(descriptor, block.data(), block.size());
        if (!got.ok()) {
            // The descriptor is a plain number that nothing closes by itself, so this early return
            // must do it.
            files.close(descriptor);
            return unreadable(got.error);
        }
        if (got.value == 0)
            break;
        // Only the bytes just read are passed on: the rest of the block is unset or left from an
        // earlier read.
        reader.add(std::string_view(block.data(), static_cast<std::size_t>(got.value)));
    }
    files.close(descriptor);
    return reader.finish();
}

// Where bbsPath\tribbs.sys lands on the host: the existing file's spelling, or
// TRIBBS.SYS when there is none yet.
struct DropFileTarget {
    std::string hostPath;
    std::string problem;  // empty when found
};

DropFileTarget locateDropFile(HostLocator& locator, const std::string& bbsPath) {
    DropFileTarget target;
    std::string dosPath = joinText({bbsPath, dropFileName});
    // A path that cannot be resolved throws, while a refusal by the host comes back as a status.
    // Both end as text in problem, so the caller has one thing to test.
    try {
        std::string fullPath = resolvePath(dosPath, locator.drives());
        HostLocation location = locator.locate(fullPath, {}, false);
        if (location.status == HostLocation::Status::Refused) {
            target.problem =
                "cannot find " + fullPath + " on the host: " + hostErrorText(location.error);
        } else {
            target.hostPath = location.hostPath;
        }
    } catch (const Failure& failure) {
        target.problem = "cannot use the drop file path " + dosPath + ": " +
                         std::string(failureMessage(failure.number()));
    }
    return target;
}

std::string refusalLine(const std::string& dropFile, const DropFileRefusal& refusal) {
    if (refusal.line == 0)
        return dropFile + ": " + refusal.reason;
    return dropFile + ": line " + std::to_string(refusal.line) + ": " + refusal.reason;
}

// The parts can appear together: checkRoundTrip keeps the positions it has found even when a later
// read fails.
std::string roundTripLine(const RoundTripProblem& problem) {
    std::string line = "the classic TRIBBS.SYS would not read back as written";
    if (problem.failure)
        line += ": " + std::string(failureMessage(*problem.failure));
    for (int position : problem.differingPositions) line += "; " + fieldLabel(position);
    if (problem.bytesLeftOver)
        line += "; bytes left behind field 21";
    return line;
}

}  // namespace

ClassicPreparation prepareClassicForm(HostFiles& files, HostLocator& locator,
                                      const DoorOptions& options) {
    ClassicPreparation preparation;
    std::optional<std::string> bbsPath = readBbsPath(files, locator);
    // Tests whether a path was read, not whether it holds text: an empty bbsPath goes on to the
    // next steps.
    if (!bbsPath)
        return preparation;
    preparation.bbsPath = *bbsPath;
    // Set before the drop file is opened, so that each return below, except the last, reports a
    // refusal.
    preparation.outcome = ClassicPreparation::Outcome::Refused;

    preparation.reading = readDropFileFrom(files, options);
    const DropFileReading& reading = preparation.reading;
    if (!reading.converted) {
        preparation.refusal = refusalLine(options.dropFile, *reading.refusal);
        return preparation;
    }
    for (const FieldWarning& warning : reading.converted->warnings)
        preparation.warnings.push_back(options.dropFile + ": " + warning.message);
    WrittenClassicForm& written =
        preparation.written.emplace(writeClassicForm(reading.converted->values));
    for (const FieldWarning& warning : written.warnings)
        preparation.warnings.push_back(options.dropFile + ": " + warning.message);
    // Compared with what the writer meant to write, not with the converted values: the writer
    // changes some on purpose, such as the emptied password or an @ turned into *.
    if (std::optional<RoundTripProblem> problem = checkRoundTrip(written.bytes, written.intended)) {
        preparation.refusal = options.dropFile + ": " + roundTripLine(*problem);
        return preparation;
    }

    // Found once, before the lock: the nodes that could change it meanwhile
    // only ever replace the file under its name.
    DropFileTarget target = locateDropFile(locator, *bbsPath);
    if (!target.problem.empty()) {
        preparation.refusal = target.problem + "; nothing written";
        return preparation;
    }
    preparation.targetHostPath = target.hostPath;
    preparation.targetDirectory = hostDirectoryOf(target.hostPath);
    preparation.outcome = ClassicPreparation::Outcome::Ready;
    return preparation;
}

}  // namespace greldock
