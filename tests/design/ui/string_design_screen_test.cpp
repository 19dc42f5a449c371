// The string design screen offscreen over a started workspace: the main
// path from the module choice to the adopted card with its sketch, the
// busy state, refreshing in place, the result and adopted cards, the
// inverter requirements card and the battery selection card; on a ground
// park the park card in their place.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <functional>

#include "design/electrical_selection.hpp"
#include "design/electrical_yield_settings.hpp"
#include "design/park_string_check.hpp"
#include "design/string_design.hpp"
#include "design/string_design_screen_state.hpp"
#include "design/string_design_workspace.hpp"
#include "design/ui/battery_selection_card.hpp"
#include "design/ui/park_design_card.hpp"
#include "design/ui/string_design_cards.hpp"
#include "design/ui/string_design_screen.hpp"
#include "electrician_plan/ui/inverter_requirements_card.hpp"
#include "shell/controller_model.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/feedback.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/outcome_view.hpp"
#include "support/park_fixtures.hpp"
#include "support/test_application.hpp"

namespace vantero {
namespace {

// The argument count and array are static because a QApplication refers to them for its whole
// life. The static pointer makes later calls do nothing, so fixtures and the plain TEST cases can
// both call this first without knowing who ran before them. It has to run before any widget is
// built.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "test_design_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) app = vantero::test::newTestApplication(argc, argv);
}

// Three rounds, because a handler run in one round may post events that need the next. Widgets
// given to deleteLater() are flushed by hand, since processEvents() does not deliver their
// deletion here. Pointers to cards the page has replaced are therefore dead after this call and
// must be looked up again.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends one key press per character, with key code 0 and the character as the event's text, so the
// line edit takes it as typing and not as setText(). Text goes in at the cursor or over the
// selection, so callers select everything first to replace a value. Nothing is committed: a number
// field still needs finishEdit().
void typeText(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// Acts as a user's pick by emitting activated() with the index of the matching entry; the combo
// box's own index is not set here, so what it shows afterwards comes from the handlers. A value
// that is not among the entries emits nothing, and the test then fails at a later expectation.
void choose(LabelledCombo* combo, const QString& value) {
    // The entries are read again on every pass, because the handler of the emitted signal may
    // refresh the combo and replace them.
    for (int i = 0; i < static_cast<int>(combo->entries().size()); ++i) {
        if (combo->entries()[i].first == value) emit combo->comboBox()->activated(i);
    }
}

QStringList entryValues(LabelledCombo* combo) {
    QStringList values;
    for (const auto& [value, label] : combo->entries()) values << value;
    return values;
}

// Filters by visibility relative to root, so the result does not depend on root itself being on
// screen. The default null name matches children of any name.
template <typename W>
QList<W*> shown(QWidget* root, const QString& name = QString()) {
    QList<W*> found;
    for (W* w : root->findChildren<W*>(name)) {
        if (w->isVisibleTo(root)) found << w;
    }
    return found;
}

// Puts the screen over the workspace the base fixture starts. A test calls open(), or builds the
// screen itself when it needs a scroll area, acts through the widgets, and calls finishRun() after
// starting a run. Project changes reach the screen through the model's listener, as they would in
// the application.
class StringDesignScreenTest : public test::StringDesignWorkspace {
protected:
    std::unique_ptr<ControllerModel> model;
    // Borrowed pointer to the controller, which is handed to the model in SetUp(). Use this one in
    // tests, since the base fixture's `controller` has been moved from; it must not be used once
    // the model is gone.
    WorkspaceController* c = nullptr;
    std::unique_ptr<StringDesignScreen> screen;
    // Section numbers the screen asked to open, in order. Tests compare the whole vector, so an
    // unexpected extra request fails too.
    std::vector<int> opened;
    WorkspaceModel::ListenerId listener = 0;

    // The order matters: the application has to exist before any widget, the base fixture has to
    // create the controller before its pointer is taken, and the pointer has to be taken before
    // the move.
    void SetUp() override {
        ensureApplication();
        StringDesignWorkspace::SetUp();
        c = controller.get();
        model = std::make_unique<ControllerModel>(std::move(controller));
        // The page frame refreshes its page on every notification.
        listener = model->addListener([this] {
            // The member is read at the time of the notification, so the one listener serves
            // whichever screen is open and does nothing before open() or after screen.reset().
            if (screen) screen->refresh();
        });
    }
    // Takes things down against the order of their use. A run still going is finished while its
    // screen exists, then the listener goes so that no notification reaches a dying screen, then
    // the screen, which was built on a reference to the model, and after that the model.
    void TearDown() override {
        if (screen && screen->state()) dispatcher->runUntil([this] { return !screen->state()->busy(); });
        model->removeListener(listener);
        screen.reset();
        model.reset();
        StringDesignWorkspace::TearDown();
    }
    // Opens a fresh screen on the current project. Assigning over an open screen builds the new
    // one before the old one is destroyed; a test that means to leave the page first calls
    // screen.reset() itself.
    void open() {
        screen = std::make_unique<StringDesignScreen>(*model, [this](int section) { opened.push_back(section); });
        screen->resize(1280, 2400);
        screen->show();
        settle();
    }
    // Drives the dispatcher until the state is no longer busy, then lets the page rebuild. A
    // failed ASSERT leaves this helper and not the calling test, which goes on with its own
    // checks.
    void finishRun() {
        ASSERT_TRUE(dispatcher->runUntil([this] { return !screen->state()->busy(); }));
        settle();
    }
};

TEST_F(StringDesignScreenTest, ChooseRunAdoptAndSeeTheSketch) {
    open();
    EXPECT_TRUE(screen->noLayoutHint()->isHidden());
    EXPECT_EQ(entryValues(screen->moduleChoice()), QStringList{QStringLiteral("mod-400")});
    EXPECT_FALSE(screen->pushModuleButton()->isEnabled());
    choose(screen->moduleChoice(), QStringLiteral("mod-400"));
    EXPECT_EQ(screen->moduleChoice()->currentValue(), QStringLiteral("mod-400"));
    EXPECT_TRUE(screen->pushModuleButton()->isEnabled());

    // The busy state is checked straight after the click, with no event processing between, so the
    // screen has to switch its text, lock its controls and show the progress within the click
    // itself. The run is completed in finishRun().
    screen->runButton()->click();
    EXPECT_EQ(screen->runButton()->text(), QStringLiteral("Vorschläge werden berechnet …"));
    for (QWidget* w : {static_cast<QWidget*>(screen->runButton()), static_cast<QWidget*>(screen->moduleChoice()),
                       static_cast<QWidget*>(screen->optionField("minCellTemp")->lineEdit()),
                       static_cast<QWidget*>(screen->phasesChoice()), static_cast<QWidget*>(screen->hybridBox()),
                       static_cast<QWidget*>(screen->requirementsCard()->brandChoice())}) {
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    }
    EXPECT_TRUE(screen->progress()->isVisibleTo(screen.get()));
    finishRun();
    EXPECT_TRUE(screen->errorHint()->isHidden()) << screen->errorHint()->text().toStdString();
    // The doubled ampersand is Qt's way to write a literal one in a button text, where a single
    // one would mark a shortcut key; text() returns it doubled.
    EXPECT_EQ(screen->runButton()->text(), QStringLiteral("Verschaltung && Wechselrichter vorschlagen"));
    ASSERT_NE(screen->resultCards(), nullptr);
    const QList<CollapsibleGroup*> tiles = screen->resultCards()->findChildren<CollapsibleGroup*>("proposalTile");
    ASSERT_FALSE(tiles.isEmpty());
    // The header holds several lines, the first being the number of units and the device name; the
    // prefix check leaves the figures below it open.
    EXPECT_TRUE(tiles[0]->header()->text().startsWith(QStringLiteral("1 × Gerät a\n")))
        << tiles[0]->header()->text().toStdString();
    EXPECT_FALSE(tiles[0]->isOpen());
    tiles[0]->setOpen(true);
    auto* adopt = tiles[0]->findChild<QPushButton*>(QStringLiteral("adoptProposal"));
    ASSERT_NE(adopt, nullptr);
    EXPECT_EQ(adopt->text(), QStringLiteral("Verschaltung übernehmen"));
    adopt->click();
    // Adopting retires the result cards, so `tiles` and `adopt` must not be touched from here on.
    // The next checks start again from the screen.
    settle();

    EXPECT_TRUE(isElectricalSelectionCurrent(c->project()));
    EXPECT_EQ(screen->resultCards(), nullptr);
    ASSERT_NE(screen->adoptedCard(), nullptr);
    EXPECT_EQ(screen->adoptedCard()->findChild<QLabel*>(QStringLiteral("adoptedTitle"))->text(),
              QStringLiteral("1 × Gerät a"));
    const QList<StringSketchView*> sketches = shown<StringSketchView>(screen->adoptedCard());
    ASSERT_EQ(sketches.size(), 1);
    EXPECT_EQ(sketches[0]->height(), 300);
    // The sketch and the table below must both show as many strings as the adopted record holds,
    // so neither may keep a list of its own from the proposal.
    EXPECT_EQ(sketches[0]->strings().size(), c->project()["electrical"]["selected"]["strings"].size());
    auto* table = screen->adoptedCard()->findChild<QTableWidget*>(QStringLiteral("stringsTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), static_cast<int>(c->project()["electrical"]["selected"]["strings"].size()));
    // Columns count from 0, so this is the sixth one.
    EXPECT_EQ(table->horizontalHeaderItem(5)->text(), QStringLiteral("MPP heiß / kalt"));
    // No autosave delay is passed before this read, unlike in
    // TheChoicesSurviveLeavingThePageAndReopening: an adoption has to be in the store by the time
    // the page has settled.
    const std::optional<Json> stored = storedProject(c->projectId());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["electrical"]["selected"]["inverter"]["id"], "a");

    // Saves a picture when the environment variable names a directory; without it the step is
    // skipped, and no expectation depends on it.
    const QString dir = qEnvironmentVariable("VANTERO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) screen->grab().save(QDir(dir).filePath(QStringLiteral("string-design-adopted.png")));

    // A refresh with nothing changed rebuilds neither card.
    const int adoptedBuilds = screen->adoptedBuilds();
    // The counters are taken after the page has settled and compared right after the notification,
    // which reaches refresh() through the fixture's listener. A rebuild here would cost the user
    // focus and opened groups on every unrelated change.
    const int resultBuilds = screen->resultBuilds();
    c->markProjectChanged(false);
    EXPECT_EQ(screen->adoptedBuilds(), adoptedBuilds);
    EXPECT_EQ(screen->resultBuilds(), resultBuilds);

    screen->adoptedCard()->findChild<QPushButton*>(QStringLiteral("openSystem"))->click();
    EXPECT_EQ(opened, std::vector<int>{3});
    screen->adoptedCard()->findChild<QPushButton*>(QStringLiteral("removeProposal"))->click();
    settle();
    EXPECT_EQ(screen->adoptedCard(), nullptr);
    // Removing leaves the key in place with a null value. Readers of the project therefore have to
    // treat a null "electrical" like a missing one, which is why other checks use isPresent() and
    // not contains().
    EXPECT_TRUE(c->project().contains("electrical"));
    EXPECT_TRUE(c->project()["electrical"].is_null());
}

TEST_F(StringDesignScreenTest, RunningWithoutAModuleShowsTheHint) {
    open();
    screen->runButton()->click();
    settle();
    EXPECT_FALSE(screen->errorHint()->isHidden());
    EXPECT_EQ(screen->errorHint()->text(), QString::fromUtf8(kChooseModuleFirst));
    EXPECT_FALSE(screen->state()->busy());
    // An empty queue shows that the click was refused before any work was dispatched, not that a
    // run started and ended quickly.
    EXPECT_EQ(dispatcher->queued(), 0u);
}

TEST_F(StringDesignScreenTest, AModuleIdOfAnotherCategoryShowsNoChoiceButCanBePushed) {
    // "a" is the id of the inverter article, so the project names an article that exists in the
    // catalog but is not among the module entries.
    c->project()["planner"]["moduleId"] = "a";
    c->markProjectChanged(false);
    open();
    // The combo stays without a selection; falling back to the first entry would show "mod-400" as
    // chosen while the project says something else.
    EXPECT_EQ(screen->moduleChoice()->comboBox()->currentIndex(), -1);
    // The button follows the presence of an id, not its validity. The category is checked when the
    // push is made, and a failed push neither changes the planner nor opens a section.
    EXPECT_TRUE(screen->pushModuleButton()->isEnabled());
    // The inverter is no module: the push fails and the planner stays.
    const Json planner = c->project()["planner"];
    screen->pushModuleButton()->click();
    EXPECT_EQ(c->project()["planner"], planner);
    EXPECT_TRUE(opened.empty());
}

TEST_F(StringDesignScreenTest, PushingTheModuleOpensThePlannerWithoutLayout) {
    open();
    choose(screen->moduleChoice(), QStringLiteral("mod-400"));
    screen->pushModuleButton()->click();
    settle();
    EXPECT_EQ(opened, std::vector<int>{1});
    EXPECT_FALSE(isPresent(c->project(), "roof"));
    // The hint was hidden on opening in the first test and appears here, since the project has a
    // pushed module but still no roof.
    EXPECT_FALSE(screen->noLayoutHint()->isHidden());
}

TEST_F(StringDesignScreenTest, AnOptionFieldKeepsItsTextAcrossRefreshes) {
    open();
    GermanNumberField* field = screen->optionField("minCellTemp");
    // With no stored choice the field starts from the default option, -15.
    EXPECT_EQ(field->text(), QStringLiteral("-15"));
    EXPECT_EQ(field->width(), 300);
    field->lineEdit()->selectAll();
    typeText(field->lineEdit(), QStringLiteral("-2"));
    c->markProjectChanged(false);  // a notification while the planner types
    EXPECT_EQ(field->text(), QStringLiteral("-2"));
    // Typing leaves the option alone; finishEdit() is what turns the text into a number. Until
    // then the refresh above must not write the stored -15 back over the half-typed text.
    field->finishEdit();
    EXPECT_EQ(screen->state()->options()["minCellTemp"], -2.0);

    // Emptied: null, and the next run names the option.
    field->lineEdit()->selectAll();
    field->lineEdit()->del();
    field->finishEdit();
    // An emptied field is stored as null and does not fall back to -15, so the missing value stays
    // visible to the user and to the run.
    EXPECT_TRUE(screen->state()->options()["minCellTemp"].is_null());
    choose(screen->moduleChoice(), QStringLiteral("mod-400"));
    // A module is chosen first, because without one the run would stop at the hint to choose a
    // module and the option would not be named.
    screen->runButton()->click();
    finishRun();
    EXPECT_EQ(screen->errorHint()->text(),
              QStringLiteral("Minimale Zelltemperatur: gültige Zahl von −50 bis 25 erforderlich."));
}

// Every choice of the page is stored as it is made: leaving the page and
// opening the stored project again shows each of them.
TEST_F(StringDesignScreenTest, TheChoicesSurviveLeavingThePageAndReopening) {
    // The catalog is replaced before open(), so the battery card is built with the battery and a
    // rule for the pair already there.
    useCatalog(Json::array({module, inverter, battery}), Json::array({compatibilityRule()}));
    open();
    GermanNumberField* cold = screen->optionField("minCellTemp");
    cold->lineEdit()->selectAll();
    typeText(cold->lineEdit(), QStringLiteral("-20"));
    cold->finishEdit();
    screen->hybridBox()->click();
    choose(screen->moduleChoice(), QStringLiteral("mod-400"));
    BatterySelectionCard* card = screen->batteryCard();
    choose(card->inverterChoice(), QStringLiteral("a"));
    choose(card->batteryChoice(), QStringLiteral("bat-9"));
    typeText(card->textField("inverterFirmware")->lineEdit(), QStringLiteral("1.2"));
    settle();
    // Reads the project in memory, without waiting for a save: the choices have to arrive there as
    // they are made.
    EXPECT_EQ(c->project()["designChoices"]["options"]["minCellTemp"], -20.0);
    EXPECT_EQ(c->project()["designChoices"]["options"]["hybrid"], true);
    // A choice is no adoption.
    EXPECT_FALSE(isPresent(c->project(), "batterySelection"));

    // A value the run would refuse is refused at its field; the stored one stays.
    cold->lineEdit()->selectAll();
    typeText(cold->lineEdit(), QStringLiteral("30"));
    cold->finishEdit();
    // An out-of-range number is treated differently from an emptied field. 30 lies above the limit
    // of 25, so the edit is refused and -20 stays stored, where an empty field would store null
    // and be refused at the next run.
    EXPECT_EQ(cold->shownError(), QStringLiteral("Minimale Zelltemperatur: gültige Zahl von −50 bis 25 erforderlich."));
    EXPECT_EQ(c->project()["designChoices"]["options"]["minCellTemp"], -20.0);

    // Goes through the `screen` member on each call, because the screen is replaced between the
    // two calls; widget pointers such as `cold` and `card` from above are dead by then. `road`
    // names the way back in a failure message.
    const auto expectChoices = [this](const char* road) {
        EXPECT_EQ(screen->optionField("minCellTemp")->text(), QStringLiteral("-20")) << road;
        EXPECT_TRUE(screen->hybridBox()->isChecked()) << road;
        EXPECT_EQ(screen->moduleChoice()->currentValue(), QStringLiteral("mod-400")) << road;
        BatterySelectionCard* shown = screen->batteryCard();
        EXPECT_EQ(shown->inverterChoice()->currentValue(), QStringLiteral("a")) << road;
        EXPECT_EQ(shown->batteryChoice()->currentValue(), QStringLiteral("bat-9")) << road;
        EXPECT_EQ(shown->textField("inverterFirmware")->text(), QStringLiteral("1.2")) << road;
    };
    // Leaves the page while the project stays in the controller, so this first check needs no
    // saving.
    screen.reset();
    open();
    expectChoices("left and back");

    // The second way goes through the store. The autosave delay has to pass before a save starts,
    // and the save has to end before the stored copy is read, or it would still hold the older
    // choices.
    passAutosaveDelay();
    ASSERT_TRUE(dispatcher->runUntil([this] { return !c->saveRunning(); }));
    const std::optional<Json> stored = storedProject(c->projectId());
    ASSERT_TRUE(stored.has_value());
    screen.reset();
    // Set while no screen is open, so the next one has to build its fields from the loaded project
    // alone and cannot carry anything over.
    c->setProject(*stored);
    open();
    expectChoices("reopened");
}

TEST_F(StringDesignScreenTest, ActionsKeepThePagesScrollPositionAndFocus) {
    // The page in a scrolling area as in the workspace.
    QScrollArea area;
    area.setWidgetResizable(true);
    // The view is 500 pixels high, lower than the page, so that there is a range to scroll in.
    area.resize(1280, 500);
    screen = std::make_unique<StringDesignScreen>(*model, [this](int section) { opened.push_back(section); });
    area.setWidget(screen.get());
    area.show();
    // Keyboard focus needs an active window; without it QApplication::focusWidget() would not
    // report the hybrid box further down.
    area.activateWindow();
    settle();
    QScrollBar* bar = area.verticalScrollBar();
    choose(screen->moduleChoice(), QStringLiteral("mod-400"));
    const auto runProposals = [&] {
        screen->runButton()->click();
        finishRun();
        ASSERT_NE(screen->resultCards(), nullptr);
    };
    // Looks the button up on every call, since each run replaces the result cards and deletes the
    // buttons in them.
    const auto adoptButton = [&]() -> QPushButton* {
        return screen->resultCards()->findChild<QPushButton*>(QStringLiteral("adoptProposal"));
    };
    const auto scrollTo = [&](QWidget* widget) {
        // Puts the widget 200 pixels below the top edge of the view, but keeps the bar off both
        // ends, so that a jump to the top or the foot shows as a changed value. A widget at y =
        // 900 gives 700 if the range allows it; one at y = 150 would give -50 and is held at 1.
        // The range must reach at least 2.
        bar->setValue(std::clamp(widget->mapTo(screen.get(), QPoint(0, 0)).y() - 200, 1, bar->maximum() - 1));
        return bar->value();
    };

    // An option changed from its own control, which keeps the focus; the
    // proposals of the old options go.
    runProposals();
    int scrolled = scrollTo(screen->hybridBox());
    // Zero would mean that the page does not scroll at all, and the comparisons below would then
    // hold without proving anything.
    ASSERT_GT(scrolled, 0);
    QCheckBox* hybrid = screen->hybridBox();
    // click() does not move the focus, so it is set by hand to match a user who clicked the box.
    hybrid->setFocus();
    hybrid->click();
    settle();
    EXPECT_EQ(screen->state()->options()["hybrid"], true);
    EXPECT_EQ(screen->resultCards(), nullptr);
    // Dropping the result cards shortens the page, which must not shift the part being looked at.
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(QApplication::focusWidget(), hybrid);

    // New proposals replace the ones being read, at the foot of the page.
    runProposals();
    // One step short of the end, where a page that shrinks for a moment between old and new
    // proposals would pull the bar back.
    bar->setValue(bar->maximum() - 1);
    scrolled = bar->value();
    runProposals();
    EXPECT_EQ(bar->value(), scrolled);

    // Adopting retires the focused button with its result cards.
    screen->resultCards()->findChild<CollapsibleGroup*>(QStringLiteral("proposalTile"))->setOpen(true);
    settle();
    scrolled = scrollTo(adoptButton());
    QPushButton* adopt = adoptButton();
    adopt->setFocus();
    adopt->click();
    // When a focused widget goes away, Qt may pass the focus on, and a scroll area may follow the
    // newly focused widget. The unchanged bar value below shows that neither moves the page.
    settle();
    ASSERT_NE(screen->adoptedCard(), nullptr);
    EXPECT_EQ(bar->value(), scrolled);
    // The scroll area owns the widget set into it, and so does the `screen` pointer. Taking it
    // back before `area` is destroyed prevents a second deletion.
    area.takeWidget();
}

// The run's outcome, the error line under the button or the proposals at
// the foot of the page, is brought into view from where the button was
// clicked.
TEST_F(StringDesignScreenTest, TheRunsOutcomeIsScrolledIntoView) {
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(1280, 400);
    screen = std::make_unique<StringDesignScreen>(*model, [this](int section) { opened.push_back(section); });
    area.setWidget(screen.get());
    area.show();
    settle();
    QScrollBar* bar = area.verticalScrollBar();
    // The cases share one screen and depend on their order. The first chooses the module; the
    // second empties an option with that module still chosen, so the refusal comes from the option
    // and not from a missing module.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        // Called after the run, as the result cards do not exist before it.
        std::function<QWidget*()> outcome;
    } cases[] = {
        {"proposals", [&] { choose(screen->moduleChoice(), QStringLiteral("mod-400")); },
         [&]() -> QWidget* { return screen->resultCards(); }},
        {"a refused option",
         [&] {
             GermanNumberField* field = screen->optionField("minCellTemp");
             field->lineEdit()->selectAll();
             field->lineEdit()->del();
             field->finishEdit();
         },
         [&]() -> QWidget* { return screen->errorHint(); }},
    };
    // Within the loop `c` is the case and hides the fixture's controller pointer.
    for (const Case& c : cases) {
        c.prepare();
        settle();
        // The button at the top of the view, as after scrolling down to it.
        bar->setValue(screen->runButton()->mapTo(screen.get(), QPoint(0, 0)).y() - 20);
        screen->runButton()->click();
        finishRun();
        QWidget* outcome = c.outcome();
        ASSERT_NE(outcome, nullptr) << c.name;
        ASSERT_TRUE(outcome->isVisible()) << c.name;
        const QRect shown(outcome->mapTo(area.viewport(), QPoint(0, 0)), outcome->size());
        const QRect view = area.viewport()->rect();
        // An outcome taller than the view cannot be contained in it, so at least half of the view
        // has to show it: in a viewport 398 pixels high, 199 of them. A smaller one must be
        // visible in full.
        if (shown.height() <= view.height()) {
            EXPECT_TRUE(view.contains(shown)) << c.name;
        } else {
            EXPECT_GE(shown.intersected(view).height(), view.height() / 2) << c.name;
        }
    }
    area.takeWidget();
}

// Smallest record the result cards need here. The name doubles as the id, so a test can tell from
// the id handed to the callback which tile was clicked.
Json proposalRecord(const std::string& name, bool loadLimit) {
    Json p = parseJson(R"({"units": 1, "acKw": 10.0, "dcAcRatio": 1.2, "strings": [], "warnings": ["Prüfen."]})");
    p["inverter"] = {{"id", name}, {"name", name}};
    p["loadLimitingRequired"] = loadLimit;
    return p;
}

TEST(StringDesignCards, ResultCardsLimitTilesAndRows) {
    ensureApplication();
    Json result = Json::object({{"matches", Json::array()}, {"conditionalMatches", Json::array()},
                                {"rejected", Json::array()}});
    for (int i = 0; i < 2; ++i) result["conditionalMatches"].push_back(proposalRecord(std::string("c").append(std::to_string(i)), true));
    // 350 rows exceed the limit of 200, so the test can tell the total named in the text from the
    // number of rows actually built.
    for (int i = 0; i < 350; ++i) result["rejected"].push_back({{"name", "Gerät"}, {"reason", "Phasenanzahl passt nicht."}});
    std::vector<std::pair<std::string, bool>> adopted;
    std::unique_ptr<QWidget> cards(buildResultCards(result, [&](const Json& p, bool flag) {
        adopted.emplace_back(p["inverter"]["id"].get<std::string>(), flag);
    }));
    QStringList texts;
    for (QLabel* l : cards->findChildren<QLabel*>()) texts << l->text();
    // Conditional proposals do not count as complete ones: with "matches" empty this sentence
    // appears although two conditional tiles follow.
    EXPECT_TRUE(texts.contains(QStringLiteral("Kein vollständiger Vorschlag gefunden. Gründe und fehlende Daten stehen unten.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("350 Geräte ausgeschlossen; angezeigt werden bis zu 200 Gründe.")));
    EXPECT_EQ(cards->findChildren<QWidget*>(QStringLiteral("rejectionRow")).size(), 200);
    auto* conditional = cards->findChild<QWidget*>(QStringLiteral("conditionalCard"));
    ASSERT_NE(conditional, nullptr);
    const QList<QPushButton*> buttons = conditional->findChildren<QPushButton*>(QStringLiteral("adoptProposal"));
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Mit Lastbegrenzung übernehmen"));
    buttons[1]->click();
    // The second button has to hand over the second record, "c1", and not the first or last one of
    // the loop that built them. The flag is true because it was adopted from the conditional card.
    EXPECT_EQ(adopted, (std::vector<std::pair<std::string, bool>>{{"c1", true}}));

    // At most eight tiles; no empty cards.
    Json many = Json::object({{"matches", Json::array()}});
    for (int i = 0; i < 10; ++i) many["matches"].push_back(proposalRecord(std::string("m").append(std::to_string(i)), false));
    // Called without an adopt callback and with a result that lacks the conditional and rejected
    // lists; missing lists have to work like empty ones.
    std::unique_ptr<QWidget> manyCards(buildResultCards(many, {}));
    EXPECT_EQ(manyCards->findChildren<CollapsibleGroup*>(QStringLiteral("proposalTile")).size(), 8);
    EXPECT_EQ(manyCards->findChild<QWidget*>(QStringLiteral("conditionalCard")), nullptr);
    EXPECT_EQ(manyCards->findChild<QWidget*>(QStringLiteral("rejectedCard")), nullptr);
}

TEST(StringDesignCards, TheAdoptedCardSketchesOnlyFacesWithAnExtent) {
    ensureApplication();
    // Of the three faces one has an outline with an area, 10 by 6. The second has no polygon and
    // the third has two points on a line, from which no scale could be derived. All three names
    // still have to be listed.
    Json project = parseJson(R"({"electrical": {"kwp": 9.6, "selected": {"units": 1, "acKw": 8.0,
        "inverter": {"id": "a", "name": "Gerät a"}, "loadLimitingRequired": true,
        "strings": [{"id": "WR1-M1-S1", "roofIndex": 0, "moduleIndices": [0], "device": 0, "tracker": 0, "port": 0}]}},
      "roof": {"surfaces": [
        {"name": "Süd", "polygon": [[0, 0], [10, 0], [10, 6], [0, 6]], "modules": [[1, 1, 1.1, 1.7], [3, 1, 1.1, 1.7]]},
        {"name": "Ohne Umriss", "modules": [[0, 0, 1, 1]]},
        {"name": "Linie", "polygon": [[0, 0], [10, 0]], "modules": [[0, 0, 1, 1]]}]}})");
    std::unique_ptr<QWidget> card(buildAdoptedProposalCard(project, {}));
    card->resize(900, 1400);
    // The card is shown and settled so that the sketch has its final width, from which the scale
    // below is worked out.
    card->show();
    settle();
    QStringList texts;
    for (QLabel* l : card->findChildren<QLabel*>()) texts << l->text();
    for (const char* name : {"Süd", "Ohne Umriss", "Linie"}) EXPECT_TRUE(texts.contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Nur mit Lastbegrenzung übernommen. Die Last muss bei Netzausfall gedrosselt werden.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("8,00 kW AC · 9,60 kWp PV · 1 String")));
    const QList<StringSketchView*> sketches = card->findChildren<StringSketchView*>();
    ASSERT_EQ(sketches.size(), 1);

    // Module 1 belongs to the string, module 2 to none: both in its colour.
    const QImage image = sketches[0]->grab().toImage();
    // Repeats the sketch's scaling: a border of 16 pixels on every side, and the smaller of the
    // two ratios so that the whole face fits. With a sketch 832 pixels wide these are 800 / 10 =
    // 80 and 268 / 6 = 44.67, so the height decides.
    const double scale = std::min((sketches[0]->width() - 32) / 10.0, (300 - 32) / 6.0);
    // Turns face coordinates into image pixels. Heights on the face grow upwards and image rows
    // downwards, hence 6 - v. At a scale of 44.67 the height 1.3 becomes 4.7 × 44.67 + 16, which
    // is row 225.
    const auto pixel = [&](double u, double v) {
        return image.pixel(static_cast<int>(u * scale + 16), static_cast<int>((6 - v) * scale + 16));
    };
    // Both points lie inside their modules: the first spans 1 to 2.1 across and 1 to 2.7 up, the
    // second 3 to 4.1 across. The string lists index 0 alone.
    EXPECT_EQ(QColor(pixel(1.5, 1.3)).name(), QStringLiteral("#2878b5"));
    EXPECT_EQ(QColor(pixel(3.5, 1.3)).name(), QStringLiteral("#2878b5"));
    // Without strings every module is #1267A0.
    StringSketchView plain(project["roof"]["surfaces"][0], Json::array());
    // Given the size of the sketch in the card, so the same scale applies. The 4.7 below is 6 -
    // 1.3 worked out beforehand, the same spot on the first module.
    plain.resize(sketches[0]->size());
    const QImage bare = plain.grab().toImage();
    EXPECT_EQ(QColor(bare.pixel(static_cast<int>(1.5 * scale + 16), static_cast<int>(4.7 * scale + 16))).name(),
              QStringLiteral("#1267a0"));
}

TEST(InverterRequirementsCardTest, BrandsModesAndLoadFields) {
    ensureApplication();
    Json project = parseJson(R"({"schemaVersion": 1, "inverterRequirements": {"version": 1, "manufacturer": "Gamma",
      "mode": "none", "phases": 3}})");
    // Covers the rules for the brand list: " Alpha" and "alpha" become one entry, trimmed and
    // regardless of case; "Delta" is left out because it makes a battery; "Gamma" has no article
    // but stays because the project has it stored. The empty value in front stands for all
    // manufacturers.
    const Json articles = parseJson(R"([{"category": "inverter", "manufacturer": " Alpha"},
      {"category": "inverter", "manufacturer": "alpha"}, {"category": "battery", "manufacturer": "Delta"},
      {"category": "inverter", "manufacturer": "Beta"}])");
    int changes = 0;
    // The card fetches the project through the callback and writes into it directly; onChange is
    // how the owner learns that something was stored.
    InverterRequirementsCard card([&]() -> Json& { return project; }, QStringLiteral("p1"));
    card.onChange = [&] { ++changes; };
    card.refresh(articles, true);
    EXPECT_EQ(entryValues(card.brandChoice()), (QStringList{QString(), QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                                            QStringLiteral("Gamma")}));
    EXPECT_EQ(card.brandChoice()->comboBox()->itemText(0), QStringLiteral("Alle Hersteller"));
    EXPECT_EQ(card.brandChoice()->currentValue(), QStringLiteral("Gamma"));
    EXPECT_TRUE(card.loadBlock()->isHidden());

    choose(card.modeChoice(), QStringLiteral("backup"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(project["inverterRequirements"]["mode"], "backup");
    EXPECT_EQ(project["inverterRequirements"]["manufacturer"], "Gamma");
    // Storing a requirement also raises the project's schema version, here from 1 to at least 21.
    EXPECT_GE(project["schemaVersion"].get<int>(), 21);
    // No page refreshes the card in this test, so it is done by hand; the load fields appear with
    // the mode "backup".
    card.refresh(articles, true);
    EXPECT_FALSE(card.loadBlock()->isHidden());
    EXPECT_EQ(card.loadField("loadKw")->labelText(), QStringLiteral("Gleichzeitige Dauerlast (kW)"));

    // A figure the section rules refuse stays at its field.
    GermanNumberField* kw = card.loadField("loadKw");
    kw->lineEdit()->selectAll();
    typeText(kw->lineEdit(), QStringLiteral("5000"));
    const int before = changes;
    kw->finishEdit();
    EXPECT_EQ(changes, before);  // nothing stored, nothing to report
    // Looking up a missing key in a mutable Json object adds it as null, so this holds whether the
    // figure is absent or null; what it rules out is a stored 5000.
    EXPECT_TRUE(project["inverterRequirements"]["loadKw"].is_null());
    EXPECT_EQ(kw->shownError(), QStringLiteral("Gleichzeitige Dauerlast (kW): gültige Zahl von 0,001 bis 1.000 erforderlich."));
    kw->lineEdit()->selectAll();
    typeText(kw->lineEdit(), QStringLiteral("5"));
    kw->finishEdit();
    EXPECT_EQ(project["inverterRequirements"]["loadKw"], 5.0);

    // The second argument decides whether the controls can be used; false is the locked state.
    card.refresh(articles, false);
    EXPECT_FALSE(card.brandChoice()->isEnabled());
}

// A reviewed ground park on an adopted field of 357 modules: one group of
// one 150 kW unit with 21 strings of 17 modules, its module and device
// chosen. The device has `trackers` MPP trackers of 8 inputs each, the
// module Isc 13 A (16,6 A hot with the current factor).
Json groundParkProject(const WorkspaceController& c, int trackers) {
    const Json& example = c.referenceData()["exampleProject"];
    Json project = park_fixtures::reviewedGroundPark(park_fixtures::calculableGroundPark(example),
                                                     park_fixtures::adoptedGroundField(example));
    // Eight inputs on each tracker. With four trackers the 21 strings fit; with one they do not,
    // which the test of the search limit relies on.
    Json inverter = park_fixtures::parkInverter("wr", trackers, 8);
    inverter["electrical"]["acKw"] = 150.0;
    Json settings = defaultElectricalYieldSettings();
    // The module the field was laid out with.
    Json module = park_fixtures::parkModule();
    const Json& dimensions = project["roof"]["spec"];
    // Power and size are copied from the layout's own data, because the assignment is refused when
    // the module does not fit the layout.
    module["electrical"]["wp"] = dimensions["wp"];
    module["electrical"]["width"] = dimensions["w"];
    module["electrical"]["height"] = dimensions["h"];
    module["electrical"]["imp"] = 12.25;  // 490 Wp at 40 V
    module["electrical"]["isc"] = 13.0;
    project["system"]["modulePowerWp"] = dimensions["wp"];
    settings["parkModule"] = samples::released(module);
    settings["parkEquipment"] = Json::array({park_fixtures::equipment("g1", samples::released(inverter))});
    project["system"]["electricalYield"] = settings;
    return project;
}

// A null widget counts as not visible, so a card that was not built and one that is hidden pass
// the same check.
bool visibleIn(QWidget* root, QWidget* w) { return w && w->isVisibleTo(root); }

TEST_F(StringDesignScreenTest, AGroundParkLeadsToItsInverterGroups) {
    const Json project = groundParkProject(*c, 4);
    // The park's articles as the catalog holds them: the adoption keeps a
    // record only while its products match the catalog.
    const Json& settings = project["system"]["electricalYield"];
    useCatalog(Json::array({settings["parkModule"], settings["parkEquipment"][0]["inverter"]}));
    // Replaced before open(), so the screen starts as a park page and does not have to switch
    // over.
    c->replaceCurrentProject(project);
    open();
    QWidget* page = screen.get();
    ParkDesignCard* park = screen->parkCard();
    ASSERT_TRUE(visibleIn(page, park));
    // Nothing of the roof system's design: no requirements (backup power),
    // no device count, no hybrid choice, no battery, no search.
    for (QWidget* roofOnly : {static_cast<QWidget*>(screen->requirementsCard()), screen->moduleCard(),
                              static_cast<QWidget*>(screen->optionField("maxInverters")),
                              static_cast<QWidget*>(screen->hybridBox()), static_cast<QWidget*>(screen->runButton()),
                              static_cast<QWidget*>(screen->batteryCard())}) {
        EXPECT_FALSE(visibleIn(page, roofOnly)) << roofOnly->metaObject()->className();
    }
    EXPECT_EQ(park->groupLines(), QStringList{QStringLiteral("• Gruppe 1 · 1 × 150,00 kW · 21 Strings · 357 Module")});
    EXPECT_EQ(park->assignmentLine()->text().toStdString(), std::string(kParkStringsNotAssigned));
    EXPECT_EQ(park->checkHint()->text().toStdString(), std::string("Zuordnung möglich: 1 Wechselrichter · 21 Strings · 150,00 kW AC."));

    park->structureButton()->click();
    park->devicesButton()->click();
    // The structure button asks for section 3, the devices button for section 11, in the order of
    // the clicks.
    EXPECT_EQ(opened, (std::vector<int>{3, 11}));

    ASSERT_TRUE(park->assignButton()->isEnabled());
    park->assignButton()->click();
    settle();
    // Asserted before the strings are counted, since those lookups need an adopted record. On
    // failure the message shows the card's own refusal.
    ASSERT_TRUE(isParkAssignmentCurrent(c->project()))
        << park->findChild<HintBox*>(QStringLiteral("parkAssignRefusal"))->text().toStdString();
    EXPECT_EQ(c->project()["electrical"]["selected"]["strings"].size(), 21u);
    EXPECT_EQ(park->assignmentLine()->text().toStdString(), std::string("1 Wechselrichter · 21 Strings · 150,00 kW AC zugeordnet."));
    EXPECT_FALSE(visibleIn(page, park->assignButton()));
    EXPECT_FALSE(visibleIn(page, park->checkHint()));
    // The park's own record gives no roof proposal card either.
    EXPECT_FALSE(visibleIn(page, screen->adoptedCard()));
    EXPECT_FALSE(visibleIn(page, screen->staleHint()));
}

TEST_F(StringDesignScreenTest, AParkSearchNamesTheLimitItMet) {
    // One tracker of 8 inputs, of which the module's reverse current
    // (100 A against 16,6 A per string) allows 7, for 21 strings.
    c->replaceCurrentProject(groundParkProject(*c, 1));
    open();
    ParkDesignCard* park = screen->parkCard();
    EXPECT_EQ(park->checkHint()->text().toStdString(),
              std::string("Parkstrings lassen sich so nicht zuordnen: Parkgruppe Gruppe 1: Strings lassen sich mit "
                          "diesen Geräte-/MPPT-Grenzen nicht vollständig zuordnen.\nErreichte Grenze: Stringeingänge – „Gruppe "
                             "1“ hat 21 Strings, an 1 Wechselrichter passen höchstens 7 Strings (Eingänge, "
                             "Trackerstrom und Modulrückstrom)."));

    // The button still answers: a click scrolled far from the card brings
    // the refusal into view, repeats it in the snack bar and stores nothing.
    QScrollArea area;
    area.resize(1280, 500);
    area.setWidget(screen.get());
    area.show();
    settle();
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    // Makes sure the hint is out of view before the click; otherwise the check after it would hold
    // without any scrolling.
    ASSERT_FALSE(isInView(park->checkHint()));
    const Json before = c->project();
    // The button stays enabled although the check has failed, so that a click can explain the
    // refusal instead of doing nothing.
    ASSERT_TRUE(park->assignButton()->isEnabled());
    park->assignButton()->click();
    settle();
    EXPECT_TRUE(isInView(park->checkHint()));
    QFrame* bar = currentSnackBar(&area);
    ASSERT_NE(bar, nullptr);
    // The snack bar shows the same text on one line, with the line break replaced by a space.
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text(),
              park->checkHint()->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // The whole project is compared, so a partial assignment left by the failed attempt would be
    // noticed.
    EXPECT_EQ(c->project(), before);
    delete bar;
    // `area` is a local that would delete the screen with itself, so the screen is taken out and
    // becomes a window of its own again. Losing its parent hides a widget, which is why it is
    // shown anew.
    area.takeWidget();
    screen->setParent(nullptr);
    screen->show();

    // A mended device is tried again: no stale limit stays.
    c->replaceCurrentProject(groundParkProject(*c, 4));
    settle();
    EXPECT_EQ(park->checkHint()->text().toStdString(), std::string("Zuordnung möglich: 1 Wechselrichter · 21 Strings · 150,00 kW AC."));
    EXPECT_TRUE(park->assignButton()->isEnabled());
    // The check is not repeated for a notification that changes nothing it depends on; the count
    // would go up if every refresh ran the search again.
    const int runs = park->checkRuns();
    c->markProjectChanged(false);
    EXPECT_EQ(park->checkRuns(), runs);
}

TEST_F(StringDesignScreenTest, ALayoutRefusalOnTheParkCardNamesTheAreasLayout) {
    // A field laid out with another module size than the park module's.
    Json project = groundParkProject(*c, 4);
    // Changed after the park module has copied the original width, so the layout and the module no
    // longer agree.
    project["roof"]["spec"]["w"] = 1.2;
    c->replaceCurrentProject(project);
    open();
    EXPECT_EQ(screen->parkCard()->checkHint()->text().toStdString(),
              std::string("Parkstrings lassen sich so nicht zuordnen: Modulmaße und Leistung passen nicht zur "
                          "Flächenbelegung. Mit diesem Modul neu belegen."));
}

TEST_F(StringDesignScreenTest, WithoutAnActiveParkTheRoofDesignStays) {
    struct Case {
        const char* name;
        bool ground;
    };
    // The home project is the one the workspace starts with, so it has to come first; the second
    // case replaces it in the same controller.
    for (const Case& k : {Case{"home project", false}, Case{"ground project without park model", true}}) {
        if (k.ground) {
            Json project = groundParkProject(*c, 4);
            // The groups, module and devices stay in the project. Switching the park model off is
            // enough to bring the roof design back.
            project["groundPark"]["enabled"] = false;
            c->replaceCurrentProject(project);
        }
        open();
        QWidget* page = screen.get();
        for (QWidget* roof : {static_cast<QWidget*>(screen->requirementsCard()), screen->moduleCard(),
                              static_cast<QWidget*>(screen->optionField("maxInverters")),
                              static_cast<QWidget*>(screen->hybridBox()), static_cast<QWidget*>(screen->runButton()),
                              static_cast<QWidget*>(screen->batteryCard())}) {
            EXPECT_TRUE(visibleIn(page, roof)) << k.name << ": " << roof->metaObject()->className();
        }
        // The park card still appears on a ground project without the model, next to the roof
        // cards, but as an explanation: the devices button and the check are hidden.
        EXPECT_EQ(visibleIn(page, screen->parkCard()), k.ground) << k.name;
        if (k.ground) {
            // It says how a park is wired and what the search below can do.
            EXPECT_TRUE(screen->parkCard()->introText()->text().contains(QStringLiteral("„Parkmodell verwenden“")));
            EXPECT_TRUE(screen->parkCard()->introText()->text().contains(
                QStringLiteral("bis zu vier gleiche Wechselrichter mit zusammen höchstens 1.000 kW AC")));
            EXPECT_FALSE(visibleIn(page, screen->parkCard()->devicesButton()));
            EXPECT_FALSE(visibleIn(page, screen->parkCard()->checkHint()));
            screen->parkCard()->structureButton()->click();
            // Looks at the last entry, since the vector belongs to the fixture and is not cleared
            // between the cases.
            EXPECT_EQ(opened.back(), 3) << k.name;
        }
    }
}

// Tests the battery card on its own, without a page around it. `screen` stays null, so the
// fixture's listener does nothing and the card has to update itself after its own edits.
class BatteryCardTest : public StringDesignScreenTest {
protected:
    std::unique_ptr<BatterySelectionCard> card;
    // The card was built on a reference to the controller, so it goes before the base class
    // destroys the model.
    void TearDown() override {
        card.reset();
        StringDesignScreenTest::TearDown();
    }
    // Builds the card and chooses the pair under test. A test that needs a rule calls useCatalog()
    // first.
    void build() {
        card = std::make_unique<BatterySelectionCard>(*c, QStringLiteral("battery:p1"));
        card->show();
        choose(card->inverterChoice(), QStringLiteral("a"));
        choose(card->batteryChoice(), QStringLiteral("bat-9"));
    }
};

TEST_F(BatteryCardTest, WithoutARuleNothingCanBeAdopted) {
    build();
    EXPECT_EQ(card->reasonHint()->text(), QStringLiteral("Keine geprüfte Herstellerregel für diese konkrete Kombination."));
    EXPECT_TRUE(card->ruleBlock()->isHidden());
    // No confirmation could make the pair usable: no button for it, and the
    // card says where rules come from and how the plan goes on.
    EXPECT_TRUE(card->useButton()->isHidden());
    EXPECT_TRUE(card->removeButton()->isHidden());
    EXPECT_TRUE(card->guidance()->text().contains(QStringLiteral("„Katalog importieren“")));
    EXPECT_TRUE(card->guidance()->text().contains(QStringLiteral("unter „Anlage & Verbrauch“ weiter")));
}

TEST_F(BatteryCardTest, ADraftRuleShowsItsFactsButNoConfirmation) {
    useCatalog(Json::array({module, inverter, battery}), Json::array({compatibilityRule("draft")}));
    build();
    EXPECT_FALSE(card->ruleBlock()->isHidden());
    EXPECT_TRUE(card->ruleFacts()->text().contains(QStringLiteral("Laden / Entladen: 5,00 / 4,60 kW")));
    EXPECT_FALSE(card->conditionsBox()->isEnabled());
    // Unlike the case without any rule, the button stays on the card here: there is a rule for the
    // pair, but in draft it cannot be confirmed.
    EXPECT_FALSE(card->useButton()->isHidden());
}

TEST_F(BatteryCardTest, ConfirmTypeAndAdopt) {
    const Json rule = compatibilityRule();
    useCatalog(Json::array({module, inverter, battery}), Json::array({rule}));
    build();
    for (const auto& [key, text] : {std::pair{"inverterFirmware", "1.2"}, std::pair{"batteryFirmware", "B-4"}}) {
        GermanNumberField* field = card->textField(key);
        typeText(field->lineEdit(), QString::fromUtf8(text));
    }
    ASSERT_TRUE(card->conditionsBox()->isEnabled());
    card->conditionsBox()->click();
    // Ticking the box records the rule's canonical JSON, which ties the confirmation to that exact
    // wording of the rule.
    EXPECT_EQ(card->state().selection["ruleStamp"], canonicalJson(rule));
    EXPECT_TRUE(card->useButton()->isEnabled());
    // A firmware edit unticks the box.
    typeText(card->textField("batteryFirmware")->lineEdit(), QStringLiteral("x"));
    EXPECT_FALSE(card->conditionsBox()->isChecked());
    EXPECT_FALSE(card->useButton()->isEnabled());
    // Takes the typed "x" away again, from "B-4x" to "B-4". The restored text does not bring the
    // tick back; the box has to be clicked once more.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(card->textField("batteryFirmware")->lineEdit(), &back);
    card->conditionsBox()->click();
    // Typing stores the pair under test, no adoption.
    EXPECT_FALSE(isPresent(c->project(), "batterySelection"));
    EXPECT_EQ(c->project()["designChoices"]["battery"]["batteryFirmware"], "B-4");

    card->useButton()->click();
    settle();
    ASSERT_TRUE(isPresent(c->project(), "batterySelection")) << card->reasonHint()->text().toStdString();
    // The adopted power equals the discharge figure of the pair's rule, 4.60 kW, and not the 5.00
    // kW for charging.
    EXPECT_EQ(c->project()["battery"]["powerKw"], 4.6);
    EXPECT_TRUE(card->statusLine()->text().startsWith(QStringLiteral("Aktueller Projektstand: ")));
    EXPECT_FALSE(card->removeButton()->isHidden());
    card->removeButton()->click();
    // Here the key itself is erased, unlike "electrical", which is left as null when a proposal is
    // removed. The battery power taken over on adoption stays in the project.
    EXPECT_FALSE(c->project().contains("batterySelection"));
    EXPECT_EQ(c->project()["battery"]["powerKw"], 4.6);
    // Removing also withdraws the confirmation, so adopting the same pair again needs a new tick.
    EXPECT_EQ(card->state().selection["conditionsConfirmed"], false);
}

}  // namespace
}  // namespace vantero
