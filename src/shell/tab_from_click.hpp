#pragma once
// Tab from the place of a click: a click on a spot of a page that takes no
// focus (a label, a card's background) gives the focus to the page's scroll
// area itself; Tab from there goes on from the place of that click, to the
// next field after it, instead of to the page's first control at its top.
class QScrollArea;

namespace vantero {

void continueTabFromClickPlace(QScrollArea* area);

}  // namespace vantero
