// A number field left after its edit shows the figure it stored in the one
// German form, whichever card it sits in: swept over every number field of
// every page of the example house, a shared building supply with its costs,
// the house with operating rules and quarter-hour planning switched on, and
// a ground park. Each field's figure is typed again in a form nobody would
// show ("9 000", "1,50", "42,0"), then Tab; the field must read as it did
// before, once left.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

#include "consumption/consumption_timeline.hpp"
#include "consumption/german_number_input.hpp"
#include "consumption/operating_rules.hpp"
#include "controller_screen.hpp"
#include "document/schema_version.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/section_anchor.hpp"
#include "shell/workspace_sections.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

class LeftFigureSweep : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1366, 768), true); }

    QWidget* page() { return screen->pageArea()->widget(); }

    void open(const Json& project, int section) {
        c().replaceCurrentProject(project);
        screen->selectWorkspaceSection(section);
        settleEvents();
        // Groups open inside groups.
        for (int round = 0; round < 3; ++round) {
            for (FormSectionGroup* g : page()->findChildren<FormSectionGroup*>())
                if (!g->isOpen()) g->setOpen(true);
            for (CollapsibleGroup* g : page()->findChildren<CollapsibleGroup*>())
                if (!g->isOpen()) g->setOpen(true);
            settleEvents();
        }
    }
};

// The figure of editText typed the way a hurried user might: thousands with
// a space, a trailing zero after the decimals, a whole number with ",0".
QString unformattedFigure(const QString& editText) {
    const qsizetype comma = editText.indexOf(QLatin1Char(','));
    if (comma >= 0) return editText + QLatin1Char('0');
    const bool negative = editText.startsWith(QLatin1Char('-'));
    const QString digits = negative ? editText.mid(1) : editText;
    if (digits.size() <= 3) return editText + QStringLiteral(",0");
    QString spaced;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) spaced += QLatin1Char(' ');
        spaced += digits[i];
    }
    return (negative ? QStringLiteral("-") : QString()) + spaced;
}

struct FigureRoad {
    const char* name;
    std::function<Json(const Json& example)> project;
};

const FigureRoad kFigureRoads[] = {
    {"Beispielhaus", [](const Json& example) { return example; }},
    // Seen: "9 000" and "1.50" stayed as typed in the shared supply's costs.
    {"GGV-Projekt mit Kosten",
     [](const Json& example) {
         Json p = test::ggvRoadProject(example);
         p["ggv"]["meterCostYear"] = 9000.0;
         p["ggv"]["setupCost"] = 1.5;
         p["ggv"]["localPriceCt"] = 27.5;
         return p;
     }},
    {"Beispielhaus mit Betriebsregeln und Viertelstundenplanung",
     [](const Json& example) {
         Json p = example;
         raiseSchemaVersion(p);
         p["consumption"]["management"] = defaultOperatingRules();
         p["consumption"]["management"]["enabled"] = true;
         p["consumption"]["management"]["peakTargetKw"] = 12.5;
         p["consumption"]["management"]["peakEuroKw"] = 1250;
         p["consumption"]["timeline"] = defaultTimelineRecord();
         p["consumption"]["timeline"]["enabled"] = true;
         return p;
     }},
    {"Freiflächenpark", test::parkRoadProject},
};

TEST_F(LeftFigureSweep, EveryNumberFieldShowsItsFigureInTheOneFormOnceLeft) {
    std::vector<std::string> findings;
    std::size_t swept = 0;
    for (const FigureRoad& road : kFigureRoads) {
        const Json project = road.project(c().referenceData()["exampleProject"]);
        for (int section = 0; section < kSectionCount; ++section) {
            open(project, section);
            std::vector<QPointer<GermanNumberField>> fields;
            for (GermanNumberField* f : page()->findChildren<GermanNumberField*>())
                if (f->numberMode() && f->lineEdit()->isVisible() && f->lineEdit()->isEnabled() &&
                    !f->lineEdit()->isReadOnly())
                    fields.push_back(f);
            for (const auto& field : fields) {
                if (!field || !field->lineEdit()->isVisible()) continue;
                QLineEdit* edit = field->lineEdit();
                // The Tab of the field before may have entered this one.
                if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
                settleEvents();
                const QString shown = edit->text();
                if (shown.isEmpty()) continue;
                edit->setFocus(Qt::TabFocusReason);
                settleEvents();
                const QString editText = edit->text();
                if (!parseGermanNumber(editText.toStdString())) continue;
                const QString typed = unformattedFigure(editText);
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                for (const QChar ch : typed) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(edit, &press);
                }
                QTest::keyClick(edit, Qt::Key_Tab);
                settleEvents();
                ++swept;
                if (!field) continue;
                const QString left = field->lineEdit()->text();
                if (left != shown || !field->shownError().isEmpty())
                    findings.push_back(std::string(road.name) + " · Abschnitt " + std::to_string(section) + " · " +
                                       field->labelText().toStdString() + ": „" + typed.toStdString() + "“ zeigt „" +
                                       left.toStdString() + "“ statt „" + shown.toStdString() + "“ " +
                                       field->shownError().toStdString());
            }
        }
    }
    EXPECT_GT(swept, 0u);
    std::ostringstream all;
    for (const auto& f : findings) all << "\n" << f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " Felder:" << all.str();
}

}  // namespace
}  // namespace vantero
