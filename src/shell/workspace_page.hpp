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

class WorkspacePage : public QWidget {
    Q_OBJECT
public:
    explicit WorkspacePage(QWidget* parent = nullptr) : QWidget(parent) {}
    // Called on every notification of the workspace.
    virtual void refresh() {}
    // "Fortsetzen" opened this page for the planning's next step: bring the
    // place where that step is done into view. The page top by default.
    virtual void showNextStep() {}
};

// The stand-in of a page whose subsystem fills it later: its section card
// with the page's title.
void buildPendingPageContent(WorkspacePage* page, const QString& title);

}  // namespace vantero
