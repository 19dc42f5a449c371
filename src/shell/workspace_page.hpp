#pragma once
// The page of one workspace section. A page reads the open project through
// the model and brings its widgets up to date in refresh(), in place.
#include <QString>
#include <QWidget>
#include <functional>

namespace vantero {

class WorkspaceModel;

// Opens a workspace section by its index (the screen's selectWorkspaceSection).
using OpenSection = std::function<void(int)>;

// "Planungsprüfung", where a refusal for open findings leads.
inline constexpr int kPlanningCheckSection = 7;

class WorkspacePage : public QWidget {
    Q_OBJECT
public:
    explicit WorkspacePage(QWidget* parent = nullptr) : QWidget(parent) {}
    // Called on every notification of the workspace.
    virtual void refresh() {}
    // refresh() with the page kept where it is read (scroll position, open
    // groups, the focused editor); the frame and a page's own change hooks
    // refresh through it.
    void refreshInPlace();
    // "Fortsetzen" opened this page for the planning's next step: bring the
    // place where that step is done into view. The page top by default.
    virtual void showNextStep() {}
    // A jump to path lands on this page next: show what the path names
    // first (the planner selects the area it names). Nothing by default.
    virtual void prepareJump(const QString& path) { (void)path; }
};

class WorkspaceController;

// The controller of the pages that edit through it (planner, Verschaltung,
// analysis). Such a page is only built over the program's workspace: a model
// without a controller is a programming fault and throws std::logic_error.
WorkspaceController& requirePageController(WorkspaceModel& model);

}  // namespace vantero
