/*
 * Shows the page of one section at a time and leads jumps to their place on it. showSection()
 * refreshes the shown page while section and key stay the same, and otherwise builds a new one
 * inside a SectionAnchor. The jump target is shared state: its changed signal redraws the chips
 * and the hint banner, and its counter tells showSection() that a jump waits to be revealed. A
 * jump therefore has to be set before its section is opened, as openPlanningStep() does. The
 * banner may be moved to an enclosing scroll area, so the destructor has to look after it there.
 */
#include "shell/workspace_page_frame.hpp"

#include <QButtonGroup>
#include <QEvent>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "catalog/ui/product_catalog_screen.hpp"
#include "design/ui/string_design_screen.hpp"
#include "document/planning_check.hpp"
#include "document/project_document.hpp"
#include "document/ui/planning_checks_panel.hpp"
#include "document/ui/planning_progress_overview.hpp"
#include "document/ui/planning_purpose_card.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "exports/ui/handover_screen.hpp"
#include "planner/ui/planner_page.hpp"
#include "results/ui/analysis_workspace_page.hpp"
#include "results/ui/results_page.hpp"
#include "results/ui/variant_comparison_page.hpp"
#include "shell/jump_place.hpp"
#include "shell/jump_target.hpp"
#include "shell/page_place.hpp"
#include "shell/page_scroll_area.hpp"
#include "shell/project_input_form.hpp"
#include "shell/report_page.hpp"
#include "shell/section_anchor.hpp"
#include "shell/tab_order.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/workspace_variants.hpp"

namespace vantero {
namespace {

// Section 0: the full overview, the purpose card and the project part of the form.
class ProjectSectionPage final : public WorkspacePage {
public:
    ProjectSectionPage(WorkspaceModel& model, const OpenSection& open,
                       const PlanningProgressOverview::SelectStep& openStep,
                       QWidget* parent = nullptr)
        : WorkspacePage(parent), model_(model) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        overview_ = new PlanningProgressOverview(false, openStep, this);
        purpose_ = new PlanningPurposeCard(model, this);
        // The callback holds its own copy of open and so does not depend on how long the parameter
        // lives.
        form_ = new ProjectInputForm(model, true, [open]() { open(1); }, this);
        layout->addWidget(overview_);
        layout->addWidget(purpose_);
        layout->addWidget(form_);
        // Last, as it uses all three widgets. The class is final, so this virtual call from the
        // constructor reaches the version below.
        refresh();
    }
    void refresh() override {
        // Read once, so that the check and the overview work from the same answer.
        const bool result = model_.hasResult();
        const Json report = buildPlanningCheck(model_.project(), model_.referenceData(), model_.catalog(), result);
        overview_->update(model_.project(), result, static_cast<int>(readNumber(jsonAt(report, "errors"))));
        purpose_->refresh();
        form_->refresh();
    }

private:
    WorkspaceModel& model_;
    PlanningProgressOverview* overview_;
    PlanningPurposeCard* purpose_;
    ProjectInputForm* form_;
};

QPushButton* makeChip(const QString& label, QWidget* parent) {
    auto* chip = new QPushButton(label, parent);
    chip->setObjectName(QStringLiteral("choiceChip"));
    chip->setCheckable(true);
    return chip;
}

}  // namespace

WorkspacePageFrame::WorkspacePageFrame(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : QWidget(parent), model_(model), openSection_(std::move(openSection)) {
    // Made before the scope, which takes it, and before the first updateJumpWidgets(), which reads
    // it.
    jumpTarget_ = new JumpTarget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* modeRow = new QHBoxLayout();
    modeRow->addStretch(1);
    modeRow->addWidget(new QLabel(QStringLiteral("Eingaben"), this));
    guided_ = makeChip(QStringLiteral("Geführt"), this);
    guided_->setProperty("chipRole", "guided");
    expert_ = makeChip(QStringLiteral("Fachoptionen geöffnet"), this);
    expert_->setProperty("chipRole", "expert");
    modeRow->addWidget(guided_);
    modeRow->addWidget(expert_);
    layout->addLayout(modeRow);
    connect(guided_, &QPushButton::clicked, this, [this]() { jumpTarget_->setExpertOpen(false); });
    connect(expert_, &QPushButton::clicked, this, [this]() { jumpTarget_->setExpertOpen(true); });

    // The banner is in no layout: placeBanner() sets its parent and geometry by hand.
    banner_ = new QFrame(this);
    banner_->setObjectName(QStringLiteral("jumpBanner"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerText_ = new QLabel(banner_);
    bannerText_->setObjectName(QStringLiteral("jumpBannerText"));
    bannerText_->setWordWrap(true);
    auto* close = new QPushButton(QStringLiteral("Hinweis schließen"), banner_);
    close->setObjectName(QStringLiteral("closeHint"));
    close->setFlat(true);
    bannerRow->addWidget(bannerText_, 1);
    bannerRow->addWidget(close);
    banner_->hide();
    connect(close, &QPushButton::clicked, this, [this]() { jumpTarget_->setJumpTarget(std::nullopt, std::nullopt); });

    scope_ = new JumpTargetScope(jumpTarget_, this);
    layout->addWidget(scope_, 1);
    connect(jumpTarget_, &JumpTarget::changed, this, &WorkspacePageFrame::updateJumpWidgets);
    // No signal has come yet, so the chips get their first state by this direct call.
    updateJumpWidgets();
    // After every change: a hint whose cause is gone goes.
    listener_ = model_.addListener([self = QPointer<WorkspacePageFrame>(this)]() {
        // The listener holds a QPointer, so a late notification does nothing once the frame is
        // gone.
        if (self) self->jumpTarget_->settleHint(self->model_);
    });
}

WorkspacePageFrame::~WorkspacePageFrame() {
    // First, so that no notification comes in while the rest is taken down.
    model_.removeListener(listener_);
    // The banner may stand in the scroll area around this frame.
    if (banner_ && banner_->parent() != this) delete banner_.data();
    // A null host casts to null, which covers a banner that was never placed and a host already
    // destroyed.
    if (auto* roomed = dynamic_cast<PageScrollArea*>(bannerHost_.data())) roomed->setFootRoom(0);
}

void WorkspacePageFrame::updateJumpWidgets() {
    // Both chips follow the one flag, so exactly one of them is checked afterwards.
    guided_->setChecked(!jumpTarget_->expertOpen());
    expert_->setChecked(jumpTarget_->expertOpen());
    const auto& message = jumpTarget_->message();
    // The text goes in before placeBanner(), which measures the banner's height with it.
    bannerText_->setText(message.value_or(QString()));
    if (message) {
        placeBanner();
    } else {
        // placeBanner() makes room either in this margin or at the foot of the scroll area; both
        // are taken back.
        layout()->setContentsMargins(0, 0, 0, 0);
        if (auto* roomed = dynamic_cast<PageScrollArea*>(bannerHost_.data())) roomed->setFootRoom(0);
    }
    // After the placing, so that the banner does not appear at its former spot first.
    banner_->setVisible(message.has_value());
}

void WorkspacePageFrame::placeBanner() {
    // Below the view of the window's pages, in room of its own; over the
    // visible part of another page that scrolls; else over this frame.
    QWidget* host = this;
    PageScrollArea* roomed = nullptr;
    // The nearest scroll area above the frame decides, whatever its kind.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            roomed = dynamic_cast<PageScrollArea*>(area);
            // A PageScrollArea carries the banner itself, outside its viewport. Another scroll
            // area lends its viewport, whose direct children stay put while the content scrolls.
            host = roomed ? static_cast<QWidget*>(area) : area->viewport();
            break;
        }
    }
    if (host != bannerHost_) {
        // The filter moves with the banner, so that resizing the former host no longer places it.
        if (bannerHost_) bannerHost_->removeEventFilter(this);
        bannerHost_ = host;
        host->installEventFilter(this);
        // setParent() hides a widget, so its visibility is read before and put back after.
        const bool shown = banner_->isVisibleTo(banner_->parentWidget());
        banner_->setParent(host);
        banner_->setVisible(shown);
    }
    constexpr int kMargin = 16;
    if (roomed) {
        // The view ends above the banner: nothing of the page lies under it,
        // and the page's end scrolls into view as it does without one.
        constexpr int kGap = 8;
        // A viewport 800 wide gives a banner of 800 - 32 = 768. Below 232 the banner stays at 200
        // and no longer keeps both margins.
        const int width = std::max(200, roomed->viewport()->width() - 2 * kMargin);
        const int height = banner_->hasHeightForWidth() ? banner_->heightForWidth(width) : banner_->sizeHint().height();
        // A banner 40 high asks for 40 + 16 = 56: a gap of 8 above it and 8 below.
        roomed->setFootRoom(height + 2 * kGap);
        // QRect::bottom() is the last row inside the view, so the first row below it is one more.
        banner_->setGeometry(kMargin, roomed->viewport()->geometry().bottom() + 1 + kGap, width, height);
        banner_->raise();
        layout()->setContentsMargins(0, 0, 0, 0);
        return;
    }
    const int width = std::max(200, host->width() - 2 * kMargin);
    const int height = banner_->hasHeightForWidth() ? banner_->heightForWidth(width) : banner_->sizeHint().height();
    // In a host 500 high a banner of 40 starts at 500 - 40 - 16 = 444. The lower bound of 0 keeps
    // its top inside a host that is too low for it.
    banner_->setGeometry(kMargin, std::max(0, host->height() - height - kMargin), width, height);
    banner_->raise();
    // Room below the page, so that its last card can be scrolled above the banner.
    layout()->setContentsMargins(0, 0, 0, height + kMargin);
}

// Places the banner again when its host changes size. Visibility is asked relative to the host, so
// this also works while the window itself is hidden. The event is passed on, and the host still
// handles it.
bool WorkspacePageFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bannerHost_ && event->type() == QEvent::Resize && banner_ && banner_->isVisibleTo(bannerHost_)) {
        placeBanner();
    }
    return QWidget::eventFilter(watched, event);
}

// Names what a page is bound to besides its section. Pages keyed by the project id are built anew
// for another project, section 6 for another variant group. The others have an empty key and only
// refresh when the project changes.
std::string WorkspacePageFrame::pageKey(int index) {
    switch (index) {
        case 1: case 2: case 4: case 8: case 10: case 11:
            return model_.projectId();
        case 6:
            return variantGroupId(model_.project(), model_.projectId());
        default:
            return {};
    }
}

// The pages are made without a parent; buildPage() hands each to its SectionAnchor right away.
// Index 9 has no case and gets the report page, like any other number not listed.
WorkspacePage* WorkspacePageFrame::buildSectionPage(int index) {
    const OpenSection& open = openSection_;
    switch (index) {
        case 0: {
            const PlanningProgressOverview::SelectStep openStep = [this](int route, const std::string& reason,
                                                                         const std::string& target) {
                openPlanningStep(route, reason, target);
            };
            return new ProjectSectionPage(model_, open, openStep);
        }
        case 1: return new PlannerPage(model_, open);
        case 2: return new StringDesignScreen(model_, open);
        case 3: return new ProjectInputForm(model_, false, [open]() { open(1); });
        case 4: return new ProductCatalogScreen(model_, open);
        case 5: return new ResultsPage(model_, open);
        case 6: return new VariantComparisonPage(model_, open);
        case 7: return new PlanningChecksPanel(model_, open);
        case 8: return new HandoverScreen(model_, open);
        case 10: return new ElectricianPlanWorkspace(model_, open);
        case 11: return new AnalysisWorkspacePage(model_, open);
        default: return new ReportPage(model_, open);
    }
}

void WorkspacePageFrame::showSection(int index) {
    // The frame holds every page it shows still under the hand.
    holdPagePlace(enclosingScrollArea(this));
    const std::string key = pageKey(index);
    // page_ is a QPointer, so a page destroyed in the meantime also leads to a new one.
    if (page_ && index == index_ && key == key_) {
        page_->refreshInPlace();
    } else {
        buildPage(index, key);
    }
    // The counter is remembered, so one jump is revealed once and a later plain refresh does not
    // repeat it.
    if (jumpTarget_->counter() != revealedJump_) {
        revealedJump_ = jumpTarget_->counter();
        // Queued behind the showing of a new page, so it acts on the page laid out.
        QTimer::singleShot(0, this, [self = QPointer<WorkspacePageFrame>(this)]() {
            if (self) self->revealJump();
        });
    }
}

void WorkspacePageFrame::buildPage(int index, const std::string& key) {
    index_ = index;
    key_ = key;
    releaseHeldRoom(enclosingScrollArea(this));
    if (anchor_) {
        // Later: the old page may be the sender of the click that got us here.
        anchor_->hide();
        // Detached at once, because deleteLater() waits for the event loop and the old anchor
        // would share the layout with the new one until then.
        anchor_->setParent(nullptr);
        anchor_->deleteLater();
    }
    page_ = buildSectionPage(index);
    anchor_ = new SectionAnchor(QStringLiteral("route.") + QString::number(index), page_);
    scope_->layout()->addWidget(anchor_);
    anchor_->refresh();
    orderTabChain(page_);
}

void WorkspacePageFrame::revealJump() {
    const std::optional<QString>& path = jumpTarget_->path();
    // This runs from the event loop, so the page or the path may have gone since it was queued.
    if (!page_ || !path) return;
    // Before the place is looked up, since the page may first have to show what the path names.
    page_->prepareJump(*path);
    QWidget* place = openJumpPlace(page_, *path);
    if (!place) return;
    auto* anchor = qobject_cast<SectionAnchor*>(place);
    // An anchor bearing the path's own name is left alone; one with another name was only found on
    // the way and still has to be revealed.
    if (anchor && anchor->name() == *path) return;
    revealJumpPlace(place);
}

void WorkspacePageFrame::showNextStep() {
    if (page_) page_->showNextStep();
}

void WorkspacePageFrame::openPlanningStep(int route, const std::string& reason, const std::string& stepTarget) {
    // The field the reason names, on the page it is typed on (a roof step
    // may ask for the customer's address), else the place the step is done at.
    const std::string reasonTarget = targetForMissingInput(model_.project(), reason);
    const std::string target = reasonTarget.empty() ? stepTarget : reasonTarget;
    // Neither a field nor a place of the step: no jump is set, and the page chooses what to show.
    // The section is opened first, so that showNextStep() reaches the new page.
    if (target.empty()) {
        openSection_(route);
        showNextStep();
        return;
    }
    if (reasonTarget.empty()) {
        // A place of the step's own: no hint to settle, the step's line above says it.
        jumpTarget_->setJumpTarget(QString::fromStdString(target), std::nullopt);
    } else {
        jumpTarget_->setJumpTarget(QString::fromStdString(target), QString::fromStdString(reason),
                                   missingInputsHint(QString(), {reason}));
    }
    // The section follows the target: a field is looked for on its own page, which may be another
    // than route.
    openSection_(reasonTarget.empty() ? route : stepForMissingInput(model_.project(), reason));
}

void WorkspacePageFrame::refresh() {
    // Before the first showSection() the index is -1 and there is no page to refresh.
    if (index_ >= 0) showSection(index_);
}

}  // namespace vantero
