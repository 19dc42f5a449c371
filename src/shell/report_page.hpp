#pragma once
#include <QPointer>
#include <exception>
#include <functional>

#include "shell/workspace_page.hpp"

class QLabel;
class QPushButton;
class QFrame;

namespace vantero {

class ProductDatasheetsPanel;
class ReportVersionChooser;
class WorkspaceModel;
class WorkspaceScreen;

// The page of the section "Bericht": the report version, the two PDF
// exports, the planning package, the data sheets and the CRM hand-over.
// The version choice and the export flag belong to the workspace screen;
// without one (a page on its own) the page keeps them itself.
class ReportPage final : public WorkspacePage {
    Q_OBJECT
public:
    ReportPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    void refresh() override;

    bool shortReport() const;
    bool exportingReport() const;
    void setShortReport(bool shortReport);
    void setExportingReport(bool exporting);
    // The action of "Kundenbericht als PDF speichern" (false) and
    // "Installationsbericht als PDF speichern" (true).
    void exportReport(bool installation);
    // The completion of the page's exports: a refusal for missing planning
    // inputs offers "Öffnen" to the first one's card or field; any other
    // error as every export's (exportActionDone).
    std::function<void(std::exception_ptr)> exportDone();

    // Parts the tests look at.
    ReportVersionChooser* versionChooser() const { return chooser_; }
    QPushButton* checkButton() const { return check_; }
    QPushButton* customerReportButton() const { return customer_; }
    QPushButton* installationReportButton() const { return installation_; }
    QPushButton* packageButton() const { return package_; }
    QPushButton* crmButton() const { return crm_; }
    QFrame* calculateHint() const { return calculateHint_; }

protected:
    // The page is built before it stands in the screen, so it reads the
    // screen's choices again when shown.
    void showEvent(QShowEvent* event) override;

private:
    WorkspaceScreen* screen() const;

    WorkspaceModel& model_;
    OpenSection openSection_;
    bool shortReport_ = true;
    bool exporting_ = false;
    QLabel* companyName_ = nullptr;
    QLabel* logo_ = nullptr;
    std::string shownLogo_;
    ReportVersionChooser* chooser_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* customer_ = nullptr;
    QPushButton* installation_ = nullptr;
    QPushButton* package_ = nullptr;
    ProductDatasheetsPanel* datasheets_ = nullptr;
    QPushButton* crm_ = nullptr;
    QFrame* calculateHint_ = nullptr;
};

}  // namespace vantero
