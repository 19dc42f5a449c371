/*
 * Draws one list row from an icon, two stacked text labels and a trailing layout, and turns a left
 * click into a signal when the row was made clickable. The labels themselves hold the texts:
 * setTexts writes them and the getters read them back.
 */
#include "exports/ui/handover_list_entry.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vantero {

HandoverListEntry::HandoverListEntry(AppIcon icon, bool clickable, QWidget* parent)
    : QFrame(parent), clickable_(clickable) {
    setObjectName(QStringLiteral("handoverListEntry"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 6, 4, 6);
    auto* picture = new QLabel(this);
    picture->setPixmap(appIconPixmap(icon, 22));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    title_ = new QLabel(this);
    title_->setWordWrap(true);
    // Plain text keeps a name such as "<b>A</b>" literal; Qt would otherwise detect it as rich
    // text.
    title_->setTextFormat(Qt::PlainText);
    title_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    subtitle_ = new QLabel(this);
    subtitle_->setWordWrap(true);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setStyleSheet(QStringLiteral("color: #5f6b73;"));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    trailing_ = new QHBoxLayout();
    trailing_->setSpacing(4);
    row->addLayout(trailing_);
    // The chevron goes in first, so controls a caller appends later land to its right.
    if (clickable_) {
        setCursor(Qt::PointingHandCursor);
        auto* chevron = new QLabel(QStringLiteral("›"), this);
        chevron->setStyleSheet(QStringLiteral("font-size: 20px; color: #5f6b73;"));
        trailing_->addWidget(chevron);
    }
}

void HandoverListEntry::setTexts(const QString& title, const QString& subtitle) {
    if (title_->text() != title) title_->setText(title);
    if (subtitle_->text() != subtitle) subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

QString HandoverListEntry::title() const { return title_->text(); }
QString HandoverListEntry::subtitle() const { return subtitle_->text(); }

// Releasing outside the row cancels the click: on a row 300 wide, a release at x = 320 emits
// nothing.
void HandoverListEntry::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace vantero
