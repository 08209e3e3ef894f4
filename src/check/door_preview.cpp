#include "check/door_preview.h"

#include "door/drop_file_install.h"

namespace greldock {

bool DoorPreview::wouldRun() const {
    switch (preparation.outcome) {
        case ClassicPreparation::Outcome::NoConfiguration:
            return true;
        case ClassicPreparation::Outcome::Refused:
            return false;
        case ClassicPreparation::Outcome::Ready:
            return !installProblem && nodeLockHolders.empty();
    }
    return false;
}

DoorPreview previewDoor(OverlayFiles& overlay, const DoorOptions& options) {
    DoorPreview preview;
    preview.options = options;
    DriveTable drives = DriveTable::fromHost(overlay);
    preview.preparation = prepareClassicForm(overlay, drives, options);
    const ClassicPreparation& preparation = preview.preparation;
    if (preparation.outcome != ClassicPreparation::Outcome::Ready)
        return preview;
    // Asked of the host's lock table: the check takes no lock itself.
    overlay.askLockHolders(preparation.targetDirectory, preview.nodeLockHolders);
    if (!preview.nodeLockHolders.empty())
        return preview;
    HostEntry entry;
    preview.targetExists = overlay.inspect(preparation.targetHostPath, entry).ok();
    // greldock-door's own replacement, on a layer that keeps it in memory.
    preview.installProblem =
        replaceHostFile(overlay, overlay, preparation.targetDirectory, preparation.targetHostPath,
                        preparation.written->bytes);
    return preview;
}

}  // namespace greldock
