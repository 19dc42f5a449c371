#pragma once
// Keeps a page where it is read across one refresh: a part rebuilt in the
// refresh hands the focus of a retired widget on, and the scroll area
// around the page follows the focus there.
#include <QPointer>

class QScrollArea;
class QScrollBar;
class QWidget;

namespace vantero {

// The nearest scroll area around widget, or null.
QScrollArea* enclosingScrollArea(QWidget* widget);
// Runs the posted layout requests, a few rounds for nested layouts, so that
// positions read next are those of the page laid out.
void settlePendingLayouts();

class KeepPagePlace {
public:
    explicit KeepPagePlace(QWidget* page);
    ~KeepPagePlace();
    KeepPagePlace(const KeepPagePlace&) = delete;
    KeepPagePlace& operator=(const KeepPagePlace&) = delete;

private:
    QPointer<QScrollBar> bar_;
    int value_ = 0;
    QPointer<QWidget> focused_;
};

}  // namespace vantero
