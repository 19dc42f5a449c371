#include "shell/wrapping_button.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "shell/form_cards.hpp"

namespace vantero {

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
    title_->setText(title);
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    setAccessibleName(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
    updateGeometry();
}

QString WrappingButton::title() const { return title_->text(); }

QString WrappingButton::subtitle() const { return subtitle_->text(); }

QSize WrappingButton::sizeHint() const { return layout()->sizeHint(); }

QSize WrappingButton::minimumSizeHint() const { return layout()->minimumSize(); }

bool WrappingButton::hasHeightForWidth() const { return true; }

int WrappingButton::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

}  // namespace vantero
