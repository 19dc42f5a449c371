/*
 * Declares a workspace page that gathers several analysis panels in one content column and keeps a
 * plain pointer to each. The pointers start as null, and the accessors hand them out unchecked.
 * The page keeps a project id beside the widgets, since what it shows is tied to one project.
 */
#pragma once
#include <QPointer>
#include <string>

#include "document/json.hpp"
#include "shell/workspace_page.hpp"

class QLabel;
class QVBoxLayout;

namespace vantero {

// Forward declarations are enough here because the page names these classes only through pointers
// and references. Code that calls a method on a panel returned by an accessor has to include that
// panel's own header.
class CollapsibleGroup;
class CombinationComparisonPanel;
class DatasheetPanel;
class DiodeStudyPanel;
class HintBox;
class OperationComparisonPanel;
class ProjectDossierEditor;
class RouteStudyScreen;
class WorkspaceModel;
class YieldUncertaintyEditor;

// The page of the workspace section "Analyse & Projektakte": next steps,
// yield uncertainty, dossier, the studies of other subsystems, the diode
// study and the data sheet values. Its state belongs to one project.
class AnalysisWorkspacePage final : public WorkspacePage {
    Q_OBJECT
public:
    AnalysisWorkspacePage(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    ~AnalysisWorkspacePage() override;
    void refresh() override;

    DiodeStudyPanel* diodePanel() const { return diode_; }
    DatasheetPanel* datasheetPanel() const { return datasheet_; }
    YieldUncertaintyEditor* uncertaintyEditor() const { return uncertainty_; }
    ProjectDossierEditor* dossierEditor() const { return dossier_; }
    CollapsibleGroup* routeTile() const { return routeTile_; }
    HintBox* messageBox() const { return message_; }
    QString message() const;

private:
    void build();
    void clear();
    void setMessage(const QString& text);
    void refreshNextSteps();

    // Held by reference, so the model must outlive the page.
    WorkspaceModel& model_;
    OpenSection openSection_;
    std::string projectId_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QVBoxLayout* steps_ = nullptr;
    std::string stepsKey_;
    YieldUncertaintyEditor* uncertainty_ = nullptr;
    ProjectDossierEditor* dossier_ = nullptr;
    CombinationComparisonPanel* optimization_ = nullptr;
    CollapsibleGroup* routeTile_ = nullptr;
    RouteStudyScreen* routing_ = nullptr;
    OperationComparisonPanel* operation_ = nullptr;
    DiodeStudyPanel* diode_ = nullptr;
    DatasheetPanel* datasheet_ = nullptr;
    HintBox* message_ = nullptr;
};

}  // namespace vantero
