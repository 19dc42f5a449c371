#pragma once
// The state of the presentation mode: the example shown, the conversation
// step, and the two results of the latest computation. Every computation
// runs in its own background worker under a run counter; answers of
// superseded runs and answers after the screen closed are dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "workspace/background_job.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {

inline constexpr int kPresentationStepCount = 5;

class PresentationModeState {
public:
    using Task = std::function<Json(const Json& input)>;

    // Starts the computation of example 0.
    PresentationModeState(std::shared_ptr<MainThreadDispatcher> dispatcher, Json referenceData,
                          std::function<void()> changed, Task task = nullptr);
    ~PresentationModeState();
    PresentationModeState(const PresentationModeState&) = delete;
    PresentationModeState& operator=(const PresentationModeState&) = delete;

    // A new computation of the example; the step returns to the first.
    void computeExampleProject(int index);
    void setStep(int step);
    void setExporting(bool exporting);

    int exampleIndex() const { return exampleIndex_; }
    int step() const { return step_; }
    int runCounter() const { return runCounter_; }
    bool loading() const { return loading_; }
    bool exporting() const { return exporting_; }
    const std::string& errorText() const { return errorText_; }
    // [with storage, without storage], or none.
    const std::optional<Json>& results() const { return results_; }
    const std::shared_ptr<MainThreadDispatcher>& dispatcher() const { return dispatcher_; }

private:
    std::shared_ptr<MainThreadDispatcher> dispatcher_;
    Json referenceData_;
    std::function<void()> changed_;
    Task task_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    BackgroundJob job_;
    int exampleIndex_ = 0;
    int step_ = 0;
    int runCounter_ = 0;
    bool loading_ = false;
    bool exporting_ = false;
    std::string errorText_;
    std::optional<Json> results_;
};

}  // namespace vantero
