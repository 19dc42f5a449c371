#pragma once
// "Betriebsdaten · Soll/Ist und Wetterbezug": the operating-data CSV read
// into analysisWorkspace.operation (null while none) and, once the project
// is calculated, the monthly comparison of measured and planned PV energy.
#include <QWidget>
#include <functional>
#include <optional>

#include "document/json.hpp"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class GermanNumberField;
class HintBox;
class WorkspaceController;

inline constexpr const char* kProjectChangedDuringImport =
    "Projekt wurde während des Imports geändert. Import erneut starten.";

class OperationComparisonPanel final : public QWidget {
    Q_OBJECT
public:
    // onChanged stores a new record (without a recalculation).
    OperationComparisonPanel(WorkspaceController& controller, Json record, std::function<void(const Json&)> onChanged,
                             QWidget* parent = nullptr);
    // The record as stored now; the comparison follows it and the current result.
    void setRecord(Json record);

    void importOperatingDataCsv();
    void exportOperationComparison();

    int intervalMinutes() const { return minutes_; }
    const std::string& sourceText() const { return source_; }
    const std::optional<Json>& comparison() const { return comparison_; }
    QString errorText() const;
    QString summaryText() const;
    QString storedText() const;
    bool asksForCalculation() const;
    std::vector<QString> monthTexts() const;

    GermanNumberField* sourceField() const { return sourceField_; }
    QComboBox* intervalBox() const { return interval_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* exportButton() const { return export_; }

private:
    void refresh();

    WorkspaceController& controller_;
    Json record_;
    std::function<void(const Json&)> onChanged_;
    int minutes_ = 60;
    std::string source_;
    std::optional<std::string> error_;
    std::optional<Json> comparison_;

    GermanNumberField* sourceField_ = nullptr;
    QComboBox* interval_ = nullptr;
    QPushButton* import_ = nullptr;
    QLabel* stored_ = nullptr;
    HintBox* needsResult_ = nullptr;
    QWidget* comparisonArea_ = nullptr;
    HintBox* summary_ = nullptr;
    QVBoxLayout* months_ = nullptr;
    QPushButton* export_ = nullptr;
    HintBox* error_box_ = nullptr;
};

}  // namespace vantero
