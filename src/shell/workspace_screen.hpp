#pragma once
// The main window: top bar with the project menu, the section navigation
// (a column above 950 px, chips below), the page of the current section in
// one scrolling area, and the bottom bar with status, step buttons and
// "Berechnen". Full-screen pages (backups, program update) stack over it.
#include <QMainWindow>
#include <QPointer>
#include <exception>
#include <string>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QProgressBar;
class QMenu;

namespace vantero {

class ExportProgressBanner;
class PlanningProgressOverview;
class SaveRefusalBanner;
class WorkspaceChips;
class WorkspaceModel;
class WorkspaceNavigation;
class WorkspacePageFrame;

class WorkspaceScreen final : public QMainWindow {
    Q_OBJECT
public:
    explicit WorkspaceScreen(WorkspaceModel& model, QWidget* parent = nullptr);
    ~WorkspaceScreen() override;

    WorkspaceModel& model() const { return model_; }
    int sectionIndex() const { return sectionIndex_; }
    bool exportingReport() const { return exportingReport_; }
    bool shortReport() const { return shortReport_; }
    // The report page's choices, kept here across sections and projects.
    void setShortReport(bool shortReport) { shortReport_ = shortReport; }
    void setExportingReport(bool exporting) { exportingReport_ = exporting; }

    // Drops the focus, shows the section, scrolls the page area to its top.
    void selectWorkspaceSection(int index);
    // Brings every part up to date from the workspace, in place.
    void refresh();
    // The action behind "Berechnen" and Control+Enter.
    void calculateFromWorkspace();
    // A page over the workspace with a back arrow and a title; the screen owns it.
    void pushFullScreenPage(QWidget* page, const QString& title);
    QWidget* currentFullScreenPage() const;
    void popFullScreenPage();

    // Parts the tests look at.
    WorkspaceNavigation* navigation() const { return navigation_; }
    WorkspaceChips* chips() const { return chips_; }
    WorkspacePageFrame* pageFrame() const { return frame_; }
    QScrollArea* pageArea() const { return pageArea_; }
    QLabel* companyLabel() const { return company_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* reviewButton() const { return review_; }
    QPushButton* calculateButton() const { return calculate_; }
    QLabel* statusLabel() const { return status_; }
    SaveRefusalBanner* saveRefusalBanner() const { return saveBanner_; }
    QLabel* pageTitle() const { return pageTitle_; }
    QLabel* pageCustomer() const { return pageCustomer_; }
    QPushButton* newProjectButton() const { return newProject_; }
    bool wideLayout() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildTopBar(QWidget* parent);
    void buildBottomBar(QWidget* parent);
    void applyWidth(int width);
    void startExit();
    void saveShortcut();
    // A refused calculation whose sentence a finding of the planning check
    // gives leads where that finding's "Öffnen" leads; false for none.
    bool jumpToFindingOfRefusal(std::exception_ptr error);

    WorkspaceModel& model_;
    int sectionIndex_ = 0;
    bool exportingReport_ = false;
    bool shortReport_ = true;
    bool exitAllowed_ = false;
    bool exiting_ = false;
    bool focusTaken_ = false;
    int appliedWidth_ = -1;
    // The project whose pages are shown, to tell when another one is opened.
    std::string shownProjectId_;

    QStackedWidget* stack_ = nullptr;
    QWidget* workspace_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* company_ = nullptr;
    QPushButton* newProject_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    WorkspaceNavigation* navigation_ = nullptr;
    WorkspaceChips* chips_ = nullptr;
    QScrollArea* pageArea_ = nullptr;
    QLabel* pageTitle_ = nullptr;
    QLabel* pageCustomer_ = nullptr;
    PlanningProgressOverview* overview_ = nullptr;
    WorkspacePageFrame* frame_ = nullptr;
    ExportProgressBanner* exportBanner_ = nullptr;
    SaveRefusalBanner* saveBanner_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* review_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QProgressBar* calculating_ = nullptr;
};

}  // namespace vantero
