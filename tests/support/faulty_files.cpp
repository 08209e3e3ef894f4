#include "support/faulty_files.h"

#include <algorithm>

namespace greldock {

namespace {

// The directory calls of a FaultyFiles that wraps host files alone.
class NoSharedDirectory final : public SharedDirectory {
  public:
    HostResult lockDirectory(const std::string& /*path*/,
                             std::chrono::steady_clock::time_point /*deadline*/) override {
        return refused();
    }
    HostResult createTemporary(const std::string& /*directory*/, std::string& /*path*/) override {
        return refused();
    }
    HostResult matchAccess(int /*descriptor*/, const std::string& /*model*/) override {
        return refused();
    }
    HostResult openForAppending(const std::string& /*path*/) override { return refused(); }
    HostResult rename(const std::string& /*from*/, const std::string& /*to*/) override {
        return refused();
    }
    HostResult remove(const std::string& /*path*/) override { return refused(); }
    HostResult processExists(long /*process*/) override { return refused(); }
    std::optional<std::string> lockAwaitedByHolder(const std::string& /*directory*/) override {
        return std::nullopt;
    }

  private:
    static HostResult refused() { return HostResult::failure(ENOSYS); }
};

// The questions of a FaultyFiles whose host has none.
class NoQuestions final : public HostQuestions {
  public:
    HostResult describePath(const std::string& /*path*/, HostFileFacts& /*facts*/) override {
        return refused();
    }
    HostResult checkAccess(const std::string& /*path*/, int /*mode*/) override { return refused(); }
    HostResult describeFileSystem(const std::string& /*path*/,
                                  HostFileSystemFacts& /*facts*/) override {
        return refused();
    }
    HostResult resolveLinks(const std::string& /*path*/, std::string& /*resolved*/) override {
        return refused();
    }
    HostResult openWithoutWaiting(const std::string& /*path*/, bool /*forWriting*/) override {
        return refused();
    }
    HostResult openRefusal(const std::string& /*path*/, bool /*forWriting*/,
                           OpenRefusal& /*refusal*/) override {
        return refused();
    }
    HostResult lockHolders(const std::string& /*path*/, std::vector<long>& processes) override {
        processes.clear();
        return refused();
    }
    std::optional<std::string> environment(const std::string& /*name*/) override {
        return std::nullopt;
    }

  private:
    static HostResult refused() { return HostResult::failure(ENOSYS); }
};

}  // namespace

void FaultyFiles::failCall(HostQuestion kind, int nth, int error) {
    faults_.push_back({keyOf(kind), nth, error, 0});
}

void FaultyFiles::failCall(HostCall kind, int nth, int error) {
    faults_.push_back({keyOf(kind), nth, error, 0});
}

void FaultyFiles::failCall(DirectoryCall kind, int nth, int error) {
    faults_.push_back({keyOf(kind), nth, error, 0});
}

void FaultyFiles::shortenWrite(int nth, std::size_t bytesWritten) {
    faults_.push_back({keyOf(HostCall::Write), nth, 0, bytesWritten});
}

const FaultyFiles::Fault* FaultyFiles::counted(CallKey key) {
    int nth = ++counts_[key];
    for (const Fault& fault : faults_) {
        if (fault.kind == key && fault.nth == nth) {
            return &fault;
        }
    }
    return nullptr;
}

const FaultyFiles::Fault* FaultyFiles::nextCall(HostCall kind, int descriptor) {
    if (observer_)
        observer_(kind, countOf(keyOf(kind)) + 1, descriptor);
    return counted(keyOf(kind));
}

const FaultyFiles::Fault* FaultyFiles::nextCall(DirectoryCall kind) {
    return counted(keyOf(kind));
}

const FaultyFiles::Fault* FaultyFiles::nextCall(HostQuestion kind) {
    return counted(keyOf(kind));
}

HostQuestions& FaultyFiles::questions() {
    static NoQuestions none;
    return questions_ != nullptr ? *questions_ : none;
}

SharedDirectory& FaultyFiles::directories() {
    static NoSharedDirectory none;
    return directories_ != nullptr ? *directories_ : none;
}

HostResult FaultyFiles::opened(HostResult result) {
    if (result.ok())
        open_.push_back(static_cast<int>(result.value));
    return result;
}

std::optional<std::string> FaultyFiles::environment(const std::string& name) {
    if (nextCall(HostQuestion::Environment))
        return std::nullopt;
    return questions().environment(name);
}

std::optional<std::string> FaultyFiles::workingDirectory() {
    if (nextCall(HostCall::WorkingDirectory))
        return std::nullopt;
    return real_.workingDirectory();
}

HostResult FaultyFiles::inspect(const std::string& path, HostEntry& entry) {
    if (const Fault* fault = nextCall(HostCall::Inspect))
        return HostResult::failure(fault->error);
    return real_.inspect(path, entry);
}

HostResult FaultyFiles::describe(int descriptor, HostEntry& entry) {
    if (const Fault* fault = nextCall(HostCall::Describe, descriptor))
        return HostResult::failure(fault->error);
    return real_.describe(descriptor, entry);
}

HostResult FaultyFiles::listDirectory(const std::string& path, std::vector<std::string>& names) {
    if (const Fault* fault = nextCall(HostCall::ListDirectory)) {
        return HostResult::failure(fault->error);
    }
    return real_.listDirectory(path, names);
}

HostResult FaultyFiles::findEntry(const std::string& path) {
    if (const Fault* fault = nextCall(HostCall::FindEntry))
        return HostResult::failure(fault->error);
    return real_.findEntry(path);
}

HostResult FaultyFiles::checkListable(const std::string& path) {
    if (const Fault* fault = nextCall(HostCall::CheckListable))
        return HostResult::failure(fault->error);
    return real_.checkListable(path);
}

HostResult FaultyFiles::openForReading(const std::string& path) {
    if (const Fault* fault = nextCall(HostCall::OpenForReading)) {
        return HostResult::failure(fault->error);
    }
    return opened(real_.openForReading(path));
}

HostResult FaultyFiles::openForWriting(const std::string& path) {
    if (const Fault* fault = nextCall(HostCall::OpenForWriting)) {
        return HostResult::failure(fault->error);
    }
    return opened(real_.openForWriting(path));
}

HostResult FaultyFiles::create(const std::string& path) {
    if (const Fault* fault = nextCall(HostCall::Create))
        return HostResult::failure(fault->error);
    return opened(real_.create(path));
}

HostResult FaultyFiles::read(int descriptor, void* buffer, std::size_t size) {
    if (const Fault* fault = nextCall(HostCall::Read, descriptor))
        return HostResult::failure(fault->error);
    HostResult result = real_.read(descriptor, buffer, size);
    if (result.ok())
        bytesRead_ += static_cast<std::size_t>(result.value);
    return result;
}

HostResult FaultyFiles::write(int descriptor, const void* buffer, std::size_t size) {
    if (const Fault* fault = nextCall(HostCall::Write, descriptor)) {
        if (fault->error != 0)
            return HostResult::failure(fault->error);
        // Always fewer bytes than asked, so that the planned fault is really met.
        std::size_t written = std::min(fault->bytesWritten, size == 0 ? 0 : size - 1);
        return real_.write(descriptor, buffer, written);
    }
    return real_.write(descriptor, buffer, size);
}

HostResult FaultyFiles::truncate(int descriptor) {
    if (const Fault* fault = nextCall(HostCall::Truncate, descriptor))
        return HostResult::failure(fault->error);
    return real_.truncate(descriptor);
}

HostResult FaultyFiles::close(int descriptor) {
    // A refused close still releases the descriptor, as on the real host, so
    // that a test can tell a leak from a refusal.
    const Fault* fault = nextCall(HostCall::Close, descriptor);
    HostResult result = real_.close(descriptor);
    open_.erase(std::remove(open_.begin(), open_.end(), descriptor), open_.end());
    if (fault)
        return HostResult::failure(fault->error);
    return result;
}

HostResult FaultyFiles::openReplacement(int descriptor, const std::string& path) {
    if (const Fault* fault = nextCall(HostCall::OpenReplacement, descriptor))
        return HostResult::failure(fault->error);
    return opened(real_.openReplacement(descriptor, path));
}

HostResult FaultyFiles::commitReplacement(int replacement, const std::string& path) {
    if (const Fault* fault = nextCall(HostCall::CommitReplacement, replacement))
        return HostResult::failure(fault->error);
    return real_.commitReplacement(replacement, path);
}

HostResult FaultyFiles::lockDirectory(const std::string& path,
                                      std::chrono::steady_clock::time_point deadline) {
    if (const Fault* fault = nextCall(DirectoryCall::LockDirectory))
        return HostResult::failure(fault->error);
    return opened(directories().lockDirectory(path, deadline));
}

HostResult FaultyFiles::createTemporary(const std::string& directory, std::string& path) {
    if (const Fault* fault = nextCall(DirectoryCall::CreateTemporary))
        return HostResult::failure(fault->error);
    return opened(directories().createTemporary(directory, path));
}

HostResult FaultyFiles::matchAccess(int descriptor, const std::string& model) {
    if (const Fault* fault = nextCall(DirectoryCall::MatchAccess))
        return HostResult::failure(fault->error);
    return directories().matchAccess(descriptor, model);
}

HostResult FaultyFiles::openForAppending(const std::string& path) {
    if (const Fault* fault = nextCall(DirectoryCall::OpenForAppending))
        return HostResult::failure(fault->error);
    return opened(directories().openForAppending(path));
}

HostResult FaultyFiles::rename(const std::string& from, const std::string& to) {
    if (const Fault* fault = nextCall(DirectoryCall::Rename))
        return HostResult::failure(fault->error);
    return directories().rename(from, to);
}

HostResult FaultyFiles::remove(const std::string& path) {
    if (const Fault* fault = nextCall(DirectoryCall::Remove))
        return HostResult::failure(fault->error);
    return directories().remove(path);
}

HostResult FaultyFiles::describePath(const std::string& path, HostFileFacts& facts) {
    if (const Fault* fault = nextCall(HostQuestion::DescribePath))
        return HostResult::failure(fault->error);
    return questions().describePath(path, facts);
}

HostResult FaultyFiles::checkAccess(const std::string& path, int mode) {
    if (const Fault* fault = nextCall(HostQuestion::CheckAccess))
        return HostResult::failure(fault->error);
    return questions().checkAccess(path, mode);
}

HostResult FaultyFiles::describeFileSystem(const std::string& path, HostFileSystemFacts& facts) {
    if (const Fault* fault = nextCall(HostQuestion::DescribeFileSystem))
        return HostResult::failure(fault->error);
    return questions().describeFileSystem(path, facts);
}

HostResult FaultyFiles::resolveLinks(const std::string& path, std::string& resolved) {
    if (const Fault* fault = nextCall(HostQuestion::ResolveLinks))
        return HostResult::failure(fault->error);
    return questions().resolveLinks(path, resolved);
}

HostResult FaultyFiles::openWithoutWaiting(const std::string& path, bool forWriting) {
    if (const Fault* fault = nextCall(HostQuestion::OpenWithoutWaiting))
        return HostResult::failure(fault->error);
    return opened(questions().openWithoutWaiting(path, forWriting));
}

HostResult FaultyFiles::openRefusal(const std::string& path, bool forWriting,
                                    OpenRefusal& refusal) {
    if (const Fault* fault = nextCall(HostQuestion::OpenRefusal))
        return HostResult::failure(fault->error);
    return questions().openRefusal(path, forWriting, refusal);
}

HostResult FaultyFiles::lockHolders(const std::string& path, std::vector<long>& processes) {
    if (const Fault* fault = nextCall(HostQuestion::LockHolders)) {
        processes.clear();
        return HostResult::failure(fault->error);
    }
    return questions().lockHolders(path, processes);
}

HostResult FaultyFiles::listEnvironment(const std::string& prefix,
                                        std::vector<std::pair<std::string, std::string>>& found) {
    if (const Fault* fault = nextCall(HostCall::ListEnvironment))
        return HostResult::failure(fault->error);
    return real_.listEnvironment(prefix, found);
}

HostResult FaultyFiles::processExists(long process) {
    if (const Fault* fault = nextCall(DirectoryCall::ProcessExists))
        return HostResult::failure(fault->error);
    return directories().processExists(process);
}

}  // namespace greldock
