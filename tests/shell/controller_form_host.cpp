/*
 * Forwards a form's reads, edits and listener registrations to one workspace controller, which
 * holds the project and its revision. The host keeps no project state of its own, only the
 * converted field definitions and the handler that receives error sentences. The controller is
 * held by reference and must outlive the host.
 */
#include "controller_form_host.hpp"

#include "workspace/workspace_controller.hpp"

namespace vantero {

// The definitions are converted once, here: a later change to the controller's definitions does
// not reach fieldDefinitions(), so a test sets them up before it builds the host.
ControllerFormHost::ControllerFormHost(WorkspaceController& controller, ErrorHandler onError)
    : controller_(controller),
      definitions_(readFormFieldDefinitions(controller.fieldDefinitions())),
      onError_(std::move(onError)) {}

const Json& ControllerFormHost::project() { return controller_.project(); }
std::string ControllerFormHost::projectId() const { return controller_.projectId(); }
const Json& ControllerFormHost::referenceData() const { return controller_.referenceData(); }
const Json& ControllerFormHost::catalog() const { return controller_.catalog(); }
Json ControllerFormHost::currentCompanyProfile() const { return controller_.currentCompanyProfile(); }
std::int64_t ControllerFormHost::editRevision() const { return controller_.editRevision(); }

void ControllerFormHost::setProjectField(const std::string& path, const Json& value) {
    controller_.setProjectField(path, value);
}

Json& ControllerFormHost::editableProject() { return controller_.project(); }
void ControllerFormHost::markProjectChanged(bool recalculate) { controller_.markProjectChanged(recalculate); }

void ControllerFormHost::replaceCurrentProject(const Json& project, const std::string& id) {
    controller_.replaceCurrentProject(project, id);
}

std::uint64_t ControllerFormHost::addListener(std::function<void()> listener) {
    return controller_.addListener(std::move(listener));
}

void ControllerFormHost::removeListener(std::uint64_t id) { controller_.removeListener(id); }

void ControllerFormHost::showError(QWidget* context, const QString& sentence) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (onError_) onError_(context, sentence);
}


}  // namespace vantero
