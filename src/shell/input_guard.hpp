#pragma once
// One application-wide guard over what the user typed or picked:
// - a mouse wheel over a drop-down, spin box or slider scrolls the page
//   around it and changes nothing, whether the control has the focus (by
//   a click or by Tab) or not; values change by click, by keys or in an
//   open list, and these controls never take focus from the wheel;
// - a mouse wheel over a scroll area inside another (a list, a text box, a
//   scroll area on a page) scrolls it only once the user clicked into it
//   and while it has room that way; else the area around it scrolls;
// - a button that says it deletes is reached by click only, never by Tab
//   (saysItDeletes), so a Space meant for the next field removes nothing;
//   its click is said as a removal with "Rückgängig" (noteDeletingClick),
//   and the next row's such button that the removal brought under the
//   pointer takes no press until the pointer moves or a key is pressed;
// - the text being typed in a number or date field is stored before any
//   other control, shortcut or window close acts on the project.

class QWheelEvent;
class QWidget;

namespace vantero {

// Hands the wheel to the nearest scroll area around control, so the page
// scrolls under the pointer as it would over a label.
void scrollPageAround(QWidget* control, const QWheelEvent& wheel);

// Installs the guard on the running application once; later calls do
// nothing. Every window and dialog of the program goes through it; call
// before the first window is shown.
void installInputGuard();

}  // namespace vantero
