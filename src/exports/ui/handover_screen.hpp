#pragma once
// The page of the workspace section "Montageunterlagen": survey entry,
// hand-over summary, mounting exchange, data sheets, quoting tool, the
// exports, extra material rows, project attachments and the positions of
// the bill of materials. Holds no project data; every change replaces the
// whole project under the same id.
#include <QPointer>
#include <map>
#include <string>

#include "document/json.hpp"
#include "shell/workspace_model.hpp"
#include "shell/workspace_page.hpp"

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;
class HandoverListEntry;
class HintBox;
class KeyedRows;
class ProductDatasheetsPanel;
class QuotaraExchangePanel;

// The screen's own state for one project: true while an export it started runs.
struct HandoverScreenState {
    bool busy = false;
};

class HandoverScreen final : public WorkspacePage {
    Q_OBJECT
public:
    HandoverScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    ~HandoverScreen() override;
    void refresh() override;

    WorkspaceModel& model() const { return model_; }
    HandoverScreenState& state() { return state_; }
    // Sets the busy flag and brings the export controls up to date.
    void setBusy(bool busy);

    // Stores the hand-off section (saveHandoffSection) and refreshes.
    void storeHandoffSection(const Json& section);
    // Runs one export id of the entries (runHandoverExport).
    void runExport(const std::string& exportId);
    // "Projektunterlage zuordnen".
    void assignProjectAttachment();
    // "CSV-Profil konfigurieren".
    void configureCsvProfile();

    // Parts the tests look at.
    HandoverListEntry* surveyEntry() const { return survey_; }
    HandoverListEntry* summaryEntry() const { return summary_; }
    CollapsibleGroup* mountingBlock() const { return mounting_; }
    QPushButton* quotaraButton() const { return quotara_; }
    QPushButton* packageButton() const { return package_; }
    QToolButton* documentsMenuButton() const { return documents_; }
    QPushButton* addPositionButton() const { return addPosition_; }
    QPushButton* planningCheckButton() const { return planningCheck_; }
    QToolButton* singleExportsMenuButton() const { return singles_; }
    QLabel* attachmentsHeading() const { return attachmentsHeading_; }
    HintBox* positionsFailure() const { return positionsFailure_; }
    // The entries of a list, in shown order.
    QList<HandoverListEntry*> positionEntries() const;
    QList<HandoverListEntry*> attachmentEntries() const;

private:
    void buildPositionRow(HandoverListEntry* entry, const Json& position);
    void refreshPositions(const Json& positions);
    void refreshAttachments(const Json& attachments);
    void refreshControls();

    WorkspaceModel& model_;
    OpenSection openSection_;
    HandoverScreenState state_;
    HandoverListEntry* survey_ = nullptr;
    HandoverListEntry* summary_ = nullptr;
    CollapsibleGroup* mounting_ = nullptr;
    ProductDatasheetsPanel* datasheets_ = nullptr;
    QuotaraExchangePanel* quotaraPanel_ = nullptr;
    QPushButton* quotara_ = nullptr;
    QPushButton* package_ = nullptr;
    QToolButton* documents_ = nullptr;
    QPushButton* addPosition_ = nullptr;
    QPushButton* planningCheck_ = nullptr;
    QToolButton* singles_ = nullptr;
    QLabel* attachmentsHeading_ = nullptr;
    QWidget* attachmentsBox_ = nullptr;
    KeyedRows* attachmentRows_ = nullptr;
    HintBox* positionsFailure_ = nullptr;
    QWidget* positionsBox_ = nullptr;
    KeyedRows* positionRows_ = nullptr;
    // What each shown row was built from, by key.
    std::map<QString, Json> shownPositions_;
    std::map<QString, Json> shownAttachments_;
};

}  // namespace vantero
