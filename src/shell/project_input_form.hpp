#pragma once
// The main input form: its project part (section "Projekt") or its plant
// and consumption part (section "Anlage & Verbrauch"). A column of section
// cards that refresh() brings up to date in place from the open project.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "document/json.hpp"
#include "shell/workspace_page.hpp"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantero {

class BatterySection;
class CollapsibleGroup;
class DefinitionField;
class DefinitionFieldFlow;
class DefinitionSection;
class ElectricianPlanScopeToggle;
class FormCard;
class FormHost;
class HintBox;
class FormHostCard;
class PriceStatusCard;
class PvResponseSection;
class SurfaceEditor;
class SurfaceList;
class SurfacePvResponseEditor;
class WeatherDataPanel;
class WorkspaceModel;

class ProjectInputForm final : public WorkspacePage {
    Q_OBJECT
public:
    // The page of the workspace: the page frame refreshes it on every
    // notification.
    ProjectInputForm(WorkspaceModel& model, bool projectPart, std::function<void()> openPlanner,
                     QWidget* parent = nullptr);
    // Over a host of its own; the form listens to the host's notification.
    ProjectInputForm(FormHost& host, bool projectPart, std::function<void()> openPlanner,
                     QWidget* parent = nullptr);
    ~ProjectInputForm() override;

    bool projectPart() const { return projectPart_; }
    // Brings every card up to date from the open project (also run on
    // every change notification of the workspace).
    void refresh() override;
    // The button "Firmendaten & Logo bearbeiten" calls this.
    void setOpenCompanyProfile(std::function<void()> open) { openCompanyProfile_ = std::move(open); }
    // The button "CSV-Lastgang importieren" calls this.
    void setImportLoadProfile(std::function<void()> run) { importLoadProfile_ = std::move(run); }

    // The control of a field path, wherever it stands; null when not shown.
    DefinitionField* field(const std::string& path) const;
    DefinitionSection* section(const std::string& prefix) const;
    FormCard* card(const QString& title) const;
    BatterySection* batterySection() const { return battery_; }
    PriceStatusCard* priceStatusCard() const { return priceStatus_; }
    SurfaceEditor* surfaceEditor() const { return surfaceEditor_; }
    SurfaceList* surfaceList() const { return surfaceList_; }
    QComboBox* referencePlaces() const { return places_; }
    HintBox* operatingCostHint() const { return operatingCosts_; }

private:
    void buildProjectPart();
    void buildPlantPart();
    void refreshProjectPart(const Json& project);
    void refreshPlantPart(const Json& project);
    void refreshCompany();
    void refreshModuleTiles(Json& project);
    void refreshHints(QWidget* box, const std::vector<std::string>& texts);
    void chooseReferencePlace(int index);
    void addCard(QWidget* card);

    void build();

    std::unique_ptr<FormHost> ownedHost_;
    FormHost& host_;
    bool projectPart_;
    std::function<void()> openPlanner_;
    std::function<void()> openCompanyProfile_;
    std::function<void()> importLoadProfile_;
    std::uint64_t listener_ = 0;
    QVBoxLayout* column_ = nullptr;
    std::vector<DefinitionSection*> sections_;
    std::vector<DefinitionFieldFlow*> flows_;
    std::vector<FormHostCard*> hostCards_;

    // project part
    FormCard* typeCard_ = nullptr;
    FormHostCard* groundSite_ = nullptr;
    ElectricianPlanScopeToggle* planScope_ = nullptr;
    QPushButton* openAddress_ = nullptr;
    HintBox* locationHint_ = nullptr;
    QComboBox* places_ = nullptr;
    CollapsibleGroup* weatherGroup_ = nullptr;
    QVBoxLayout* weatherBox_ = nullptr;
    QPointer<WeatherDataPanel> weather_;
    QLabel* logo_ = nullptr;
    QLabel* company_ = nullptr;
    QString logoText_;
    bool logoShown_ = false;

    // plant part
    QWidget* balconyHints_ = nullptr;
    QLabel* phaseNote_ = nullptr;
    FormHostCard* ggvCard_ = nullptr;
    FormCard* moduleCard_ = nullptr;
    std::vector<SurfacePvResponseEditor*> moduleTiles_;
    PvResponseSection* pvResponse_ = nullptr;
    FormCard* surfaceCard_ = nullptr;
    SurfaceEditor* surfaceEditor_ = nullptr;
    SurfaceList* surfaceList_ = nullptr;
    FormHostCard* parkCard_ = nullptr;
    HintBox* ggvHint_ = nullptr;
    DefinitionSection* consumption_ = nullptr;
    HintBox* annualHint_ = nullptr;
    HintBox* measuredHint_ = nullptr;
    BatterySection* battery_ = nullptr;
    QPointer<QWidget> economics_;
    HintBox* batteryHint_ = nullptr;
    HintBox* revenueHint_ = nullptr;
    HintBox* operatingCosts_ = nullptr;
    PriceStatusCard* priceStatus_ = nullptr;
    DefinitionSection* phases_ = nullptr;
    HintBox* phaseHint_ = nullptr;
    std::vector<QLabel*> scenarioLabels_;
};

}  // namespace vantero
