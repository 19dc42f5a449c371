#pragma once
// What the input forms read and call of the open workspace. The program's
// host goes through the screens' workspace model; forms never keep a copy
// of the project that they write back.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "forms/form_field_definitions.hpp"

class QWidget;

namespace vantero {

class WorkspaceController;
class WorkspaceModel;

class FormHost {
public:
    virtual ~FormHost() = default;

    virtual const Json& project() = 0;
    virtual std::string projectId() const = 0;
    virtual const Json& referenceData() const = 0;
    virtual const Json& catalog() const = 0;
    // The parsed definitions of assets/form_fields.json.
    virtual const std::vector<FormFieldDefinition>& fieldDefinitions() const = 0;
    virtual Json currentCompanyProfile() const = 0;
    virtual std::int64_t editRevision() const = 0;

    // One value at a dotted path with the dependent-field rules; throws the
    // refusal's error and leaves the project unchanged.
    virtual void setProjectField(const std::string& path, const Json& value) = 0;
    // The project to change a section in place; markProjectChanged follows.
    virtual Json& editableProject() = 0;
    virtual void markProjectChanged(bool recalculate = true) = 0;
    // Stores the document at once as the current project.
    virtual void replaceCurrentProject(const Json& project, const std::string& id) = 0;

    // An action's failure for the user (the snack bar of context's window).
    virtual void showError(QWidget* context, const QString& sentence) = 0;

    // The change notification after every change of the project.
    virtual std::uint64_t addListener(std::function<void()> listener) = 0;
    virtual void removeListener(std::uint64_t id) = 0;

    // The controller behind the host, for the panels that run workspace
    // steps of their own (the site weather); null without one.
    virtual WorkspaceController* workspaceController() { return nullptr; }
    // The screens' model behind the host, for the shared dialogs that take
    // one (the product cost choice); null without one.
    virtual WorkspaceModel* workspaceModel() { return nullptr; }
};

// Runs action; a failure goes to host.showError with its sentence. True
// when it finished. Never throws, so it may run inside a Qt slot.
bool runFormAction(FormHost& host, QWidget* context, const std::function<void()>& action) noexcept;
// The sentence of the exception being handled.
QString currentErrorSentence();

// The host over the screens' workspace model; errors go to the snack bar.
class ModelFormHost final : public FormHost {
public:
    explicit ModelFormHost(WorkspaceModel& model);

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
    WorkspaceController* workspaceController() override;
    WorkspaceModel* workspaceModel() override { return &model_; }

private:
    WorkspaceModel& model_;
    std::vector<FormFieldDefinition> definitions_;
};

}  // namespace vantero
