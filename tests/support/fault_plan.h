#pragma once

#include <cstddef>
#include <map>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace greldock {

// The calls of every wrapped interface of one test, counted by kind, and the
// faults planned for them. Each faulty wrapper (files, shared directory, the
// check's questions) counts its calls here, so that a sweep can fail every
// call of a run in turn whichever interface makes it. A planned fault makes
// the Nth call of one kind (counted from 1) fail with a chosen error, or, for
// a write, write fewer bytes than asked.
class FaultPlan {
  public:
    struct Fault {
        int error = 0;                 // 0 for a short write
        std::size_t bytesWritten = 0;  // for a short write
    };

    template <typename Kind>
    requires std::is_enum_v<Kind>
    void failCall(Kind kind, int nth, int error) {
        faults_.push_back({keyOf(kind), nth, {error, 0}});
    }
    void shortenWrite(int nth, std::size_t bytesWritten) {
        faults_.push_back({keyOf(HostCall::Write), nth, {0, bytesWritten}});
    }
    void clearFaults() { faults_.clear(); }

    template <typename Kind>
    requires std::is_enum_v<Kind>
    int callCount(Kind kind) const {
        auto found = counts_.find(keyOf(kind));
        return found == counts_.end() ? 0 : found->second;
    }
    void resetCounts() { counts_.clear(); }

    // Counts a call and gives the fault planned for it, if any.
    template <typename Kind>
    requires std::is_enum_v<Kind>
    const Fault* next(Kind kind) { return counted(keyOf(kind)); }

    // Keeps the descriptor a successful open gave, whichever interface opened it.
    HostResult opened(HostResult result);
    void closed(int descriptor);
    // Descriptors opened through the wrappers and not closed yet.
    int openDescriptors() const { return static_cast<int>(open_.size()); }

  private:
    // A call's kind among the kinds of every interface: the interface's enum, then the kind.
    using CallKey = std::pair<std::type_index, int>;
    template <typename Kind>
    static CallKey keyOf(Kind kind) {
        return {std::type_index(typeid(Kind)), static_cast<int>(kind)};
    }
    struct PlannedFault {
        CallKey kind;
        int nth;
        Fault fault;
    };
    const Fault* counted(const CallKey& key);

    std::map<CallKey, int> counts_;
    std::vector<PlannedFault> faults_;
    std::vector<int> open_;
};

}  // namespace greldock
