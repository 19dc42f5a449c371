#pragma once
// Where the outcome of an action is seen: a refusal, a result or a message
// that a button sets somewhere below or above the visible part of its page
// or dialog is brought into view, so that the user sees an answer where
// the click was made. Every screen with such an outcome uses this.
class QWidget;

namespace vantero {

// Scrolls every scroll area around outcome the least that shows it whole
// (from its top when it is taller than the view and fills less than half
// of it); nothing when it is in view already or hidden. A dialog whose
// page a control under the hand holds grows downward to show an outcome
// below its view, as far as the window it stands over leaves room, so that
// control stays where it is; it scrolls only when not even the outcome's
// beginning shows then. Once more one
// turn later: an outcome just added to a shown page, or the parts it was
// just given, show themselves then. Lays out what is pending
// first; the focus stays, and a page place kept across the refresh that
// made the outcome leaves the scroll standing.
void showInView(QWidget* outcome);

// True when outcome is shown and every scroll area around it shows it
// whole (half of the view at least when it is taller).
bool isInView(QWidget* outcome);

}  // namespace vantero
