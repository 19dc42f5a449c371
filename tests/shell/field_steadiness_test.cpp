// Fields stay where the user aims: a refusal or parse message coming under
// a field takes room below that field and leaves the field in use where it
// was seen; once it goes its room stays while the page is shown, so nothing
// closes up under the hand; a click on the next field where it was seen lands
// in it, and Tab after a click on a spot
// without a field goes on from that spot. Positions are read in the visible
// part of the page (the viewport), as the user sees them.
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "controller_screen.hpp"
#include "shell/section_anchor.hpp"
#include "shell/german_number_field.hpp"
#include "shell/page_place.hpp"
#include "forms/form_field_definitions.hpp"
#include "consumption/load_profile_csv.hpp"
#include "consumption/ui/ggv_form.hpp"
#include "document/schema_version.hpp"
#include "shell/form_cards.hpp"
#include "support/load_profile_fixture.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

class FieldSteadiness : public test::ControllerScreenFixture {
protected:
    void SetUp() override {
        showScreen(QSize(1366, 768), true);
        QApplication::setActiveWindow(screen->window());
    }
    QScrollArea* area() const { return screen->findChild<QScrollArea*>(QStringLiteral("pageArea")); }
    QWidget* anchor(const std::string& path) const {
        return screen->findChild<QWidget*>(QStringLiteral("anchor:") + QString::fromStdString(path));
    }
    GermanNumberField* numberField(const std::string& path) const {
        QWidget* a = anchor(path);
        return a ? a->findChild<GermanNumberField*>() : nullptr;
    }
    QPoint shown(QWidget* w) const { return w->mapTo(area()->viewport(), QPoint()); }
    std::map<std::string, QPoint> places(const std::vector<std::string>& paths) const {
        std::map<std::string, QPoint> out;
        for (const std::string& path : paths) out[path] = anchor(path) ? shown(anchor(path)) : QPoint(-1, -1);
        return out;
    }
    // The page scrolled so that w stands in the middle of the window.
    void bringToMiddle(QWidget* w) {
        area()->verticalScrollBar()->setValue(w->mapTo(area()->widget(), QPoint()).y() - 250);
        settleEvents();
    }
    void typeInto(QLineEdit* edit, const QString& text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(FieldSteadiness, AMessageComingAndGoingLeavesTheFieldInUseWhereItWasSeen) {
    struct Case {
        const char* name;
        std::function<void(Json& project)> prepare;
        std::string path;
        // Typed one after the other, each ended by Tab: the first brings a
        // message, the last takes it away.
        std::vector<QString> texts;
        std::vector<std::string> around;
    } cases[] = {
        {"Sonstige Anlagenkosten: -500, dann 750", [](Json&) {}, "economics.investOther",
         {"-500", "750"},
         {"economics.invest", "economics.priceBasis", "economics.electricityPrice", "economics.opexFixed",
          "economics.unpaidExport"}},
        {"Jahresverbrauch: 4.500, dann 4500", [](Json&) {}, "consumption.annualKwh",
         {"4.500", "4500"},
         {"consumption.profile", "consumption.heatPump.enabled", "consumption.ev.enabled"}},
        {"Nutzbare Kapazität: 0, dann 10", [](Json& p) { p["battery"]["enabled"] = true; },
         "battery.usableKwh", {"0", "10"},
         {"battery.coupling", "battery.powerKw", "battery.roundTripEff", "battery.annualDegradation"}},
    };
    for (const Case& c : cases) {
        Json project = this->c().referenceData()["exampleProject"];
        c.prepare(project);
        this->c().replaceCurrentProject(project);
        screen->selectWorkspaceSection(3);
        settleEvents();
        GermanNumberField* field = numberField(c.path);
        ASSERT_NE(field, nullptr) << c.name;
        bringToMiddle(field);
        std::vector<std::string> watched = c.around;
        watched.push_back(c.path);
        const auto before = places(watched);
        const int fieldHeight = field->height();
        for (const auto& [path, at] : before) ASSERT_NE(at, QPoint(-1, -1)) << c.name << " " << path;
        for (std::size_t k = 0; k < c.texts.size(); ++k) {
            const auto withMessage = places(watched);
            typeInto(field->lineEdit(), c.texts[k]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QPointer<QWidget> next = QApplication::focusWidget();
            const QPoint nextAt = next ? shown(next) : QPoint();
            settleEvents();
            const bool last = k + 1 == c.texts.size();
            EXPECT_EQ(field->shownError().isEmpty(), last) << c.name << " after " << c.texts[k].toStdString();
            // The field Tab went to stands where Tab showed it.
            if (next && QApplication::focusWidget() == next) {
                EXPECT_EQ(shown(next), nextAt) << c.name << " after " << c.texts[k].toStdString();
            }
            if (last) {
                EXPECT_EQ(places(watched), withMessage) << c.name << " once the message went";
            }
        }
        // The page shown anew: the empty room is gone.
        screen->selectWorkspaceSection(4);
        settleEvents();
        screen->selectWorkspaceSection(3);
        settleEvents();
        ASSERT_NE(numberField(c.path), nullptr) << c.name;
        EXPECT_EQ(numberField(c.path)->height(), fieldHeight) << c.name << " shown anew";
    }
}

// A refusal line of a switch or a whole editor stands under its control in
// room of its own: the control and every field above or beside it stay where
// they were seen, what is below makes way, and nothing moves once it goes.
TEST_F(FieldSteadiness, ARefusalLineUnderASwitchMovesNoFieldOfThePage) {
    struct Case {
        const char* name;
        std::function<void(Json& project)> prepare;
        std::function<QLabel*(WorkspaceScreen&)> line;
        std::function<QWidget*(WorkspaceScreen&)> control;
        std::function<void(WorkspaceScreen&)> bring;
        std::function<void(WorkspaceController&)> take;
    } cases[] = {
        {"GGV-Haken auf einem gemessenen Gesamtlastgang",
         [](Json& p) {
             p["consumption"]["measured"] = parseLoadProfileCsv(test::hourlyLoadProfileCsv());
             p["consumption"]["profile"] = "measured";
             raiseSchemaVersion(p);
         },
         [](WorkspaceScreen& s) { return s.findChild<QLabel*>(QStringLiteral("ggvRefusal")); },
         [](WorkspaceScreen& s) -> QWidget* { return s.findChild<GgvForm*>()->enabledSwitch(); },
         [](WorkspaceScreen& s) { s.findChild<GgvForm*>()->enabledSwitch()->click(); },
         [](WorkspaceController& c) { c.setProjectField("consumption.profile", "h0"); }},
    };
    for (const Case& c : cases) {
        Json project = this->c().referenceData()["exampleProject"];
        c.prepare(project);
        this->c().replaceCurrentProject(project);
        screen->selectWorkspaceSection(3);
        settleEvents();
        QWidget* control = c.control(*screen);
        ASSERT_NE(control, nullptr) << c.name;
        bringToMiddle(control);
        // Every field in view, and the control itself.
        std::vector<QWidget*> watched = {control};
        for (QWidget* a : area()->widget()->findChildren<QWidget*>()) {
            if (a->objectName().startsWith(QStringLiteral("anchor:")) && a->isVisible() &&
                area()->viewport()->rect().contains(shown(a)))
                watched.push_back(a);
        }
        ASSERT_GT(watched.size(), 3u) << c.name;
        const auto seen = [&] {
            std::vector<QPoint> at;
            for (QWidget* w : watched) at.push_back(shown(w));
            return at;
        };
        const std::vector<QPoint> before = seen();
        c.bring(*screen);
        settleEvents();
        QLabel* line = c.line(*screen);
        ASSERT_NE(line, nullptr) << c.name;
        EXPECT_FALSE(shownRefusal(line).isEmpty()) << c.name;
        EXPECT_TRUE(line->isVisible()) << c.name;
        const std::vector<QPoint> with = seen();
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (before[i].y() <= before[0].y()) {
                EXPECT_EQ(with[i], before[i]) << c.name << " with the refusal";
            }
            const QRect field(shown(watched[i]), watched[i]->size());
            if (i > 0) {
                EXPECT_FALSE(field.intersects(QRect(line->mapTo(area()->viewport(), QPoint()), line->size())))
                    << c.name << ": the refusal covers a field";
            }
        }
        c.take(this->c());
        settleEvents();
        EXPECT_TRUE(shownRefusal(line).isEmpty()) << c.name;
        EXPECT_EQ(seen(), with) << c.name << " after the refusal";
    }
}

// The storage ticked without a capacity: the tick is held and the missing
// capacity and power are told at their fields; typing them takes the
// sentences away and stores the tick, and the field Tab goes to stands
// where it was seen.
TEST_F(FieldSteadiness, TheStoragesMissingValuesGoWithoutMovingItsFields) {
    Json project = c().referenceData()["exampleProject"];
    project["battery"]["enabled"] = false;
    project["battery"]["usableKwh"] = 0;
    project["battery"]["powerKw"] = 0;
    c().replaceCurrentProject(project);
    screen->selectWorkspaceSection(3);
    settleEvents();
    QWidget* tickAnchor = anchor("battery.enabled");
    ASSERT_NE(tickAnchor, nullptr);
    bringToMiddle(tickAnchor);
    QCheckBox* tick = tickAnchor->findChild<QCheckBox*>();
    QTest::mouseClick(tick, Qt::LeftButton);
    settleEvents();
    GermanNumberField* capacity = numberField("battery.usableKwh");
    GermanNumberField* power = numberField("battery.powerKw");
    ASSERT_NE(capacity, nullptr);
    ASSERT_NE(power, nullptr);
    ASSERT_FALSE(capacity->shownError().isEmpty());
    const auto tabHoldsTheNextField = [&](const char* what) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QPointer<QWidget> next = QApplication::focusWidget();
        const QPoint nextAt = next ? shown(next) : QPoint();
        settleEvents();
        if (next && QApplication::focusWidget() == next) {
            EXPECT_EQ(shown(next), nextAt) << what;
        }
    };
    typeInto(capacity->lineEdit(), QStringLiteral("10"));
    tabHoldsTheNextField("Kapazität");
    EXPECT_TRUE(capacity->shownError().isEmpty());
    typeInto(power->lineEdit(), QStringLiteral("5"));
    tabHoldsTheNextField("Leistung");
    EXPECT_TRUE(power->shownError().isEmpty());
    EXPECT_EQ(readValueAtPath(c().project(), "battery.enabled"), Json(true));
}

// After the refusal goes, the next field is clicked where it was seen; Tab
// after a click on a spot without a field goes on from that spot, not to
// the page's first control at its top.
TEST_F(FieldSteadiness, TheNextClickLandsWhereTheFieldWasSeen) {
    screen->selectWorkspaceSection(3);
    settleEvents();
    for (auto* group : area()->widget()->findChildren<FormSectionGroup*>())
        if (group->path() == QStringLiteral("economics")) group->setOpen(true);
    settleEvents();
    GermanNumberField* other = numberField("economics.investOther");
    GermanNumberField* rate = numberField("economics.discountRate");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(rate, nullptr);
    area()->verticalScrollBar()->setValue(other->mapTo(area()->widget(), QPoint()).y() - 100);
    settleEvents();
    typeInto(other->lineEdit(), QStringLiteral("-500"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settleEvents();
    ASSERT_FALSE(other->shownError().isEmpty());
    const QPoint seen = shown(rate->lineEdit()) + QPoint(8, 8);
    typeInto(other->lineEdit(), QStringLiteral("750"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settleEvents();
    QWidget* hit = area()->viewport()->childAt(seen);
    ASSERT_NE(hit, nullptr);

    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(area()->viewport(), seen));
    EXPECT_EQ(QApplication::focusWidget(), rate->lineEdit());
    EXPECT_EQ(shown(rate->lineEdit()) + QPoint(8, 8), seen);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3,5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settleEvents();
    EXPECT_EQ(rate->text(), QStringLiteral("3,5"));
    EXPECT_EQ(readValueAtPath(c().project(), "economics.investOther"), Json(750));
    const QPoint rateAt = shown(rate->lineEdit());

    // A click on the label of the field: the page takes the focus.
    const QPoint label = shown(rate) + QPoint(rate->width() - 4, 4);
    hit = area()->viewport()->childAt(label);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(area()->viewport(), label));
    ASSERT_EQ(QApplication::focusWidget(), area());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settleEvents();

    EXPECT_EQ(QApplication::focusWidget(), rate->lineEdit());
    EXPECT_EQ(shown(rate->lineEdit()), rateAt);
}

// A line that appears above after a commit (a roof's result over the
// checks) leaves what the user is about to click where it was seen: the
// focused control in view, else the one under the pointer.
TEST(FieldSteadinessPage, APartAppearingAboveLeavesTheControlInUseOrUnderThePointer) {
    vantero::testing::ensureTestApplication();
    struct Case {
        const char* name;
        bool focusInView;
    } cases[] = {{"Haken unter dem Mauszeiger, Fokus außerhalb", false}, {"Haken mit dem Fokus", true}};
    for (const Case& c : cases) {
        QScrollArea area;
        area.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        for (int i = 0; i < 12; ++i) column->addWidget(new QLabel(QStringLiteral("Zeile %1").arg(i), page));
        auto* result = new QLabel(QStringLiteral("Dachfläche 1: 30 Module · 13,50 kWp"), page);
        result->hide();
        column->addWidget(result);
        auto* tick = new QCheckBox(QStringLiteral("Richtiges Gebäude geprüft"), page);
        tick->setFocusPolicy(c.focusInView ? Qt::StrongFocus : Qt::NoFocus);
        column->addWidget(tick);
        for (int i = 0; i < 30; ++i) column->addWidget(new QLabel(QStringLiteral("Rest %1").arg(i), page));
        area.setWidget(page);
        area.resize(500, 300);
        area.show();
        QApplication::setActiveWindow(&area);
        settleEvents();
        area.verticalScrollBar()->setValue(tick->y() - 150);
        settleEvents();
        if (c.focusInView) tick->setFocus();
        else area.setFocus();
        QCursor::setPos(tick->mapToGlobal(QPoint(8, tick->height() / 2)));
        settleEvents();
        const QPoint seen = tick->mapTo(area.viewport(), QPoint());
        {
            const KeepPagePlace place(page);
            result->show();
        }
        settleEvents();
        EXPECT_TRUE(result->isVisible()) << c.name;
        EXPECT_EQ(tick->mapTo(area.viewport(), QPoint()), seen) << c.name;
    }
}

}  // namespace
}  // namespace vantero
