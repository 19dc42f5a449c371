#pragma once
// The page of the workspace section "Ergebnis": the last calculation result
// as key figures, cards and tables, the recommended next steps and the
// yield audit. It writes nothing; its buttons lead to other sections.
#include <memory>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "shell/workspace_page.hpp"

class QVBoxLayout;

namespace vantero {

class WorkspaceModel;
class ModelFormHost;

class ResultsPage final : public WorkspacePage {
    Q_OBJECT
public:
    ResultsPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    ~ResultsPage() override;
    // Rebuilds the cards only when the result or a project value the page
    // reads changed. Never throws.
    void refresh() override;
    // How many times the cards were built (for tests and benchmarks).
    int buildCount() const { return builds_; }

private:
    void rebuild(const Json* result);
    void buildContent(QWidget* content, QVBoxLayout* layout, const Json* result);
    QWidget* buildNextStepsCard(const Json& steps);
    // Without a result: why there is none, and "Berechnen".
    QWidget* buildAbsenceRow(QWidget* parent);
    void compareStorageSizes();

    WorkspaceModel& model_;
    OpenSection openSection_;
    // The form host of the storage comparison action, made on first use.
    std::unique_ptr<ModelFormHost> host_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    std::string shownProjectKey_;
    std::optional<Json> shownResult_;
    bool built_ = false;
    int builds_ = 0;
};

}  // namespace vantero
