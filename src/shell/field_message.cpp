#include "shell/field_message.hpp"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QLayout>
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

// The column (a top-to-bottom box layout) that holds w as one of its own
// items, searched through the layouts nested in layout; index is w's place.
QBoxLayout* columnHolding(QLayout* layout, const QWidget* w, int& index) {
    if (!layout) return nullptr;
    auto* box = qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) {
            index = i;
            const bool column = box && (box->direction() == QBoxLayout::TopToBottom ||
                                        box->direction() == QBoxLayout::BottomToTop);
            return column ? box : nullptr;
        }
        if (QBoxLayout* found = columnHolding(item->layout(), w, index)) return found;
    }
    return nullptr;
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
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (message_.isEmpty() || !under_ || under_->layout()) return;
        const bool was = old && (old == under_ || under_->isAncestorOf(old));
        const bool is = now && (now == under_ || under_->isAncestorOf(now));
        if (was != is) follow();
    });
    // The line lives outside its control's parents: it goes with the control.
    connect(under, &QObject::destroyed, this, [this] {
        QLabel::hide();
        dropSpacer();
        deleteLater();
    });
}

FieldMessageLine::~FieldMessageLine() {
    for (const QPointer<QWidget>& w : watched_)
        if (w) w->removeEventFilter(this);
    if (under_) {
        reserve(0);
    } else {
        dropSpacer();
    }
}

void FieldMessageLine::setMessage(const QString& text) {
    message_ = text;
    follow();
}

bool FieldMessageLine::focusInside() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && under_ && (focus == under_ || under_->isAncestorOf(focus));
}

bool FieldMessageLine::spacerHeld() const {
    // The column may have been emptied by its page since.
    return spacer_ && column_ && column_->indexOf(spacer_) >= 0;
}

void FieldMessageLine::dropSpacer() {
    if (spacerHeld()) {
        column_->removeItem(spacer_);
        delete spacer_;
    }
    spacer_ = nullptr;
}

void FieldMessageLine::floatOverWhatFollows() {
    reserve(0);
    floats_ = true;
    follow();
}

void FieldMessageLine::letKeptRoomGo() {
    lettingRoomGo_ = true;
    follow();
    lettingRoomGo_ = false;
}

void letKeptMessageRoomGo(QWidget* page) {
    if (!page) return;
    for (FieldMessageLine* line : page->findChildren<FieldMessageLine*>()) line->letKeptRoomGo();
}

bool FieldMessageLine::hasRoom() const {
    if (!under_) return false;
    if (under_->layout()) return true;
    if (floats_) return false;
    int index = -1;
    return under_->parentWidget() && columnHolding(under_->parentWidget()->layout(), under_, index);
}

void FieldMessageLine::reserve(int height) {
    if (!under_) return;
    if (QLayout* own = under_->layout()) {
        if (height == reserved_) return;
        QMargins margins = own->contentsMargins();
        if (reserved_ == 0) ownBottom_ = margins.bottom();
        margins.setBottom(ownBottom_ + height);
        own->setContentsMargins(margins);
        reserved_ = height;
        return;
    }
    // A bare control in a column: a spacer right below it in the column
    // holds the room.
    if (height == 0) {
        dropSpacer();
        reserved_ = 0;
        return;
    }
    if (!spacerHeld()) spacer_ = nullptr;
    if (spacer_ && height == reserved_) return;
    int index = -1;
    QBoxLayout* column = under_->parentWidget() ? columnHolding(under_->parentWidget()->layout(), under_, index) : nullptr;
    if (!column) return;
    if (spacer_ && column != column_.data()) dropSpacer();
    if (!spacer_) {
        spacer_ = new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
        column->insertItem(index + 1, spacer_);
        column_ = column;
    } else {
        spacer_->changeSize(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
        column->invalidate();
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
            if (!message_.isEmpty() || reserved_ > 0) follow();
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
    const bool onPage = parentWidget() && parentWidget()->isAncestorOf(under_) && under_->isVisibleTo(parentWidget());
    const bool wanted = !message_.isEmpty() && onPage;
    if (!wanted) {
        if (!text().isEmpty()) setText(QString());
        // A line that went keeps its room while its control is shown, so
        // nothing around the user's place closes up under the hand.
        if (!onPage || lettingRoomGo_ || !hasRoom()) reserve(0);
    }
    // A field of label and input keeps room in its own layout, a bare
    // control in a column a spacer below it; one outside a column has
    // none, so its line floats over what follows: whole while the control
    // is in use, its first line otherwise (whole as the control's tooltip).
    const bool roomed = hasRoom();
    const bool shortened = wanted && !roomed && !focusInside();
    if (shortened != tipSet_ || (shortened && under_->toolTip() != message_)) {
        under_->setToolTip(shortened ? message_ : QString());
        tipSet_ = shortened;
    }
    if (wanted) {
        QWidget* host = parentWidget();
        QWidget* column = widthSource_ ? widthSource_.data() : under_.data();
        const int w = std::max(80, column->width());
        ensurePolished();
        const QString shown = shortened ? fontMetrics().elidedText(message_, Qt::ElideRight, w - 2 * 6) : message_;
        if (wordWrap() == shortened) setWordWrap(!shortened);
        if (shown != text()) setText(shown);
        const int h = shortened ? sizeHint().height() : heightForWidth(w);
        // A shorter sentence keeps the room of the longer one before it.
        if (roomed) reserve(lettingRoomGo_ ? h + 2 : std::max(h + 2, reserved_));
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
