#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/host_locator.h"
#include "run/run_observer.h"

namespace greldock {

// One open attempt as far as it got.
struct ChannelOpen {
    int number = 0;
    OpenMode mode = OpenMode::Input;
    std::string pathAsBuilt;
    std::optional<std::string> fullPath;   // none when the path could not be resolved
    std::optional<HostLocation> location;  // none when no host look-up was made
    std::optional<FailureNumber> failure;  // none when the channel opened
};

struct StepBegun {
    Step step = Step::None;
};
struct TrapSet {
    Trap trap = Trap::None;
};
struct LevelTest {
    std::int16_t securityLevel = 0;
    std::int16_t unvalidatedLevel = 0;
};
struct RaisedFailure {
    FailureNumber number{};
    Step step = Step::None;
    Trap trap = Trap::None;
    bool trapped = false;
    int closingChannel = 0;  // the channel the end of the run was closing, or 0
};

using RunEvent = std::variant<StepBegun, TrapSet, ChannelOpen, LevelTest, RaisedFailure>;

// Everything a run showed its observer, in the order it happened.
class RunRecord final : public RunObserver {
  public:
    const std::vector<RunEvent>& events() const { return events_; }
    RunEnding ending() const { return ending_; }
    int exitStatus() const { return exitStatus_; }
    // The fields the run read from a channel, in order, up to and including
    // one whose read failed.
    std::vector<FieldRead> fieldsRead(int channel) const;
    // The open of a channel number, if the run tried one.
    const ChannelOpen* openOf(int channel) const;
    // The failures of the run, in order.
    std::vector<RaisedFailure> failures() const;
    // Whether the run began a step.
    bool reached(Step step) const;
    // The records as the run read them, when it got that far.
    const std::optional<RunConfig>& config() const { return config_; }
    const std::optional<CallerInfo>& caller() const { return caller_; }

    void stepBegins(Step step, Trap trapInForce) override;
    void trapSet(Trap trap) override;
    void configRead(const RunConfig& config) override { config_ = config; }
    void callerInfoRead(const CallerInfo& caller) override { caller_ = caller; }
    void levelTest(std::int16_t securityLevel, std::int16_t unvalidatedLevel) override;
    void failureRaised(FailureNumber number, Step step, Trap trap, bool trapped) override;
    void runEnded(RunEnding ending, int exitStatus) override;

    void openAttempted(int number, OpenMode mode, std::string_view path) override;
    void pathResolved(const std::string& fullPath) override;
    void hostLocated(const HostLocation& location) override;
    void openFailed(int number, FailureNumber failure) override;
    void closeFailed(int number, FailureNumber failure) override;
    void fieldRead(const FieldRead& field) override { fields_.push_back(field); }

  private:
    ChannelOpen* openInProgress();

    std::vector<RunEvent> events_;
    Step step_ = Step::None;
    Trap trap_ = Trap::None;
    RunEnding ending_ = RunEnding::Normal;
    int exitStatus_ = 0;
    std::optional<RunConfig> config_;
    std::optional<CallerInfo> caller_;
    std::vector<FieldRead> fields_;
};

}  // namespace greldock
