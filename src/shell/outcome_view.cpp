#include "shell/outcome_view.hpp"

#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QScrollBar>
#include <algorithm>

#include "shell/page_place.hpp"

namespace vantero {
namespace {

// Room kept between the outcome and the edge of the view.
constexpr int kMargin = 8;
// How much of an outcome shown in a grown dialog is enough to begin reading it.
constexpr int kReadableStart = 48;

struct Span {
    int top = 0;
    int bottom = 0;
};

// The outcome's rows in the content of area, and the rows the view shows.
bool spansIn(QScrollArea* area, QWidget* outcome, Span& outcomeSpan, Span& view) {
    QWidget* content = area->widget();
    if (content == nullptr || !content->isAncestorOf(outcome)) return false;
    outcomeSpan.top = outcome->mapTo(content, QPoint(0, 0)).y();
    outcomeSpan.bottom = outcomeSpan.top + outcome->height();
    view.top = -content->y();
    view.bottom = view.top + area->viewport()->height();
    return true;
}

// Whole (a sliver of the margin's width cut off does not count), or for an
// outcome taller than the view: filling half of it at least.
bool shownWhole(const Span& outcome, const Span& view) {
    const int height = view.bottom - view.top;
    if (outcome.bottom - outcome.top > height) {
        return std::min(outcome.bottom, view.bottom) - std::max(outcome.top, view.top) >= height / 2;
    }
    return outcome.top >= view.top - kMargin && outcome.bottom <= view.bottom + kMargin;
}

// The lowest screen row a dialog may grow down to: the foot of the window
// it stands over, else of its screen.
int dialogFloor(const QWidget* dialog) {
    if (const QWidget* parent = dialog->parentWidget()) {
        const QWidget* over = parent->window();
        return over->mapToGlobal(QPoint(0, over->height())).y();
    }
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().bottom() : dialog->frameGeometry().bottom();
}

// Whether area is the page of a dialog that a control under the hand holds.
bool heldInDialog(QScrollArea* area) {
    QWidget* dialog = area->window();
    return qobject_cast<QDialog*>(dialog) && dialog->isVisible() && !dialog->isMaximized() && controlHeldStill(area);
}

// Grows the dialog of area downward by up to missing rows, as far as there
// is room below it.
void growDialog(QScrollArea* area, int missing) {
    QWidget* dialog = area->window();
    const int grow = std::min(missing, dialogFloor(dialog) - dialog->frameGeometry().bottom());
    if (grow <= 0) return;
    const int height = area->height() + grow;
    area->setMinimumHeight(height);
    if (area->maximumHeight() < height) area->setMaximumHeight(height);
    dialog->resize(dialog->width(), dialog->height() + grow);
    settlePendingLayouts();
}

void scrollToShow(QScrollArea* area, QWidget* outcome) {
    Span spot;
    Span view;
    if (!spansIn(area, outcome, spot, view) || shownWhole(spot, view)) return;
    // A dialog held by the control under the hand grows downward to show
    // an outcome below its view instead of scrolling that control away; an
    // outcome whose beginning shows then is read on from there.
    if (spot.top >= view.top && heldInDialog(area)) {
        growDialog(area, spot.bottom + kMargin - view.bottom);
        if (!spansIn(area, outcome, spot, view) || shownWhole(spot, view) ||
            spot.top + std::min(spot.bottom - spot.top, kReadableStart) <= view.bottom)
            return;
    }
    const int height = view.bottom - view.top;
    QScrollBar* bar = area->verticalScrollBar();
    // Content rows and bar values differ by a constant.
    const int offset = bar->value() - view.top;
    int wanted = spot.top - kMargin;
    if (spot.bottom - spot.top + 2 * kMargin <= height && spot.top >= view.top) wanted = spot.bottom + kMargin - height;
    bar->setSliderPosition(std::clamp(wanted + offset, bar->minimum(), bar->maximum()));
    // Told as a scroll of the user's own: a page place kept across the
    // refresh that made the outcome leaves it standing.
    bar->triggerAction(QAbstractSlider::SliderMove);
}

void scrollAllToShow(QWidget* outcome) {
    settlePendingLayouts();
    // The innermost area first: an outer one then shows the part of the
    // inner view that holds the outcome.
    for (QWidget* w = outcome->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) scrollToShow(area, outcome);
        if (w->isWindow()) break;
    }
}

}  // namespace

void showInView(QWidget* outcome) {
    if (outcome == nullptr) return;
    const bool shownNow = outcome->isVisible();
    if (shownNow) scrollAllToShow(outcome);
    // Made by the refresh that gave the outcome, it (or what it holds)
    // shows itself one turn later; one hidden on purpose or on a hidden
    // part stays unseen.
    const bool hiddenOnPurpose =
        outcome->testAttribute(Qt::WA_WState_Hidden) && outcome->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (!shownNow && (hiddenOnPurpose || outcome->parentWidget() == nullptr || !outcome->parentWidget()->isVisible())) {
        return;
    }
    QTimer::singleShot(0, outcome, [guard = QPointer<QWidget>(outcome)] {
        if (guard && guard->isVisible()) scrollAllToShow(guard);
    });
}

bool isInView(QWidget* outcome) {
    if (outcome == nullptr || !outcome->isVisible()) return false;
    for (QWidget* w = outcome->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            Span spot;
            Span view;
            if (spansIn(area, outcome, spot, view) && !shownWhole(spot, view)) return false;
        }
        if (w->isWindow()) break;
    }
    return true;
}

}  // namespace vantero
