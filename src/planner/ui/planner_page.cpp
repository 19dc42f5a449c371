/*
 * Drives the planner page: it builds the widgets once, then brings them up to date from a shared
 * PlannerScreenState. User actions mostly go through run(), which hands them to runPlannerEdit;
 * they change the state, and a redraw reaches the page again through the nested View. refresh()
 * then reads the state and updates the busy card, tools, check card, map, side panels and action
 * buttons in turn. The map is created after the other widgets, and built_ holds back refreshing
 * and arranging until it exists. Callbacks that may run later hold a QPointer to the page and test
 * it before touching anything.
 */
#include "planner/ui/planner_page.hpp"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "document/count_text.hpp"
#include "document/schema_version.hpp"
#include "document/planning_workflow.hpp"
#include "forms/cost_texts.hpp"
#include "geodata/address_search.hpp"
#include "geodata/outline_roofs.hpp"
#include "geodata/planner_geodata_requests.hpp"
#include "planner/address_hit_label.hpp"
#include "planner/building_model_load.hpp"
#include "planner/building_roof_adoption.hpp"
#include "planner/module_selection_actions.hpp"
#include "planner/module_settings.hpp"
#include "planner/planner_layout_jobs.hpp"
#include "planner/planner_roof_edits.hpp"
#include "planner/planner_screen_texts.hpp"
#include "planner/string_colors.hpp"
#include "planner/ui/building_check_panel.hpp"
#include "planner/ui/busy_pointer_guard.hpp"
#include "planner/ui/layout_optimization_entry.hpp"
#include "planner/ui/planner_map_area.hpp"
#include "planner/ui/planner_side_panels.hpp"
#include "planner/ui/planner_undo_notice.hpp"
#include "planner/ui/planner_widgets.hpp"
#include "planner/ui/roof_face_selection_dialog.hpp"
#include "reports/layout_surface_texts.hpp"
#include "shell/feedback.hpp"
#include "shell/field_edit_span.hpp"
#include "shell/said_edit.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/flow_layout.hpp"
#include "shell/jump_place.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/map/map_view.hpp"
#include "shell/map/tile_provider.hpp"
#include "shell/workspace_model.hpp"
#include "shell/workspace_sections.hpp"
#include "workspace/http_client.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
// Gives an empty string for a value that is not a string, so callers can pass optional JSON fields
// without testing them first.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The main area is wide only above this page width: at 880 pixels it is still stacked, at 881 the
// map and the side column stand next to each other.
constexpr int kWideThreshold = 880;
constexpr int kSideColumnWidth = 340;

// Tells whether at least one area carries a manual layout. A plan whose "roofs" is not an array
// counts as having none, which keeps the button for dropping the corrections out of the tools
// card.
bool anyManualLayout(const Json& planner) {
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return false;
    for (const Json& roof : roofs) {
        if (isPresent(roof, "manualLayout")) return true;
    }
    return false;
}

bool anyTableArea(const Json& planner) { return anyRoofHasTable(planner); }

// Builds a coloured dot with a label beside it. The colour comes without its leading "#", since
// the style sheet adds one: "ff8800" becomes "#ff8800". The radius of 6 on a 12 pixel square makes
// the dot round. The caller has to give the widget a parent; here the flow layout of the check
// card does so.
QWidget* chip(const QString& colourHex, const QString& label) {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(6);
    auto* dot = new QLabel(w);
    dot->setFixedSize(12, 12);
    dot->setStyleSheet(QStringLiteral("background: #%1; border-radius: 6px;").arg(colourHex));
    layout->addWidget(dot);
    layout->addWidget(new QLabel(label, w));
    w->setStyleSheet(QStringLiteral("QWidget { border-radius: 10px; }"));
    return w;
}

}  // namespace

// The page as the planner's state and jobs see it. It holds the page through a QPointer, so a call
// arriving after the page has gone does nothing, and stillShown() lets a job ask beforehand. The
// two undo notices also test state_, because the page creates this view before the state that
// refers to it.
class PlannerPage::View final : public PlannerView {
public:
    explicit View(PlannerPage& page) : page_(&page) {}
    void redraw() override {
        if (page_) page_->refreshInPlace();
    }
    void showError(const std::string& sentence) override {
        if (page_) showSnackBar(page_, qt(sentence));
    }
    bool stillShown() const override { return !page_.isNull(); }
    void confirmationsEnded(const std::string& sentence) override {
        if (!page_ || !page_->state_) return;
        if (!deferNotices) {
            showPlannerUndoNotice(page_, *page_->state_, qt(sentence));
            return;
        }
        // The page is the timer's context object, so Qt drops the call if the page is destroyed
        // first. The sentence is converted and captured by value, because the reference passed in
        // need not outlive this call.
        QTimer::singleShot(0, page_.data(), [page = page_, text = qt(sentence)] {
            if (page && page->state_) showPlannerUndoNotice(page, *page->state_, text);
        });
    }
    // Set while a field that goes away ends its edit: the window is taking
    // widgets down, so the notice waits for the next turn.
    bool deferNotices = false;
    void areasReplaced(const std::string& sentence, int steps) override {
        // After the edit's own notice, which a layout from the cache would
        // otherwise come before.
        if (!page_) return;
        QTimer::singleShot(0, page_.data(), [page = page_, text = qt(sentence), steps] {
            if (page && page->state_) showPlannerFollowUpNotice(page, *page->state_, text, steps);
        });
    }

private:
    QPointer<PlannerPage> page_;
};

// The order of construction matters. The view comes before the state, which takes a reference to
// it, and the state before the requests, which refer to the state. The tile provider and the
// requests share one HttpClient. build() must have made blocks_ before the undo handling is
// attached to it, and the first refresh has to wait for the map.
PlannerPage::PlannerPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    setObjectName(QStringLiteral("plannerPage"));
    WorkspaceController& controller = requirePageController(model_);
    view_ = std::make_unique<View>(*this);
    http_ = std::make_shared<HttpClient>();
    tiles_ = createPlannerTileProvider(http_, controller.supportFolder());
    fileDialog_ = std::make_shared<ShellTextFileDialog>(QPointer<QWidget>(this));
    QPointer<PlannerPage> self(this);
    // The state gets a callback that leads to section 2 instead of the openSection_ function
    // itself, so it needs to know neither the page nor the section's number. An empty openSection_
    // makes the callback do nothing.
    state_ = std::make_unique<PlannerScreenState>(controller, *view_, [self] {
        if (self && self->openSection_) self->openSection_(2);
    });
    // Without a store both host sets keep their default values, and the page is still built with
    // them.
    GeodataHosts hosts;
    MapTileHosts tileHosts;
    if (controller.hasStore()) {
        hosts = readGeodataHosts(controller.store());
        tileHosts = readMapTileHosts(controller.store());
    }
    requests_ = std::make_unique<PlannerGeodataRequests>(*state_, http_, hosts);
    // The keystrokes of a field are one step, judged when the edit ends.
    fieldEditListener_ = addFieldEditSpanListener([self](FieldEditSpanEvent event) {
        if (!self || !self->state_) return;
        if (event == FieldEditSpanEvent::Begins) {
            // Opens the span that a later end event closes. The listener is registered for the
            // page's whole life and is taken off again in the destructor by the stored handle.
            beginPlannerFieldEdit(*self->state_);
        } else if (event == FieldEditSpanEvent::Dropped) {
            // The flag is raised around this one call, so a notice that ends up in
            // confirmationsEnded() during it is put off to the next turn of the event loop. A
            // notice from an ordinary end of an edit appears at once.
            self->view_->deferNotices = true;
            endPlannerFieldEdit(*self->state_, false);
            self->view_->deferNotices = false;
        } else {
            endPlannerFieldEdit(*self->state_, true);
        }
    });
    build();
    // The map and its tools keep their own history: Ctrl+Z there is their
    // "Rückgängig" unless a said edit came after their last step. The
    // building check below is a form like the others.
    keepOwnUndo(
        blocks_,
        [self] {
            // While a layout job runs, the shortcut does nothing here. Otherwise it takes the same
            // backward step, through run(), as the toolbar's undo button.
            if (self && !self->state_->layoutBusy) {
                self->run([self] { applyUndoStep(*self->state_, UndoDirection::Backward); });
            }
        },
        [self] { return self ? currentUndoStep(*self->state_->undoHistory) : std::uint64_t{0}; });
    map_ = buildPlannerMap(*state_, tiles_, controller.mapSources(), tileHosts, this);
    // From here on resizeEvent(), arrangeMainArea() and refresh() do their work; before this they
    // return early, since map_ did not exist yet. The replacement of a dropped layout comes last,
    // because it can start a job and show messages on a page that should already be filled.
    built_ = true;
    arrangeMainArea();
    refresh();
    replaceDroppedLayout();
}

// Places modules again after a change of module discarded the earlier layout. The request comes
// from the controller, and it is acted on only if the plan still names the requested module, has
// no finished layout and has areas to place on. In any other case it is dropped without a message.
void PlannerPage::replaceDroppedLayout() {
    const std::optional<Json> request = takePlannerReplacement(state_->controller());
    if (!request) return;
    PlannerScreenState& s = *state_;
    if (!jsonEquals(jsonAt(s.planner, "moduleId"), jsonAt(*request, "moduleId")) ||
        jsonAt(s.planner, "layoutReady") == Json(true) || jsonAt(s.planner, "roofs").empty()) {
        return;
    }
    const std::string name = textOf(jsonAt(*request, "module"));
    const Json& before = jsonAt(*request, "before");
    // A missing or non-numeric earlier count is passed on as -1, which keeps "unknown" apart from
    // a true count of 0 in the text shown after placing.
    const std::int64_t count = before.is_number() ? static_cast<std::int64_t>(readNumber(before)) : -1;
    const bool adopted = jsonAt(*request, "adopted") == Json(true);
    const QPointer<PlannerPage> self(this);
    RelayoutOptions options;
    // The values for the message are captured by value because the callback can run after this
    // method has returned. The new count is read from the plan only then, so it is that of the
    // finished placement.
    options.followUp.afterPlaced = [self, name, count, adopted] {
        if (self) showSnackBar(self, qt(replacedLayoutText(name, count, placedModuleCount(self->state_->planner), adopted)));
    };
    options.followUp.afterFailed = [self, name](const std::string& sentence) {
        if (self) showSnackBar(self, qt("Modul „" + name + "“ übernommen: die gesetzten Module wurden verworfen. " + sentence));
    };
    // The options are captured by reference, which relies on run() calling the action before it
    // returns. An action that is kept for later would need its own copy.
    run([this, &options] { relayoutPlanner(*state_, options); });
}

// The listener goes first, so fields destroyed with the page no longer report an edit. After that
// a running building load is cancelled, and the requests are released while the state they refer
// to still exists.
PlannerPage::~PlannerPage() {
    // The fields going with the page judge nothing here any more.
    removeFieldEditSpanListener(fieldEditListener_);
    if (buildingLoad_) buildingLoad_->cancel();
    requests_.reset();
}

void PlannerPage::setFileDialog(std::shared_ptr<TextFileDialog> dialog) { fileDialog_ = std::move(dialog); }

// The common way in for the page's edits. A new button that changes the plan should go through
// here as well, so that it gets the same treatment by runPlannerEdit as the others.
void PlannerPage::run(const std::function<void()>& action) {
    runPlannerEdit(*state_, action);
}

// Looks a key up in the tools, the address tile and the check card, in that order, and returns the
// first match. A key used in two of these columns therefore yields the earlier one. The result is
// null if no column has the key.
QWidget* PlannerPage::toolWidget(const QString& key) const {
    for (const auto* column : {tools_.get(), addressBody_.get(), check_.get()}) {
        if (column == nullptr) continue;
        if (QWidget* w = column->find(key)) return w;
    }
    return nullptr;
}

// Creates the lasting widgets and their connections; what depends on the state is filled in by
// refresh(). The map is not made here: the side panels get a function that reads map_ when called,
// as the pointer is still unset at this point.
void PlannerPage::build() {
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(16);

    busyCard_ = new FormCard(QString(), this);
    busyCard_->setObjectName(QStringLiteral("plannerBusyCard"));
    auto* bar = new QProgressBar(busyCard_);
    // An equal minimum and maximum puts the Qt progress bar into its indeterminate form, which
    // fits a job whose length is not known.
    bar->setRange(0, 0);
    busyCard_->body()->addWidget(bar);
    busyCard_->body()->addSpacing(12);
    busyCard_->body()->addWidget(makeWrappedText(
        QStringLiteral("Module werden geprüft und platziert. Andere Arbeitsbereiche bleiben erreichbar."), busyCard_));
    root_->addWidget(busyCard_);

    blocks_ = new QWidget(this);
    auto* blocks = new QVBoxLayout(blocks_);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(16);
    root_->addWidget(blocks_);
    // The guard is attached to blocks_ and not to the page, so it concerns the tools, check card
    // and main area. The busy card and the building check lie outside blocks_.
    busyGuard_ = new BusyPointerGuard(blocks_);

    toolsCard_ = new FormCard(QStringLiteral("Standort & Werkzeuge"), blocks_);
    toolsCard_->setObjectName(QStringLiteral("plannerToolsCard"));
    toolsCard_->body()->setSpacing(12);
    tools_ = std::make_unique<KeyedColumn>(toolsCard_->body());
    blocks->addWidget(toolsCard_);

    auto* addressContent = new QWidget;
    auto* addressLayout = new QVBoxLayout(addressContent);
    addressLayout->setContentsMargins(0, 0, 0, 0);
    addressLayout->setSpacing(12);
    addressBody_ = std::make_unique<KeyedColumn>(addressLayout);
    addressTile_ = new CollapsibleGroup(QStringLiteral("plannerAddress"), QString(), addressContent);
    address_ = new QLineEdit;
    address_->setPlaceholderText(QStringLiteral("Projektadresse suchen"));
    address_->addAction(appIcon(AppIcon::Search), QLineEdit::LeadingPosition);
    // textEdited is sent for the user's own typing and not for setText(), so the refresh can write
    // the state's address into the field without this handler answering.
    connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_->addressText = text.toStdString();
    });
    connect(address_, &QLineEdit::returnPressed, this,
            [this] { run([this] { searchAddress(*state_, *requests_); }); });

    checkCard_ = new FormCard(QString(), blocks_);
    checkCard_->setObjectName(QStringLiteral("plannerCheckCard"));
    checkCard_->body()->setSpacing(8);
    check_ = std::make_unique<KeyedColumn>(checkCard_->body());
    blocks->addWidget(checkCard_);

    mainArea_ = new QWidget(blocks_);
    mainLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, mainArea_);
    mainLayout_->setContentsMargins(0, 0, 0, 0);
    mainLayout_->setSpacing(16);
    blocks->addWidget(mainArea_);

    // No scroll area of its own: the page scrolls as one, and the wheel
    // never has to choose between two of them.
    sideColumn_ = new QWidget(mainArea_);
    sideColumn_->setObjectName(QStringLiteral("plannerSideColumn"));
    sideColumn_->setFixedWidth(kSideColumnWidth);
    sideLayout_ = new QVBoxLayout(sideColumn_);
    sideLayout_->setContentsMargins(0, 0, 0, 0);
    sideLayout_->setSpacing(8);

    panels_ = new PlannerSidePanels(*state_, [this] { return map_; }, this);
    // The action row and the panels start as children of the page because their place depends on
    // the width; arrangeMainArea() puts them into the side column or below the map.
    actionRow_ = new QWidget(this);
    // Where the planning step of the roofs goes once its sources are given.
    setJumpPath(actionRow_, QStringLiteral("planner.layout"));
    auto* actions = new FlowLayout(actionRow_, 8);
    place_ = new QPushButton(QStringLiteral("Module jetzt platzieren"), actionRow_);
    place_->setIcon(appIcon(AppIcon::SectionMounting));
    adopt_ = new QPushButton(QStringLiteral("Belegung übernehmen"), actionRow_);
    adopt_->setIcon(appIcon(AppIcon::Next));
    // Its room stays while it is hidden: the button appearing after the
    // placing moves none of the panels below it.
    QSizePolicy keepRoom = adopt_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    adopt_->setSizePolicy(keepRoom);
    actions->addWidget(place_);
    actions->addWidget(adopt_);
    connect(place_, &QPushButton::clicked, this, [this] { run([this] { placeModules(); }); });
    connect(adopt_, &QPushButton::clicked, this, [this] { run([this] { adoptPlannerLayout(*state_); }); });

    buildingCheck_ = new BuildingCheckPanel(*model_.workspaceController(), this);
    root_->addWidget(buildingCheck_);
    root_->addStretch(1);
}

// Starts a new placement for the whole plan. The chosen module is looked up in the catalog by id,
// and a follow-up message is attached only when no product matches. If the catalog has no product
// array, that counts as no match.
void PlannerPage::placeModules() {
    // Without a catalog module the placed modules have the dimensions the
    // planner holds: the snack bar says which, and how to place the chosen one.
    const Json& products = jsonAt(model_.catalog(), "products");
    bool catalogModule = false;
    if (products.is_array()) {
        for (const Json& product : products) {
            catalogModule = catalogModule || jsonEquals(jsonAt(product, "id"), jsonAt(state_->planner, "moduleId"));
        }
    }
    RelayoutOptions options;
    if (!catalogModule) {
        const QPointer<PlannerPage> self(this);
        options.followUp.afterPlaced = [self] {
            if (self) showSnackBar(self, qt(placedWithoutModuleText(self->state_->planner, self->model_.project())));
        };
    }
    relayoutPlanner(*state_, options);
}

// Selects the area that a jump path names, so that its editor is on show when the jump looks for
// the field. Other paths are ignored, as are indices outside the area list. While an outline is
// being drawn the selection stays as it is.
void PlannerPage::prepareJump(const QString& path) {
    // "planner.roofs.<i>.<field>": the field stands in the editor of area i.
    static const QString prefix = QStringLiteral("planner.roofs.");
    if (!state_ || !path.startsWith(prefix) || state_->drawing) return;
    bool number = false;
    const qsizetype end = path.indexOf(QLatin1Char('.'), prefix.size());
    // For "planner.roofs.2.tilt" the prefix is 14 characters long and the next dot is at 15, so
    // one character, "2", is read. For "planner.roofs.2" there is no further dot, and the length
    // -1 makes mid() take the rest. An empty or non-numeric part leaves number false and ends the
    // jump below.
    const std::int64_t index = path.mid(prefix.size(), end < 0 ? -1 : end - prefix.size()).toLongLong(&number);
    const Json& roofs = jsonAt(state_->planner, "roofs");
    if (!number || !roofs.is_array() || index < 0 || index >= static_cast<std::int64_t>(roofs.size())) return;
    selectPlannerItem(*state_, false, index);
}

void PlannerPage::showNextStep() {
    // Once the section switch has laid the page out and scrolled it to the top.
    QTimer::singleShot(0, this, [self = QPointer<PlannerPage>(this)] {
        if (self) self->scrollToMainArea(true);
    });
}

// Scrolls the nearest enclosing scroll area so that the main area starts just below its top edge.
// The bar and the value reached are remembered, and refresh() uses them to tell whether the user
// has scrolled since. With focusStep the keyboard focus also moves to the next usable action.
void PlannerPage::scrollToMainArea(bool focusStep) {
    if (!built_ || mainArea_ == nullptr) return;
    // Carries out pending layout requests now. Without this the position measured below could
    // still be the one from before a card was shown or hidden.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (area == nullptr || area->widget() == nullptr) continue;
        constexpr int kMarginPx = 8;
        QScrollBar* bar = area->verticalScrollBar();
        const int top = mainArea_->mapTo(area->widget(), QPoint(0, 0)).y() - kMarginPx;
        // With the main area at 640 the target is 632. If the bar ends at 500, it stops there. The
        // value is read back after setting, so the later comparison uses what the bar really took
        // and not what was asked for.
        bar->setValue(std::clamp(top, bar->minimum(), bar->maximum()));
        stepBar_ = bar;
        stepValue_ = bar->value();
        // The step goes on at the adopting, else at the placing.
        for (QPushButton* next : {adopt_, place_}) {
            if (focusStep && next && next->isVisible() && next->isEnabled()) {
                next->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
        return;
    }
}

void PlannerPage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    // The layout is redone only when the width crosses the threshold, not on each step of a
    // resize. The new width is taken from the event and compared with the arrangement in use.
    if (built_ && (event->size().width() > kWideThreshold) != wide_) arrangeMainArea();
}

// Switches between the map with a side column and a single stacked column. The same widgets serve
// both forms, and adding one to the other layout moves it there, so their contents and connections
// survive the switch.
void PlannerPage::arrangeMainArea() {
    if (!built_) return;
    wide_ = width() > kWideThreshold;
    // Take every item out (the widgets stay) and lay them out afresh.
    while (mainLayout_->count() > 0) delete mainLayout_->takeAt(0);
    while (sideLayout_->count() > 0) delete sideLayout_->takeAt(0);
    if (wide_) {
        mainLayout_->setDirection(QBoxLayout::LeftToRight);
        // The map takes the window's height less 230 pixels, kept between 400 and 760. A window of
        // 900 gives 670, one of 600 would give 370 and is raised to 400, and one of 1080 would
        // give 850 and is cut to 760.
        const int height = std::clamp(window()->height() - 230, 400, 760);
        map_->setMinimumHeight(0);
        map_->setFixedHeight(height);
        // The action row heads the column, level with the top of the map,
        // so "Belegung übernehmen" is in view however long the panels grow.
        sideLayout_->addWidget(actionRow_);
        sideLayout_->addWidget(panels_);
        sideLayout_->addStretch(1);
        mainLayout_->addWidget(map_, 1, Qt::AlignTop);
        mainLayout_->addWidget(sideColumn_, 0, Qt::AlignTop);
        sideColumn_->show();
    } else {
        mainLayout_->setDirection(QBoxLayout::TopToBottom);
        map_->setFixedHeight(500);
        mainLayout_->addWidget(map_);
        mainLayout_->addWidget(actionRow_);
        mainLayout_->addWidget(panels_);
        // The map, action row and panels have moved into the main layout by now, so the side
        // column is empty and would otherwise still claim its fixed width.
        sideColumn_->hide();
    }
    panels_->show();
    actionRow_->show();
}

// Brings the page in line with the state, from the busy card down to the building check. An
// exception in one part ends the pass there and is shown as an error message, so the parts after
// it keep their earlier contents until the next refresh.
void PlannerPage::refresh() {
    if (!built_) return;
    try {
        PlannerScreenState& s = *state_;
        const Json& project = s.controller().project();
        // isHidden() reads the card's own flag. isVisible() would also be false while the page
        // itself is not on screen, and the comparison below would then see a change that did not
        // happen.
        const bool busyShown = !busyCard_->isHidden();
        busyCard_->setVisible(s.layoutBusy);
        // The busy card moves everything below it; a next step shown before
        // stays in view unless the user has scrolled since.
        if (busyShown != s.layoutBusy && stepBar_ && stepBar_->value() == stepValue_) {
            // Put off to the next turn so that the layout can take in the card's new visibility
            // first. The focus is left alone here, because the user may be typing in a field while
            // the job starts or ends.
            QTimer::singleShot(0, this, [self = QPointer<PlannerPage>(this)] {
                if (self) self->scrollToMainArea(false);
            });
        }
        if (s.layoutBusy) busyCard_->setTitle(qt(layoutStepName(project) + " wird berechnet"));
        // Typing in a field goes on while the job runs; its value places again.
        busyGuard_->setBusy(s.layoutBusy);
        refreshToolsCard();
        // The array test comes first, so the indexing with [] is reached only when the key exists.
        // refreshCheckCard() relies on this result, since it walks through the areas without
        // testing again.
        const bool roofs = jsonAt(s.planner, "roofs").is_array() && !s.planner["roofs"].empty();
        checkCard_->setVisible(roofs);
        if (roofs) refreshCheckCard();
        if (map_) map_->refresh();
        panels_->refresh();
        refreshActions();
        buildingCheck_->refresh();
    } catch (const std::exception& error) {
        showErrorSnackBar(this, error);
    }
}

// Fills the tools column between begin() and end(). The factories hold what stays the same, and
// whatever follows the state is set after them, so it is right both for a widget just made and for
// one kept from an earlier refresh.
void PlannerPage::refreshToolsCard() {
    PlannerScreenState& s = *state_;
    const Json& project = s.controller().project();
    const bool ground = isGroundProject(project);
    const bool idle = !s.drawing.has_value();
    const bool ready = jsonAt(s.planner, "layoutReady") == Json(true);
    KeyedColumn& col = *tools_;
    col.begin();

    // Toolbar.
    auto* bar = col.widget<QWidget>(QStringLiteral("toolbar"), [this] {
        auto* w = new QWidget;
        auto* flow = new FlowLayout(w, 8);
        const auto add = [&](const char* name, const QString& text, AppIcon icon, bool checkable,
                             std::function<void(bool)> action) {
            auto* b = new QPushButton(appIcon(icon), text, w);
            b->setObjectName(QString::fromUtf8(name));
            b->setCheckable(checkable);
            connect(b, &QPushButton::clicked, this, [action = std::move(action)](bool on) { action(on); });
            flow->addWidget(b);
        };
        add("scene3d", QStringLiteral("3D-Ansicht und Schatten"), AppIcon::SectionCheck, false,
            [this](bool) { run([this] { openScene3dView(*state_, this); }); });
        add("undo", QStringLiteral("Rückgängig"), AppIcon::Previous, false,
            [this](bool) { run([this] { applyUndoStep(*state_, UndoDirection::Backward); }); });
        add("redo", QStringLiteral("Wiederholen"), AppIcon::Next, false,
            [this](bool) { run([this] { applyUndoStep(*state_, UndoDirection::Forward); }); });
        // Pressing either mode button ends the other mode, so choosing modules and measuring are
        // not active together. The marked point and the module selection are cleared whether the
        // mode goes on or off.
        add("moduleMode", QString(), AppIcon::Edit, true, [this](bool on) {
            run([this, on] {
                state_->moduleMode = on;
                state_->measureMode = false;
                state_->point.reset();
                state_->selectedModules.clear();
                state_->view().redraw();
            });
        });
        // The measured points are emptied both on entering and on leaving, so a new measurement
        // does not continue from an old point.
        add("measureMode", QStringLiteral("Abstand messen"), AppIcon::Location, true, [this](bool on) {
            run([this, on] {
                state_->measureMode = on;
                state_->moduleMode = false;
                state_->point.reset();
                state_->measurePoints = Json::array();
                state_->view().redraw();
            });
        });
        return w;
    });
    // Finds a button by the object name given in the factory above. The result is used without a
    // null test, so a name changed in one place must be changed in the other too.
    const auto button = [bar](const char* name) { return bar->findChild<QPushButton*>(QString::fromUtf8(name)); };
    button("scene3d")->setEnabled(ready);
    const PlannerUndoHistory& history = *s.undoHistory;
    const auto entries = static_cast<std::int64_t>(history.entries.size());
    // The index marks the current entry of the history. With 3 entries and index 2 one can go back
    // but not forward; at index 0 it is the other way round. An empty history with index 0 leaves
    // both buttons disabled.
    button("undo")->setEnabled(history.index >= 1);
    button("redo")->setEnabled(history.index + 1 < entries);
    QPushButton* moduleChip = button("moduleMode");
    moduleChip->setText(ground && anyTableArea(s.planner) ? QStringLiteral("Module / Tische auswählen")
                                                          : QStringLiteral("Module auswählen"));
    // A checkable button has already toggled itself when clicked is sent, so the state is written
    // back here and decides in the end. setChecked() does not send clicked, so this starts no new
    // action.
    moduleChip->setChecked(s.moduleMode);
    moduleChip->setEnabled(idle && ready);
    QPushButton* measureChip = button("measureMode");
    measureChip->setChecked(s.measureMode);
    measureChip->setEnabled(idle);

    if (s.measureMode) keyedHint(col, QStringLiteral("measureHint"), qt(measuringHintText(s.measurePoints)));

    // Module selection bar.
    if (s.moduleMode) {
        keyedHint(col, QStringLiteral("selectionHint"), qt(moduleSelectionHint(s, ground)));
        auto* row = col.widget<QWidget>(QStringLiteral("selectionRow"), [this] {
            auto* w = new QWidget;
            auto* flow = new FlowLayout(w, 12);
            // Connects a number field directly to one of the state's optional distances. The
            // pointer leads into the state, so the state has to outlive the field. An emptied
            // field gives no value and not 0, and invalid input also clears the distance, so an
            // earlier number is not used for a shift by mistake.
            const auto field = [&](const char* name, const QString& label, std::optional<double>* target) {
                GermanNumberField::Config config;
                config.label = label;
                config.value = *target ? Json(**target) : Json();
                config.identity = QString::fromUtf8(name);
                auto* f = new GermanNumberField(config, w);
                f->setObjectName(QString::fromUtf8(name));
                f->setFixedWidth(190);
                f->onChanged = [target](const Json& v) {
                    *target = v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt;
                };
                f->onInvalid = [target] { target->reset(); };
                flow->addWidget(f);
            };
            field("shiftAlong", QStringLiteral("Seitlich verschieben (m)"), &state_->shiftAlongRow);
            field("shiftAcross", QStringLiteral("Quer zur Reihe (m)"), &state_->shiftAcrossRows);
            const auto add = [&](const char* name, const QString& text, bool flat, std::function<void()> action) {
                auto* b = new QPushButton(text, w);
                b->setObjectName(QString::fromUtf8(name));
                b->setFlat(flat);
                connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
                flow->addWidget(b);
            };
            add("shift", QStringLiteral("Gruppe verschieben"), false,
                [this] { run([this] { shiftSelectedModules(*state_); }); });
            add("exclude", QString(), false, [this] { run([this] { excludeSelectedModules(*state_); }); });
            add("selectAll", QStringLiteral("Alle Module dieser Fläche"), true,
                [this] { run([this] { selectAllModulesOfArea(*state_); }); });
            return w;
        });
        // With an obstacle selected there is no area to ask, so the wording falls back to modules.
        // Tables are named only for a ground project whose selected area has one.
        const Json* item = s.obstacle ? nullptr : selectedPlannerItem(s);
        const bool tables = ground && item != nullptr && roofHasTable(*item);
        auto* exclude = row->findChild<QPushButton*>(QStringLiteral("exclude"));
        exclude->setText(tables ? QStringLiteral("Ausgewählte Tische ausschließen")
                                : QStringLiteral("Ausgewählte Module ausschließen"));
        exclude->setEnabled(!s.selectedModules.empty());
        row->findChild<QPushButton*>(QStringLiteral("shift"))->setEnabled(!s.selectedModules.empty());
    }

    // This button is present only while there are corrections to lose. It places anew with
    // dropManual set, whereas the ordinary placing button leaves that option at its default.
    if (anyManualLayout(s.planner)) {
        keyedButton(col, QStringLiteral("dropManual"),
                    QStringLiteral("Manuelle Korrekturen verwerfen und Raster neu aufbauen"), true,
                    [this] { run([this] { relayoutPlanner(*state_, {.dropManual = true}); }); }, true);
    }

    // The factory returns the tile made in build() and not a new one, so the address field inside
    // keeps its text, focus and connections from one refresh to the next.
    col.take(QStringLiteral("addressTile"), [this] { return addressTile_; });
    refreshAddressTile(ground);

    if (!s.plannerMessage.empty()) keyedText(col, QStringLiteral("message"), qt(s.plannerMessage));
    col.end();
}

// Fills the address tile: search field, request buttons, hits, progress, map background and the
// block for the chosen building. Ground projects get the search and the background choice but no
// buttons for loading building data.
void PlannerPage::refreshAddressTile(bool ground) {
    PlannerScreenState& s = *state_;
    addressTile_->setTitle(
        buttonText(ground ? QStringLiteral("Adresse & Karten") : QStringLiteral("Adresse, Gebäude & Karten")));
    addressTile_->setSubtitle(ground ? QStringLiteral("Standort suchen, Kartenhintergrund wählen")
                                     : QStringLiteral("Standort suchen, Dachmodelle laden, Kartenhintergrund wählen"));
    KeyedColumn& col = *addressBody_;
    col.begin();
    col.take(QStringLiteral("address"), [this] { return address_; });
    // A field with the focus is left alone, as setText() would move the cursor while the user
    // types. Equal text is not set again either.
    if (!address_->hasFocus() && address_->text() != qt(s.addressText)) address_->setText(qt(s.addressText));

    const bool free = !s.geodataBusy;
    std::vector<RowButton> buttons;
    buttons.push_back({QStringLiteral("Adresse suchen"), free,
                       [this] { run([this] { searchAddress(*state_, *requests_); }); }});
    if (!ground) {
        // The building actions need the map's centre, so besides an idle request queue they wait
        // for mapReady. The address search needs only the former.
        const bool mapFree = free && s.mapReady;
        buttons.push_back({QStringLiteral("Gebäude im Kartenausschnitt laden"), mapFree, [this] {
                               run([this] {
                                   const GeoPoint c = map_->map().camera().center();
                                   loadBuildingOutlines(*state_, *requests_, LatLng{c.latDeg, c.lonDeg});
                               });
                           }});
        buttons.push_back({QStringLiteral("3D-Dachflächen laden"), mapFree, [this] { startBuildingLoad(false); }});
        buttons.push_back({QStringLiteral("3D-Datei importieren"), mapFree, [this] { startBuildingLoad(true); }});
    }
    keyedButtonRow(col, QStringLiteral("geodataButtons"), buttons);

    const Json& hits = s.addressHits;
    if (hits.is_array()) {
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const QString label = qt(formatAddressHit(hits[i]));
            // The hit is copied because the button's action runs later, when the list of hits may
            // already have been replaced. The request generation in the key keeps a button of an
            // earlier search from being taken for a new hit with the same label.
            const Json hit = hits[i];
            keyedButton(col, QStringLiteral("hit:%1:").arg(s.geodataRequestGeneration) + label, label, true,
                        [this, hit] {
                            QPointer<PlannerPage> self(this);
                            confirmSiteChangeForAddressHit(*state_, hit, [self](const std::string& message) {
                                return self && confirmLoss(self, qt(message));
                            });
                        },
                        true);
        }
    }
    if (s.geodataBusy) {
        col.widget<QProgressBar>(QStringLiteral("geodataProgress"), [] {
            auto* bar = new QProgressBar;
            bar->setRange(0, 0);
            return bar;
        });
    }
    // The three fixed choices come first, followed by one entry for each source configured in the
    // controller. The first string of a pair is the key kept in the state, the second is the text
    // shown.
    std::vector<std::pair<QString, QString>> backgrounds = {
        {QStringLiteral("esri"), QStringLiteral("Luftbild · Esri")},
        {QStringLiteral("osm"), QStringLiteral("Straßenkarte · OpenStreetMap")},
        {QStringLiteral("none"), QStringLiteral("Ohne Kartenhintergrund")}};
    const Json& sources = s.controller().mapSources();
    if (sources.is_array()) {
        for (const Json& source : sources) {
            backgrounds.emplace_back(qt(textOf(jsonAt(source, "key"))),
                                     QStringLiteral("Luftbild · ") + qt(textOf(jsonAt(source, "name"))));
        }
    }
    keyedCombo(col, QStringLiteral("background"), QStringLiteral("Kartenhintergrund"), backgrounds,
               qt(s.mapBackgroundKey), [this](const QString& key) {
                   // Choosing a background also clears the planner's message before the redraw, so
                   // a message about the earlier background does not stay beside the new one.
                   run([this, key] {
                       state_->mapBackgroundKey = key.toStdString();
                       state_->plannerMessage.clear();
                       state_->view().redraw();
                   });
               });
    refreshBuildingBlock(col);
    keyedText(col, QStringLiteral("note"),
              ground ? QStringLiteral("Adresssuche und Karten benötigen Internet. Übertragen werden Suchadresse bzw. "
                                      "Kartenausschnitt. Grundstücksdateien werden lokal eingelesen.")
                     : QStringLiteral("Adresssuche, Karten und 3D-Abruf benötigen Internet. Übertragen werden "
                                      "Suchadresse bzw. Kartenausschnitt. 3D-Abruf: Baden-Württemberg und NRW; "
                                      "CityGML-Dateien lassen sich auch offline importieren."),
              true);
    col.end();
}

// Shows the chosen building and the ways to adopt its roofs. A building with an array of roofs
// gets the 3D adoption, one without gets the two proposals from its outline. shownBuildingKey_
// outlives the selection, which is how the empty room is kept after adopting.
void PlannerPage::refreshBuildingBlock(KeyedColumn& col) {
    PlannerScreenState& s = *state_;
    // The chosen building with its adopting buttons keeps its room once its
    // roofs are taken over (the block hidden), so nothing below it moves
    // under the hand; the next search or load gives the room back.
    const QString generation = QStringLiteral("building:%1:").arg(s.geodataRequestGeneration);
    // For generation 4 and id "B7" the key is "building:4:B7", or "building:4:B7:3d" once roofs
    // are there, so the block is built anew when the 3D data arrives. After the selection ends the
    // key stays while the generation is 4 and is cleared at 5. The colon after the number keeps
    // "building:1:" from matching a key of generation 12.
    if (s.selectedBuilding) {
        shownBuildingKey_ = generation + qt(textOf(jsonAt(*s.selectedBuilding, "id"))) +
                            (jsonAt(*s.selectedBuilding, "roofs").is_array() ? QStringLiteral(":3d") : QString());
    } else if (!shownBuildingKey_.startsWith(generation)) {
        shownBuildingKey_.clear();
    }
    if (shownBuildingKey_.isEmpty()) return;
    // The factory reads selectedBuilding without a test, so it may run only while a building is
    // selected. The third argument says whether that is so; without a selection the block merely
    // holds its room.
    QWidget* block = keyedKeptRoom(col, shownBuildingKey_, s.selectedBuilding.has_value(), [this, &s] {
        const Json& building = *s.selectedBuilding;
        auto* w = new QWidget;
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        const auto button = [this](QWidget* parent, const QString& text, std::function<void()> action) {
            auto* b = new QPushButton(buttonText(text), parent);
            connect(b, &QPushButton::clicked, this, [this, action = std::move(action)] { run(action); });
            return b;
        };
        if (jsonAt(building, "roofs").is_array()) {
            layout->addWidget(makeWrappedText(
                qt(countText(building["roofs"].size(), "erkannte Dachfläche", "erkannte Dachflächen") + " · ") +
                    qt(textOf(jsonAt(building, "id"))),
                w));
            const Json& warnings = jsonAt(building, "warnings");
            if (warnings.is_array() && !warnings.empty()) {
                std::string joined;
                for (const Json& warning : warnings) {
                    if (!joined.empty()) joined += ' ';
                    joined += textOf(warning);
                }
                layout->addWidget(new HintBox(qt(joined), w));
            }
            layout->addWidget(button(w, QStringLiteral("3D-Dachflächen übernehmen"), [this] {
                                  // The chooser lives on the stack and is gone after this action,
                                  // so choosing the faces has to be finished when
                                  // chooseRoofFacesFromBuilding() returns.
                                  DialogRoofFaceChooser chooser{QPointer<QWidget>(this)};
                                  chooseRoofFacesFromBuilding(*state_, chooser);
                              }),
                              0, Qt::AlignLeft);
        } else {
            auto* row = new QWidget(w);
            auto* flow = new FlowLayout(row, 8);
            flow->addWidget(button(row, QStringLiteral("Satteldach vorschlagen"),
                                   [this] { adoptOutlineRoofs(*state_, false); }));
            flow->addWidget(button(row, QStringLiteral("Als Flachdach übernehmen"),
                                   [this] { adoptOutlineRoofs(*state_, true); }));
            layout->addWidget(row);
        }
        return w;
    });
    const bool idle = !s.drawing.has_value();
    // Set on each refresh and not in the factory, because drawing can begin or end while the same
    // block stays in place.
    if (block)
        for (QPushButton* b : block->findChildren<QPushButton*>()) b->setEnabled(idle);
}

// Starts loading building models, either by request for the map's centre or from a file. A load
// still running is cancelled first, so two loads do not write into the state side by side.
void PlannerPage::startBuildingLoad(bool fromFile) {
    run([this, fromFile] {
        if (buildingLoad_ && !buildingLoad_->ended()) buildingLoad_->cancel();
        BuildingModelLoadContext context;
        context.http = http_;
        const GeoPoint c = map_->map().camera().center();
        context.mapCentre = LatLng{c.latDeg, c.lonDeg};
        // The context gets a plain pointer; ownership stays with fileDialog_.
        context.fileDialog = fileDialog_.get();
        QPointer<PlannerMapArea> map(map_);
        // The load may ask for the camera after this method has returned, so the map is held
        // through a QPointer and tested on each call. The points are converted because the map
        // view uses its own coordinate type.
        context.fitCamera = [map](const std::vector<LatLng>& points, int marginPx, double maxZoom) {
            if (!map) return;
            std::vector<GeoPoint> geo;
            for (const LatLng& p : points) geo.push_back({p.lat, p.lng});
            map->map().fitTo(geo, marginPx, maxZoom);
        };
        buildingLoad_ = loadBuildingModels(*state_, fromFile, context);
    });
}

// Fills the check card with the summary, the string assignment and the sources of the areas. It
// expects "roofs" to be a non-empty array, which refresh() tests before calling it.
void PlannerPage::refreshCheckCard() {
    PlannerScreenState& s = *state_;
    const Json& project = s.controller().project();
    const bool ground = isGroundProject(project);
    checkCard_->setTitle(ground ? QStringLiteral("Flächenprüfung") : QStringLiteral("Dachprüfung"));
    KeyedColumn& col = *check_;
    col.begin();
    keyedText(col, QStringLiteral("summary"), qt(areaCheckSummary(s.planner)));
    const bool ready = jsonAt(s.planner, "layoutReady") == Json(true);
    // Strings are asked for only with a finished layout. Without one the list is empty, and the
    // text says that the assignment is still open.
    const Json strings = ready ? selectedStringDesigns(project) : Json::array();
    const bool none = !strings.is_array() || strings.empty();
    keyedText(col, QStringLiteral("strings"),
              none ? QStringLiteral("Stringzuordnung offen. Unter Verschaltung eine gültige Geräteauslegung übernehmen.")
                   : QStringLiteral("Farbige Modulränder zeigen die Stringzuordnung: Zuordnungsvorschlag, keine "
                                    "Leitungswege."));
    if (!none) {
        // The key is made of what the chips show: id, module count and colour of each string. A
        // string "A" with 12 modules adds "|A12" and its colour. If one of these changes, the key
        // is a different one and the chips are built again; otherwise the same key is asked for.
        QString signature = QStringLiteral("chips");
        for (const Json& string : strings) {
            signature += QStringLiteral("|") + qt(textOf(jsonAt(string, "id"))) +
                         QString::number(jsonAt(string, "moduleIndices").size()) + qt(stringColorHex(string));
        }
        col.widget<QWidget>(signature, [&] {
            auto* w = new QWidget;
            auto* flow = new FlowLayout(w, 8);
            for (const Json& string : strings) {
                const Json& indices = jsonAt(string, "moduleIndices");
                flow->addWidget(chip(qt(stringColorHex(string)),
                                     qt(textOf(jsonAt(string, "id")) + " · " +
                                        countText(indices.is_array() ? indices.size() : 0, "Modul", "Module"))));
            }
            return w;
        });
    }
    // Sources tile.
    const QString kind = qt(describeSurfaceKind(project));
    auto* tile = col.widget<CollapsibleGroup>(QStringLiteral("sources"), [] {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(makeWrappedText(QString(), content));
        return new CollapsibleGroup(QStringLiteral("plannerSources"), QString(), content);
    });
    // The ending "n" forms the German plural, so the kind must be a word that takes it:
    // "Dachfläche" gives "Quellen und Prüfstatus der Dachflächen".
    tile->setTitle(QStringLiteral("Quellen und Prüfstatus der ") + kind + QStringLiteral("n"));
    QStringList entries;
    for (const Json& roof : s.planner["roofs"]) {
        // Names and source lines are escaped before they go into the rich text, so a "<" in a name
        // is shown as a character. The line breaks are replaced after the escaping, since the
        // other order would turn the inserted "<br>" into visible text.
        entries << QStringLiteral("<b>%1</b><br>%2")
                       .arg(qt(textOf(jsonAt(roof, "name"))).toHtmlEscaped(),
                            qt(roofSourceLine(roof)).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    }
    auto* text = tile->content()->findChild<QLabel*>();
    text->setTextFormat(Qt::RichText);
    const QString html = entries.join(QStringLiteral("<br><br>"));
    // The text is compared first, so a refresh without changes does not lay the label out again.
    if (text->text() != html) text->setText(html);
    col.end();
}

// Placing needs at least one area, no drawing in progress and no running job. Adopting appears
// only with a finished layout, and while drawing or placing it stays visible but disabled.
void PlannerPage::refreshActions() {
    PlannerScreenState& s = *state_;
    const bool idle = !s.drawing.has_value();
    const bool roofs = jsonAt(s.planner, "roofs").is_array() && !s.planner["roofs"].empty();
    const bool ready = jsonAt(s.planner, "layoutReady") == Json(true);
    place_->setEnabled(idle && roofs && !s.layoutBusy);
    adopt_->setVisible(ready);
    adopt_->setEnabled(idle && !s.layoutBusy);
}

}  // namespace vantero
