#pragma once
// Keeps a page where it is read across one refresh: the scroll position of
// the scroll area around it (with the focused editor where it stands on
// screen, when a part above it grew or shrank; without one, the widget under
// the pointer), the open or closed state of
// its collapsible groups and the editor that has the focus. A part rebuilt
// in the refresh (its structure changed) gets the state of the part it
// replaces: a new group that of the retired group with its key, a new editor
// of the same field (GermanNumberField identity, else object name, else the
// same kind and caption, a drop-down rebuilt for its new value) the focus
// and caret; Tab goes through the parts made in the refresh in the order shown.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

class QScrollArea;
class QScrollBar;
class QWidget;

namespace vantero {

class CollapsibleGroup;
struct PlaceMark;

// The nearest scroll area around widget, or null.
QScrollArea* enclosingScrollArea(QWidget* widget);
// Runs the posted layout requests, a few rounds for nested layouts, so that
// positions read next are those of the page laid out.
void settlePendingLayouts();

// Before a part that holds the focus is hidden or retired: the focus goes
// to the scroll area around it, not down the Tab chain, where Qt would
// scroll the page to whatever control comes next.
void releaseFocusFrom(QWidget* part);

// Holds the page of area still under the hand from now on, between the
// refreshes too: whatever appears, vanishes, grows or shrinks above or below
// them (a part laid out a turn later, a bar of the window that changed its
// height, a page's own change hook), the focused control in view, else the
// control under the pointer, keeps its place on screen. While a dialog is
// up, the control that opened it holds the page it returns to. A holding
// control hidden with its room kept (a confirmation done) holds it through
// that room. A holding control that a refresh hides or rebuilds hands its
// place on otherwise, here and in a kept place alike: to the control made
// in its stead (same kind, name, text and named parts around it; a named
// one also with another text), which also takes back a focus it had, else
// to the control that followed it, else to the nearest control close beside
// it that lived through; while its part is still being rebuilt (a proposal
// run after a dialog's save), the page keeps its place and room until the
// part comes back or the user acts. Where the
// page's end shrinks under it, the room below is held until the user
// scrolls up or another page is shown; where a part above it goes while the
// page stands at its top, the room above is held until it is scrolled out
// of view. The focus that comes by keyboard is brought into view, not one
// that comes back with the window after a dialog. Once per area; again does
// nothing. Its vertical bar is shown always, so the page keeps its width
// whether it needs the bar or not.
void holdPagePlace(QScrollArea* area);
// The control that holds the page of area still now (the focused one in
// view, else the one under the pointer), or null when none does or the
// area has no hold.
QWidget* controlHeldStill(QScrollArea* area);
// Another page is shown in area: the room held below the last one goes, and
// the room kept under its fields whose message went.
void releaseHeldRoom(QScrollArea* area);
// A page opened afresh (another section, another project) shows its top:
// the room held below goes, and a place kept across the refresh that
// opened it does not scroll the page back.
void showPageTop(QScrollArea* area);

class KeepPagePlace {
public:
    explicit KeepPagePlace(QWidget* page);
    ~KeepPagePlace();
    KeepPagePlace(const KeepPagePlace&) = delete;
    KeepPagePlace& operator=(const KeepPagePlace&) = delete;

private:
    void restoreGroups();
    // The editor made anew that took the focus in the retired one's stead, if any.
    QWidget* restoreFocus();

    QPointer<QWidget> page_;
    QPointer<QScrollArea> area_;
    // The hold of area_, which waits while this place is kept.
    QPointer<QObject> hold_;
    QPointer<QScrollBar> bar_;
    int value_ = 0;
    QPointer<QWidget> focused_;
    // The widget under the pointer, when no focused editor in view holds the page.
    QPointer<QWidget> pointed_;
    bool byPointer_ = false;
    // The anchor is the window's focused control while the application's
    // focus stands elsewhere (a dialog just closed).
    bool byWindowFocus_ = false;
    // The focused editor's distance from the top of the visible part.
    std::optional<int> anchorOffset_;
    // How the focused editor is found again when the refresh replaced it.
    QString focusKey_;
    bool focusByIdentity_ = false;
    // focusKey_ is the control's kind, caption and named parts around it.
    bool focusByPlaceKey_ = false;
    int caret_ = -1;
    // What stands in the anchor's place when the refresh retires it.
    std::unique_ptr<PlaceMark> mark_;
    QHash<QString, bool> groupsOpen_;
    QVector<QPointer<CollapsibleGroup>> groups_;
};

}  // namespace vantero
