/*
 * Puts an event filter on a label that recomputes its minimum height from the new width on each
 * resize. Nothing is measured at installation, so the first fit comes with the first resize.
 */
#include "shell/wrapped_lines.hpp"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QObject>

namespace vantero {
namespace {

class WrappedLinesFit final : public QObject {
public:
    using QObject::QObject;

    static void fit(QLabel* label) {
        if (!label->wordWrap() || label->text().isEmpty()) {
            if (label->minimumHeight() != 0) label->setMinimumHeight(0);
            return;
        }
        // A label's height for a width is never below its minimum: measured without it.
        label->setMinimumHeight(0);
        label->setMinimumHeight(std::max(0, label->heightForWidth(label->width())));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            if (auto* label = qobject_cast<QLabel*>(watched)) fit(label);
        }
        // The base filter returns false, so the label still handles its own resize.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void keepWrappedLinesWhole(QLabel* label) {
    if (!label) return;
    // The label is the filter's parent, so it deletes the filter with itself.
    label->installEventFilter(new WrappedLinesFit(label));
}

}  // namespace vantero
