#include "shell/field_message.hpp"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <algorithm>

namespace vantero {

namespace {

// The widget the line floats in: the scrolled content around under (so it
// scrolls along with the field), else the top of under's parents.
QWidget* fieldMessageHostOf(QWidget* under) {
    for (QWidget* w = under; w; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (!parent || w->isWindow()) return w;
        auto* area = qobject_cast<QAbstractScrollArea*>(parent->parentWidget());
        if (area && area->viewport() == parent) return w;
    }
    return nullptr;
}

// The vertical box layout inside layout (itself or one nested in it) that
// holds w as one of its items.
QBoxLayout* columnHolding(QLayout* layout, QWidget* w) {
    if (!layout) return nullptr;
    auto* box = qobject_cast<QBoxLayout*>(layout);
    const bool vertical = box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return vertical ? box : nullptr;
        if (QBoxLayout* inner = columnHolding(item->layout(), w)) return inner;
    }
    return nullptr;
}

// The bottom of the lowest shown item of w's own layout, in w.
int contentBottom(QWidget* w) {
    int bottom = -1;
    QLayout* layout = w->layout();
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item->isEmpty()) bottom = std::max(bottom, item->geometry().bottom());
    }
    return bottom >= 0 ? bottom : w->height() - 1;
}

}  // namespace

FieldMessageLine::FieldMessageLine(QWidget* under, QWidget* widthSource)
    : QLabel(fieldMessageHostOf(under)), under_(under), widthSource_(widthSource ? widthSource : under) {
    setObjectName(QStringLiteral("fieldMessage"));
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("color: #b3261e; font-size: 11px; background: #fff8f7;"
                                 " border: 1px solid #f2b8b5; border-radius: 3px; padding: 1px 4px;"));
    QLabel::hide();
    watchChain();
    // The line lives outside its control's parents: it goes with the control.
    connect(under, &QObject::destroyed, this, [this] {
        QLabel::hide();
        deleteLater();
    });
}

FieldMessageLine::~FieldMessageLine() {
    for (const QPointer<QWidget>& w : watched_)
        if (w) w->removeEventFilter(this);
    if (under_) reserve(0);
}

void FieldMessageLine::setMessage(const QString& text) {
    message_ = text;
    follow();
}

void FieldMessageLine::reserve(int height) {
    if (height == reserved_ || !under_) return;
    if (QLayout* own = under_->layout()) {
        QMargins margins = own->contentsMargins();
        if (reserved_ == 0) ownBottom_ = margins.bottom();
        margins.setBottom(ownBottom_ + height);
        own->setContentsMargins(margins);
    } else {
        if (!column_ && height > 0 && under_->parentWidget()) {
            column_ = columnHolding(under_->parentWidget()->layout(), under_);
            if (column_) {
                gap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
                column_->insertItem(column_->indexOf(under_) + 1, gap_);
            }
        }
        // Without a column (a grid, a flow of fields) the line floats over what follows.
        if (!column_) gap_ = nullptr;
        if (gap_) {
            gap_->changeSize(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
            column_->invalidate();
        }
    }
    reserved_ = height;
}

void FieldMessageLine::watchChain() {
    for (const QPointer<QWidget>& w : watched_)
        if (w) w->removeEventFilter(this);
    watched_.clear();
    if (!under_) return;
    QWidget* host = fieldMessageHostOf(under_);
    for (QWidget* w = under_; w; w = w->parentWidget()) {
        // The host itself only while it has no parent: its parent change
        // brings the field onto a page.
        if (w == host && w->parentWidget()) break;
        w->installEventFilter(this);
        watched_.push_back(w);
        if (w == host) break;
    }
}

bool FieldMessageLine::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ParentChange:
            watchChain();
            follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (!message_.isEmpty()) follow();
            break;
        default:
            break;
    }
    return QLabel::eventFilter(watched, event);
}

void FieldMessageLine::follow() {
    if (following_ || !under_) return;
    following_ = true;
    QWidget* host = fieldMessageHostOf(under_);
    if (host && host != parentWidget() && host != under_) {
        const bool shown = !isHidden();
        setParent(host);
        if (shown) QLabel::show();
    }
    const bool wanted = !message_.isEmpty() && parentWidget() && parentWidget()->isAncestorOf(under_) &&
                        under_->isVisibleTo(parentWidget());
    if (!wanted) {
        if (!text().isEmpty()) setText(QString());
        reserve(0);
    }
    if (wanted) {
        QWidget* host = parentWidget();
        QWidget* column = widthSource_ ? widthSource_.data() : under_.data();
        const int w = std::max(80, column->width());
        ensurePolished();
        if (!wordWrap()) setWordWrap(true);
        if (message_ != text()) setText(message_);
        const int h = heightForWidth(w);
        reserve(h + 2);
        const int bottom = under_->layout() ? contentBottom(under_) : under_->height() - 1;
        const int y = under_->mapTo(host, QPoint(0, bottom + 2)).y();
        const int x = column->mapTo(host, QPoint()).x();
        setGeometry(x, y, w, h);
        raise();
    }
    if (wanted == isHidden()) setVisible(wanted);
    following_ = false;
}

}  // namespace vantero
