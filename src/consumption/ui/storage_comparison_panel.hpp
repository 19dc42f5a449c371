#pragma once
// "Speichergrößen automatisch vergleichen": the sizes to test, the
// comparison in a cancellable background job, one card per size, a size
// saved as a variant and all sizes handed to the configurations export.
// The panel works on a copy of the project taken when it opened and
// refuses everything once the project changed after that.
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/planning_progress.hpp"
#include "engine/energy/study_cancel.hpp"
#include "workspace/background_job.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantero {

class GermanNumberField;
class HintBox;
class WorkspaceController;

inline constexpr const char* kComparisonProjectChanged = "Projekt wurde verändert. Vergleich erneut öffnen.";
inline constexpr const char* kComparisonCancelled = "Vergleich abgebrochen.";
inline constexpr int kMaxStorageSizes = 8;
inline constexpr int kMinStorageSizes = 2;

class StorageComparisonPanel final : public QWidget {
    Q_OBJECT
public:
    // What the worker runs on {data, project, options}; compareBatterySizes
    // unless a test puts another in place.
    using Study = std::function<Json(const Json& input, const PlanningProgress& progress, const CancelCheck& cancel)>;

    explicit StorageComparisonPanel(WorkspaceController& controller, QWidget* parent = nullptr);
    ~StorageComparisonPanel() override;

    void setStudy(Study study) { study_ = std::move(study); }

    // True while the controller's edit revision and project id are those
    // of the opening.
    bool isComparisonCurrent() const;
    void runBatterySizeComparison();
    void cancelComparison();
    void adoptComparisonRowAsVariant(const Json& row);
    void exportAllSizes();
    void addSize();
    void removeSize(int index);
    // A field's new value (a number or null); clears the shown result.
    void setSizeValue(int index, const char* key, const Json& value);

    const Json& sizes() const { return sizes_; }
    const std::optional<Json>& result() const { return result_; }
    bool running() const { return running_; }
    int tested() const { return tested_; }
    QString message() const;
    bool replacementPlanned() const { return replacementPlanned_; }

    QPushButton* addButton() const { return add_; }
    QPushButton* compareButton() const { return compare_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exportButton() const { return export_; }
    QLabel* progressText() const { return progressText_; }
    GermanNumberField* sizeField(int index, const char* key) const;
    QToolButton* removeButton(int index) const;
    // The result cards in result order and their "Als eigene Variante speichern" buttons.
    std::vector<QWidget*> resultCards() const { return cards_; }
    std::vector<QPushButton*> adoptButtons() const { return adoptButtons_; }
    QWidget* resultsHeading() const { return heading_; }

signals:
    // A size was saved as a variant: the dialog closes.
    void closeRequested();

private:
    struct SizeRow {
        QWidget* widget = nullptr;
        std::vector<std::pair<const char*, GermanNumberField*>> fields;
        QToolButton* remove = nullptr;
    };
    void buildSizeRows();
    void refreshControls();
    void rebuildResults();
    void setMessage(const QString& text);
    void clearResult();
    void finishComparison();
    void scrollToResults();

    WorkspaceController& controller_;
    Json project_;
    std::int64_t revision_ = 0;
    std::string projectId_;
    Json sizes_ = Json::array();
    // The entries as their fields show them, suggestions rounded.
    Json shown_ = Json::array();
    bool replacementPlanned_ = false;
    bool running_ = false;
    int tested_ = 0;
    std::optional<Json> result_;
    // Rises with every shown result, so an export's check sees a newer one.
    std::uint64_t resultGeneration_ = 0;
    std::optional<BackgroundJob> job_;
    Study study_;

    QVBoxLayout* sizesBox_ = nullptr;
    std::vector<SizeRow> rows_;
    QPushButton* add_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    HintBox* message_ = nullptr;
    QWidget* results_ = nullptr;
    QVBoxLayout* resultsBox_ = nullptr;
    QPushButton* export_ = nullptr;
    QWidget* heading_ = nullptr;
    std::vector<QWidget*> cards_;
    std::vector<QPushButton*> adoptButtons_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The modal dialog around the panel: title, scrolling content of 1040 × 560
// and "Schließen". Closing it ends the panel and so cancels its job.
class StorageComparisonDialog final : public QDialog {
    Q_OBJECT
public:
    explicit StorageComparisonDialog(WorkspaceController& controller, QWidget* parent = nullptr);
    StorageComparisonPanel* panel() const { return panel_; }

private:
    StorageComparisonPanel* panel_ = nullptr;
};

}  // namespace vantero
