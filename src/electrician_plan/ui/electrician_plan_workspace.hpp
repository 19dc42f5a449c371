#pragma once
// The page of the workspace section "Elektrische Planung": the optional
// electrician plan with grid connection, cabinet, metering, backup supply,
// single-line settings and sheets, cables, studies and review notes. Every
// edit stores the whole plan once, after the plan rules accepted the
// changed copy; a refused entry stays at its field with its sentence.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "shell/workspace_page.hpp"

class QCheckBox;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CabinetAssessmentEditor;
class CollapsibleGroup;
class DiagramSheet;
class ElectricalDesignWrites;
class ElectricalStudiesPanel;
class ElectricianPlanScopeToggle;
class FormCard;
class GermanNumberField;
class LabelledCombo;
class MeteringConceptAdvisor;
class ModelFormHost;
class SingleLineCard;
class SupplyStructureEditor;
class WorkspaceModel;

class ElectricianPlanWorkspace final : public WorkspacePage {
    Q_OBJECT
public:
    ElectricianPlanWorkspace(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    ~ElectricianPlanWorkspace() override;
    void refresh() override;

    // The state of the page (never stored in the project).
    bool busy() const { return busy_; }
    void setBusy(bool busy);
    const std::string& diagramScope() const { return diagramScope_; }
    const std::string& diagramPaper() const { return diagramPaper_; }
    std::int64_t changeCounter() const { return changeCounter_; }

    // The stored plan, or the default one.
    Json readWorkspaceElectricalDesign() const;
    // The project with the working plan, as the last refresh formed it.
    const Json& workingView() const { return view_; }
    // The edit operations of the page; a refusal throws its sentence and
    // stores nothing.
    void storeElectricalDesign(Json plan);
    void setElectricalDesignField(const std::string& key, const Json& value);
    void setSingleLineField(const std::string& key, const Json& value);
    // The switch "Freigabe des konkreten Messkonzepts liegt vor".
    void setMeteringApproval(bool on);
    void openSection(int index) const;

    WorkspaceModel& model() const { return model_; }
    ModelFormHost& formHost() const { return *host_; }
    // The sheets of the last refresh; a drawing failure leaves none and
    // its sentence in sheetError().
    const std::vector<DiagramSheet>& sheets() const;
    const QString& sheetError() const { return sheetError_; }
    // listElectricianPlanOpenPoints of the working view, with repeats.
    const std::vector<std::string>& openPointTexts() const { return openPointTexts_; }
    // "Dieses Blatt …" lookups of the zoom dialog: the sheets of the
    // current project, drawn afresh.
    std::vector<DiagramSheet> buildCurrentSheets() const;

    QWidget* notSelectedCard() const { return offCard_; }
    QWidget* planColumn() const { return column_; }
    GermanNumberField* planField(const std::string& key) const;
    LabelledCombo* planChoice(const std::string& key) const;
    QCheckBox* approvalSwitch() const { return approval_; }
    QLabel* approvalRefusal() const { return approvalRefusal_; }
    QLabel* approvalSubtitle() const { return approvalSubtitle_; }
    CollapsibleGroup* openPointsBlock() const { return openPoints_; }
    QStringList openPointLines() const;
    QPushButton* exportButton(const std::string& kind) const;
    QWidget* backupCard() const;
    SingleLineCard* singleLineCard() const { return singleLine_; }
    QStringList cableTitles() const;
    QStringList cableSubtitles() const;
    QPushButton* addCableButton() const { return addCable_; }
    QPushButton* removeCableButton(int index) const;
    QPushButton* openCableButton(int index) const;
    QPushButton* reviewButton(int index) const;
    QStringList checklistSubtitles() const;
    ElectricalStudiesPanel* studiesPanel() const { return studies_; }
    MeteringConceptAdvisor* advisor() const { return advisor_; }
    CabinetAssessmentEditor* cabinetEditor() const { return cabinet_; }

    // How the page's dialogs run; tests answer them without a modal loop.
    using DialogRunner = std::function<int(QDialog&)>;
    void setDialogRunner(DialogRunner run) { run_ = std::move(run); }
    int runDialog(QDialog& dialog) const;

    // The record dialogs of the plan (cables, review notes, unit meters,
    // stations); each refuses a result that meets a changed plan.
    void editPlanCable(int index);  // -1: a new cable
    void editReviewNote(const Json& item);
    void editUnitMeter(const Json& unit);
    void editStationEquipment(const Json& station);

signals:
    // After each store of the page and each change of the connection units.
    void changeCounterRaised();

private:
    void raiseCounter();
    void buildNotSelected(QVBoxLayout* root);
    void buildColumn(QVBoxLayout* root);
    FormCard* buildOverviewCard();
    FormCard* buildBackupCard();
    FormCard* buildGridCard();
    FormCard* buildMeteringCard();
    FormCard* buildCablesCard();
    FormCard* buildReviewsCard();
    GermanNumberField* addPlanField(QVBoxLayout* layout, const std::string& key, const char* label, bool numeric);
    LabelledCombo* addPlanChoice(QVBoxLayout* layout, const std::string& key, const char* label,
                                 const std::vector<std::pair<const char*, const char*>>& options);
    // Runs a store; a refused record leaves its sentence at refusalKey.
    void storeAt(const std::string& refusalKey, const std::function<void()>& store);
    void refreshFields();
    void refreshOverview();
    void refreshMetering();
    void refreshCables();
    void refreshReviews();
    void runExport(const std::string& kind);

    WorkspaceModel& model_;
    OpenSection openSection_;
    std::unique_ptr<ModelFormHost> host_;
    std::unique_ptr<ElectricalDesignWrites> writes_;
    DialogRunner run_;

    bool busy_ = false;
    std::string diagramScope_ = "full";
    std::string diagramPaper_ = "auto";
    std::int64_t changeCounter_ = 0;

    Json view_;
    std::string viewKey_;
    std::vector<std::string> openPointTexts_;
    QString sheetError_;
    std::shared_ptr<std::vector<DiagramSheet>> sheets_;
    std::map<std::string, QString> refusals_;

    QWidget* offCard_ = nullptr;
    ElectricianPlanScopeToggle* offToggle_ = nullptr;
    QWidget* column_ = nullptr;
    ElectricianPlanScopeToggle* toggle_ = nullptr;
    LabelledCombo* scopeChoice_ = nullptr;
    LabelledCombo* paperChoice_ = nullptr;
    CollapsibleGroup* openPoints_ = nullptr;
    QVBoxLayout* openPointRows_ = nullptr;
    std::vector<std::string> shownOpenPoints_;
    std::map<std::string, QPushButton*> exports_;
    QProgressBar* progress_ = nullptr;
    SupplyStructureEditor* supply_ = nullptr;
    FormCard* backupCard_ = nullptr;
    std::map<std::string, GermanNumberField*> fields_;
    std::map<std::string, LabelledCombo*> choices_;
    CabinetAssessmentEditor* cabinet_ = nullptr;
    MeteringConceptAdvisor* advisor_ = nullptr;
    QVBoxLayout* meteringHints_ = nullptr;
    std::vector<std::string> shownHints_;
    QCheckBox* approval_ = nullptr;
    QLabel* approvalSubtitle_ = nullptr;
    QLabel* approvalRefusal_ = nullptr;
    SingleLineCard* singleLine_ = nullptr;
    QVBoxLayout* cableRows_ = nullptr;
    std::string shownCables_;
    QPushButton* addCable_ = nullptr;
    QLabel* cableNote_ = nullptr;
    ElectricalStudiesPanel* studies_ = nullptr;
    QVBoxLayout* reviewRows_ = nullptr;
    std::string shownReviews_;
};

}  // namespace vantero
