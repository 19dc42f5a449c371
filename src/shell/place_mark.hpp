#pragma once
// Where a control that holds a page still stood, and the one search for
// what stands in its place once a refresh hid, retired or rebuilt it. The
// page's hold and a kept place across one refresh both go through it.
#include <QPointer>
#include <QString>
#include <QVector>

class QScrollArea;
class QWidget;

namespace vantero {

// Where w stands in the scrolled content of area, in px from its top.
int contentTop(QScrollArea* area, QWidget* w);
// How a control is found again when a refresh rebuilt it: its kind, name
// and text (a drop-down or field without text of its own: the caption it is
// read by; none unless withText), and the names of the parts around it up
// to content.
QString placeKey(const QWidget* w, const QWidget* content, bool withText = true);
// Only a control with a name, text or caption of its own can be told from
// its neighbours by its key.
bool toldApart(const QWidget* w);
// w is shown, enabled and takes the focus.
bool canTakeFocus(const QWidget* w);
// w takes the focus or is a button: a control the hand acts on.
bool isPageControl(const QWidget* w);
// w is shown on area's page.
bool shownOnPage(const QScrollArea* area, const QWidget* w);
// w is shown on area's page and seen in its view, in part at least.
bool seenInView(QScrollArea* area, QWidget* w);

// Where a control that holds the page stood, and what may stand in its
// place once a refresh hid, retired or rebuilt it.
struct PlaceMark {
    QPointer<QWidget> anchor;
    // From the top of the view, and in the page.
    int offset = 0;
    int top = 0;
    int height = 0;
    // Its kind, name, text and the named parts around it; the same without
    // the text for a named control. Empty where nothing tells it apart.
    QString key;
    QString nameKey;
    // The first control in view below it.
    QPointer<QWidget> next;
    int nextOffset = 0;
    // The other controls in view, nearest first.
    struct Neighbour {
        QPointer<QWidget> widget;
        // From the top of the view, and from the anchor.
        int offset = 0;
        int distance = 0;
    };
    QVector<Neighbour> neighbours;
};

// Marks anchor, offset px from the top of area's view, as the control that
// holds the page: with the control after it and the controls in view
// around it.
PlaceMark markPlace(QScrollArea* area, QWidget* anchor, int offset);
// Measures mark's anchor anew where it stands now, offset px from the top
// of the view, and the controls marked around it where they are seen.
void measurePlace(QScrollArea* area, PlaceMark& mark, int offset);

// What holds the page in the place of a marked anchor now.
struct StandIn {
    QWidget* control = nullptr;
    // Px from the top of the view.
    int offset = 0;
    // The anchor itself, or the control made in its stead.
    bool same = false;
};

// The anchor while it is shown; else the control made in its stead (the
// one of its key, else of a named anchor's name with another text, nearest
// to where it stood) where the anchor was; else, for an anchor hidden with
// its room kept, the part holding that room; else the control that followed
// it where that was seen; else the nearest control close beside it that
// lived through. None where a whole part went.
StandIn standInFor(QScrollArea* area, const PlaceMark& mark);

}  // namespace vantero
