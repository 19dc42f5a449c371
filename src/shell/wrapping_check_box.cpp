/*
 * Breaks the full text at spaces again on each resize and hands the lines, joined by newlines, to
 * the base check box. Each pass starts from full_, so breaks made for an earlier width do not pile
 * up.
 */
#include "shell/wrapping_check_box.hpp"

#include <QResizeEvent>
#include <QStyle>

namespace vantero {

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), full_(text) {}

void WrappingCheckBox::setFullText(const QString& text) {
    if (text == full_) return;
    full_ = text;
    setText(text);
    if (width() > 0) rewrap(width());
}

// Width 0 lets a layout make the box narrower than its present longest line.
QSize WrappingCheckBox::minimumSizeHint() const { return {0, QCheckBox::minimumSizeHint().height()}; }

void WrappingCheckBox::resizeEvent(QResizeEvent* event) {
    rewrap(event->size().width());
    QCheckBox::resizeEvent(event);
}

void WrappingCheckBox::rewrap(int width) {
    const int room = width - style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) -
                     style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this) - 4;
    const QFontMetrics metrics = fontMetrics();
    QStringList lines;
    QString line;
    for (const QString& word : full_.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A word wider than the room still gets a line of its own, and no empty line is put before
        // it.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) lines.push_back(line);
    const QString wrapped = lines.join(QLatin1Char('\n'));
    // A resize that moves no break ends here without setting the text again.
    if (wrapped == text()) return;
    setText(wrapped);
    // Every line gets its height, whatever the layout asked for before.
    setMinimumHeight(QCheckBox::sizeHint().height());
}

}  // namespace vantero
