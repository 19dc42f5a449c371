// Typing in the program's main window: the workspace as the program starts
// it (controller, store in a private data folder, Qt timers and autosave),
// all its pages behind the window, one key from its event to the finished
// repaint with the edit in the open project. Fields: "Zuständiger
// Netzbetreiber" on the plan page of the example house, the grid short-
// circuit current of the park studies panel on a ground park,
// "Jahresverbrauch" on "Anlage & Verbrauch", the first answer of a new
// survey in "Vantero Vor-Ort" (stored by its own store thread). Offscreen
// Qt platform.
//
// Each key is timed by hand; the counters give the median and the 99th
// percentile in ms. The burst benchmarks send 20 keys 15 ms apart, as fast
// typing does, and time from when the last key came until all 20 are shown
// in the field, stored and painted. A figure is stored when its edit ends,
// so there the 20th key is the return key.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/park_fixtures.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "parks/ui/electrical_studies_panel.hpp"
#include "shell/app_root.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_fields.hpp"
#include "shell/german_number_field.hpp"
#include "shell/startup_binding.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_screen.hpp"
#include "site_survey/survey_answers.hpp"
#include "site_survey/ui/site_survey_screen.hpp"
#include "site_survey/ui/survey_home_entry.hpp"
#include "site_survey/ui/survey_question_field.hpp"
#include "site_survey/ui/survey_walkthrough_screen.hpp"
#include "site_survey/ui/survey_walkthrough_state.hpp"
#include "support/bench_folder.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace window_typing {

using Clock = std::chrono::steady_clock;

QApplication& typingApplication() {
    static int argc = 1;
    static char name[] = "window_typing_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Runs what the event loop holds until a pass handles nothing more: the
// queued refreshes and the paint of what they changed.
class EventCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent*) override {
        ++count;
        return false;
    }
    std::uint64_t count = 0;
};

void settleTypingEvents(EventCounter& counter) {
    for (int pass = 0; pass < 20; ++pass) {
        const std::uint64_t before = counter.count;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (counter.count == before) return;
    }
}

// The started program over a fresh data folder: the window at 1,366 × 768.
class TypingWindow {
public:
    TypingWindow() {
        typingApplication();
        setenv("VANTERO_DATA_DIR", folder_.path().c_str(), 1);
        model_ = startShellWorkspace(QCoreApplication::instance());
        root_ = std::make_unique<AppRoot>(*model_);
        screen()->resize(1366, 768);
        root_->show();
        QApplication::instance()->installEventFilter(&counter_);
        settle();
    }
    ~TypingWindow() {
        QApplication::instance()->removeEventFilter(&counter_);
        // The autosave still queued finishes before the folder goes.
        bool done = false;
        controller().awaitPendingSave([&done](std::exception_ptr) { done = true; });
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (!done && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        root_.reset();
        model_.reset();
    }
    WorkspaceScreen* screen() const { return root_->screen(); }
    WorkspaceController& controller() { return *model_->workspaceController(); }
    void settle() { settleTypingEvents(counter_); }

    // The project as the user would have it: replaced, saved, shown at section.
    void open(Json project, int section) {
        controller().replaceCurrentProject(project, "typing-bench");
        screen()->selectWorkspaceSection(section);
        settle();
    }
    void focus(QWidget* edit) {
        screen()->activateWindow();
        for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(edit);
                break;
            }
        }
        edit->setFocus(Qt::TabFocusReason);
        settle();
    }
    // The key as the window gets it, then everything it queued, painted.
    // The key as the window system hands it to the window, which passes it
    // to the focused field. A null character is the backspace, "\r" the
    // return key.
    void key(QWidget* edit, QChar c) {
        const Qt::Key code = c.isNull()           ? Qt::Key_Backspace
                             : c == QChar(u'\r') ? Qt::Key_Return
                             : c.isDigit()        ? static_cast<Qt::Key>(Qt::Key_0 + c.digitValue())
                                                  : Qt::Key_A;
        const QString text = c.isNull() ? QString() : QString(c);
        QObject* window = edit->window()->windowHandle();
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(window, &release);
    }

private:
    BenchFolder folder_;
    EventCounter counter_;
    std::unique_ptr<WorkspaceModel> model_;
    std::unique_ptr<AppRoot> root_;
};

// Where a key goes and how to tell that what the field shows is stored.
struct TypingTarget {
    QWidget* edit = nullptr;
    std::function<QString()> shown;
    std::function<void()> selectAll;
    std::function<bool()> held;
    bool numeric = false;
};

// A field of the open project at path: held once the project has its text.
TypingTarget projectTarget(WorkspaceController& controller, QLineEdit* edit, std::string path, bool numeric) {
    TypingTarget target;
    target.edit = edit;
    target.shown = [edit] { return edit->text(); };
    target.selectAll = [edit] { edit->selectAll(); };
    target.numeric = numeric;
    target.held = [&controller, edit, path, numeric] {
        const Json& stored = readValueAtPath(controller.project(), path);
        std::string shown = edit->text().toStdString();
        if (!numeric) return stored.is_string() && stored.get<std::string>() == shown;
        // Whole figures only; a finished figure shows its "." grouping.
        std::erase(shown, '.');
        return stored.is_number() && std::to_string(static_cast<long long>(readNumber(stored))) == shown;
    };
    return target;
}

Json exampleHouse(WorkspaceController& controller, bool park) {
    Json project = controller.documents().openProjectDocument(jsonAt(controller.referenceData(), "exampleProject"));
    if (park) project = park_fixtures::calculableGroundPark(project);
    project["electricalDesign"] = setElectricalPlanScope(project, true);
    return project;
}

ElectricianPlanWorkspace& planPage(TypingWindow& window) {
    auto* page = qobject_cast<ElectricianPlanWorkspace*>(window.screen()->pageFrame()->page());
    if (!page) std::abort();
    return *page;
}

TypingTarget planTarget(TypingWindow& window) {
    window.open(exampleHouse(window.controller(), false), 10);
    return projectTarget(window.controller(), planPage(window).planField("gridOperator")->lineEdit(),
                         "electricalDesign.gridOperator", false);
}

TypingTarget parkTarget(TypingWindow& window) {
    window.open(exampleHouse(window.controller(), true), 10);
    ElectricalStudiesPanel* studies = planPage(window).studiesPanel();
    studies->group(0)->setOpen(true);
    window.settle();
    auto* field = qobject_cast<GermanNumberField*>(studies->faultFields()->control("gridKa"));
    return projectTarget(window.controller(), field->lineEdit(), "electricalDesign.studies.fault.gridKa", true);
}

TypingTarget consumptionTarget(TypingWindow& window) {
    window.open(exampleHouse(window.controller(), false), 3);
    for (DefinitionField* field : window.screen()->pageFrame()->page()->findChildren<DefinitionField*>()) {
        if (field->path() == QLatin1String("consumption.annualKwh")) {
            return projectTarget(window.controller(), field->numberField()->lineEdit(), "consumption.annualKwh", true);
        }
    }
    std::abort();
}

// "Vantero Vor-Ort" over the example house, a new survey, its first answer
// on the first page: held once the survey store has the text.
TypingTarget surveyTarget(TypingWindow& window) {
    window.open(exampleHouse(window.controller(), false), 0);
    openSurveyHomeScreen(*window.screen(), window.controller(), {});
    auto* home = window.screen()->currentFullScreenPage()->findChild<SiteSurveyScreen*>();
    if (!home) std::abort();
    window.settle();
    home->startNewSurvey([](std::exception_ptr) {});
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!home->currentWalkthrough() && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    SurveyWalkthroughScreen* walkthrough = home->currentWalkthrough();
    if (!walkthrough) std::abort();
    window.settle();
    for (SurveyQuestionField* field : walkthrough->fields()) {
        QPlainTextEdit* edit = field->valueInput();
        if (!edit || !edit->isVisible()) continue;
        TypingTarget target;
        target.edit = edit;
        target.shown = [edit] { return edit->toPlainText(); };
        target.selectAll = [edit] { edit->selectAll(); };
        const std::shared_ptr<SurveyWalkthroughState> state = walkthrough->state();
        target.held = [state, edit, id = field->spec().id] {
            return state->session.pendingSaves() == 0 &&
                   surveyAnswerText(state->session.stored().document, id, "") == edit->toPlainText().toStdString();
        };
        return target;
    }
    std::abort();
}

using TargetMaker = TypingTarget (*)(TypingWindow&);

// The next key. A figure is stored when its edit ends: after a leading "3"
// two digits, then the return key that stores "3dd".
QChar nextKey(const TypingTarget& target, int typed) {
    if (!target.numeric) return QChar(u'a');
    if (typed % 4 == 3) return QChar(u'\r');
    return QChar(u'0' + (typed * 7) % 10);
}

// Runs the event loop until the target holds what it shows; false after 10 s.
bool awaitHeld(const TypingTarget& target) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!target.held()) {
        if (Clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

void restartTyping(TypingWindow& window, const TypingTarget& target) {
    target.selectAll();
    window.key(target.edit, target.numeric ? QChar(u'3') : QChar(u'a'));
    window.settle();
    if (!target.numeric) awaitHeld(target);
}

void reportPercentiles(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

void BM_WindowKeystroke(benchmark::State& state, TargetMaker makeTarget) {
    TypingWindow window;
    const TypingTarget target = makeTarget(window);
    window.focus(target.edit);
    restartTyping(window, target);
    std::vector<double> ms;
    std::vector<double> storeTimes;
    int typed = 0;
    for (auto _ : state) {
        if (++typed % 4 == 0) restartTyping(window, target);
        const QChar c = nextKey(target, typed);
        const bool stores = !target.numeric || c == QChar(u'\r');
        const auto start = Clock::now();
        window.key(target.edit, c);
        window.settle();
        const bool held = !stores || awaitHeld(target);
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.SetIterationTime(took / 1000.0);
        ms.push_back(took);
        if (target.numeric && stores) storeTimes.push_back(took);
        if (!held) {
            state.SkipWithError("the typed text was not stored");
            break;
        }
    }
    if (!storeTimes.empty()) {
        std::sort(storeTimes.begin(), storeTimes.end());
        state.counters["store_median_ms"] = storeTimes[storeTimes.size() / 2];
    }
    reportPercentiles(state, std::move(ms));
}
BENCHMARK_CAPTURE(BM_WindowKeystroke, plan_grid_operator, &planTarget)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(BM_WindowKeystroke, park_grid_short_circuit, &parkTarget)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(BM_WindowKeystroke, annual_consumption, &consumptionTarget)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(BM_WindowKeystroke, survey_first_answer, &surveyTarget)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// 20 keys 15 ms apart; the time from the last key until the field shows
// all of them, the project holds them and the window is painted.
void BM_WindowTypingBurst(benchmark::State& state, TargetMaker makeTarget) {
    constexpr int kKeys = 20;
    TypingWindow window;
    const TypingTarget target = makeTarget(window);
    window.focus(target.edit);
    std::vector<double> ms;
    for (auto _ : state) {
        // A figure stays in its range: after "35", backspace and a digit by
        // turns, so every key changes the value.
        target.selectAll();
        QString expected = target.numeric ? QStringLiteral("35") : QString();
        for (QChar c : expected) window.key(target.edit, c);
        window.settle();
        auto due = Clock::now();
        for (int k = 0; k < kKeys; ++k) {
            while (Clock::now() < due) QCoreApplication::processEvents(QEventLoop::AllEvents);
            QChar c = QChar(u'a');
            if (target.numeric) c = k == kKeys - 1 ? QChar(u'\r') : k % 2 == 0 ? QChar() : QChar(u'1' + k % 9);
            window.key(target.edit, c);
            if (c.isNull()) expected.chop(1);
            else if (c != QChar(u'\r')) expected += c;
            if (k < kKeys - 1) due += std::chrono::milliseconds(15);
        }
        // From when the last key came, which is later than it was typed
        // when the keys before it kept the window busy.
        const auto last = due;
        window.settle();
        while (target.shown() != expected || !target.held()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (Clock::now() - last > std::chrono::seconds(10)) break;
        }
        window.settle();
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - last).count();
        state.SetIterationTime(took / 1000.0);
        ms.push_back(took);
        if (target.shown() != expected || !target.held()) {
            state.SkipWithError("the keys of the burst were not all shown and held");
            break;
        }
    }
    reportPercentiles(state, std::move(ms));
}
BENCHMARK_CAPTURE(BM_WindowTypingBurst, plan_grid_operator, &planTarget)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_WindowTypingBurst, park_grid_short_circuit, &parkTarget)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_WindowTypingBurst, annual_consumption, &consumptionTarget)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_WindowTypingBurst, survey_first_answer, &surveyTarget)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace window_typing
}  // namespace vantero
