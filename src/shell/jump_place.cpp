#include "shell/jump_place.hpp"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/page_place.hpp"
#include "shell/section_anchor.hpp"
#include "shell/tab_order.hpp"

namespace vantero {

namespace {

constexpr const char* kJumpScrollName = "jumpScroll";

bool isCard(const QWidget* widget) {
    return qobject_cast<const FormCard*>(widget) != nullptr ||
           (qobject_cast<const QFrame*>(widget) != nullptr && widget->objectName() == QLatin1String("sectionCard"));
}

bool holdsCard(const QWidget* widget) {
    return widget->findChild<FormCard*>() != nullptr ||
           widget->findChild<QFrame*>(QStringLiteral("sectionCard")) != nullptr;
}

bool usable(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

bool isTextInput(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool isControl(const QWidget* widget) {
    return isTextInput(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractButton*>(widget);
}

// Empty, or refused by its field.
bool isOpenText(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        if (edit->text().trimmed().isEmpty()) return true;
        const GermanNumberField* field = GermanNumberField::fieldOf(const_cast<QLineEdit*>(edit));
        return field && !field->shownError().isEmpty();
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) return edit->toPlainText().trimmed().isEmpty();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) return edit->toPlainText().trimmed().isEmpty();
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(widget)) return box->text().trimmed().isEmpty();
    return false;
}

bool isOpen(const QWidget* widget) {
    if (isTextInput(widget)) return isOpenText(widget);
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentIndex() < 0 || combo->currentText().isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !button->isCheckable() || !button->isChecked();
    return false;
}

// The control the place itself names: the place when it is one (a number
// field by its input), else the one control a place wraps; none for a
// card, a group of several controls or a place around cards.
QWidget* namedControl(QWidget* place) {
    if (auto* field = qobject_cast<GermanNumberField*>(place)) return usable(field->lineEdit()) ? field->lineEdit() : nullptr;
    if (isControl(place)) return usable(place) ? place : nullptr;
    if (isCard(place) || holdsCard(place)) return nullptr;
    QWidget* only = nullptr;
    for (QWidget* child : place->findChildren<QWidget*>()) {
        if (!isControl(child) || !usable(child)) continue;
        // The editor inside a spin box or combo box is part of it.
        if (only && !only->isAncestorOf(child)) return nullptr;
        if (!only) only = child;
    }
    return only;
}

// A place around one card (an anchor) stands for that card.
QWidget* unwrapCard(QWidget* place) {
    QLayout* layout = place->layout();
    if (isCard(place) || !layout || layout->count() != 1) return place;
    QWidget* only = layout->itemAt(0)->widget();
    return only && isCard(only) ? only : place;
}

// The first control Tab reaches in scope, a field or a button.
QWidget* firstControl(QWidget* scope) {
    auto* group = qobject_cast<CollapsibleGroup*>(scope);
    for (QWidget* stop : tabStopsInShownOrder(scope)) {
        if (group && stop == group->header()) continue;
        if (isControl(stop) && usable(stop)) return stop;
    }
    return nullptr;
}

QWidget* firstOpenText(QWidget* scope) {
    for (QWidget* child : scope->findChildren<QWidget*>()) {
        if (isTextInput(child) && usable(child) && isOpenText(child)) return child;
    }
    return nullptr;
}

// What a jump brings into view: the card holding place, or the group
// within it when one is nearer (a group opened for the jump shows with its
// header).
QWidget* shownPartOf(QWidget* place) {
    for (QWidget* w = place; w; w = w->parentWidget()) {
        if (isCard(w) || qobject_cast<CollapsibleGroup*>(w)) return w;
    }
    return nullptr;
}

// Scrolls one area to its place, animated, and holds it there while the page
// settles: a part above that grows late (a map notice, an answer) would
// push the card out of view again. A scroll of the user's own ends it, and
// so does the user's next key, click or wheel: from then on the page holds
// what the user works on, and a settle that chased the card would move the
// field being typed into (a hint at the page's foot going).
class JumpScroll final : public QObject {
public:
    JumpScroll(QScrollArea* area, QWidget* place, QWidget* card)
        : QObject(area->verticalScrollBar()), area_(area), place_(place), card_(card) {
        setObjectName(QString::fromLatin1(kJumpScrollName));
        QScrollBar* bar = area->verticalScrollBar();
        for (QObject* older : bar->findChildren<QObject*>(QString::fromLatin1(kJumpScrollName), Qt::FindDirectChildrenOnly)) {
            if (older != this) delete older;
        }
        animation_ = new QPropertyAnimation(bar, "value", this);
        animation_->setDuration(kAnchorScrollMs);
        animation_->setStartValue(bar->value());
        animation_->setEndValue(wantedValue());
        animation_->setEasingCurve(QEasingCurve::InOutCubic);
        animation_->start();
        auto* timer = new QTimer(this);
        timer->setInterval(kSettleTickMs);
        connect(timer, &QTimer::timeout, this, [this] { hold(); });
        timer->start();
        qApp->installEventFilter(this);
    }
    ~JumpScroll() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                // A key lets the way end where it leads, with no settle after.
                userActed_ = true;
                if (animation_->state() != QAbstractAnimation::Running) deleteLater();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
                // The hand goes elsewhere: the page stops where it stands.
                animation_->stop();
                deleteLater();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kSettleTickMs = 40;
    static constexpr int kSettleMs = 1500;

    // The height of the view that floating overlays (a hint banner at its
    // foot) leave free.
    int freeViewportHeight() const {
        QWidget* viewport = area_->viewport();
        int bottom = viewport->height();
        for (QWidget* child : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child == area_->widget() || !child->isVisible() || child->y() <= bottom / 2) continue;
            bottom = std::min(bottom, child->y());
        }
        return bottom;
    }

    int wantedValue() const {
        QScrollBar* bar = area_->verticalScrollBar();
        const int viewport = freeViewportHeight();
        // The whole card when it fits, else the place within it.
        QWidget* shown = card_ && card_->height() <= viewport && area_->widget()->isAncestorOf(card_) ? card_.data()
                                                                                                     : place_.data();
        const int top = shown->mapTo(area_->widget(), QPoint(0, 0)).y();
        // 0 puts the top at the top, 1 the bottom at the bottom; a place
        // taller than the view shows its top, where its first field stands.
        const int wanted = shown->height() >= viewport
                               ? top
                               : static_cast<int>(top - kAnchorAlignment * (viewport - shown->height()));
        return std::clamp(wanted, bar->minimum(), bar->maximum());
    }

    void hold() {
        elapsed_ += kSettleTickMs;
        if (!area_ || !place_ || !place_->isVisible() || elapsed_ > kSettleMs) return deleteLater();
        QScrollBar* bar = area_->verticalScrollBar();
        if (animation_->state() == QAbstractAnimation::Running) {
            // Moved while on the way: the way ends at the new place.
            if (!userActed_) animation_->setEndValue(wantedValue());
            return;
        }
        if (userActed_) return deleteLater();
        const int shown = animation_->endValue().toInt();
        if (bar->value() != shown) return deleteLater();
        const int wanted = wantedValue();
        if (wanted == shown) return;
        animation_->setEndValue(wanted);
        bar->setValue(wanted);
    }

    QPointer<QScrollArea> area_;
    QPointer<QWidget> place_;
    QPointer<QWidget> card_;
    QPropertyAnimation* animation_ = nullptr;
    int elapsed_ = 0;
    bool userActed_ = false;
};

}  // namespace

void setJumpPath(QWidget* widget, const QString& path) {
    if (widget) widget->setProperty(kJumpPathProperty, path);
}

QString jumpPathOf(const QWidget* widget) {
    const QVariant mark = widget->property(kJumpPathProperty);
    if (mark.isValid()) return mark.toString();
    if (const auto* anchor = qobject_cast<const SectionAnchor*>(widget)) return anchor->name();
    if (const auto* field = qobject_cast<const GermanNumberField*>(widget)) {
        // "<projectId>:<dotted field path>"; other keys name no field.
        const QString& identity = field->identity();
        const int colon = identity.indexOf(QLatin1Char(':'));
        if (colon < 0) return {};
        const QString path = identity.mid(colon + 1);
        return path.contains(QLatin1Char(':')) || !path.contains(QLatin1Char('.')) ? QString() : path;
    }
    return {};
}

QWidget* findJumpPlace(QWidget* root, const QString& path) {
    if (!root || path.isEmpty()) return nullptr;
    QWidget* holder = nullptr;
    int holderLength = -1;
    QWidget* below = nullptr;
    const QString under = path + QLatin1Char('.');
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const QString name = jumpPathOf(widget);
        if (name.isEmpty() || !widget->isVisibleTo(root)) continue;
        if (name == path) return widget;
        if (path.startsWith(name + QLatin1Char('.')) && name.size() > holderLength) {
            holder = widget;
            holderLength = static_cast<int>(name.size());
        } else if (!below && name.startsWith(under)) {
            below = widget;
        }
    }
    return holder ? holder : below;
}

QWidget* openJumpPlace(QWidget* root, const QString& path) {
    QWidget* place = findJumpPlace(root, path);
    // Groups nest only a few deep.
    for (int round = 0; round < 4; ++round) {
        auto* group = qobject_cast<CollapsibleGroup*>(place);
        if (!group || group->isOpen()) break;
        group->setOpen(true);
        place = findJumpPlace(root, path);
    }
    return place;
}

QWidget* jumpCardOf(QWidget* place) {
    for (QWidget* w = place; w; w = w->parentWidget()) {
        if (isCard(w)) return w;
    }
    return nullptr;
}

QWidget* jumpFocusField(QWidget* place) {
    if (!place) return nullptr;
    place = unwrapCard(place);
    QWidget* named = namedControl(place);
    if (named && isOpen(named)) return named;
    // A whole page names no field; a group is a place of its own.
    if (!isCard(place) && !qobject_cast<CollapsibleGroup*>(place) && holdsCard(place)) return nullptr;
    // A field that is filled: the next open one of its card; a card or a
    // group: its first open field.
    QWidget* scope = named ? jumpCardOf(place) : place;
    if (QWidget* open = scope ? firstOpenText(scope) : nullptr) return open;
    // Nothing left open: the named control, else the place's first one.
    return named ? named : firstControl(place);
}

void revealJumpPlace(QWidget* place) {
    if (!place) return;
    settlePendingLayouts();
    QWidget* card = shownPartOf(place);
    for (QWidget* w = place->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (area && area->widget()) new JumpScroll(area, place, card);
    }
    if (QWidget* focus = jumpFocusField(place)) focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace vantero
