/*
 * Builds a hidden row of icon, sentence and jump button, and shows it once showRefusal gets a
 * non-empty sentence. The sentence is kept in shown_, and the button's click works out the place
 * from it again, so text and jump cannot drift apart.
 */
#include "shell/save_refusal_banner.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "shell/icons.hpp"

namespace vantero {

SaveRefusalBanner::SaveRefusalBanner(Jump jump, QWidget* parent) : QFrame(parent), jump_(std::move(jump)) {
    setObjectName(QStringLiteral("saveRefusalBanner"));
    setStyleSheet(QStringLiteral("#saveRefusalBanner { background: #fdecea; border: 1px solid #b3261e; "
                                 "border-radius: 6px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    auto* icon = new QLabel(this);
    icon->setPixmap(appIconPixmap(AppIcon::Error, 18));
    row->addWidget(icon, 0, Qt::AlignTop);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("saveRefusalText"));
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text_, 1);
    jumpButton_ = new QPushButton(QStringLiteral("Zum Feld"), this);
    jumpButton_->setObjectName(QStringLiteral("saveRefusalJump"));
    row->addWidget(jumpButton_, 0, Qt::AlignVCenter);
    // An empty jump_ or a sentence without a place makes the click do nothing.
    connect(jumpButton_, &QPushButton::clicked, this, [this]() {
        if (const auto place = refusalPlace(shown_); place && jump_) jump_(*place);
    });
    hide();
}

void SaveRefusalBanner::showRefusal(const std::string& sentence) {
    // shown_ starts empty and the constructor hides the banner, so a first call with an empty
    // sentence changes nothing.
    if (sentence == shown_) return;
    shown_ = sentence;
    setVisible(!sentence.empty());
    // The old text stays in the hidden label; the next sentence differs from the empty shown_ and
    // so replaces it.
    if (sentence.empty()) return;
    text_->setText(QStringLiteral("Nicht gespeichert: ") + QString::fromStdString(refusalWithWayOut(sentence)) +
                   QStringLiteral(" Gespeichert bleibt der letzte gültige Stand."));
    jumpButton_->setVisible(refusalPlace(sentence).has_value());
}

}  // namespace vantero
