#pragma once
// The scroll area of the window's pages. A bar that stands at the foot of
// the view (the hint banner of a jump) gets room of its own below the view
// instead of floating over it, so it covers no control of the page.
#include <QScrollArea>

namespace vantero {

class PageScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // Keeps height free below the view, 0 for none.
    void setFootRoom(int height) {
        if (height == footRoom_) return;
        footRoom_ = height;
        setViewportMargins(0, 0, 0, height);
    }
    int footRoom() const { return footRoom_; }

private:
    int footRoom_ = 0;
};

}  // namespace vantero
