#pragma once
// The card "Schutz und Netzberechnung" of the electrician plan: inputs of
// the short-circuit, selectivity and load-flow studies, curve import, the
// take-over of the park network, the three runs with their results while
// current, and the export. It never writes the project: every new studies
// record goes to onStudies, and the workspace hands back the new project.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "parks/grid_studies_panel_state.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;
class FieldList;
class HintBox;
class LabelledCombo;
class RepeatableEntryList;
class SelectivityChartView;

class ElectricalStudiesPanel final : public QWidget {
    Q_OBJECT
public:
    // The save dialog for the export; false when cancelled.
    using SaveJson = std::function<bool(const QString& suggestedName, const Json& value)>;
    // The text of a chosen protection curve CSV, nothing when cancelled.
    using PickCurveFile = std::function<std::optional<std::string>()>;
    using OnStudies = std::function<void(const Json& studies)>;

    ElectricalStudiesPanel(Json project, SaveJson saveJson, PickCurveFile pickCurveFile, OnStudies onStudies,
                           QWidget* parent = nullptr);
    ~ElectricalStudiesPanel() override;

    // The workspace's project after a change; the widgets follow in place.
    void setProject(Json project);
    void refresh();

    GridStudiesPanelState& state() { return *state_; }
    FieldList* studiesFields() const { return studiesSource_; }
    FieldList* faultFields() const { return fault_; }
    LabelledCombo* cableChoice() const { return cable_; }
    FieldList* protectionFields() const { return protection_; }
    FieldList* networkFields() const { return network_; }
    RepeatableEntryList* branchList() const { return branches_; }
    QPushButton* runButton(const std::string& kind) const;
    QPushButton* curveButton(const std::string& side) const;
    QPushButton* adoptButton() const { return adopt_; }
    QPushButton* exportButton() const { return export_; }
    HintBox* resultBox(const std::string& kind) const;
    HintBox* errorBox() const { return error_; }
    SelectivityChartView* chart() const { return chart_; }
    // Title and subtitle of each node row of the load-flow result.
    QStringList nodeRows() const;
    CollapsibleGroup* group(int index) const { return groups_[index]; }

private:
    void storeFromField(FieldList* list, const Json& before, const Json& after,
                        const std::function<void()>& store);
    void runAction(const std::function<void()>& action);
    // A run or curve import whose refusal also goes to the snack bar: the
    // error box stands below all three sections, out of view of the button.
    void runSaying(const std::function<void()>& action);
    void refreshNodeRows(const Json* result);

    std::unique_ptr<GridStudiesPanelState> state_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    CollapsibleGroup* groups_[3] = {nullptr, nullptr, nullptr};
    FieldList* studiesSource_ = nullptr;
    FieldList* fault_ = nullptr;
    LabelledCombo* cable_ = nullptr;
    QPushButton* runFault_ = nullptr;
    void adoptParkNetwork();
    void adoptStationFaultData(const std::string& stationId);
    void refreshFaultOffers();
    QWidget* offers_ = nullptr;
    QVBoxLayout* offersLayout_ = nullptr;
    QStringList offerLabels_;
    HintBox* faultResult_ = nullptr;
    FieldList* protection_ = nullptr;
    QPushButton* downstream_ = nullptr;
    QPushButton* upstream_ = nullptr;
    SelectivityChartView* chart_ = nullptr;
    QPushButton* runProtection_ = nullptr;
    HintBox* protectionResult_ = nullptr;
    QPushButton* adopt_ = nullptr;
    FieldList* network_ = nullptr;
    RepeatableEntryList* branches_ = nullptr;
    QPushButton* runNetwork_ = nullptr;
    HintBox* networkResult_ = nullptr;
    QWidget* nodes_ = nullptr;
    QVBoxLayout* nodesLayout_ = nullptr;
    QStringList nodeTexts_;
    HintBox* error_ = nullptr;
    QPushButton* export_ = nullptr;
};

}  // namespace vantero
