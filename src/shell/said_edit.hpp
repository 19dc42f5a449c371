#pragma once
// Document edits that take away what the planner typed or confirmed say so
// in the snack bar, with "Rückgängig", which puts the project back as it was
// before the edit, through the controller, while nothing else changed since.
// One watch per workspace window compares the project before and after each
// user action: every confirmation it ends and every typed, chosen or
// switched value it changes outside the action's target (edit_targets.hpp)
// is named. The keystrokes of one field are one action, judged when the
// field's edit ends against the project as it was when the edit began; an
// edit that ends where it began puts that project back and says nothing.
// An action that replaces a typed value for a reason of its own runs
// through runSaidEdit and says its own sentence.
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "forms/form_field_definitions.hpp"
#include "shell/field_edit_span.hpp"
#include <vector>

class QWidget;

namespace vantero {

class FormHost;
class WorkspaceModel;

// What an edit replaced of the planner's input, as a sentence; empty for
// nothing.
using ReplacedInput = std::function<std::string(const Json& before, const Json& after)>;

inline constexpr const char* kDocumentUndoStale =
    "Seither wurde das Projekt weiter geändert. „Rückgängig“ ist nicht mehr möglich.";

// Watches the open project: after an edit that ended a confirmation (the
// prices, the metering approval, …) or changed a value outside its target,
// the snack bar of context names it.
class DocumentEditWatch final : public QObject {
public:
    DocumentEditWatch(WorkspaceModel& model, QWidget* context);
    ~DocumentEditWatch() override;

    // Takes the current project as the state the next edit is compared with.
    void rebase();
    // A said edit made by a keystroke of the open field edit of model: its
    // sentence is said with the field's other keystrokes when the edit ends.
    // False when no watch holds such an edit open.
    static bool holdSaidKeystroke(WorkspaceModel& model, const ReplacedInput& replaced);

private:
    void changed();
    void spanEvent(FieldEditSpanEvent event);
    // The verdict on the change from before_ to the project now.
    void judge(std::vector<std::string> targets, bool targetsKnown, const ReplacedInput& replaced = {});
    const std::vector<FormFieldDefinition>& watchedValues();

    WorkspaceModel& model_;
    QPointer<QWidget> context_;
    std::uint64_t listener_ = 0;
    std::uint64_t spanListener_ = 0;
    // The project before the next edit (before the open field edit began).
    std::optional<Json> before_;
    std::int64_t revision_ = 0;
    // The last edit seen: notifications without an edit change nothing.
    std::int64_t seenRevision_ = 0;
    std::string projectId_;
    // The open field edit: stored keystrokes wait for its end.
    bool inSpan_ = false;
    bool spanTargetsKnown_ = true;
    std::vector<std::string> spanTargets_;
    // What the open edit's keystrokes replaced, in their editor's words.
    ReplacedInput spanReplaced_;
    std::vector<FormFieldDefinition> watched_;
};

// The snack bar over context with text and "Rückgängig", which stores before
// as the project again while the same project is open and holds what it
// holds now; else it says kDocumentUndoStale. It stays until the next edit
// (at least 30 s and while the pointer is over it), and shows "Rückgängig"
// only while the project holds what the edit left; Ctrl+Z does the same and
// then says what it took back: "Rückgängig gemacht: " with the first
// sentence of step (the edit's own words), without one "Letzte Änderung
// rückgängig gemacht."
void showDocumentUndoNotice(QWidget* context, FormHost& host, Json before, const QString& text,
                            const QString& step = {});
void showDocumentUndoNotice(QWidget* context, WorkspaceModel& model, Json before, const QString& text,
                            const QString& step = {});

// Ctrl+Z in the workspace window: exactly what "Rückgängig" of the last
// said edit's notice does (also once the notice went), taken up once, and
// the snack bar says what it took back; false when the window said no edit
// since.
bool undoLastSaidEdit(QWidget* window);
// Ctrl+Z of window takes back the user's latest step, whichever holds it:
// the own history of a shown area (keepOwnUndo) that stepped since the last
// said edit, else that said edit (undoLastSaidEdit); without a said edit,
// the own history of the area that holds the focus, else of a shown one.
void undoInWindow(QWidget* window);
// Gives window its Ctrl+Z (undoInWindow); a focused text field keeps its own
// text undo for the typing of its open edit only: a field's history is
// forgotten when its edit ends (its edit span ends, it is left, Enter).
void installWindowUndo(QWidget* window);
// area keeps its own history (the planner's map and tools): undo takes its
// latest step back, and step names that step (it changes with every step
// the history takes, its own undo included).
void keepOwnUndo(QWidget* area, std::function<void()> undo, std::function<std::uint64_t()> step);

// A control that deletes (tab_order.hpp: saysItDeletes) may carry the
// sentence its removal is said with ("„Wohneinheit 8“ entfernt."); without
// it the sentence comes from what the control says ("Einheit entfernen" →
// "Einheit entfernt.").
inline constexpr char kRemovalSaid[] = "removalSaid";
// The input guard notes the click (or Space, Enter) of a control that
// deletes as it acts: the project edit it makes is said as that removal,
// with "Rückgängig", by whichever door it takes (the watch or
// runSaidEdit). A control inside an area with its own history says its
// removals there. The note ends with endDeletingClick, which tells whether
// the click removed something from the project.
void noteDeletingClick(QWidget* control);
bool endDeletingClick();
// The sentence a removal by control is said with.
QString removalSentence(const QWidget* control);

// Runs edit as one document edit. When it changed the project and replaced
// typed input or ended a confirmation, the snack bar says so with
// "Rückgängig"; an edit that changed nothing says nothing. A failure goes to
// host.showError; false then. What is said: replaced's sentence when it
// gives one, else the values the edit changed outside the targets it
// declared (user_value_changes.hpp); then the confirmations it ended. An
// open field edit ends first, so its keystrokes are judged on their own;
// an edit that is itself a keystroke of the open field edit is judged with
// the field's other keystrokes when that edit ends.
bool runSaidEdit(FormHost& host, QWidget* context, const std::function<void()>& edit, const ReplacedInput& replaced);

}  // namespace vantero
