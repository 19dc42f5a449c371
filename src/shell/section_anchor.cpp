/*
 * Two widgets follow the JumpTarget that findJumpTarget gives for their place in the widget tree.
 * SectionAnchor frames itself while the target's path equals its name and scrolls into view once
 * for each jump counter; FormSectionGroup opens or closes its content. A group wraps its header
 * and content in an anchor of the same path, so one jump can both open and frame it. Both look the
 * target up again when shown or given a new parent, and otherwise react to its changed signal.
 */
#include "shell/section_anchor.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/feedback.hpp"
#include "shell/jump_place.hpp"
#include "shell/jump_target.hpp"

namespace vantero {

SectionAnchor::SectionAnchor(const QString& name, QWidget* child, QWidget* parent)
    : QWidget(parent), name_(name) {
    setObjectName(QStringLiteral("anchor:") + name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    attach();
}

bool SectionAnchor::event(QEvent* event) {
    // Qt sends ParentChange only to the widget that was moved itself; when an ancestor moves
    // instead, the next Show catches up.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) attach();
    return QWidget::event(event);
}

void SectionAnchor::attach() {
    JumpTarget* found = findJumpTarget(this);
    // Connects only when the target differs, so repeated Show events do not stack up connections
    // to the same one.
    if (found != target_) {
        if (target_) disconnect(target_, nullptr, this, nullptr);
        target_ = found;
        if (target_) connect(target_, &JumpTarget::changed, this, &SectionAnchor::refresh);
    }
    refresh();
}

void SectionAnchor::refresh() {
    const bool target = target_ && target_->path() && *target_->path() == name_;
    if (target != isTarget_) {
        isTarget_ = target;
        update();
    }
    // Example: with counter 4 the first call scrolls and stores 4, and further signals with 4 stop
    // here. A new jump to the same path with counter 5 scrolls again. The counter is stored before
    // the jumpEnded check, so an ended jump is used up too.
    if (!target || handledCounter_ == target_->counter()) return;
    handledCounter_ = target_->counter();
    // An anchor that shows after the user went on (a tick showed its field)
    // leaves the page where the user works.
    if (target_->jumpEnded()) return;
    // After the layout of this frame settled, so the anchor has its final place.
    QTimer::singleShot(0, this, [self = QPointer<SectionAnchor>(this)]() {
        // By the time the timer fires the anchor or target may be gone, or the path may name
        // another place.
        if (!self || !self->target_ || !self->target_->path() || *self->target_->path() != self->name_) return;
        self->scrollIntoView();
    });
}

void SectionAnchor::scrollIntoView() {
    revealJumpPlace(this);
    emit scrolledIntoView();
}

void SectionAnchor::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!isTarget_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2 px pen is centred on its line, so an inset of 1 keeps the frame inside the widget. It
    // covers the outer 2 px of the 3 px layout margin, where the child does not paint over it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

FormSectionGroup::FormSectionGroup(const QString& path, const QString& title, QWidget* child, QWidget* parent)
    : QWidget(parent), path_(path) {
    auto* inner = new QWidget();
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    header_ = new QToolButton(inner);
    header_->setText(buttonText(title));
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setAutoRaise(true);
    header_->setCheckable(true);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    innerLayout->addWidget(header_);
    content_ = child ? child : new QWidget();
    innerLayout->addWidget(content_);
    anchor_ = new SectionAnchor(path, inner, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(anchor_);
    connect(header_, &QToolButton::toggled, this, [this](bool on) { setOpen(on); });
    setOpen(false);
    refresh();
}

void FormSectionGroup::setOpen(bool open) {
    open_ = open;
    // setChecked would emit toggled and call setOpen again, so the header's signals are held back
    // meanwhile.
    header_->blockSignals(true);
    header_->setChecked(open);
    header_->blockSignals(false);
    header_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(open);
}

bool FormSectionGroup::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        JumpTarget* found = findJumpTarget(this);
        if (found != target_) {
            if (target_) disconnect(target_, nullptr, this, nullptr);
            target_ = found;
            if (target_) connect(target_, &JumpTarget::changed, this, &FormSectionGroup::refresh);
            refresh();
        }
    }
    return QWidget::event(event);
}

void FormSectionGroup::refresh() {
    // Example: a covering jump sets decided_ to 1 and opens the group. If the planner closes it,
    // later signals with the same decision leave it closed. Once the decision turns false it
    // becomes 0, and the next covering jump opens the group again.
    const bool decision = target_ && (target_->expertOpen() || jumpTargetCovers(target_, path_));
    // The planner's own opening holds while the decision stays the same.
    if (decided_ != static_cast<int>(decision)) {
        decided_ = decision;
        setOpen(decision);
    }
}

}  // namespace vantero
