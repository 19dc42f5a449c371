#pragma once
// The state and the actions of the string design screen "Verschaltung":
// the module and the design options of the next proposal run, the last
// design result, the run itself as a "strings" planning study in a
// background worker, and the adoption of a proposal, the removal of the
// adopted one and pushing the module into the planner. The screen owns one
// state while it is shown and redraws on every change; the options and the
// module chosen are stored in the project as they are chosen
// (designChoices), so that leaving the section undoes none of them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kChooseModuleFirst = "Zuerst ein PV-Modul auswählen.";
inline constexpr const char* kProjectChangedDuringProposal = "Projekt wurde verändert. Erneut vorschlagen lassen.";

// The catalog article (of any category) with this id, or null.
const Json* findCatalogArticle(const Json& catalog, const std::string& id);

// Checks the products and the battery pair, then stores the project with
// the proposal adopted through replaceCurrentProject. A refusal throws a
// FormatError and changes nothing.
void adoptStringDesignProposal(WorkspaceController& controller, const Json& designResult, const Json& proposal,
                               bool loadLimitAccepted);
// Writes the module's spec and id into (a copy of) the planner, voids the
// bifacial confirmations, invalidates the layout and stores the planner,
// which withdraws the adopted layout; placed modules are then placed again
// by the planner screen with the new module (requestPlannerReplacement).
// The module the planner already uses with its dimensions changes nothing
// (false). Throws and changes nothing on a refusal. Opening the planner is
// the screen's part.
bool applyChosenModuleToPlanner(WorkspaceController& controller, const std::string& moduleId);
// electrical becomes null (the key stays), then markProjectChanged.
void removeAdoptedProposal(WorkspaceController& controller);

class StringDesignScreenState {
public:
    explicit StringDesignScreenState(WorkspaceController& controller);
    // A running proposal is cancelled and its answer dropped.
    ~StringDesignScreenState();
    StringDesignScreenState(const StringDesignScreenState&) = delete;
    StringDesignScreenState& operator=(const StringDesignScreenState&) = delete;

    // Called after every change of busy, the error text or the last result.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    const Json& options() const { return options_; }
    const std::string& moduleId() const { return moduleId_; }
    const std::optional<Json>& lastResult() const { return lastResult_; }
    // Raised whenever the last result is set or dropped.
    std::uint64_t resultGeneration() const { return resultGeneration_; }
    const std::string& errorText() const { return errorText_; }
    bool busy() const { return busy_; }
    // The last result or error was worked out from another catalog than
    // the one held now (an own copy saved, a product reviewed).
    bool outcomeBehindCatalog() const;
    // Runs the proposal again when outcomeBehindCatalog, so that the cards
    // and the error line speak of the catalog as it is.
    void followCatalog();

    // Both store the choice at once; a refused value throws and stores nothing.
    void selectDesignModule(const std::string& moduleId);
    // value null for a cleared or unreadable field.
    void setDesignOption(const std::string& key, const Json& value);
    // After a change from outside (an adoption, undo): the held choices
    // again; true when they changed, and the result spoke of the old ones.
    bool followProject();
    // After a change of the inverter requirements.
    void dropLastResult();
    // Starts the design search; a failure becomes the error text.
    void runStringProposal();
    // adoptStringDesignProposal with the last result; drops it on success.
    // Throws on a refusal and keeps everything.
    void adoptProposal(const Json& proposal, bool loadLimitAccepted);

private:
    void changed();
    // The options and the module as the project holds them.
    void readChoices();
    // The adopted and the planned module ids a held module choice was made against.
    Json moduleBasis() const;
    // Stores value under key of the held choices with the basis it was made
    // against, as the edit of designChoices<targetStep>.
    void storeChoice(const std::string& targetStep, const char* key, const Json& value, const char* basisKey,
                     const Json& basis);
    // The result, the error and a run under way spoke of other choices.
    void forgetOutcome();
    void finishRun(std::optional<Json> result, std::string error);
    // A run still under way was made for other inputs: its answer is dropped.
    void abandonRun();

    WorkspaceController& controller_;
    std::function<void()> onChange_;
    Json options_;
    std::string moduleId_;
    std::optional<Json> lastResult_;
    std::uint64_t resultGeneration_ = 0;
    std::string errorText_;
    bool busy_ = false;
    // The catalog generation the last result or error was worked out from.
    std::uint64_t outcomeCatalog_ = 0;
    // Raised by every run and every abandoned one: answers of others are dropped.
    std::uint64_t runSerial_ = 0;
    BackgroundJob job_;
    // Expires with the state: late answers see it and do nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace vantero
