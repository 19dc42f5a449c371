#pragma once
// Tests drive the forms straight over a workspace controller and collect
// the sentences the program would show in the snack bar.
#include "shell/form_host.hpp"

namespace vantero {

class WorkspaceController;

// Errors go to the handler given; without one they are dropped.
class ControllerFormHost final : public FormHost {
public:
    using ErrorHandler = std::function<void(QWidget*, const QString&)>;
    explicit ControllerFormHost(WorkspaceController& controller, ErrorHandler onError = {});

    const Json& project() override;
    std::string projectId() const override;
    const Json& referenceData() const override;
    const Json& catalog() const override;
    const std::vector<FormFieldDefinition>& fieldDefinitions() const override { return definitions_; }
    Json currentCompanyProfile() const override;
    std::int64_t editRevision() const override;
    void setProjectField(const std::string& path, const Json& value) override;
    Json& editableProject() override;
    void markProjectChanged(bool recalculate = true) override;
    void replaceCurrentProject(const Json& project, const std::string& id) override;
    void showError(QWidget* context, const QString& sentence) override;
    std::uint64_t addListener(std::function<void()> listener) override;
    void removeListener(std::uint64_t id) override;

    WorkspaceController* workspaceController() override { return &controller_; }
    WorkspaceController& controller() { return controller_; }

private:
    WorkspaceController& controller_;
    std::vector<FormFieldDefinition> definitions_;
    ErrorHandler onError_;
};

}  // namespace vantero
