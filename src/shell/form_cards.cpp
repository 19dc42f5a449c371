/*
 * Builds the small widgets that forms are stacked from, and the lines that tell why an entry was
 * refused. The text setters compare first, so a refresh that changes nothing sets no text again.
 * In a collapsible group, setOpen moves the state, the arrow and the content together, while title
 * changes and header resizes meet in fitTitle. A refusal line either takes room in a layout or
 * floats under a control; showRefusal and shownRefusal tell the two apart by type, so callers need
 * not.
 */
#include "shell/form_cards.hpp"

#include <QLabel>
#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/field_message.hpp"
#include "shell/wrapped_lines.hpp"

namespace vantero {

FormCard::FormCard(const QString& title, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("formCard"));
    // Styled by its class, so a card that names itself keeps its frame.
    setStyleSheet(
        QStringLiteral("vantero--FormCard { background: white; border: 1px solid #dde3ea; border-radius: 8px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    title_ = new QLabel(title, this);
    title_->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
    layout->addWidget(title_);
    // Callers fill this nested layout, so the title stays above whatever they add.
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    layout->addLayout(body_);
}

void FormCard::setTitle(const QString& title) {
    if (title_->text() != title) title_->setText(title);
}

QString FormCard::title() const { return title_->text(); }

HintBox::HintBox(const QString& text, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("hintBox"));
    // The selector goes by object name, so the tint stays off the label inside and is lost if the
    // box is renamed.
    setStyleSheet(QStringLiteral("#hintBox { background: #eef4fb; border-radius: 6px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    label_ = new QLabel(text, this);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    layout->addWidget(label_);
}

void HintBox::setText(const QString& text) {
    if (label_->text() != text) label_->setText(text);
}

QString HintBox::text() const { return label_->text(); }

CollapsibleGroup::CollapsibleGroup(const QString& key, const QString& title, QWidget* content, bool open,
                                   QWidget* parent)
    : QWidget(parent), key_(key), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    header_ = new QToolButton(this);
    header_->setText(title);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setAutoRaise(true);
    // A title longer than a narrow column is cut there, whole in its tooltip.
    header_->setMinimumWidth(1);
    header_->installEventFilter(this);
    title_ = title;
    layout->addWidget(header_);
    subtitle_ = makeSmallText(QString(), this);
    subtitle_->hide();
    layout->addWidget(subtitle_);
    // The group takes the content over as its child and deletes it with itself; content must not
    // be null.
    content_->setParent(this);
    layout->addWidget(content_);
    connect(header_, &QToolButton::clicked, this, [this] { setOpen(!open_); });
    // Comes last, since setOpen touches both the header and the content.
    setOpen(open);
}

void CollapsibleGroup::setOpen(bool open) {
    open_ = open;
    header_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(open);
}

void CollapsibleGroup::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    // A new title in an unchanged width brings no resize event, so the fit is checked here too.
    fitTitle();
}

// A header 120 wide whose size hint is 200 gets the whole title as its tooltip; widened to 240, it
// loses the tooltip again. At a width of 1 or less no tooltip is set.
void CollapsibleGroup::fitTitle() {
    if (header_->text() != title_) header_->setText(title_);
    // The text stays whole, so the group still asks for its whole width;
    // where a narrow column cuts it, the tooltip holds it.
    const QString tip = header_->width() > 1 && header_->width() < header_->sizeHint().width() ? title_ : QString();
    if (header_->toolTip() != tip) header_->setToolTip(tip);
}

bool CollapsibleGroup::eventFilter(QObject* watched, QEvent* event) {
    // The header is only watched here: the event is passed on, so the button still handles its own
    // resize.
    if (watched == header_ && event->type() == QEvent::Resize) fitTitle();
    return QWidget::eventFilter(watched, event);
}

void CollapsibleGroup::setSubtitle(const QString& subtitle) {
    if (subtitle_->text() != subtitle) subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

QString CollapsibleGroup::subtitle() const { return subtitle_->text(); }

QLabel* makeSmallText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #5f6b7a; font-size: 11px;"));
    return label;
}

QLabel* makeWrappedText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    keepWrappedLinesWhole(label);
    return label;
}

QLabel* makeRefusalText(QWidget* parent) {
    auto* label = makeWrappedText(QString(), parent);
    label->setStyleSheet(QStringLiteral("color: #b3261e; font-size: 11px;"));
    label->hide();
    return label;
}

FieldMessageLine* makeRefusalLineAfter(QBoxLayout* column) {
    QWidget* under = nullptr;
    // Walks back past spacers and nested layouts, whose widget() is null. In a column of caption,
    // field and stretch, index 2 gives null and index 1 gives the field, which ends the loop.
    for (int i = column->count() - 1; i >= 0 && !under; --i) under = column->itemAt(i)->widget();
    if (!under) under = column->parentWidget();
    return new FieldMessageLine(under);
}

void showRefusal(QLabel* line, const QString& text) {
    if (auto* floating = qobject_cast<FieldMessageLine*>(line)) {
        if (floating->message() != text) floating->setMessage(text);
        return;
    }
    if (line->text() != text) line->setText(text);
    line->setVisible(!text.isEmpty());
}

QString shownRefusal(const QLabel* line) {
    if (const auto* floating = qobject_cast<const FieldMessageLine*>(line)) return floating->message();
    // isHidden() looks at the line's own flag, so a sentence set before the dialog is on screen is
    // still read back.
    return line->isHidden() ? QString() : line->text();
}

}  // namespace vantero
