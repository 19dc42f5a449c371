/*
 * Builds the two ways to pick a workspace section: a side bar with the customer's name and grouped
 * entries, and a wrapping row of chips. Both create their buttons once, in section order, and
 * report a click through the select callback with the section's index. Texts and the checked state
 * come only from update(), which the owner has to call after construction and whenever the section
 * or the labels change.
 */
#include "shell/workspace_navigation.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/icons.hpp"
#include "shell/workspace_sections.hpp"

namespace vantero {
namespace {

// A name of any length takes one line, so the entries below never move;
// the whole name is in the tool tip.
QString elidedOneLine(const QFontMetrics& metrics, const QString& text, int width) {
    // A line break in the name would otherwise survive eliding and make the label taller.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return metrics.elidedText(line, Qt::ElideRight, width);
}

}  // namespace

WorkspaceNavigation::WorkspaceNavigation(std::function<void(int)> select, QWidget* parent)
    : QFrame(parent), select_(std::move(select)) {
    setObjectName(QStringLiteral("navigation"));
    setFixedWidth(248);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 14, 12, 12);
    layout->setSpacing(2);
    auto* heading = new QLabel(QStringLiteral("ARBEITSBEREICH"), this);
    QFont small = heading->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    small.setCapitalization(QFont::SmallCaps);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    heading->setFont(small);
    heading->setStyleSheet(QStringLiteral("color: #6b7280;"));
    layout->addWidget(heading);
    customer_ = new QLabel(this);
    customer_->setObjectName(QStringLiteral("navigationCustomer"));
    // With an ignored horizontal policy the label's own text width has no say in the layout, so a
    // long name cannot ask for more room than the bar has.
    customer_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QFont bold = customer_->font();
    bold.setBold(true);
    customer_->setFont(bold);
    layout->addWidget(customer_);
    layout->addSpacing(8);
    for (int i = 0; i < kSectionCount; ++i) {
        const QString group = workspaceSectionGroupBefore(i);
        if (!group.isEmpty()) {
            // The gap separates a group from the entries above it, so a group heading before the
            // first section gets none.
            if (i > 0) layout->addSpacing(10);
            auto* g = new QLabel(group, this);
            g->setObjectName(QStringLiteral("navigationGroup"));
            g->setStyleSheet(QStringLiteral("color: #6b7280; font-size: 9pt;"));
            layout->addWidget(g);
        }
        auto* entry = new QPushButton(this);
        entry->setObjectName(QStringLiteral("navigationEntry"));
        entry->setFlat(true);
        entry->setCheckable(true);
        entry->setIcon(workspaceSectionIcon(i));
        entry->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; border: none; }"
                                            "QPushButton:checked { background: #e6eefb; border-radius: 6px; }"));
        // i is captured by value, as the loop variable is gone when the click comes. It equals the
        // button's position in entries_, which update() relies on.
        connect(entry, &QPushButton::clicked, this, [this, i]() {
            if (select_) select_(i);
        });
        entries_.push_back(entry);
        layout->addWidget(entry);
    }
    layout->addStretch(1);
    auto* footer = new QHBoxLayout();
    auto* lock = new QLabel(this);
    lock->setPixmap(paintLockIcon(16, QColor("#6b7280")));
    footer->addWidget(lock);
    auto* footerText = new QLabel(QStringLiteral("Lokale Projektablage"), this);
    footerText->setStyleSheet(QStringLiteral("color: #6b7280;"));
    footer->addWidget(footerText, 1);
    layout->addLayout(footer);
}

void WorkspaceNavigation::update(const QStringList& labels, const QString& customer, int current, bool ground) {
    // The icon is replaced only when the kind flips, not on each update. Index 1 is the second
    // section, the only one whose icon depends on ground.
    if (ground != groundIcon_) {
        groundIcon_ = ground;
        entries_.at(1)->setIcon(ground ? appIcon(AppIcon::KindGround) : workspaceSectionIcon(1));
    }
    // A name of blanks only counts as empty, so the line never looks blank.
    const QString name = customer.trimmed().isEmpty() ? QStringLiteral("Neues Projekt") : customer;
    const QMargins margins = layout()->contentsMargins();
    // The width comes from the bar, not from the label, which may not be laid out yet: 248 less 12
    // on each side leaves 224 pixels for the name.
    customer_->setText(elidedOneLine(customer_->fontMetrics(), name, width() - margins.left() - margins.right()));
    customer_->setToolTip(name);
    // Stops at the shorter of the two counts; entries beyond the given labels keep their old text
    // and checked state.
    for (int i = 0; i < kSectionCount && i < labels.size(); ++i) {
        QPushButton* entry = entries_[static_cast<std::size_t>(i)];
        entry->setText(buttonText(QString::number(i + 1) + QStringLiteral("  ") + labels[i]));
        entry->setToolTip(QString::number(i + 1) + QStringLiteral(" ") + labels[i]);
        // A click toggles a checkable button by itself, even the current one to unchecked, so the
        // state is set again for every entry. setChecked() does not emit clicked, so this never
        // calls select_. A current outside the range leaves no entry checked.
        entry->setChecked(i == current);
        QFont f = entry->font();
        f.setBold(i == current);
        entry->setFont(f);
    }
}

WorkspaceChips::WorkspaceChips(std::function<void(int)> select, QWidget* parent)
    : QFrame(parent), select_(std::move(select)) {
    setObjectName(QStringLiteral("sectionChips"));
    auto* layout = new FlowLayout(this, 6);
    layout->setContentsMargins(12, 6, 12, 6);
    for (int i = 0; i < kSectionCount; ++i) {
        auto* chip = new QPushButton(this);
        chip->setObjectName(QStringLiteral("choiceChip"));
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, i]() {
            if (select_) select_(i);
        });
        chips_.push_back(chip);
        layout->addWidget(chip);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The chips wrap, so a narrower window needs more lines; the flag lets the surrounding layout
    // ask for the height that fits a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// As in the side bar, every chip's checked state is set anew, which undoes the toggle a click has
// made on its own.
void WorkspaceChips::update(const QStringList& labels, int current) {
    for (int i = 0; i < kSectionCount && i < labels.size(); ++i) {
        QPushButton* chip = chips_[static_cast<std::size_t>(i)];
        chip->setText(buttonText(QString::number(i + 1) + QStringLiteral(" ") + labels[i]));
        chip->setChecked(i == current);
    }
}

}  // namespace vantero
