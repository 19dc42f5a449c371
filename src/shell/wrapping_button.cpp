/*
 * Builds a push button from two labels in a column and takes its size from that layout instead of
 * from the button's own text. setTexts keeps the given strings for title() and subtitle() and
 * shows copies with break opportunities in the labels. It then has the surrounding layout measure
 * again, which leads back to the size functions here.
 */
#include "shell/wrapping_button.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "shell/form_cards.hpp"

namespace vantero {

namespace {

// A run without blanks (a pasted identifier or path) gets a zero-width break
// opportunity every few characters, so even it wraps.
QString breakable(const QString& text) {
    constexpr int kLongestRun = 24;
    QString shown;
    shown.reserve(text.size());
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        // The 25th character of a run gets a break before it and counts as the first of the next
        // run, so 50 letters break before the 25th and the 49th. A break before a low surrogate
        // would split a character in two, so it waits for the next one.
        if (run > kLongestRun && !c.isLowSurrogate()) {
            shown += QChar(0x200B);
            run = 1;
        }
        shown += c;
    }
    return shown;
}

}  // namespace

WrappingButton::WrappingButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(2);
    title_ = makeWrappedText(QString(), this);
    subtitle_ = makeSmallText(QString(), this);
    // The press belongs to the button, not to its texts.
    for (QLabel* label : {title_, subtitle_}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
    subtitle_->hide();
}

void WrappingButton::setTexts(const QString& title, const QString& subtitle) {
    titleText_ = title;
    subtitleText_ = subtitle;
    title_->setText(breakable(title));
    subtitle_->setText(breakable(subtitle));
    subtitle_->setVisible(!subtitle.isEmpty());
    // Assistive tools get the texts without the inserted breaks.
    setAccessibleName(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
    updateGeometry();
}

QString WrappingButton::title() const { return titleText_; }

QString WrappingButton::subtitle() const { return subtitleText_; }

QSize WrappingButton::sizeHint() const { return layout()->sizeHint(); }

QSize WrappingButton::minimumSizeHint() const { return layout()->minimumSize(); }

bool WrappingButton::hasHeightForWidth() const { return true; }

int WrappingButton::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

}  // namespace vantero
