// The page holds still under the hand, swept over every page of three
// projects (the example house, a GGV project, a ground park) at 1366 × 768:
// every check box and confirmation button is clicked with the pointer on
// it, a dialog it opens is saved, "Rückgängig" is clicked where it is
// offered, and a typed value is followed by Tab and the autosave. The acted
// control and its neighbours stay within 2 px on screen; the focused field
// stays in view.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "consumption/consumption_timeline.hpp"
#include "consumption/ggv_section.hpp"
#include "parks/ui/ground_park_editor.hpp"
#include "shell/new_project_wizard.hpp"
#include "shell/outcome_view.hpp"
#include "controller_screen.hpp"
#include "scripted_file_dialogs.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/form_cards.hpp"
#include "shell/section_anchor.hpp"
#include "shell/jump_target.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/german_number_field.hpp"
#include "shell/tab_order.hpp"
#include "shell/workspace_sections.hpp"
#include "support/park_fixtures.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

constexpr int kTolerancePx = 2;
// Longer than an animated scroll of the page.
constexpr int kAnimatedScrollMs = 2 * kAnchorScrollMs;

// A control the sweep acts on, found again after a refresh by its text.
bool confirmsOrAdopts(const QString& text) {
    return text.contains(QStringLiteral("bestätig"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("übernehmen"), Qt::CaseInsensitive);
}

// Answers every modal dialog the action opens: Enter saves it; one that is
// still up on the next look (its save refused) is cancelled.
class DialogSaver final : public QObject {
public:
    DialogSaver() {
        timer_.setInterval(15);
        connect(&timer_, &QTimer::timeout, this, [this]() { look(); });
        timer_.start();
    }
    int saved = 0;
    // Looks at the page behind the dialog before it is answered.
    std::function<void()> behind;

private:
    void look() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (dialog == last_) {
            dialog->reject();
            return;
        }
        last_ = dialog;
        ++saved;
        if (behind) behind();
        QTest::keyClick(dialog, Qt::Key_Return);
    }
    QTimer timer_;
    QPointer<QDialog> last_;
};

class PageStillnessSweep : public test::ControllerScreenFixture {
protected:
    void SetUp() override {
        showScreen(QSize(1366, 768), true);
        setFileDialogs(&files);
        files.answer = QString::fromStdString((exports.path() / "Datei.pdf").string());
    }
    void TearDown() override {
        setFileDialogs(nullptr);
        test::ControllerScreenFixture::TearDown();
    }
    QScrollArea* area() const { return screen->findChild<QScrollArea*>(QStringLiteral("pageArea")); }
    QScrollBar* bar() const { return area()->verticalScrollBar(); }

    // The controls of the shown page the sweep acts on, in shown order.
    std::vector<QAbstractButton*> actedControls() const {
        std::vector<QAbstractButton*> found;
        for (QAbstractButton* b : area()->widget()->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || !b->isEnabled()) continue;
            if (qobject_cast<QCheckBox*>(b) || confirmsOrAdopts(b->text())) found.push_back(b);
        }
        std::sort(found.begin(), found.end(), [this](QWidget* a, QWidget* b) { return top(a) < top(b); });
        return found;
    }
    QAbstractButton* buttonWithText(const QString& text) const {
        for (QAbstractButton* b : area()->widget()->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text() == text) return b;
        return nullptr;
    }
    int top(QWidget* w) const { return w->mapTo(area()->widget(), QPoint()).y(); }

    // The acted control and the controls beside it on its row.
    std::vector<QPointer<QWidget>> beside(QWidget* target) const {
        std::vector<QPointer<QWidget>> near{target};
        const QRect row(target->mapTo(area()->widget(), QPoint()), target->size());
        for (QWidget* w : area()->widget()->findChildren<QWidget*>()) {
            if (w == target || !w->isVisible() || w->focusPolicy() == Qt::NoFocus || !inView(w)) continue;
            if (w->isAncestorOf(target) || target->isAncestorOf(w)) continue;
            const QRect r(w->mapTo(area()->widget(), QPoint()), w->size());
            if (r.top() < row.bottom() && r.bottom() > row.top()) near.push_back(w);
        }
        return near;
    }
    bool inView(QWidget* w) const {
        const QRect shown(w->mapTo(area()->viewport(), QPoint()), w->size());
        return shown.intersects(area()->viewport()->rect());
    }
    static std::vector<QPoint> placesOf(const std::vector<QPointer<QWidget>>& ws) {
        std::vector<QPoint> at;
        for (const auto& w : ws) at.push_back(w ? w->mapToGlobal(QPoint()) : QPoint());
        return at;
    }
    // Names the controls that moved more than the tolerance.
    static std::string moved(const std::vector<QPointer<QWidget>>& ws, const std::vector<QPoint>& before) {
        std::ostringstream out;
        for (std::size_t i = 0; i < ws.size(); ++i) {
            // A control the refresh retired (a confirmation that became a note) holds nothing.
            if (!ws[i] || !ws[i]->isVisible()) continue;
            const QPoint now = ws[i]->mapToGlobal(QPoint());
            if (std::abs(now.y() - before[i].y()) > kTolerancePx || std::abs(now.x() - before[i].x()) > kTolerancePx) {
                const auto* b = qobject_cast<QAbstractButton*>(ws[i].data());
                out << " [" << (i == 0 ? "selbst " : "") << (b ? b->text().toStdString() : ws[i]->objectName().toStdString())
                    << " (" << before[i].x() << "," << before[i].y() << ")→(" << now.x() << "," << now.y() << ")]";
            }
        }
        return out.str();
    }
    void saveNow() {
        passAutosaveDelay();
        dispatcher->runUntil([this] { return !c().saveRunning(); });
        settleEvents();
    }
    void open(const Json& project, int section) {
        c().replaceCurrentProject(project);
        screen->selectWorkspaceSection(section);
        settleEvents();
        saveNow();
    }
    // Scrolls w to the middle of the view with the pointer on it.
    // Near the foot of the view instead (nearFoot), where Tab scrolls on.
    void pointAt(QWidget* w, bool nearFoot = false) {
        const int shownAt = nearFoot ? area()->viewport()->height() - 2 * w->height() : area()->viewport()->height() / 2;
        bar()->setValue(top(w) - shownAt);
        settleEvents();
        QCursor::setPos(w->mapToGlobal(QPoint(std::min(10, w->width() / 2), w->height() / 2)));
        settleEvents();
    }

    void untickStorage() {
        QApplication::setActiveWindow(screen->window());
        this->c().setProjectField("battery.enabled", Json(false));
        settleEvents();
        saveNow();
    }
    // Opens the groups around the control with the text.
    void openGroupsAround(const QString& text) {
        for (QAbstractButton* b : area()->widget()->findChildren<QAbstractButton*>()) {
            if (b->text() != text) continue;
            for (QWidget* w = b; w; w = w->parentWidget()) {
                if (auto* group = qobject_cast<FormSectionGroup*>(w); group && !group->isOpen()) group->setOpen(true);
                if (auto* group = qobject_cast<CollapsibleGroup*>(w); group && !group->isOpen()) group->setOpen(true);
            }
        }
        settleEvents();
    }
    // Clicks the control with the text where the pointer rests on it.
    void clickWithPointer(const QString& text) {
        QAbstractButton* b = buttonWithText(text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        const QPoint at(std::min(10, b->width() / 2), b->height() / 2);
        QCursor::setPos(b->mapToGlobal(at));
        settleEvents();
        QTest::mouseClick(b, Qt::LeftButton, {}, at);
    }

    // Stores the timeline (and the flat car profile, unless null), then
    // switches the quarter-hour balance with the pointer on it.
    void switchTimelineWithPointer(const Json& timeline, const Json& ev) {
        const QString text = QStringLiteral("Durchgängige Viertelstundenbilanz verwenden");
        if (!ev.is_null()) c().setProjectField("consumption.ev", ev);
        c().setProjectField("consumption.timeline", timeline);
        settleEvents();
        saveNow();
        openGroupsAround(text);
        pointAt(buttonWithText(text));
        clickWithPointer(text);
        settleEvents();
        saveNow();
    }
    // Clicks "Rückgängig" of the notice shown, with the pointer on it.
    void clickUndoWithPointer() {
        QFrame* snack = currentSnackBar(screen);
        auto* undo = snack ? snack->findChild<QPushButton*>(QStringLiteral("snackBarAction")) : nullptr;
        ASSERT_TRUE(undo && undo->isVisible() && undo->text() == QStringLiteral("Rückgängig"));
        const QPoint at(undo->width() / 2, undo->height() / 2);
        QCursor::setPos(undo->mapToGlobal(at));
        settleEvents();
        QTest::mouseClick(undo, Qt::LeftButton, {}, at);
    }
    // Clicks an export with the pointer on it, behind the program's own save
    // dialog (which the dialog saver accepts), and waits until the file is
    // written and the button can be used again.
    void exportBehindSaveDialog(const QString& text) {
        setFileDialogs(nullptr);
        rememberFileDialogFolder(QString::fromStdString(exports.path().string()));
        const auto written = [this] {
            return std::distance(std::filesystem::directory_iterator(exports.path()),
                                 std::filesystem::directory_iterator());
        };
        const auto before = written();
        clickWithPointer(text);
        QPointer<QAbstractButton> button = buttonWithText(text);
        EXPECT_TRUE(dispatcher->runUntil([&] {
            settleEvents();
            return written() > before && button && button->isEnabled();
        })) << text.toStdString();
        setFileDialogs(&files);
    }

    test::TempDir exports;
    test::ScriptedFileDialogs files;
};

struct Road {
    const char* name;
    std::function<Json(const Json& example)> project;
};

const Road kRoads[] = {
    {"Beispielhaus", [](const Json& example) { return example; }},
    {"GGV-Projekt", test::ggvRoadProject},
    {"Freiflächenpark", test::parkRoadProject},
};
// The seen moves also use the house with its electrical plan in scope,
// whose page shows the plan's export buttons.
const Road kSeenRoads[] = {
    kRoads[0],
    kRoads[1],
    kRoads[2],
    {"Beispielhaus mit Elektroplanung", test::electricalPlanRoadProject},
};

// Pages whose controls start long work or leave the workspace stay out:
// none; every section is swept.
TEST_F(PageStillnessSweep, EveryControlOfEveryPageKeepsItsPlace) {
    struct Finding {
        std::string where;
        std::string what;
    };
    std::vector<Finding> findings;
    for (const Road& road : kRoads) {
        const Json project = road.project(c().referenceData()["exampleProject"]);
        for (int section = 0; section < kSectionCount; ++section) {
            open(project, section);
            const std::size_t count = actedControls().size();
            for (std::size_t i = 0; i < count; ++i) {
                open(project, section);
                const auto controls = actedControls();
                if (i >= controls.size()) break;
                QAbstractButton* control = controls[i];
                const std::string where = std::string(road.name) + " · Abschnitt " + std::to_string(section) + " · " +
                                          control->text().toStdString();
                pointAt(control);
                const auto near = beside(control);
                const auto before = placesOf(near);
                {
                    DialogSaver saver;
                    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(std::min(10, control->width() / 2),
                                                                          control->height() / 2));
                    settleEvents();
                    saveNow();
                }
                if (screen->currentFullScreenPage()) {
                    screen->popFullScreenPage();
                    continue;
                }
                if (const std::string m = moved(near, before); !m.empty())
                    findings.push_back({where, "Klick:" + m});
                QFrame* snack = currentSnackBar(screen);
                auto* undo = snack ? snack->findChild<QPushButton*>(QStringLiteral("snackBarAction")) : nullptr;
                if (undo && undo->text() == QStringLiteral("Rückgängig") && undo->isVisible()) {
                    const auto again = placesOf(near);
                    undo->click();
                    settleEvents();
                    saveNow();
                    if (const std::string m = moved(near, again); !m.empty())
                        findings.push_back({where, "Rückgängig:" + m});
                }
            }
        }
    }
    std::ostringstream all;
    for (const Finding& f : findings) all << "\n" << f.where << ": " << f.what;
    EXPECT_TRUE(findings.empty()) << findings.size() << " bewegt:" << all.str();
}

// A value typed into each number field of every page, then Tab and the
// autosave: the field Tab went to stands where Tab showed it, in view.
TEST_F(PageStillnessSweep, TheAutosaveAfterATypedValueMovesNothing) {
    std::vector<std::string> findings;
    for (const Road& road : kRoads) {
        const Json project = road.project(c().referenceData()["exampleProject"]);
        for (int section = 0; section < kSectionCount; ++section) {
            open(project, section);
            std::vector<QPointer<GermanNumberField>> fields;
            for (GermanNumberField* f : area()->widget()->findChildren<GermanNumberField*>())
                if (f->lineEdit()->isVisible() && f->lineEdit()->isEnabled() && !f->lineEdit()->isReadOnly())
                    fields.push_back(f);
            for (const auto& field : fields) {
                if (!field || !field->lineEdit()->isVisible()) continue;
                QLineEdit* edit = field->lineEdit();
                const std::string where = std::string(road.name) + " · Abschnitt " + std::to_string(section) + " · " +
                                          field->identity().toStdString();
                pointAt(edit, true);
                QTest::mouseClick(edit, Qt::LeftButton);
                const QString shown = edit->text();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                for (const QChar ch : shown) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(edit, &press);
                }
                QTest::keyClick(edit, Qt::Key_Tab);
                settleEvents();
                QWidget* focus = QApplication::focusWidget();
                if (!focus || !area()->widget()->isAncestorOf(focus)) continue;
                const std::vector<QPointer<QWidget>> held{focus};
                const auto before = placesOf(held);
                c().markProjectChanged(false);
                saveNow();
                if (const std::string m = moved(held, before); !m.empty()) findings.push_back(where + ": Autosave:" + m);
                if (focus && QApplication::focusWidget() == focus && !inView(focus))
                    findings.push_back(where + ": Fokus außer Sicht (" + focus->metaObject()->className() + " " +
                                       focus->objectName().toStdString() + " bei " +
                                       std::to_string(focus->mapTo(area()->viewport(), QPoint()).y()) + ", vor dem Speichern " +
                                       std::to_string(before[0].y()) + ")");
            }
        }
    }
    std::ostringstream all;
    for (const auto& f : findings) all << "\n" << f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " bewegt:" << all.str();
}

// Seen while walking the program: each case acts on its page with the
// pointer on the watched control, which stays within 2 px on screen.
TEST_F(PageStillnessSweep, SeenMovesHoldStill) {
    struct Case {
        const char* name;
        int road;
        int section;
        // The control the pointer rests on, by its text.
        QString watched;
        // Where the page stands: the watched control mid-view, or the page's end.
        bool atEnd;
        std::function<void()> before;
        std::function<void()> act;
    } cases[] = {
        {"Dachprüfung: der Hinweis am Seitenende geht, die erste Prüfung bleibt", 0, 1,
         QStringLiteral("Prüfung für diesen Dachstand bestätigen"), true,
         [this]() {
             screen->pageFrame()->jumpTarget()->setJumpTarget(QStringLiteral("browserWorkflow.source"),
                                                                QStringLiteral("Dachquelle und Quellenstand dokumentieren"));
         },
         [this]() { screen->pageFrame()->jumpTarget()->setJumpTarget(std::nullopt, std::nullopt); }},
        {"Bericht: „Ausführlich mit Nachweisen“ kürzt die Beschreibung", 0, 9,
         QStringLiteral("Kundenbericht als PDF speichern"), true, nullptr,
         [this]() { buttonWithText(QStringLiteral("Ausführlich mit Nachweisen"))->click(); }},
        {"Bericht: die Fassung gewählt, das Speichern darunter bleibt", 0, 9,
         QStringLiteral("Kundenbericht als PDF speichern"), false, nullptr,
         [this]() {
             QAbstractButton* chip = buttonWithText(QStringLiteral("Ausführlich mit Nachweisen"));
             QCursor::setPos(chip->mapToGlobal(QPoint(10, chip->height() / 2)));
             settleEvents();
             QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(10, chip->height() / 2));
         }},
        {"Bericht: Kundenbericht hinter dem Speicherdialog", 0, 9, QStringLiteral("Kundenbericht als PDF speichern"),
         false, nullptr,
         [this]() { buttonWithText(QStringLiteral("Kundenbericht als PDF speichern"))->click(); }},
        {"Batteriespeicher einplanen im Beispielhaus", 0, 3, QStringLiteral("Batteriespeicher einplanen"), false,
         [this]() { untickStorage(); }, [this]() { clickWithPointer(QStringLiteral("Batteriespeicher einplanen")); }},
        {"Batteriespeicher einplanen im GGV-Projekt", 1, 3, QStringLiteral("Batteriespeicher einplanen"), false,
         [this]() { untickStorage(); },
         [this]() { clickWithPointer(QStringLiteral("Batteriespeicher einplanen")); }},
        {"Batteriespeicher einplanen nach einem Sprung zur Kapazität", 0, 3,
         QStringLiteral("Batteriespeicher einplanen"), false,
         [this]() {
             untickStorage();
             // A jump made earlier names a field the tick shows again.
             screen->pageFrame()->jumpTarget()->setJumpTarget(QStringLiteral("battery.usableKwh"), std::nullopt);
             settleEvents();
         }, [this]() { clickWithPointer(QStringLiteral("Batteriespeicher einplanen")); }},
        {"Produkte & Preise: „Kosten in Projekt übernehmen“", 0, 4, QStringLiteral("Kosten in Projekt übernehmen"),
         false,
         [this]() {
             for (QAbstractButton* add : area()->widget()->findChildren<QAbstractButton*>()) {
                 if (add->isVisible() && add->text() == QStringLiteral("Zum Projekt hinzufügen")) {
                     add->click();
                     break;
                 }
             }
             settleEvents();
         },
         [this]() { clickWithPointer(QStringLiteral("Kosten in Projekt übernehmen")); }},
        {"GGV ausgeschaltet: die Ansicht bleibt am Haken", 1, 3,
         QStringLiteral("Gemeinschaftliche Gebäudeversorgung planen"), false, nullptr,
         [this]() { clickWithPointer(QStringLiteral("Gemeinschaftliche Gebäudeversorgung planen")); }},
        {"Dachplaner: „Dachfläche über Maße“ hinter dem Dialog", 0, 1, QStringLiteral("Dachfläche über Maße"), false,
         nullptr, [this]() { clickWithPointer(QStringLiteral("Dachfläche über Maße")); }},
        {"Bericht: Installationsbericht hinter dem Speicherdialog", 0, 9,
         QStringLiteral("Installationsbericht als PDF speichern"), false, nullptr,
         [this]() { buttonWithText(QStringLiteral("Installationsbericht als PDF speichern"))->click(); }},
        {"Viertelstundenplanung: „Rückgängig“ des Schalters bringt die Prüfung zurück", 0, 3,
         QStringLiteral("Durchgängige Viertelstundenbilanz verwenden"), false,
         [this]() {
             // A confirmed timeline: switching the balance on lifts its tick.
             Json timeline = defaultTimelineRecord();
             timeline["source"] = "Betreiberangaben 2025";
             timeline["confirmed"] = true;
             switchTimelineWithPointer(timeline, nullptr);
         },
         [this]() { clickUndoWithPointer(); }},
        {"Viertelstundenplanung: „Rückgängig“ des Schalters bringt das E-Auto darüber zurück", 0, 3,
         QStringLiteral("Durchgängige Viertelstundenbilanz verwenden"), false,
         [this]() {
             // A car of the timeline beside the flat car profile: switching
             // the balance on turns the flat profile and its fields above off.
             Json timeline = defaultTimelineRecord();
             timeline["vehicles"] = Json::array({newTimelineVehicle()});
             Json ev = this->c().project()["consumption"]["ev"];
             ev["enabled"] = true;
             ev["kmPerYear"] = 12000;
             switchTimelineWithPointer(timeline, ev);
         },
         [this]() { clickUndoWithPointer(); }},
        {"Elektrische Planung: einpoliger Schaltplan hinter dem Speicherdialog", 3, 10,
         QStringLiteral("Einpoligen Schaltplan als PDF"), false, nullptr,
         [this]() { exportBehindSaveDialog(QStringLiteral("Einpoligen Schaltplan als PDF")); }},
        {"Elektrische Planung: Elektroplanung hinter dem Speicherdialog", 3, 10,
         QStringLiteral("Elektroplanung als PDF"), false, nullptr,
         [this]() { exportBehindSaveDialog(QStringLiteral("Elektroplanung als PDF")); }},
        {"Elektrische Planung: Leitplan-Export hinter dem Speicherdialog", 3, 10,
         QStringLiteral("Für Leitplan exportieren"), false, nullptr,
         [this]() { exportBehindSaveDialog(QStringLiteral("Für Leitplan exportieren")); }},
        {"Elektrische Planung: Leitungsliste hinter dem Speicherdialog", 3, 10,
         QStringLiteral("Leitungsliste als CSV"), false, nullptr,
         [this]() { exportBehindSaveDialog(QStringLiteral("Leitungsliste als CSV")); }},
    };
    for (const Case& c : cases) {
        open(kSeenRoads[c.road].project(this->c().referenceData()["exampleProject"]), c.section);
        if (c.before) c.before();
        settleEvents();
        QAbstractButton* watched = buttonWithText(c.watched);
        ASSERT_NE(watched, nullptr) << c.name;
        if (c.atEnd) {
            bar()->setValue(bar()->maximum());
            settleEvents();
            QCursor::setPos(watched->mapToGlobal(QPoint(10, watched->height() / 2)));
            settleEvents();
        } else {
            pointAt(watched);
        }
        const std::vector<QPointer<QWidget>> held{watched};
        const auto placed = placesOf(held);
        {
            DialogSaver saver;
            saver.behind = [&]() { EXPECT_EQ(moved(held, placed), "") << c.name << " · hinter dem Dialog"; };
            c.act();
            settleEvents();
            saveNow();
            // A scroll that animates (a jump) takes its time.
            QTest::qWait(kAnimatedScrollMs);
            settleEvents();
        }
        EXPECT_EQ(moved(held, placed), "") << c.name;
    }
}

// Dialogs with a scroll area of their own hold still under the hand as the
// page does: each case opens its dialog over the window at 1366 × 768, puts
// the pointer on the watched control and acts; the watched control stays
// within 2 px on screen, and the refusal the action brings is shown.
TEST_F(PageStillnessSweep, SeenMovesInDialogsHoldStill) {
    // Types text into the field and leaves it by Tab.
    const auto typeAndTab = [](QLineEdit* edit, const QString& text) {
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        QTest::keyClick(edit, Qt::Key_Tab);
        settleEvents();
    };
    // The park with a house storage planned: its checks report a point open.
    const auto park = [this] {
        Json project = c().project();
        project["battery"]["enabled"] = true;
        project["groundPark"]["inputReview"] = "";
        return std::make_unique<GroundParkEditor>(project, c().editRevision(), screen);
    };
    const auto wizard = [this] { return std::make_unique<NewProjectWizard>(c().documents(), screen); };
    struct Case {
        const char* name;
        int road;
        std::function<std::unique_ptr<QDialog>()> open;
        // Readies the dialog; gives the control the pointer rests on, then
        // the controls that stay beside it.
        std::function<std::vector<QWidget*>(QDialog&)> prepare;
        // The refusal the action brings, shown once it is done.
        std::function<QWidget*(QDialog&)> refusal;
    } cases[] = {
        {"Parkplanung: Prüfhaken am Ende mit offenen Punkten und einem abgelehnten Wert", 2, park,
         [&](QDialog& d) -> std::vector<QWidget*> {
             auto& editor = static_cast<GroundParkEditor&>(d);
             typeAndTab(editor.field(QStringLiteral("g1:units"))->lineEdit(), QStringLiteral("11"));
             EXPECT_FALSE(editor.field(QStringLiteral("g1:units"))->shownError().isEmpty());
             EXPECT_FALSE(editor.reviewBox()->isChecked());
             // The dialog grows below to show the refusal: its own buttons make way.
             return {editor.reviewBox()};
         },
         [](QDialog& d) -> QWidget* { return static_cast<GroundParkEditor&>(d).errorBox(); }},
        {"Neues Projekt: ein abgelehnter Inbetriebnahmemonat", 0, wizard,
         [&](QDialog& d) -> std::vector<QWidget*> {
             auto& w = static_cast<NewProjectWizard&>(d);
             w.primaryButton()->click();
             settleEvents();
             w.nameField()->setText(QStringLiteral("Familie Sonne"));
             w.consumptionField()->setText(QStringLiteral("4500"));
             w.priceField()->setText(QStringLiteral("0,35"));
             typeAndTab(w.monthField(), QStringLiteral("13.2026"));
             return {w.primaryButton(), w.monthField(), w.priceField(), w.nameField()};
         },
         [](QDialog& d) -> QWidget* { return static_cast<NewProjectWizard&>(d).fieldErrorLabel("month"); }},
    };
    for (const Case& k : cases) {
        open(kSeenRoads[k.road].project(c().referenceData()["exampleProject"]), 3);
        std::unique_ptr<QDialog> dialog = k.open();
        dialog->show();
        settleEvents();
        const std::vector<QWidget*> prepared = k.prepare(*dialog);
        ASSERT_FALSE(prepared.empty()) << k.name;
        QWidget* watched = prepared.front();
        settleEvents();
        auto* scroll = dialog->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr) << k.name;
        // The dialog read to its end, where the page's end is under the hand.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settleEvents();
        const QPoint at(std::min(10, watched->width() / 2), watched->height() / 2);
        QCursor::setPos(watched->mapToGlobal(at));
        settleEvents();
        const std::vector<QPointer<QWidget>> held(prepared.begin(), prepared.end());
        const auto placed = placesOf(held);
        QTest::mouseClick(watched, Qt::LeftButton, {}, at);
        settleEvents();
        QTest::qWait(kAnimatedScrollMs);
        settleEvents();
        EXPECT_EQ(moved(held, placed), "") << k.name;
        QWidget* refusal = k.refusal(*dialog);
        ASSERT_NE(refusal, nullptr) << k.name;
        EXPECT_TRUE(isInView(refusal)) << k.name;
    }
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

// Tab walked through every page of the three roads: it never stops on a
// control that deletes (a row's "✕", "Logo entfernen", "Vorschlag
// entfernen", the planner's delete tools), so a Space meant for the next
// field removes nothing.
TEST_F(PageStillnessSweep, TabNeverLandsOnAControlThatDeletes) {
    std::vector<std::string> findings;
    for (const Road& road : kRoads) {
        const Json project = road.project(c().referenceData()["exampleProject"]);
        for (int section = 0; section < kSectionCount; ++section) {
            open(project, section);
            QWidget* page = area()->widget();
            QWidget* first = nullptr;
            for (QWidget* w : tabStopsInShownOrder(page))
                if (w->isVisible() && w->isEnabled()) {
                    first = w;
                    break;
                }
            if (!first) continue;
            first->setFocus(Qt::TabFocusReason);
            settleEvents();
            std::set<QWidget*> seen;
            for (int press = 0; press < 400; ++press) {
                QWidget* focus = QApplication::focusWidget();
                if (!focus || !page->isAncestorOf(focus) || !seen.insert(focus).second) break;
                if (const auto* b = qobject_cast<QAbstractButton*>(focus); b && !b->isCheckable()) {
                    const QString said = b->text() + QLatin1Char(' ') + b->toolTip() + QLatin1Char(' ') + b->accessibleName();
                    if (said.contains(QStringLiteral("entfernen"), Qt::CaseInsensitive) ||
                        said.contains(QStringLiteral("löschen"), Qt::CaseInsensitive) ||
                        b->text().trimmed() == QStringLiteral("×") || b->text().trimmed() == QStringLiteral("✕"))
                        findings.push_back(std::string(road.name) + " · Abschnitt " + std::to_string(section) + ": " +
                                           said.simplified().toStdString());
                }
                // A text box takes Tab as text; Ctrl+Tab leaves it.
                const bool takesTab = qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus);
                QTest::keyClick(focus, Qt::Key_Tab, takesTab ? Qt::ControlModifier : Qt::NoModifier);
                settleEvents();
            }
        }
    }
    std::ostringstream all;
    for (const auto& f : findings) all << "\n" << f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " Löschknöpfe per Tab erreicht:" << all.str();
}

}  // namespace
}  // namespace vantero
