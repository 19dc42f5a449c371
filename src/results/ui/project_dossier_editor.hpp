#pragma once
// The card "Projektakte · Aufmaß, Rückmeldungen und Inbetriebnahme": the
// project dossier's measurements, comments with their feedback files,
// milestones and commissioning checks, and the site visit sheet. Every
// change is a complete dossier, validated before the change callback.
#include <QFrame>
#include <functional>
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "shell/workspace_page.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;
class RepeatableEntryList;
class WorkspaceModel;

class ProjectDossierEditor final : public QFrame {
    Q_OBJECT
public:
    using SiteSheetRunner = std::function<std::optional<Json>(QWidget* context, const Json& site)>;
    using MilestoneRunner = std::function<std::optional<Json>(QWidget* context, const Json& entry)>;

    ProjectDossierEditor(WorkspaceModel& model, Json dossier, std::function<void(const Json&)> onChanged,
                         OpenSection openSection, QWidget* parent = nullptr);
    // The dossier as stored now; lines and lists update in place.
    void setDossier(Json dossier);

    void openSiteVisitSheet();
    void recordMilestone();
    void exportFeedbackFile();
    void importFeedback();
    void setCommissioningPassed(int index, bool passed);

    // Tests answer the modal dialogs without an event loop.
    void setSiteSheetRunner(SiteSheetRunner runner) { siteSheet_ = std::move(runner); }
    void setMilestoneRunner(MilestoneRunner runner) { milestone_ = std::move(runner); }

    RepeatableEntryList* list(const std::string& area) const;
    CollapsibleGroup* group(int index) const { return groups_[index]; }
    QPushButton* siteButton() const { return site_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* milestoneButton() const { return milestoneButton_; }
    // The line texts (title and subtitle, joined by a line break) of an area.
    QStringList lineTexts(const std::string& area) const;
    const std::vector<QCheckBox*>& commissioningBoxes() const { return commissioningBoxes_; }

private:
    void store(Json dossier);
    void storeArea(const std::string& area, const Json& entries);
    void refreshLines();

    WorkspaceModel& model_;
    Json dossier_;
    std::function<void(const Json&)> onChanged_;
    OpenSection openSection_;
    SiteSheetRunner siteSheet_;
    MilestoneRunner milestone_;

    QPushButton* site_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* milestoneButton_ = nullptr;
    QLabel* objectLabels_ = nullptr;
    CollapsibleGroup* groups_[4] = {};
    std::vector<std::pair<std::string, RepeatableEntryList*>> lists_;
    QVBoxLayout* measurementLines_ = nullptr;
    QVBoxLayout* milestoneLines_ = nullptr;
    QVBoxLayout* commissioningLines_ = nullptr;
    std::vector<QCheckBox*> commissioningBoxes_;
};

}  // namespace vantero
