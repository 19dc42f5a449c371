/*
 * Passes the forms' calls on to the workspace model and turns exceptions into sentences for the
 * user. A form wraps a change in runFormAction, so a failure ends in showError instead of leaving
 * a Qt slot.
 */
#include "shell/form_host.hpp"

#include <exception>
#include <stdexcept>

#include "shell/feedback.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {

// Call only while an exception is being handled: rethrowing without one ends the program. The text
// is copied, so it outlives the exception.
QString currentErrorSentence() {
    try {
        throw;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler.");
    }
}

bool runFormAction(FormHost& host, QWidget* context, const std::function<void()>& action) noexcept {
    try {
        action();
        return true;
    } catch (...) {
        const QString sentence = currentErrorSentence();
        // A failure while showing the error is dropped, because an exception leaving this noexcept
        // function would end the program.
        try {
            host.showError(context, sentence);
        } catch (...) {
        }
        return false;
    }
}

void WorkspaceModel::replaceCurrentProject(const Json&, const std::string&) {
    // Throws rather than doing nothing, so a caller cannot take the document for stored.
    throw std::logic_error("replaceCurrentProject: not offered by this workspace");
}

void WorkspaceModel::saveCompanyProfile(const Json&) {
    throw std::logic_error("saveCompanyProfile: not offered by this workspace");
}

// The definitions are parsed once here and not read again. The model is held by reference and must
// outlive the host.
ModelFormHost::ModelFormHost(WorkspaceModel& model)
    : model_(model), definitions_(readFormFieldDefinitions(model.fieldDefinitions())) {}

const Json& ModelFormHost::project() { return model_.project(); }
std::string ModelFormHost::projectId() const { return model_.projectId(); }
const Json& ModelFormHost::referenceData() const { return model_.referenceData(); }
const Json& ModelFormHost::catalog() const { return model_.catalog(); }
Json ModelFormHost::currentCompanyProfile() const { return model_.currentCompanyProfile(); }
std::int64_t ModelFormHost::editRevision() const { return model_.editRevision(); }
void ModelFormHost::setProjectField(const std::string& path, const Json& value) { model_.setProjectField(path, value); }
Json& ModelFormHost::editableProject() { return model_.editableProject(); }
void ModelFormHost::markProjectChanged(bool recalculate) { model_.markProjectChanged(recalculate); }

void ModelFormHost::replaceCurrentProject(const Json& project, const std::string& id) {
    model_.replaceCurrentProject(project, id);
}

void ModelFormHost::showError(QWidget* context, const QString& sentence) {
    showSnackBar(context, stripFormatPrefix(sentence));
}

// The listener is registered with the model, not the host, so it must be removed with the returned
// id; the host's end does not remove it.
std::uint64_t ModelFormHost::addListener(std::function<void()> listener) {
    return model_.addListener(std::move(listener));
}

void ModelFormHost::removeListener(std::uint64_t id) { model_.removeListener(id); }
WorkspaceController* ModelFormHost::workspaceController() { return model_.workspaceController(); }

}  // namespace vantero
