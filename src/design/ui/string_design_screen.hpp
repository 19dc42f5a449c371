#pragma once
// The page of the workspace section "Verschaltung": the inverter
// requirements, the module choice and the design options, the proposal run
// with its result cards, the adopted proposal with its strings table and
// sketches, and the battery selection. Refreshed in place: option fields
// keep their typed text, the result cards are rebuilt only when the result
// changed and the adopted card only when the adopted record or the layout did.
// A ground park is wired in its inverter groups: the page then leads there.
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "shell/catalog_draft_adoption.hpp"
#include "shell/workspace_page.hpp"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class BatterySelectionCard;
class FormCard;
class GermanNumberField;
class HintBox;
class InverterRequirementsCard;
class LabelledCombo;
class ParkDesignCard;
class StringDesignScreenState;
class WorkspaceModel;

class StringDesignScreen final : public WorkspacePage {
    Q_OBJECT
public:
    StringDesignScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    ~StringDesignScreen() override;
    // Never throws.
    void refresh() override;

    // Answers the product editor in tests; empty runs it modally.
    void setDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }

    // For tests and benchmarks.
    StringDesignScreenState* state() const { return state_.get(); }
    InverterRequirementsCard* requirementsCard() const { return requirements_; }
    // Shown on ground projects; with the park model on, in place of the
    // roof system's cards.
    ParkDesignCard* parkCard() const { return park_; }
    QWidget* moduleCard() const { return moduleCard_; }
    BatterySelectionCard* batteryCard() const { return battery_; }
    LabelledCombo* moduleChoice() const { return module_; }
    HintBox* moduleHint() const { return moduleHint_; }
    HintBox* staleHint() const { return staleHint_; }
    HintBox* noLayoutHint() const { return noLayoutHint_; }
    HintBox* bifacialHint() const { return bifacialHint_; }
    HintBox* errorHint() const { return errorHint_; }
    QWidget* ownProductOffer() const { return ownProductOffer_; }
    QPushButton* ownProductButton() const { return ownProduct_; }
    GermanNumberField* optionField(const std::string& key) const;
    LabelledCombo* phasesChoice() const { return phases_; }
    QCheckBox* hybridBox() const { return hybrid_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* pushModuleButton() const { return pushModule_; }
    QProgressBar* progress() const { return progress_; }
    QWidget* resultCards() const { return results_; }
    QWidget* adoptedCard() const { return adopted_; }
    int resultBuilds() const { return resultBuilds_; }
    int adoptedBuilds() const { return adoptedBuilds_; }

private:
    void build();
    void buildParkCard();
    void refreshModuleCard(const Json& project, const Json& catalog);
    void refreshAdoptedCard(const Json& project);
    void refreshResultCards();
    // Proposals and their error made from a catalog since changed are
    // worked out again, once the event that changed it has ended.
    void followCatalogLater();
    void adopt(const Json& proposal, bool loadLimit);
    void createOwnModule();
    void createOwnInverter(const std::string& deviceName);

    WorkspaceModel& model_;
    OpenSection openSection_;
    std::unique_ptr<StringDesignScreenState> state_;
    QVBoxLayout* layout_ = nullptr;

    ParkDesignCard* park_ = nullptr;
    InverterRequirementsCard* requirements_ = nullptr;
    QWidget* moduleCard_ = nullptr;
    QLabel* moduleIntro_ = nullptr;
    HintBox* staleHint_ = nullptr;
    LabelledCombo* module_ = nullptr;
    HintBox* moduleHint_ = nullptr;
    QPushButton* pushModule_ = nullptr;
    HintBox* noLayoutHint_ = nullptr;
    HintBox* bifacialHint_ = nullptr;
    std::array<GermanNumberField*, 5> options_{};
    // The refusal of the value last typed in each option field; nothing of
    // it was stored.
    std::array<QString, 5> optionRefusals_{};
    LabelledCombo* phases_ = nullptr;
    QCheckBox* hybrid_ = nullptr;
    QPushButton* run_ = nullptr;
    QProgressBar* progress_ = nullptr;
    HintBox* errorHint_ = nullptr;
    QWidget* ownProductOffer_ = nullptr;
    QPushButton* ownProduct_ = nullptr;
    DialogRunner dialogRunner_;
    QVBoxLayout* adoptedHost_ = nullptr;
    QPointer<QWidget> adopted_;
    std::optional<std::string> adoptedKey_;
    BatterySelectionCard* battery_ = nullptr;
    QVBoxLayout* resultsHost_ = nullptr;
    QPointer<QWidget> results_;
    std::optional<std::uint64_t> shownGeneration_;
    // A run was started here and its outcome is still to be shown.
    bool outcomePending_ = false;
    bool followPending_ = false;
    int resultBuilds_ = 0;
    int adoptedBuilds_ = 0;
};

}  // namespace vantero
