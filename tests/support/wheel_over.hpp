#pragma once
// The mouse wheel as a pointer turns it over a control, and the ways the
// keyboard focus reaches that control first.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace vantero::test {

// One notch down over the middle of target.
inline void wheelDownOver(QWidget* target) {
    const QPoint at = target->rect().center();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// One notch (-120 down, +120 up) at local in target, as the window hands
// it on: a wheel the widget there leaves goes on to its parents, which a
// wheel sent by the program never does.
inline void wheelFromTheWindow(QWidget* target, QPoint local, int notch) {
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(target, &wheel);
}

// How the control got the focus before the wheel turns over it.
enum class FocusBefore { None, Click, Tab };

inline const char* focusName(FocusBefore focus) {
    switch (focus) {
        case FocusBefore::None: return "without focus";
        case FocusBefore::Click: return "focused by a click";
        case FocusBefore::Tab: return "focused by Tab";
    }
    return "";
}

// A click hands the focus over with the mouse as its reason, as QWidget's
// press does for a control with click focus.
inline void giveFocus(QWidget* control, FocusBefore focus) {
    // From elsewhere, so the control sees its focus arrive.
    if (QWidget* w = QApplication::focusWidget()) w->clearFocus();
    switch (focus) {
        case FocusBefore::None: break;
        case FocusBefore::Click: control->setFocus(Qt::MouseFocusReason); break;
        case FocusBefore::Tab: control->setFocus(Qt::TabFocusReason); break;
    }
}

// The control brought into view in area, focused as given, then one notch
// of the wheel over it: true when the page moved down, or could not because
// it stood at its end.
inline bool wheelScrollsPageOver(QScrollArea& area, QWidget* control, FocusBefore focus) {
    area.ensureWidgetVisible(control);
    QScrollBar* bar = area.verticalScrollBar();
    const int before = bar->value();
    giveFocus(control, focus);
    wheelDownOver(control);
    return bar->value() > before || before == bar->maximum();
}

}  // namespace vantero::test
