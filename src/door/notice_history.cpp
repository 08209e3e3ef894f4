/*
 * Copies the notice file under bbsPath onto the end of an open history. The path is resolved and
 * located on the host first, then the whole file is read into memory, and only then is anything
 * written, so a failed read leaves the history as it was. A missing or empty notice counts as
 * success.
 */
#include "door/notice_history.h"

#include <array>

#include "door/door_process.h"
#include "failure/failure.h"
#include "platform/host_error.h"
#include "platform/host_locator.h"
#include "run/run_plan.h"
#include "textio/path_resolver.h"
#include "textio/text.h"

namespace greldock {

namespace {

constexpr std::size_t readBlockSize = 4096;

struct NoticeBytes {
    std::string bytes;
    Problem problem;
};

NoticeBytes readNotice(HostFiles& files, const std::string& hostPath) {
    NoticeBytes notice;
    // Bytes read before a failure stay in the result, so the caller must look at the problem
    // first.
    auto refused = [&](int error) {
        notice.problem = Problem("cannot read the notice file " + hostPath +
                                 " for the history: " + hostErrorText(error));
        return notice;
    };
    HostResult opened = files.openForReading(hostPath);
    if (!opened.ok())
        return refused(opened.error);
    const int descriptor = static_cast<int>(opened.value);
    std::array<char, readBlockSize> block;
    for (;;) {
        HostResult got = files.read(descriptor, block.data(), block.size());
        if (!got.ok()) {
            files.close(descriptor);
            return refused(got.error);
        }
        // A read of zero bytes is the end of the file; a short read is not. 5000 bytes may come as
        // 4096, 904 and then 0.
        if (got.value == 0)
            break;
        notice.bytes.append(block.data(), static_cast<std::size_t>(got.value));
    }
    files.close(descriptor);
    return notice;
}

}  // namespace

Problem appendNoticeToHistory(HostFiles& files, const DriveTable& drives,
                              const std::string& bbsPath, int history, const std::string& header) {
    std::string hostPath;
    try {
        // Looked up afresh: the run may have just made the notice file.
        HostLocation location =
            locateHostPath(files, drives, resolvePath(joinText({bbsPath, noticeFileName}), drives));
        if (location.status != HostLocation::Status::Found)
            return {};
        // Copied out because location ends with the try block, which covers only the lookup.
        hostPath = location.hostPath;
    } catch (const Failure&) {
        // A bbsPath the run could not use: it wrote no notice either.
        return {};
    }
    NoticeBytes notice = readNotice(files, hostPath);
    if (notice.problem)
        return notice.problem;
    // Without this test an empty notice would leave a header with nothing under it.
    if (notice.bytes.empty())
        return {};
    // One write, so that the header and its notice stay together.
    if (int error = writeAll(files, history, header + "\r\n" + notice.bytes); error != 0)
        return Problem("cannot append the notice to the history: " + hostErrorText(error));
    return {};
}

}  // namespace greldock
