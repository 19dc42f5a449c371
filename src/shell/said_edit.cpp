#include "shell/said_edit.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QFocusEvent>
#include <QList>
#include <QVariant>
#include <QFrame>
#include <QPushButton>
#include <QAbstractButton>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "document/format_error.hpp"
#include "shell/feedback.hpp"
#include "shell/form_host.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/held_confirmations.hpp"
#include "workspace/user_value_changes.hpp"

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
    std::function<std::int64_t()> revision;
};

// The notice's offer, to close it when Ctrl+Z takes the offer up.
constexpr const char* kSaidUndoProperty = "saidEditUndo";

// The last said edit of each window, for its Ctrl+Z: the notice's own
// "Rückgängig", whether the notice still shows or not.
struct WindowUndo {
    QPointer<QWidget> window;
    std::shared_ptr<std::function<void()>> undo;
    // Said once Ctrl+Z took the edit back.
    QString undone;
};

// What Ctrl+Z says it took back: the first sentence of the step's own
// words ("Kosten übernommen."), else the step in general.
QString undoneSentence(const QString& step) {
    const QString words = step.trimmed();
    if (words.isEmpty()) return QStringLiteral("Letzte Änderung rückgängig gemacht.");
    const qsizetype end = words.indexOf(QStringLiteral(". "));
    return QStringLiteral("Rückgängig gemacht: ") + (end < 0 ? words : words.left(end + 1));
}

std::vector<WindowUndo>& windowUndos() {
    static std::vector<WindowUndo> all;
    return all;
}

void forgetWindowUndo(const std::shared_ptr<std::function<void()>>& undo) {
    auto& all = windowUndos();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&undo](const WindowUndo& entry) { return !entry.window || entry.undo == undo; }),
              all.end());
}

// The widget that keeps its own history (the planner) and its undo.
constexpr const char* kOwnUndoName = "ownUndo";

class OwnUndo final : public QObject {
public:
    OwnUndo(QWidget* area, std::function<void()> undo, std::function<std::uint64_t()> step)
        : QObject(area), area_(area), undo_(std::move(undo)), step_(std::move(step)) {
        setObjectName(QString::fromLatin1(kOwnUndoName));
        stepAtSaidEdit_ = stepNow();
    }
    void run() const {
        try {
            undo_();
        } catch (const std::exception& error) {
            showErrorSnackBar(area_, error);
        } catch (...) {
            // Ctrl+Z never lets an error out of the key press.
        }
    }
    bool shown() const { return area_ && area_->isVisible(); }
    // A said edit of the window: the area's steps from now on are newer.
    void noteSaidEdit() { stepAtSaidEdit_ = stepNow(); }
    bool steppedSinceSaidEdit() const { return stepNow() != stepAtSaidEdit_; }

private:
    std::uint64_t stepNow() const { return step_ ? step_() : 0; }

    QPointer<QWidget> area_;
    std::function<void()> undo_;
    std::function<std::uint64_t()> step_;
    std::uint64_t stepAtSaidEdit_ = 0;
};

QList<OwnUndo*> ownUndosOf(QWidget* window) {
    return window ? window->findChildren<OwnUndo*>(QString::fromLatin1(kOwnUndoName)) : QList<OwnUndo*>();
}

void showNotice(QWidget* context, Door door, Json before, const QString& text, const QString& step) {
    if (!context || !context->window()) return;
    // What the edit left: a later write of the same values (a field left
    // unchanged) does not count as a change since.
    auto after = std::make_shared<const Json>(door.project());
    const std::string projectId = door.projectId();
    const std::int64_t revision = door.revision();
    auto shared = std::make_shared<const Door>(std::move(door));
    // While the project changed after the edit, the notice withholds its
    // button and Ctrl+Z says why; an undo elsewhere that brings the project
    // back to what the edit left makes the offer good again.
    const auto offered = [shared, after, projectId, revision] {
        return shared->projectId() == projectId &&
               (shared->revision() == revision || jsonEquals(shared->project(), *after));
    };
    auto undo = std::make_shared<std::function<void()>>();
    // Taken up once, by the button or by Ctrl+Z.
    const std::weak_ptr<std::function<void()>> self = undo;
    *undo = [shared, offered, before = std::make_shared<const Json>(std::move(before)), self] {
        if (const auto own = self.lock()) forgetWindowUndo(own);
        if (!offered()) throw FormatError(kDocumentUndoStale);
        shared->restore(*before);
    };
    QWidget* window = context->window();
    forgetWindowUndo(nullptr);
    auto& all = windowUndos();
    // Ctrl+Z takes the said edits back one by one, the latest first; an
    // offer the project moved past says so when its turn comes.
    constexpr std::ptrdiff_t kKeptPerWindow = 50;
    const auto ofWindow = [window](const WindowUndo& entry) { return entry.window == window; };
    if (std::count_if(all.begin(), all.end(), ofWindow) >= kKeptPerWindow) {
        all.erase(std::find_if(all.begin(), all.end(), ofWindow));
    }
    all.push_back(WindowUndo{window, undo, undoneSentence(step)});
    // The steps the areas with their own history take from now on come after it.
    for (OwnUndo* own : ownUndosOf(window)) own->noteSaidEdit();
    // The snack bar lives with the window: the page that made the edit may
    // be rebuilt meanwhile. It stays until the next edit.
    showUndoSnackBar(context, text, QStringLiteral("Rückgängig"), [undo] { (*undo)(); }, offered);
    if (QFrame* bar = currentSnackBar(window)) bar->setProperty(kSaidUndoProperty, QVariant::fromValue(quintptr(undo.get())));
}

// The click of a control that deletes, while it acts.
struct DeletingClick {
    bool open = false;
    QString said;
    // The project edit it made was said as its removal.
    bool removed = false;
};

DeletingClick& deletingClick() {
    static DeletingClick click;
    return click;
}

// The removal sentence of the click under way, once: the first project
// edit it makes is the removal.
std::string takeRemovalSentence() {
    DeletingClick& click = deletingClick();
    if (!click.open || click.removed) return {};
    click.removed = true;
    return click.said.toStdString();
}

QString joinSentences(const std::string& a, const std::string& b) {
    if (a.empty()) return QString::fromStdString(b);
    if (b.empty()) return QString::fromStdString(a);
    return QString::fromStdString(a + " " + b);
}

}  // namespace

QString removalSentence(const QWidget* control) {
    if (!control) return {};
    const QString own = control->property(kRemovalSaid).toString();
    if (!own.isEmpty()) return own;
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    QStringList said = {control->toolTip(), control->accessibleName()};
    if (button) said.prepend(button->text());
    for (QString words : said) {
        words = words.trimmed();
        words.remove(QChar(u'…'));
        for (const auto& [verb, done] : {std::pair{QStringLiteral(" entfernen"), QStringLiteral(" entfernt.")},
                                         std::pair{QStringLiteral(" löschen"), QStringLiteral(" gelöscht.")}}) {
            if (words.endsWith(verb, Qt::CaseInsensitive)) return words.left(words.size() - verb.size()) + done;
        }
    }
    return QStringLiteral("Eintrag entfernt.");
}

void noteDeletingClick(QWidget* control) {
    if (!control) return;
    // The planner's own history brings back what its controls delete.
    for (QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->findChild<OwnUndo*>(QString::fromLatin1(kOwnUndoName), Qt::FindDirectChildrenOnly)) return;
    }
    DeletingClick& click = deletingClick();
    click.open = true;
    click.said = removalSentence(control);
    click.removed = false;
}

bool endDeletingClick() {
    DeletingClick& click = deletingClick();
    const bool removed = click.open && click.removed;
    click = DeletingClick{};
    return removed;
}

void keepOwnUndo(QWidget* area, std::function<void()> undo, std::function<std::uint64_t()> step) {
    new OwnUndo(area, std::move(undo), std::move(step));
}

bool undoLastSaidEdit(QWidget* window) {
    if (!window) return false;
    window = window->window();
    std::shared_ptr<std::function<void()>> undo;
    QString undone;
    for (const WindowUndo& entry : windowUndos()) {
        if (entry.window == window) {
            undo = entry.undo;
            undone = entry.undone;
        }
    }
    if (!undo) return false;
    // The notice goes with the offer it made.
    if (QFrame* bar = currentSnackBar(window);
        bar && bar->property(kSaidUndoProperty).value<quintptr>() == quintptr(undo.get())) {
        bar->setObjectName(QString());
        bar->hide();
        bar->deleteLater();
    }
    try {
        (*undo)();
        // Said where the notice stood, unless the undo's refresh says more.
        if (!currentSnackBar(window)) showSnackBar(window, undone);
    } catch (const std::exception& error) {
        showErrorSnackBar(window, error);
    } catch (...) {
        // Ctrl+Z never lets an error out of the key press.
    }
    return true;
}

namespace {

bool isUndoKey(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->matches(QKeySequence::Undo);
}

QWidget* textFieldOf(QObject* object) {
    if (qobject_cast<QLineEdit*>(object) || qobject_cast<QTextEdit*>(object) || qobject_cast<QPlainTextEdit*>(object)) {
        return static_cast<QWidget*>(object);
    }
    return nullptr;
}

// Whether the focused text field has typing of its open edit to take back
// (its history is forgotten when an edit ends).
bool fieldUndoes(QObject* watched) {
    if (const auto* line = qobject_cast<QLineEdit*>(watched)) return !line->isReadOnly() && line->isUndoAvailable();
    if (const auto* text = qobject_cast<QTextEdit*>(watched)) {
        return !text->isReadOnly() && text->document()->isUndoAvailable();
    }
    if (const auto* plain = qobject_cast<QPlainTextEdit*>(watched)) {
        return !plain->isReadOnly() && plain->document()->isUndoAvailable();
    }
    return true;
}

// A field's text undo holds the typing of its open edit only: once the edit
// ended it would bring back text the project no longer holds (or never
// held) while the store keeps another value.
void forgetTyping(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        if (!line->isUndoAvailable() && !line->isRedoAvailable()) return;
        const int cursor = line->cursorPosition();
        const int start = line->selectionStart();
        const int length = line->selectionLength();
        // Setting the same text clears the history and changes nothing else.
        line->setText(line->text());
        if (start >= 0 && length > 0) {
            // The caret stays at the end of the selection it stood at.
            if (cursor == start) {
                line->setSelection(start + length, -length);
            } else {
                line->setSelection(start, length);
            }
        } else {
            line->setCursorPosition(cursor);
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        text->document()->clearUndoRedoStacks();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        plain->document()->clearUndoRedoStacks();
    }
}

bool isEnterKey(const QEvent* event) {
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Ctrl+Z of the window. A text field with typing of its open edit to take
// back keeps the key (the text undo a user expects there); one whose edit
// ended, or just entered by Tab after the edit the notice names, passes it
// to the window. A field's typing is forgotten when its edit ends: when the
// field's edit span ends, when the field is left, and at Enter.
class WindowUndoKeys final : public QObject {
public:
    explicit WindowUndoKeys(QWidget* window) : QObject(window), window_(window) {
        auto* shortcut = new QShortcut(QKeySequence::Undo, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, [window] { undoInWindow(window); });
        qApp->installEventFilter(this);
        spanListener_ = addFieldEditSpanListener([this](FieldEditSpanEvent event) { spanEvent(event); });
    }
    ~WindowUndoKeys() override { removeFieldEditSpanListener(spanListener_); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::FocusOut && type != QEvent::KeyPress) return false;
        if (!window_ || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_.data()) {
            return false;
        }
        if (type == QEvent::FocusOut) {
            // A context menu or completer leaves the edit open.
            if (QWidget* field = textFieldOf(watched);
                field && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                forgetTyping(field);
            }
            return false;
        }
        if (type == QEvent::KeyPress) {
            // Enter ends a line's edit; the field keeps its focus.
            if (auto* line = qobject_cast<QLineEdit*>(watched); line && isEnterKey(event)) {
                const QPointer<QLineEdit> entered(line);
                QTimer::singleShot(0, line, [entered] {
                    if (entered && !entered->hasFocus()) return;
                    forgetTyping(entered);
                });
            }
            return false;
        }
        if (!isUndoKey(event) || fieldUndoes(watched)) return false;
        // Not taken by the field: the window's shortcut answers.
        event->ignore();
        return true;
    }

private:
    void spanEvent(FieldEditSpanEvent event) {
        if (event == FieldEditSpanEvent::Begins) {
            // The focused text field of the edit now open (the field itself or its input).
            spanField_ = nullptr;
            const void* open = openFieldEditSpan();
            QWidget* focus = QApplication::focusWidget();
            if (!window_ || !focus || focus->window() != window_.data() || !textFieldOf(focus)) return;
            for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
                if (static_cast<const void*>(w) == open) {
                    spanField_ = focus;
                    return;
                }
            }
            return;
        }
        QPointer<QWidget> ended = std::exchange(spanField_, nullptr);
        // A field going away needs no clean history.
        if (event == FieldEditSpanEvent::Ends && ended) forgetTyping(ended);
    }

    QPointer<QWidget> window_;
    QPointer<QWidget> spanField_;
    std::uint64_t spanListener_ = 0;
};

}  // namespace

void installWindowUndo(QWidget* window) {
    if (window) new WindowUndoKeys(window);
}

void undoInWindow(QWidget* window) {
    if (!window) return;
    window = window->window();
    // The area with a history of its own that holds the focus.
    OwnUndo* focused = nullptr;
    for (QWidget* w = QApplication::focusWidget(); w && w->window() == window && !focused; w = w->parentWidget()) {
        focused = w->findChild<OwnUndo*>(QString::fromLatin1(kOwnUndoName), Qt::FindDirectChildrenOnly);
    }
    // A shown area that stepped since the last said edit holds the latest step.
    OwnUndo* stepped = focused && focused->steppedSinceSaidEdit() ? focused : nullptr;
    for (OwnUndo* own : ownUndosOf(window)) {
        if (!stepped && own->shown() && own->steppedSinceSaidEdit()) stepped = own;
    }
    if (stepped) {
        stepped->run();
        return;
    }
    if (undoLastSaidEdit(window)) return;
    // No said edit to take back: the shown area's own latest step.
    OwnUndo* own = focused;
    for (OwnUndo* shown : ownUndosOf(window)) {
        if (!own && shown->shown()) own = shown;
    }
    if (own) own->run();
}

DocumentEditWatch::DocumentEditWatch(WorkspaceModel& model, QWidget* context)
    : QObject(context), model_(model), context_(context) {
    watches().push_back(this);
    rebase();
    listener_ = model_.addListener([this] { changed(); });
    spanListener_ = addFieldEditSpanListener([this](FieldEditSpanEvent event) { spanEvent(event); });
}

DocumentEditWatch::~DocumentEditWatch() {
    removeFieldEditSpanListener(spanListener_);
    model_.removeListener(listener_);
    auto& all = watches();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void DocumentEditWatch::rebase() {
    revision_ = model_.editRevision();
    seenRevision_ = revision_;
    projectId_ = model_.projectId();
    inSpan_ = fieldEditSpanOpen();
    spanTargets_.clear();
    spanTargetsKnown_ = true;
    spanReplaced_ = nullptr;
    // One copy per judged action; the keystrokes of a field edit share it.
    before_ = model_.project();
}

const std::vector<FormFieldDefinition>& DocumentEditWatch::watchedValues() {
    if (watched_.empty()) {
        try {
            watched_ = watchedUserValues(readFormFieldDefinitions(model_.fieldDefinitions()));
        } catch (...) {
            watched_ = watchedUserValues({});
        }
    }
    return watched_;
}

void DocumentEditWatch::changed() {
    // A notification without an edit (the autosave's status) is no action.
    if (saidEditDepth > 0 || model_.editRevision() == seenRevision_) return;
    seenRevision_ = model_.editRevision();
    NotedEditTargets noted = takeNotedEditTargets();
    if (endedConfirmationsSaidByScreen()) {
        rebase();
        return;
    }
    if (inSpan_ && fieldEditSpanReporting() && model_.projectId() == projectId_) {
        // A keystroke of the open edit: judged when the edit ends.
        for (std::string& path : noted.paths) spanTargets_.push_back(std::move(path));
        spanTargetsKnown_ = spanTargetsKnown_ && noted.known;
        return;
    }
    if (inSpan_) {
        // Another action while a field edit is open: judged together with it.
        for (const std::string& path : spanTargets_) noted.paths.push_back(path);
        noted.known = noted.known && spanTargetsKnown_;
    }
    judge(std::move(noted.paths), noted.known);
}

bool DocumentEditWatch::holdSaidKeystroke(WorkspaceModel& model, const ReplacedInput& replaced) {
    if (saidEditDepth > 0 || !fieldEditSpanReporting()) return false;
    for (DocumentEditWatch* watch : watches()) {
        if (&watch->model_ != &model || !watch->inSpan_ || model.projectId() != watch->projectId_) continue;
        // One field's keystrokes come from one editor: its last words stand.
        if (replaced) watch->spanReplaced_ = replaced;
        return true;
    }
    return false;
}

void DocumentEditWatch::spanEvent(FieldEditSpanEvent event) {
    if (event == FieldEditSpanEvent::Begins) {
        // The project as the edit begins; a change not yet seen is judged first.
        if (saidEditDepth == 0 && model_.editRevision() != seenRevision_) changed();
        inSpan_ = true;
        return;
    }
    if (!inSpan_) return;
    inSpan_ = false;
    if (model_.editRevision() == revision_) return;
    if (saidEditDepth > 0 || endedConfirmationsSaidByScreen()) {
        rebase();
        return;
    }
    std::vector<std::string> targets = std::move(spanTargets_);
    const bool known = spanTargetsKnown_;
    ReplacedInput replaced = std::move(spanReplaced_);
    // A field going away mid-edit is judged as it stands: no project is put
    // back while the screen is being taken down.
    if (event == FieldEditSpanEvent::Ends && before_ && model_.projectId() == projectId_) {
        const Json& now = model_.project();
        if (!jsonEquals(*before_, now) && changedOnlyConfirmations(*before_, now)) {
            // The edit ended where it began: its keystrokes cleared nothing.
            Json begun = std::move(*before_);
            ++saidEditDepth;
            try {
                model_.editableProject() = std::move(begun);
                model_.markProjectChanged(true);
            } catch (...) {
                // The project stays as typed; the next edit is compared with it.
            }
            --saidEditDepth;
            takeNotedEditTargets();
            for (DocumentEditWatch* watch : watches()) watch->rebase();
            return;
        }
    }
    judge(std::move(targets), known, replaced);
}

void DocumentEditWatch::judge(std::vector<std::string> targets, bool targetsKnown, const ReplacedInput& replaced) {
    try {
        std::optional<Json> before = std::move(before_);
        const bool sameProject = model_.projectId() == projectId_;
        rebase();
        if (!before || !sameProject) return;
        const Json& now = model_.project();
        const std::vector<std::string> cleared = clearedConfirmations(*before, now);
        // A control that deletes says its removal first.
        const std::string removal = jsonEquals(*before, now) ? std::string() : takeRemovalSentence();
        // The editor's own sentence names what its keystrokes replaced;
        // without one the changed values are named.
        std::string what = replaced ? replaced(*before, now) : std::string();
        const QString step = QString::fromStdString(what);
        if (what.empty() && targetsKnown) {
            what = userValueChangesSentence(
                changedUserValues(*before, now, targets, watchedValues(), model_.referenceData()));
        }
        if (cleared.empty() && what.empty() && removal.empty()) return;
        const QString text =
            joinSentences(joinSentences(removal, what).toStdString(), clearedConfirmationsSentence(cleared));
        showDocumentUndoNotice(context_, model_, std::move(*before), text,
                               removal.empty() ? step : QString::fromStdString(removal));
    } catch (...) {
        // A project the rules cannot read is no reason to refuse the edit.
    }
}

void showDocumentUndoNotice(QWidget* context, FormHost& host, Json before, const QString& text, const QString& step) {
    // The screens' model outlives a page and its host; the host serves screens without one.
    if (WorkspaceModel* model = host.workspaceModel()) {
        showDocumentUndoNotice(context, *model, std::move(before), text, step);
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
                    },
                    [guard, door]() -> std::int64_t { return guard ? door->editRevision() : -1; }},
               std::move(before), text, step);
}

void showDocumentUndoNotice(QWidget* context, WorkspaceModel& model, Json before, const QString& text,
                            const QString& step) {
    WorkspaceModel* door = &model;
    showNotice(context,
               Door{[door]() -> const Json& { return door->project(); }, [door] { return door->projectId(); },
                    [door](Json project) {
                        door->editableProject() = std::move(project);
                        door->markProjectChanged(true);
                    },
                    [door] { return door->editRevision(); }},
               std::move(before), text, step);
}

bool runSaidEdit(FormHost& host, QWidget* context, const std::function<void()>& edit, const ReplacedInput& replaced) {
    // A keystroke of the open field edit is judged with the others when the
    // edit ends: the same text typed again then keeps every confirmation.
    if (WorkspaceModel* model = host.workspaceModel()) {
        if (DocumentEditWatch::holdSaidKeystroke(*model, replaced)) return runFormAction(host, context, edit);
    }
    const QPointer<QWidget> guard(context);
    endOpenFieldEditSpan();
    takeNotedEditTargets();
    Json before = host.project();
    const std::int64_t revision = host.editRevision();
    ++saidEditDepth;
    const bool done = runFormAction(host, context, edit);
    --saidEditDepth;
    const NotedEditTargets targets = takeNotedEditTargets();
    for (DocumentEditWatch* watch : watches()) watch->rebase();
    if (!done || host.editRevision() == revision) return done;
    const Json& after = host.project();
    if (jsonEquals(before, after)) return true;
    try {
        const std::string removal = takeRemovalSentence();
        std::string what = replaced ? replaced(before, after) : std::string();
        const QString step = QString::fromStdString(what);
        // The caller's own sentence names what it replaced; without one the
        // changed values are named.
        if (what.empty() && targets.known) {
            what = userValueChangesSentence(changedUserValues(
                before, after, targets.paths, watchedUserValues(host.fieldDefinitions()), host.referenceData()));
        }
        const std::string ended = clearedConfirmationsSentence(clearedConfirmations(before, after));
        const QString text = joinSentences(joinSentences(removal, what).toStdString(), ended);
        if (!text.isEmpty() && guard)
            showDocumentUndoNotice(guard, host, std::move(before), text,
                                   removal.empty() ? step : QString::fromStdString(removal));
    } catch (...) {
        // The edit stands; only its notice could not be worded.
    }
    return true;
}

}  // namespace vantero
