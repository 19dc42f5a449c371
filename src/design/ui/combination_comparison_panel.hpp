#pragma once
// "Gesamtvergleich · Belegung, Geräte und Speicher": the search space of
// the joint search (record analysisWorkspace.optimization), the search in a
// background worker, the three suggestions, a suggestion as a new variant
// and the one-page customer comparison. A result is shown only while the
// input fingerprint it was computed for still holds.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"
#include "results/planning_job.hpp"
#include "workspace/background_job.hpp"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;
class FieldList;
class HintBox;
class RepeatableEntryList;
class WorkspaceController;

inline constexpr const char* kCombinationInputsChanged = "Projekt, Varianten oder Katalog geändert; erneut vergleichen.";
inline constexpr const char* kCombinationBaseChanged = "Ausgangsstand geändert.";

class CombinationComparisonPanel final : public QWidget {
    Q_OBJECT
public:
    // How the panel runs the joint search; runPlanningJob unless a test puts another in place.
    using JobRunner = std::function<void(BackgroundJob& job, const std::string& kind, Json input,
                                         PlanningResultCallback onResult, JobFailureCallback onFailure)>;
    // The name dialog of an adoption: the entered name, or nothing when cancelled.
    using NameDialog = std::function<std::optional<std::string>(const std::string& preset)>;

    CombinationComparisonPanel(WorkspaceController& controller, Json record, std::function<void(const Json&)> onChanged,
                               QWidget* parent = nullptr);
    ~CombinationComparisonPanel() override;
    // The record as stored now; the panel updates in place.
    void setRecord(Json record);
    void setOpenSection(std::function<void(int)> openSection) { openSection_ = std::move(openSection); }
    void setJobRunner(JobRunner runner) { runner_ = std::move(runner); }
    void setNameDialog(NameDialog dialog) { nameDialog_ = std::move(dialog); }

    // The operations of the panel.
    void updateSearchSpace(const Json& job, bool keepConfirmation = false);
    void runJointComparison();
    void adoptCombinationAsVariant(const Json& row, const std::string& goal);
    void saveCustomerComparison();
    // Cached by project id, edit revision, catalog and the variant store's
    // state: a rebuild recomputes it only after one of them changed.
    const std::string& fingerprintComparisonInputs();

    const Json& record() const { return record_; }
    bool busy() const { return busy_; }
    bool resultShown() const;
    QString errorText() const;
    QString countsText() const;
    QString catalogIdsText() const;
    QString introText() const;

    FieldList* fields() const { return fields_; }
    RepeatableEntryList* inverterList() const { return inverters_; }
    RepeatableEntryList* storageList() const { return storage_; }
    QCheckBox* confirmedBox() const { return confirmed_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* saveButton() const { return save_; }
    CollapsibleGroup* alternativesTile() const { return alternatives_; }
    // The suggestion cards in result order with their adopt buttons.
    std::vector<QWidget*> suggestionCards() const { return cards_; }
    std::vector<QPushButton*> adoptButtons() const { return adoptButtons_; }

private:
    struct FingerprintKey {
        std::string projectId;
        std::int64_t editRevision = -1;
        std::uint64_t catalogGeneration = 0;
        std::int64_t variantRevision = -1;
        std::int64_t companyRevision = -1;
        std::string job;
        bool operator==(const FingerprintKey&) const = default;
    };
    void refresh();
    void rebuildResult();
    void finishRun(std::optional<Json> result, const std::string& fingerprint, std::exception_ptr error);
    QWidget* buildSuggestionCard(const Json& suggestion, const Json& row);

    WorkspaceController& controller_;
    Json record_;
    std::function<void(const Json&)> onChanged_;
    std::function<void(int)> openSection_;
    JobRunner runner_;
    NameDialog nameDialog_;

    std::optional<Json> result_;
    std::string resultFingerprint_;
    std::optional<std::string> error_;
    bool busy_ = false;
    BackgroundJob job_;
    std::optional<FingerprintKey> cachedKey_;
    std::string cachedFingerprint_;
    std::size_t variantCount_ = 0;
    std::pair<std::string, std::int64_t> countKey_{std::string(), -1};
    // The result area shows this fingerprint's result; "" for none.
    std::string shownKey_;

    QLabel* intro_ = nullptr;
    FieldList* fields_ = nullptr;
    CollapsibleGroup* alternatives_ = nullptr;
    QLabel* catalogIds_ = nullptr;
    RepeatableEntryList* inverters_ = nullptr;
    RepeatableEntryList* storage_ = nullptr;
    QCheckBox* confirmed_ = nullptr;
    QPushButton* run_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    HintBox* error_box_ = nullptr;
    QWidget* resultArea_ = nullptr;
    QVBoxLayout* resultBox_ = nullptr;
    QLabel* counts_ = nullptr;
    QPushButton* save_ = nullptr;
    std::vector<QWidget*> cards_;
    std::vector<QPushButton*> adoptButtons_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// "<goal> <hour>:<minute>" of the local time, without leading zeros.
std::string defaultCombinationVariantName(const std::string& goal, std::int64_t micros);

}  // namespace vantero
