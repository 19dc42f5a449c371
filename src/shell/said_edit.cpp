#include "shell/said_edit.hpp"

#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "document/format_error.hpp"
#include "shell/feedback.hpp"
#include "shell/form_host.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/held_confirmations.hpp"

namespace vantero {
namespace {

// The watches of the open windows, and how deep runSaidEdit is: its own
// notice replaces the watch's.
std::vector<DocumentEditWatch*>& watches() {
    static std::vector<DocumentEditWatch*> all;
    return all;
}
int saidEditDepth = 0;

struct Door {
    std::function<const Json&()> project;
    std::function<std::string()> projectId;
    std::function<void(Json)> restore;
};

void showNotice(QWidget* context, Door door, Json before, const QString& text) {
    // What the edit left: a later write of the same values (a field left
    // unchanged) does not count as a change since.
    auto after = std::make_shared<const Json>(door.project());
    const std::string projectId = door.projectId();
    // The snack bar lives with the window: the page that made the edit may be rebuilt meanwhile.
    showSnackBarWithAction(context, text, QStringLiteral("Rückgängig"),
                           [door = std::move(door), before = std::move(before), after, projectId] {
                               if (door.projectId() != projectId || !jsonEquals(door.project(), *after)) {
                                   throw FormatError(kDocumentUndoStale);
                               }
                               door.restore(before);
                           });
}

QString joinSentences(const std::string& a, const std::string& b) {
    if (a.empty()) return QString::fromStdString(b);
    if (b.empty()) return QString::fromStdString(a);
    return QString::fromStdString(a + " " + b);
}

}  // namespace

DocumentEditWatch::DocumentEditWatch(WorkspaceModel& model, QWidget* context)
    : QObject(context), model_(model), context_(context) {
    watches().push_back(this);
    rebase();
    listener_ = model_.addListener([this] { changed(); });
}

DocumentEditWatch::~DocumentEditWatch() {
    model_.removeListener(listener_);
    auto& all = watches();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void DocumentEditWatch::rebase() {
    revision_ = model_.editRevision();
    projectId_ = model_.projectId();
    const Json& project = model_.project();
    if (heldConfirmations(project).empty()) {
        before_.reset();
    } else {
        before_ = project;
    }
}

void DocumentEditWatch::changed() {
    if (saidEditDepth > 0 || model_.editRevision() == revision_) return;
    if (endedConfirmationsSaidByScreen()) {
        rebase();
        return;
    }
    try {
        std::optional<Json> before = std::move(before_);
        const bool sameProject = model_.projectId() == projectId_;
        rebase();
        if (!before || !sameProject) return;
        const std::vector<std::string> cleared = clearedConfirmations(*before, model_.project());
        if (cleared.empty()) return;
        showDocumentUndoNotice(context_, model_, std::move(*before),
                               QString::fromStdString(clearedConfirmationsSentence(cleared)));
    } catch (...) {
        // A project the rules cannot read is no reason to refuse the edit.
    }
}

void showDocumentUndoNotice(QWidget* context, FormHost& host, Json before, const QString& text) {
    // The screens' model outlives a page and its host; the host serves screens without one.
    if (WorkspaceModel* model = host.workspaceModel()) {
        showDocumentUndoNotice(context, *model, std::move(before), text);
        return;
    }
    // Without a model the host lives as long as the screen that holds it.
    const QPointer<QWidget> guard(context);
    FormHost* door = &host;
    static const Json gone;
    showNotice(context,
               Door{[guard, door]() -> const Json& { return guard ? door->project() : gone; },
                    [guard, door] { return guard ? door->projectId() : std::string(); },
                    [door](Json project) {
                        door->editableProject() = std::move(project);
                        door->markProjectChanged(true);
                    }},
               std::move(before), text);
}

void showDocumentUndoNotice(QWidget* context, WorkspaceModel& model, Json before, const QString& text) {
    WorkspaceModel* door = &model;
    showNotice(context,
               Door{[door]() -> const Json& { return door->project(); }, [door] { return door->projectId(); },
                    [door](Json project) {
                        door->editableProject() = std::move(project);
                        door->markProjectChanged(true);
                    }},
               std::move(before), text);
}

bool runSaidEdit(FormHost& host, QWidget* context, const std::function<void()>& edit, const ReplacedInput& replaced) {
    const QPointer<QWidget> guard(context);
    Json before = host.project();
    const std::int64_t revision = host.editRevision();
    ++saidEditDepth;
    const bool done = runFormAction(host, context, edit);
    --saidEditDepth;
    for (DocumentEditWatch* watch : watches()) watch->rebase();
    if (!done || host.editRevision() == revision) return done;
    const Json& after = host.project();
    if (jsonEquals(before, after)) return true;
    try {
        const std::string what = replaced ? replaced(before, after) : std::string();
        const std::string ended = clearedConfirmationsSentence(clearedConfirmations(before, after));
        const QString text = joinSentences(what, ended);
        if (!text.isEmpty() && guard) showDocumentUndoNotice(guard, host, std::move(before), text);
    } catch (...) {
        // The edit stands; only its notice could not be worded.
    }
    return true;
}

}  // namespace vantero
