/*
 * Builds the main window and keeps its parts in step with the model through refresh(). Choices in
 * the navigation, the chips and the step buttons go through selectWorkspaceSection(), which stores
 * the index and refreshes; the frame then builds or updates the page. Code that wants to land on a
 * certain place sets the frame's jump target first and selects the section after. A calculation
 * ends on the results, at the input to be mended or with a message. Closing takes several turns:
 * the close event is refused until save and backups are through or the user accepts the loss.
 */
#include "shell/workspace_screen.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/error_sentence.hpp"
#include "document/planning_check.hpp"
#include "document/project_document.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "document/planning_workflow.hpp"
#include "document/ui/planning_progress_overview.hpp"
#include "shell/catalog_draft_adoption.hpp"
#include "shell/page_place.hpp"
#include "shell/tab_from_click.hpp"
#include "shell/page_scroll_area.hpp"
#include "shell/export_progress_banner.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "shell/jump_target.hpp"
#include "shell/project_menu.hpp"
#include "shell/said_edit.hpp"
#include "shell/save_refusal_banner.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"
#include "shell/workspace_navigation.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_sections.hpp"
#include "workspace/background_job_registry.hpp"
#include "workspace/workspace_calculation.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

// A name that is not a string counts as empty, which orNewProject() then replaces.
QString customerName(const Json& project) {
    const Json& name = jsonAt(jsonAt(project, "meta"), "customerName");
    return name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString();
}

// "Anlage & Verbrauch", where the feed-in rate is set by hand.
constexpr int kMendingSection = 3;

// Trimmed only for the test: a name of mere blanks counts as empty, while any other is returned as
// it was typed.
QString orNewProject(const QString& customer) {
    return customer.trimmed().isEmpty() ? QStringLiteral("Neues Projekt") : customer;
}

}  // namespace

WorkspaceScreen::WorkspaceScreen(WorkspaceModel& model, QWidget* parent) : QMainWindow(parent), model_(model) {
    setObjectName(QStringLiteral("workspaceScreen"));
    setWindowTitle(QStringLiteral("Vantero"));
    // Lets the window itself hold the focus, which showEvent() gives it at the first showing.
    setFocusPolicy(Qt::StrongFocus);
    stack_ = new QStackedWidget(this);
    setCentralWidget(stack_);
    workspace_ = new QWidget(stack_);
    stack_->addWidget(workspace_);

    // Has to be in place before buildTopBar() and buildBottomBar(), which append their bars to the
    // parent's layout as a QVBoxLayout. The order of the calls is the order from top to bottom.
    auto* column = new QVBoxLayout(workspace_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTopBar(workspace_);

    // The chips, the navigation and the frame share this callback, so a section opened from any of
    // them takes the same path.
    auto select = [this](int index) { selectWorkspaceSection(index); };
    chips_ = new WorkspaceChips(select, workspace_);
    column->addWidget(chips_);

    auto* middle = new QHBoxLayout();
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    navigation_ = new WorkspaceNavigation(select, workspace_);
    middle->addWidget(navigation_);

    pageArea_ = new PageScrollArea(workspace_);
    pageArea_->setObjectName(QStringLiteral("pageArea"));
    pageArea_->setFrameShape(QFrame::NoFrame);
    pageArea_->setWidgetResizable(true);
    auto* page = new QWidget(pageArea_);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 18, 24, 24);
    pageLayout->setSpacing(10);
    pageTitle_ = new QLabel(page);
    pageTitle_->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = pageTitle_->font();
    // A factor on the label's own size, so the title follows the application font: 10 points
    // become 16.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    pageTitle_->setFont(titleFont);
    pageCustomer_ = new QLabel(page);
    pageCustomer_->setObjectName(QStringLiteral("pageCustomer"));
    pageCustomer_->setStyleSheet(QStringLiteral("color: #5b6270;"));
    // frame_ is read when a step is chosen, not here, so the overview can be made before the
    // frame.
    overview_ = new PlanningProgressOverview(true, [this](int route, const std::string& reason, const std::string& target) {
        frame_->openPlanningStep(route, reason, target);
    }, page);
    frame_ = new WorkspacePageFrame(model_, select, page);
    pageLayout->addWidget(pageTitle_);
    pageLayout->addWidget(pageCustomer_);
    pageLayout->addWidget(overview_);
    pageLayout->addWidget(frame_);
    // Takes the spare height, so that a short page stays at the top of the area.
    pageLayout->addStretch(1);
    pageArea_->setWidget(page);
    continueTabFromClickPlace(pageArea_);
    middle->addWidget(pageArea_, 1);
    column->addLayout(middle, 1);

    buildBottomBar(workspace_);

    auto shortcut = [this](QKeyCombination keys, std::function<void()> action) {
        auto* s = new QShortcut(QKeySequence(keys), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, std::move(action));
    };
    // Each shortcut is set for both modifiers, as Qt on macOS reports the Command key as Control
    // and the Control key as Meta.
    for (Qt::KeyboardModifier mod : {Qt::ControlModifier, Qt::MetaModifier}) {
        shortcut(QKeyCombination(mod, Qt::Key_S), [this]() { saveShortcut(); });
        shortcut(QKeyCombination(mod, Qt::Key_O), [this]() { runProjectMenuAction(*this, QStringLiteral("projects")); });
        shortcut(QKeyCombination(mod, Qt::Key_N), [this]() { runProjectMenuAction(*this, QStringLiteral("new")); });
        // Return is the key of the main block, Enter the one of the number pad; Qt tells them
        // apart.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            shortcut(QKeyCombination(mod, key), [this]() {
                // refresh() disables the button during a calculation, but not this shortcut, so
                // the shortcut checks for itself.
                if (model_.calculating()) return;
                runWorkspaceAction(this, [this]() { calculateFromWorkspace(); });
            });
        }
    }

    // Every edit that ends a confirmation says so; Ctrl+Z takes it back.
    new DocumentEditWatch(model_, this);
    installWindowUndo(this);

    resize(1280, 800);
    // Last, because it writes to the widgets of both bars, to both ways of navigating and to the
    // frame.
    refresh();
}

WorkspaceScreen::~WorkspaceScreen() = default;

void WorkspaceScreen::buildTopBar(QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("topBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 12, 8);
    auto* sun = new QLabel(bar);
    sun->setPixmap(paintSunIcon(26, QColor("#f5a623")));
    row->addWidget(sun);
    title_ = new QLabel(QStringLiteral("Vantero"), bar);
    title_->setObjectName(QStringLiteral("appTitle"));
    QFont f = title_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title_->setFont(f);
    title_->setMinimumWidth(0);
    // With no minimum width and its size hint ignored, the title gives way in a narrow window
    // instead of holding the window wide.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title_, 1);
    company_ = new QLabel(bar);
    company_->setObjectName(QStringLiteral("companyName"));
    company_->setStyleSheet(QStringLiteral("color: #5b6270;"));
    row->addWidget(company_);
    row->addSpacing(12);

    auto* settings = new QToolButton(bar);
    settings->setObjectName(QStringLiteral("settingsButton"));
    settings->setIcon(appIcon(AppIcon::Settings));
    settings->setToolTip(QStringLiteral("Einstellungen"));
    settings->setAutoRaise(true);
    connect(settings, &QToolButton::clicked, this, [this]() { runProjectMenuAction(*this, QStringLiteral("settings")); });
    row->addWidget(settings);

    newProject_ = new QPushButton(QStringLiteral("Neues Projekt"), bar);
    newProject_->setObjectName(QStringLiteral("newProjectButton"));
    newProject_->setIcon(appIcon(AppIcon::NewProject));
    connect(newProject_, &QPushButton::clicked, this, [this]() { runProjectMenuAction(*this, QStringLiteral("new")); });
    row->addWidget(newProject_);

    menuButton_ = new QToolButton(bar);
    menuButton_->setObjectName(QStringLiteral("projectMenuButton"));
    menuButton_->setIcon(appIcon(AppIcon::Menu));
    menuButton_->setToolTip(QStringLiteral("Projekt & Einstellungen"));
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setAutoRaise(true);
    menu_ = new QMenu(menuButton_);
    for (const auto& entry : projectMenuEntries()) {
        QAction* action = menu_->addAction(buttonText(entry.label));
        action->setData(entry.key);
        // The slot keeps its own copy of the key, since entry ends with this step of the loop.
        const QString key = entry.key;
        connect(action, &QAction::triggered, this, [this, key]() { runProjectMenuAction(*this, key); });
        if (entry.key == QLatin1String("example")) menu_->addSeparator();
    }
    // Closes the window the way its close button does: the close waits for
    // the pending save and the backups; the input guard has handed a focused
    // field's text over when the shortcut or the menu's click arrived. The
    // window holds the action too, so its keys act while the menu is shut.
    menu_->addSeparator();
    QAction* quit = menu_->addAction(QStringLiteral("Beenden"));
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcuts({QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)),
                        QKeySequence(QKeyCombination(Qt::MetaModifier, Qt::Key_Q))});
    quit->setShortcutContext(Qt::WindowShortcut);
    addAction(quit);
    connect(quit, &QAction::triggered, this, [this]() { close(); });
    menuButton_->setMenu(menu_);
    row->addWidget(menuButton_);
    static_cast<QVBoxLayout*>(parent->layout())->addWidget(bar);
}

void WorkspaceScreen::buildBottomBar(QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 8, 16, 10);
    column->setSpacing(4);
    exportBanner_ = new ExportProgressBanner(backgroundJobRegistry(), bar);
    column->addWidget(exportBanner_);
    saveBanner_ = new SaveRefusalBanner(
        [this](const RefusalPlace& place) {
            // Set before the section is selected: the frame looks for a new jump while it shows
            // the section.
            frame_->jumpTarget()->setJumpTarget(QString::fromStdString(place.path), std::nullopt);
            selectWorkspaceSection(place.step);
        },
        bar);
    column->addWidget(saveBanner_);
    auto* row = new QHBoxLayout();
    status_ = new QLabel(bar);
    status_->setObjectName(QStringLiteral("statusText"));
    status_->setProperty(kSnackBarAreaProperty, true);
    status_->setWordWrap(true);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Room for the status and the backup's line below it, kept while either
    // comes or goes, so the bar's buttons and the page above never move.
    status_->ensurePolished();
    // Two lines and 4 pixels: a line spacing of 17 gives 38. The label was polished first, so the
    // style's font is the one measured. refresh() fits the text into the same two lines.
    status_->setFixedHeight(status_->fontMetrics().lineSpacing() * 2 + 4);
    row->addWidget(status_, 1);
    previous_ = new QPushButton(QStringLiteral("Vorheriger Schritt"), bar);
    previous_->setObjectName(QStringLiteral("previousStep"));
    previous_->setIcon(appIcon(AppIcon::Previous));
    next_ = new QPushButton(bar);
    next_->setObjectName(QStringLiteral("nextStep"));
    next_->setIcon(appIcon(AppIcon::Next));
    // The reversed direction puts the icon behind the text.
    next_->setLayoutDirection(Qt::RightToLeft);
    review_ = new QPushButton(QStringLiteral("Planung prüfen"), bar);
    review_->setObjectName(QStringLiteral("reviewStep"));
    review_->setIcon(appIcon(AppIcon::Next));
    review_->setLayoutDirection(Qt::RightToLeft);
    calculating_ = new QProgressBar(bar);
    // An empty range makes Qt show a busy indicator instead of a percentage.
    calculating_->setRange(0, 0);
    calculating_->setFixedSize(18, 18);
    calculating_->setTextVisible(false);
    calculate_ = new QPushButton(QStringLiteral("Berechnen"), bar);
    calculate_->setObjectName(QStringLiteral("calculate"));
    calculate_->setProperty("primary", true);
    calculate_->setIcon(appIcon(AppIcon::Calculate, Qt::white));
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(review_);
    row->addWidget(calculating_);
    row->addWidget(calculate_);
    column->addLayout(row);
    static_cast<QVBoxLayout*>(parent->layout())->addWidget(bar);

    connect(previous_, &QPushButton::clicked, this, [this]() { selectWorkspaceSection(sectionIndex_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this]() { selectWorkspaceSection(sectionIndex_ + 1); });
    connect(review_, &QPushButton::clicked, this, [this]() { selectWorkspaceSection(7); });
    connect(calculate_, &QPushButton::clicked, this,
            [this]() { runWorkspaceAction(this, [this]() { calculateFromWorkspace(); }); });
}

bool WorkspaceScreen::wideLayout() const { return width() >= kWideLayoutMinWidth; }

// Fits the window's parts to its width. Showing and resizing may both report the same width, and
// the repeated call returns early.
void WorkspaceScreen::applyWidth(int width) {
    if (width == appliedWidth_) return;
    appliedWidth_ = width;
    const bool wide = width >= kWideLayoutMinWidth;
    // Exactly one of the two is meant for each width: the column from kWideLayoutMinWidth on, the
    // chips below it.
    navigation_->setVisible(wide);
    chips_->setVisible(!wide);
    company_->setVisible(width >= kCompanyNameMinWidth);
    if (width >= kNewProjectLabelMinWidth) {
        newProject_->setText(QStringLiteral("Neues Projekt"));
        newProject_->setToolTip(QString());
    } else {
        // Without its label the button keeps the icon, and the tooltip takes over the words.
        newProject_->setText(QString());
        newProject_->setToolTip(QStringLiteral("Neues Projekt"));
    }
}

void WorkspaceScreen::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applyWidth(width());
}

void WorkspaceScreen::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The width is applied here as well, so the layout fits from the first showing even if no
    // resize event came before.
    applyWidth(width());
    // Only the first showing takes the focus; a later one leaves it where the user had it.
    if (!focusTaken_) {
        focusTaken_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void WorkspaceScreen::selectWorkspaceSection(int index) {
    // An index outside 0 to kSectionCount - 1 changes nothing, so the step buttons can pass
    // sectionIndex_ - 1 or + 1 without checking the ends.
    if (index < 0 || index >= kSectionCount) return;
    // A field that hands over its text on losing the focus does so here, while its page still
    // stands. The refresh below may replace that page.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    sectionIndex_ = index;
    refresh();
    // After the refresh, when the new page is in the area. The frame queues the revealing of a
    // jump, so a jump runs after this call and can still scroll to its place.
    showPageTop(pageArea_);
}

// Writes the model's present state into the window's parts and hands the section to the frame. It
// is called after a change of section, after a save awaited by the shortcut and on return from a
// full screen page, so it has to give the same picture however often it runs.
void WorkspaceScreen::refresh() {
    if (model_.projectId() != shownProjectId_) {
        // A notice about the project left goes with it; its text would stand on the next one's pages.
        if (!shownProjectId_.empty()) dropNoticeOfLeftProject(this);
        shownProjectId_ = model_.projectId();
    }
    runWorkspaceAction(this, [this]() {
        const Json& project = model_.project();
        const QStringList labels = workspaceSectionLabels(project);
        const QString customer = customerName(project);
        navigation_->update(labels, customer, sectionIndex_, isGroundProject(project));
        chips_->update(labels, sectionIndex_);
        const Json profile = model_.currentCompanyProfile();
        const Json& name = jsonAt(profile, "name");
        company_->setText(name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString());
        // value() gives an empty text for an index beyond the list, where the index operator would
        // fail.
        pageTitle_->setText(labels.value(sectionIndex_));
        pageCustomer_->setText(orNewProject(customer));

        QString status = QString::fromStdString(model_.status());
        // The second line stands only while a backup runs or after one has failed; otherwise the
        // status is alone.
        if (model_.backupRunning() || !model_.backupError().empty()) {
            status += QStringLiteral("\n") + QString::fromStdString(model_.backupStatus());
        }
        showWithinLines(status_, status, 2);
        const WorkspaceController* controller = model_.workspaceController();
        // Without a controller the banner is given an empty text, the same as for no refusal.
        saveBanner_->showRefusal(controller ? controller->saveRefusal() : std::string());
        previous_->setVisible(showsPreviousStep(sectionIndex_));
        next_->setVisible(showsNextStep(sectionIndex_));
        // The last section has no label after it, so the text is left alone there instead of
        // reading past the list.
        if (sectionIndex_ + 1 < labels.size()) next_->setText(buttonText(QStringLiteral("Weiter: ") + labels[sectionIndex_ + 1]));
        review_->setVisible(showsReviewStep(sectionIndex_));
        const bool calc = showsCalculate(sectionIndex_);
        const bool running = model_.calculating();
        calculate_->setVisible(calc);
        calculate_->setEnabled(!running);
        calculate_->setText(running ? QStringLiteral("Berechnung …") : QStringLiteral("Berechnen"));
        // The indicator goes with the button: a section without the button does not show it, even
        // while a calculation runs.
        calculating_->setVisible(calc && running);
    });
    // The overview and the page each stand on their own: one failing does
    // not keep the other from showing.
    overview_->setVisible(sectionIndex_ != 0);
    // Section 0 has an overview on its own page. The one above the pages is hidden there, and its
    // planning check is not computed.
    if (sectionIndex_ != 0) {
        runWorkspaceAction(this, [this]() {
            const bool result = model_.hasResult();
            const Json report = buildPlanningCheck(model_.project(), model_.referenceData(), model_.catalog(), result);
            overview_->update(model_.project(), result, static_cast<int>(readNumber(jsonAt(report, "errors"))));
        });
    }
    runWorkspaceAction(this, [this]() { frame_->showSection(sectionIndex_); });
}

// Runs in three stages: missing inputs end the attempt with a jump to the first of them, then the
// catalog draft has to be settled, and only then is the model asked to calculate. The outcome
// arrives in the callback, which shows the results or deals with the error.
void WorkspaceScreen::calculateFromWorkspace() {
    const std::vector<std::string> missing = missingPlanningInputs(model_.project());
    if (!missing.empty()) {
        QString joined;
        // The separator goes before each entry but the first: the inputs A and B become "A · B".
        for (std::size_t i = 0; i < missing.size(); ++i) {
            if (i > 0) joined += QStringLiteral(" · ");
            joined += QString::fromStdString(missing[i]);
        }
        const QString text = QStringLiteral("Für die Berechnung noch ergänzen: ") + joined;
        // To the field of the first missing input where it has one, else to its page's top.
        const std::string target = targetForMissingInput(model_.project(), missing.front());
        // An input without a field of its own sets no jump, but its section is still opened and
        // the message still shown.
        if (!target.empty()) {
            frame_->jumpTarget()->setJumpTarget(QString::fromStdString(target), text,
                                                missingInputsHint(QStringLiteral("Für die Berechnung noch ergänzen: "),
                                                                  missing));
        }
        // The message names all the missing inputs, the section is that of the first one.
        selectWorkspaceSection(stepForMissingInput(model_.project(), missing.front()));
        showSnackBar(this, text);
        return;
    }
    // A false ends the attempt before the model is asked for anything.
    if (!adoptCatalogDraftCosts(this, model_)) return;
    // The callback may come after the window is gone, so it holds a QPointer and checks it before
    // each use.
    QPointer<WorkspaceScreen> self(this);
    model_.recalculateProject([self](std::exception_ptr error) {
        if (!self) return;
        if (!error) {
            runWorkspaceAction(self, [self]() {
                // No error and still no result: there is nothing to show, and the user stays in
                // the section.
                if (!self->model_.hasResult()) return;
                // The result stands, so the hint of a refusal that a field
                // mended (a manual feed-in rate given) no longer holds.
                JumpTarget* jump = self->pageFrame()->jumpTarget();
                if (jump->message() && fieldMendingRefusal(jump->message()->toStdString())) {
                    jump->setJumpTarget(std::nullopt, std::nullopt);
                }
                // Section 5 is the frame's ResultsPage. The outdated hint is cleared before, so it
                // does not stand over the results.
                self->selectWorkspaceSection(5);
            });
            return;
        }
        // An error takes one of three ways: a field that mends it is offered as an action, else a
        // matching finding is opened, else the error is only shown.
        const std::optional<std::string> field = fieldMendingCalculationError(error);
        if (!field) {
            if (!self->jumpToFindingOfRefusal(error)) showErrorSnackBar(self, error);
            return;
        }
        // A refusal that one field mends leads there.
        const QString text = errorSnackBarText(error);
        const QString path = QString::fromStdString(*field);
        showSnackBarWithAction(self, text, QStringLiteral("Zur Einspeisevergütung"), [self, path, text]() {
            // The action may be chosen long after the callback has returned, so the window is
            // checked again, and path and text are held as copies.
            if (!self) return;
            self->pageFrame()->jumpTarget()->setJumpTarget(path, text);
            self->selectWorkspaceSection(kMendingSection);
        });
    });
}

// Runs a fresh planning check and looks up the finding that belongs to the refusal by its text. It
// returns true once it has opened the finding and shown the message; after false nothing has been
// shown, and the caller has to show the error.
bool WorkspaceScreen::jumpToFindingOfRefusal(std::exception_ptr error) {
    const QString text = errorSnackBarText(error);
    Json finding;
    try {
        const Json report = buildPlanningCheck(model_.project(), model_.referenceData(), model_.catalog(),
                                               model_.hasResult());
        // The search uses the same sentence the user is shown, so a finding and its refusal have
        // to agree in their wording.
        finding = findingOfRefusal(report, text.toStdString());
    } catch (...) {
        return false;  // a project the check cannot read: the refusal as it came
    }
    if (finding.is_null()) return false;
    // The finding's card, as its "Öffnen" in "Planungsprüfung" opens it.
    frame_->jumpTarget()->setJumpTarget(QString::fromStdString(valueText(jsonAt(finding, "target"))), text);
    // The finding carries its place under "target" and its section under "step". The place is set
    // first, as with any jump.
    selectWorkspaceSection(static_cast<int>(readNumber(jsonAt(finding, "step"))));
    showSnackBar(this, text);
    return true;
}

void WorkspaceScreen::saveShortcut() {
    // Waits for the pending save instead of starting one of its own, and refreshes when that is
    // done, so the status line shows how it ended.
    runWorkspaceAction(this, [this]() { model_.awaitPendingSave(workspaceActionDone(this, [this]() { refresh(); })); });
}

// Lays a page with a heading and a back button over the workspace, which stays in the stack
// underneath. The page becomes a child of the container and is deleted with it in
// popFullScreenPage(), so the caller must not keep using it after that.
void WorkspaceScreen::pushFullScreenPage(QWidget* page, const QString& title) {
    auto* container = new QWidget(stack_);
    container->setObjectName(QStringLiteral("fullScreenPage"));
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QFrame(container);
    bar->setObjectName(QStringLiteral("topBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 8);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(appIcon(AppIcon::Previous));
    back->setToolTip(QStringLiteral("Zurück"));
    back->setAutoRaise(true);
    auto* heading = new QLabel(title, bar);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    row->addWidget(back);
    row->addWidget(heading, 1);
    column->addWidget(bar);
    page->setParent(container);
    column->addWidget(page, 1);
    stack_->addWidget(container);
    stack_->setCurrentWidget(container);
    // The button takes away whichever page is current. That is its own, since only the shown
    // container can be clicked.
    connect(back, &QToolButton::clicked, this, [this]() { popFullScreenPage(); });
}

// Null means that the workspace itself is shown. Otherwise this is the container with bar and
// heading, not the page handed to pushFullScreenPage().
QWidget* WorkspaceScreen::currentFullScreenPage() const {
    QWidget* current = stack_->currentWidget();
    return current == workspace_ ? nullptr : current;
}

void WorkspaceScreen::popFullScreenPage() {
    QWidget* current = currentFullScreenPage();
    // With the workspace in front there is nothing to take away; the workspace itself is not
    // removed.
    if (!current) return;
    // removeWidget() only takes the container out of the stack. Its deletion waits for the event
    // loop, because the click on its own back button may still be running.
    stack_->removeWidget(current);
    current->deleteLater();
    // What was changed on the page just left shows in the workspace at once.
    refresh();
}

// A close passes only after startExit() has set exitAllowed_. Until then the event is ignored and
// the first one starts the exit. Further ones do nothing while exiting_ is set, so the save is not
// awaited twice and no second question appears.
void WorkspaceScreen::closeEvent(QCloseEvent* event) {
    if (exitAllowed_) {
        event->accept();
        return;
    }
    event->ignore();
    if (!exiting_) startExit();
}

// Waits for the pending save, then for the backups, then cancels the background jobs and closes.
// An error on the way leads to a question: agreeing closes the window, declining clears exiting_.
// The steps are callbacks and may outlast the window, so they hold a QPointer rather than this.
void WorkspaceScreen::startExit() {
    exiting_ = true;
    QPointer<WorkspaceScreen> self(this);
    auto closeNow = [self]() {
        if (!self) return;
        self->exitAllowed_ = true;
        // Outside the close event that started the exit.
        QTimer::singleShot(0, self.data(), [self]() {
            // This second close finds exitAllowed_ set and is accepted.
            if (self) self->close();
        });
    };
    auto ask = [self, closeNow](const QString& question) {
        if (!self) return;  // the window is gone: the program ends anyway
        const bool discard = confirmLoss(self.data(), question);
        // Checked again, since the window may have gone while the question was waiting for its
        // answer.
        if (!self) return;
        if (discard) closeNow();
        else self->exiting_ = false;
    };
    auto failed = [ask]() {
        ask(QStringLiteral("Das Projekt konnte nicht gespeichert werden. Anwendung trotzdem schließen und "
                           "ungespeicherte Änderungen verwerfen?"));
    };
    try {
        model_.awaitPendingSave([self, closeNow, failed, ask](std::exception_ptr error) {
            if (!self) return;
            // The refused save names its rule, so the user can still mend it.
            if (error) {
                return ask(QStringLiteral("Die letzten Änderungen konnten nicht gespeichert werden: ") +
                           QString::fromStdString(errorSentence(error)) + QStringLiteral(" Trotzdem beenden?"));
            }
            // The outer try covers only the call of awaitPendingSave(). A callback that runs after
            // that call has returned needs its own, or an exception would pass by the question.
            try {
                self->model_.finishBackups([self, closeNow, failed](std::exception_ptr backupError) {
                    if (!self) return;
                    if (backupError) return failed();
                    try {
                        // Only once save and backups are through, so an exit declined over either
                        // of them leaves the jobs running.
                        cancelAllBackgroundJobs();
                    } catch (...) {
                        return failed();
                    }
                    closeNow();
                });
            } catch (...) {
                failed();
            }
        });
    } catch (...) {
        // The wait could not even be started; the user is asked all the same, and exiting_ does
        // not stay set without an answer.
        failed();
    }
}

}  // namespace vantero
