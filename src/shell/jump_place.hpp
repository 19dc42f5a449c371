#pragma once
// Where a jump lands on the opened page: the place named by the jump's path
// (a section anchor, a widget marked with its field path, or an editor
// keyed "<projectId>:<field path>"), the card holding it brought into view
// and the field to mend there focused.
#include <QString>

class QWidget;

namespace vantero {

inline constexpr const char* kJumpPathProperty = "jumpPath";

// Marks widget as the place of a field path ("browserWorkflow.source") or,
// on a card, of the part of the project the card edits ("browserWorkflow").
void setJumpPath(QWidget* widget, const QString& path);
// The path a widget stands for: its mark, an anchor's name, or the field
// path of a keyed editor; empty for none.
QString jumpPathOf(const QWidget* widget);

// The shown place below root for path: the first one named exactly,
// else the deepest one whose path holds it ("a" for "a.b"), else the first
// one below it ("a.b" for "a"); null when the page has none.
QWidget* findJumpPlace(QWidget* root, const QString& path);
// findJumpPlace after opening the closed groups that hide the place: a
// closed CollapsibleGroup found for path opens and the search goes on
// inside it.
QWidget* openJumpPlace(QWidget* root, const QString& path);
// The card (a form or section card) holding place, place itself when it is
// one; null when it stands in none.
QWidget* jumpCardOf(QWidget* place);
// The control to focus after a jump to place (an anchor around one card
// standing for the card): the control the place names when it is still open
// (empty, refused, unchecked), else the first empty or refused field of its
// card (of the place itself for a card or a group), else the named control,
// else the place's first control in Tab order; null for a whole page or
// when there is none.
QWidget* jumpFocusField(QWidget* place);

// Scrolls every scroll area around place so that its card (or the nearer
// collapsible group holding it) is in view (the place itself when that is
// taller than the view) and focuses
// jumpFocusField. Lays out what is pending first.
void revealJumpPlace(QWidget* place);

}  // namespace vantero
