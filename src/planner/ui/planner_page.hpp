#pragma once
// The page of the workspace section "Dachplaner" / "Flächenplaner": the
// busy card, "Standort & Werkzeuge" with the toolbar, the measuring hint,
// the module selection bar and the address tile, the area check card, the
// map with the side panels and the action row, and the building check of
// rooftop projects. Refreshed in place from the planner screen state.
#include <cstdint>
#include <QPointer>
#include <memory>

#include "planner/planner_screen_state.hpp"
#include "planner/ui/keyed_column.hpp"
#include "shell/workspace_page.hpp"

class QBoxLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

namespace vantero {

class BuildingCheckPanel;
class BuildingModelLoad;
class CollapsibleGroup;
class FormCard;
class HttpClient;
class BusyPointerGuard;
class PlannerGeodataRequests;
class PlannerMapArea;
class PlannerSidePanels;
class TextFileDialog;
class TileProvider;
class WorkspaceModel;

class PlannerPage final : public WorkspacePage {
    Q_OBJECT
public:
    PlannerPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    ~PlannerPage() override;
    void refresh() override;
    // The map with the side column and its action row, scrolled to the top
    // of the page's view.
    void showNextStep() override;
    void prepareJump(const QString& path) override;

    // For tests and benchmarks.
    PlannerScreenState* state() const { return state_.get(); }
    PlannerMapArea* mapArea() const { return map_; }
    PlannerSidePanels* sidePanels() const { return panels_; }
    BuildingCheckPanel* buildingCheck() const { return buildingCheck_; }
    FormCard* busyCard() const { return busyCard_; }
    FormCard* toolsCard() const { return toolsCard_; }
    FormCard* checkCard() const { return checkCard_; }
    QWidget* blocks() const { return blocks_; }
    BusyPointerGuard* busyGuard() const { return busyGuard_; }
    QPushButton* placeButton() const { return place_; }
    QPushButton* adoptButton() const { return adopt_; }
    CollapsibleGroup* addressTile() const { return addressTile_; }
    QLineEdit* addressField() const { return address_; }
    // Any widget of the toolbar, the address tile or the check card by key.
    QWidget* toolWidget(const QString& key) const;
    bool wideLayout() const { return wide_; }
    // Tests replace the file dialog of the 3D import.
    void setFileDialog(std::shared_ptr<TextFileDialog> dialog);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class View;
    void build();
    void arrangeMainArea();
    void refreshToolsCard();
    void refreshAddressTile(bool ground);
    // The chosen building and its buttons that take its roofs over.
    void refreshBuildingBlock(KeyedColumn& col);
    void refreshCheckCard();
    void refreshActions();
    void run(const std::function<void()>& action);
    void startBuildingLoad(bool fromFile);
    // focusStep: the step was asked for, so its next control takes the focus;
    // a later re-showing (the busy card came or went) leaves the focus where it is.
    void scrollToMainArea(bool focusStep);
    // "Module jetzt platzieren".
    void placeModules();
    // Modules dropped by a module written in elsewhere are placed again with it.
    void replaceDroppedLayout();

    WorkspaceModel& model_;
    OpenSection openSection_;
    std::unique_ptr<View> view_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<TileProvider> tiles_;
    std::unique_ptr<PlannerScreenState> state_;
    std::unique_ptr<PlannerGeodataRequests> requests_;
    std::shared_ptr<BuildingModelLoad> buildingLoad_;
    std::shared_ptr<TextFileDialog> fileDialog_;
    bool built_ = false;
    // The field edits of the window: one edit is one planner step.
    std::uint64_t fieldEditListener_ = 0;
    bool wide_ = true;
    bool arranged_ = false;
    // The key of the chosen building's block last shown, whose room stays
    // once it goes.
    QString shownBuildingKey_;

    QVBoxLayout* root_ = nullptr;
    FormCard* busyCard_ = nullptr;
    QWidget* blocks_ = nullptr;
    // The blocks while a layout job runs.
    BusyPointerGuard* busyGuard_ = nullptr;
    FormCard* toolsCard_ = nullptr;
    std::unique_ptr<KeyedColumn> tools_;
    CollapsibleGroup* addressTile_ = nullptr;
    std::unique_ptr<KeyedColumn> addressBody_;
    QLineEdit* address_ = nullptr;
    FormCard* checkCard_ = nullptr;
    std::unique_ptr<KeyedColumn> check_;
    QWidget* mainArea_ = nullptr;
    QBoxLayout* mainLayout_ = nullptr;
    PlannerMapArea* map_ = nullptr;
    QWidget* sideColumn_ = nullptr;
    QVBoxLayout* sideLayout_ = nullptr;
    PlannerSidePanels* panels_ = nullptr;
    QWidget* actionRow_ = nullptr;
    QPushButton* place_ = nullptr;
    QPushButton* adopt_ = nullptr;
    BuildingCheckPanel* buildingCheck_ = nullptr;
    // Where showNextStep left the page's scroll bar.
    QPointer<QScrollBar> stepBar_;
    int stepValue_ = -1;
    std::uint64_t listener_ = 0;
    bool listening_ = false;
};

}  // namespace vantero
