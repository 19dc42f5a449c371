/*
 * Builds the card's widgets once in the constructor; update() then only rewrites texts, icons and
 * row visibility. It keeps the computed steps and the next step's route, reason and target in
 * members, and the click handlers read those members at the moment of the click, so a click
 * follows the latest update. The compact form creates neither the toggle nor the rows, so rows_
 * stays empty and the row loop in update() does nothing.
 */
#include "document/ui/planning_progress_overview.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/planning_purpose.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"

namespace vantero {
namespace {

// A missing field or one of another type becomes an empty text, because get<std::string>() would
// throw on it.
QString text(const Json& value) { return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString(); }

}  // namespace

// The callback is moved into selectStep_, so the body has to use the member and not the parameter.
// The widgets belong to their Qt parents, which is why the members are plain pointers without a
// destructor to match.
PlanningProgressOverview::PlanningProgressOverview(bool compact, SelectStep selectStep, QWidget* parent)
    : QWidget(parent), compact_(compact), selectStep_(std::move(selectStep)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("sectionCard"));
    outer->addWidget(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    title_ = new QLabel(compact ? QStringLiteral("Planungsfortschritt") : QStringLiteral("Ihre Planung im Überblick"), card);
    title_->setObjectName(QStringLiteral("sectionCardTitle"));
    layout->addWidget(title_);

    auto* lead = new QHBoxLayout();
    leadIcon_ = new QLabel(card);
    leadIcon_->setFixedSize(24, 24);
    lead->addWidget(leadIcon_, 0, Qt::AlignTop);
    auto* leadText = new QVBoxLayout();
    leadLine_ = new QLabel(card);
    leadLine_->setObjectName(QStringLiteral("progressLeadLine"));
    QFont bold = leadLine_->font();
    bold.setBold(true);
    leadLine_->setFont(bold);
    leadReason_ = new QLabel(card);
    leadReason_->setObjectName(QStringLiteral("progressLeadReason"));
    leadReason_->setWordWrap(true);
    leadText->addWidget(leadLine_);
    leadText->addWidget(leadReason_);
    lead->addLayout(leadText, 1);
    leadButton_ = new QPushButton(card);
    leadButton_->setObjectName(QStringLiteral("progressLeadButton"));
    lead->addWidget(leadButton_, 0, Qt::AlignVCenter);
    layout->addLayout(lead);
    // Captures this and not the values, since update() replaces route, reason and target. An empty
    // callback leaves the button without effect.
    connect(leadButton_, &QPushButton::clicked, this, [this]() {
        if (selectStep_) selectStep_(nextRoute_, nextReason_, nextTarget_);
    });

    // In the compact form listToggle_ and list_ stay null, so code outside this block must test
    // them before use.
    if (!compact) {
        listToggle_ = new QToolButton(card);
        listToggle_->setObjectName(QStringLiteral("progressListToggle"));
        listToggle_->setText(QStringLiteral("Alle Planungsschritte anzeigen"));
        listToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        listToggle_->setArrowType(Qt::RightArrow);
        listToggle_->setCheckable(true);
        listToggle_->setAutoRaise(true);
        layout->addWidget(listToggle_);
        list_ = new QWidget(card);
        auto* listLayout = new QVBoxLayout(list_);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(2);
        // The rows are made up front and reused by each update. Row i stands for steps_[i]; a step
        // beyond the seventh would get no row.
        for (int i = 0; i < 7; ++i) {
            auto* row = new QPushButton(list_);
            row->setObjectName(QStringLiteral("progressStepRow"));
            row->setFlat(true);
            row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
            listLayout->addWidget(row);
            rows_.push_back(row);
            connect(row, &QPushButton::clicked, this, [this, i]() {
                // Before the first update steps_ is empty, and later it may be shorter than the
                // rows; the bound keeps the index inside the array.
                if (!selectStep_ || i >= static_cast<int>(steps_.size())) return;
                const Json& step = steps_[i];
                // Route, reason and target become separate values before the callback runs, so
                // they no longer depend on steps_ if the callback causes an update.
                selectStep_(static_cast<int>(readNumber(jsonAt(step, "route"))), text(jsonAt(step, "reason")).toStdString(),
                            text(jsonAt(step, "target")).toStdString());
            });
        }
        // Matches the unchecked toggle with its right arrow; from here on the toggled handler
        // changes arrow and list together.
        list_->setVisible(false);
        layout->addWidget(list_);
        connect(listToggle_, &QToolButton::toggled, this, [this](bool open) {
            listToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            list_->setVisible(open);
        });
    }
}

void PlanningProgressOverview::update(const Json& project, bool resultAvailable, int errors) {
    // Comes first, as the next step and the rows are both read from steps_. The callee takes
    // errors before resultAvailable, the reverse of this method's parameters; bool and int convert
    // silently, so a swap would still compile.
    steps_ = planningProgressSteps(project, errors, resultAvailable);
    const Json next = nextPlanningStep(steps_);
    bool allConfirmed = true;
    // One step with another status, such as "stale" among six confirmed ones, is enough to make
    // this false.
    for (const Json& step : steps_) allConfirmed = allConfirmed && textIs(jsonAt(step, "status"), "confirmed");
    nextRoute_ = static_cast<int>(readNumber(jsonAt(next, "route")));
    // With all steps confirmed the callback gets no reason, while the card still shows the reason
    // of the step in next.
    nextReason_ = allConfirmed ? std::string() : text(jsonAt(next, "reason")).toStdString();
    nextTarget_ = text(jsonAt(next, "target")).toStdString();
    leadIcon_->setPixmap(appIconPixmap(allConfirmed ? AppIcon::Confirmed : AppIcon::Next, 20));
    leadLine_->setText(allConfirmed ? QStringLiteral("Übergabestand bestätigt")
                                    : QStringLiteral("Nächster Schritt: ") + text(jsonAt(next, "title")));
    leadReason_->setText(text(jsonAt(next, "reason")));
    leadButton_->setText(allConfirmed ? QStringLiteral("Prüfung") : QStringLiteral("Fortsetzen"));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        QPushButton* row = rows_[i];
        if (i >= steps_.size()) {
            row->hide();
            continue;
        }
        const Json& step = steps_[i];
        // A status that is no string becomes empty and gets the open-step icon, like other values
        // besides "confirmed" and "stale".
        const std::string status = jsonAt(step, "status").is_string() ? jsonAt(step, "status").get<std::string>() : "";
        AppIcon icon = AppIcon::OpenStep;
        if (status == "confirmed") icon = AppIcon::Confirmed;
        else if (status == "stale") icon = AppIcon::Refresh;
        row->setIcon(appIcon(icon));
        row->setProperty("stepStatus", QString::fromStdString(status));
        row->setText(buttonText(text(jsonAt(step, "title")) + QStringLiteral(" · ") +
                     QString::fromStdString(planningStepStatusLabel(status)) + QStringLiteral("\n") +
                     text(jsonAt(step, "reason")) + QStringLiteral("  ›")));
        // Needed for a row that an earlier, shorter step list had hidden.
        row->show();
    }
}

}  // namespace vantero
