#pragma once
// "Freifläche · Stationszuordnung und Trassen": the route study input
// (record analysisWorkspace.routing), the study in a background worker,
// the cheapest assignment while its stamp still holds, the export and the
// adoption into a new variant. The result lives only in the screen.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "forms/field_spec.hpp"
#include "results/planning_job.hpp"
#include "workspace/background_job.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;
class FieldList;
class HintBox;
class RepeatableEntryList;
class WorkspaceController;

inline constexpr const char* kRouteStudyInputsChanged = "Projekt oder Korridore geändert; neu berechnen.";
inline constexpr const char* kRouteStudyPlanChanged = "Planstand geändert.";
inline constexpr const char* kRouteStudyFileName = "Vantero-Trassenstudie.json";

class RouteStudyScreen final : public QWidget {
    Q_OBJECT
public:
    // How the screen runs the study; runPlanningJob unless a test puts another in place.
    using JobRunner = std::function<void(BackgroundJob& job, const std::string& kind, Json input,
                                         PlanningResultCallback onResult, JobFailureCallback onFailure)>;
    // The name dialog of the adoption: the entered name, or nothing when cancelled.
    using NameDialog = std::function<std::optional<std::string>(const std::string& preset)>;

    RouteStudyScreen(WorkspaceController& controller, Json record, std::function<void(const Json&)> onChanged,
                     QWidget* parent = nullptr);
    ~RouteStudyScreen() override;
    // The record as stored now; the screen updates in place.
    void setRecord(Json record);
    void setJobRunner(JobRunner runner) { runner_ = std::move(runner); }
    void setNameDialog(NameDialog dialog) { nameDialog_ = std::move(dialog); }

    // The operations of the screen.
    void updateRouteStudyInput(const Json& input, bool keepConfirmation = false);
    void takeOverParkStationsAndBlocks();
    void recomputeRouteStudy();
    void exportRouteStudy();
    void createRouteVariant();
    std::string computeRouteStudyStamp();

    const Json& record() const { return record_; }
    bool running() const { return running_; }
    bool resultShown() const;
    QString failureText() const;
    QString summaryText() const;
    // Title and subtitle of each shown route line.
    std::vector<std::pair<QString, QString>> routeLines() const;

    FieldList* fields() const { return fields_; }
    RepeatableEntryList* nodeList() const { return nodes_; }
    RepeatableEntryList* edgeList() const { return edges_; }
    RepeatableEntryList* stationList() const { return stations_; }
    RepeatableEntryList* blockList() const { return blocks_; }
    QPushButton* takeOverButton() const { return takeOver_; }
    QCheckBox* confirmedBox() const { return confirmed_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* adoptButton() const { return adopt_; }

private:
    void refresh();
    void rebuildResult();
    void finishRun(std::optional<Json> result, const std::string& stamp, std::exception_ptr error);
    RepeatableEntryList* buildEntryList(const char* title, const char* key, std::vector<FieldSpec> columns,
                                        std::function<Json()> newEntry, int maxEntries, QWidget* parent);

    WorkspaceController& controller_;
    Json record_;
    std::function<void(const Json&)> onChanged_;
    JobRunner runner_;
    NameDialog nameDialog_;

    std::optional<Json> result_;
    std::string resultStamp_;
    std::optional<std::string> failure_;
    bool running_ = false;
    BackgroundJob job_;
    // The planning stamp of the open project, kept per project and edit revision.
    std::string planningProjectId_;
    std::int64_t planningRevision_ = -1;
    std::string planningStamp_;
    // The result area shows this stamp's result; "" for none.
    std::string shownStamp_;

    FieldList* fields_ = nullptr;
    RepeatableEntryList* nodes_ = nullptr;
    RepeatableEntryList* edges_ = nullptr;
    RepeatableEntryList* stations_ = nullptr;
    RepeatableEntryList* blocks_ = nullptr;
    QPushButton* takeOver_ = nullptr;
    QCheckBox* confirmed_ = nullptr;
    QPushButton* run_ = nullptr;
    HintBox* failureBox_ = nullptr;
    QWidget* resultArea_ = nullptr;
    QVBoxLayout* resultBox_ = nullptr;
    HintBox* summary_ = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> routeLabels_;
    QPushButton* export_ = nullptr;
    QPushButton* adopt_ = nullptr;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace vantero
