// Every workspace page over the fixture projects, read as a person reads the
// screen: labels, buttons, fields, list entries, table cells and tool tips
// are checked with the rules of the document scan, and no page may show a
// figure or a line those rules name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "consumption/ggv_section.hpp"
#include "controller_screen.hpp"
#include "design/cable_edit.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/project_document.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "electrician_plan/ui/planned_generation_dialog.hpp"
#include "electrician_plan/ui/single_line_card.hpp"
#include "exports/ui/handover_screen.hpp"
#include "forms/number_field_state.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_sections.hpp"
#include "support/figure_scan_rules.hpp"
#include "support/fixture_directory.hpp"
#include "support/result_fixtures.hpp"

namespace vantero {
namespace {

using figure_scan::kRules;
using figure_scan::Rule;
using vantero::testing::settleEvents;

struct ShownLine {
    std::string line;
    bool entry = false;  // a field's text, as the person types it
};

struct ScreenLine {
    std::string page;  // "Ergebnis · rooftop"
    ShownLine shown;
};

std::string plain(const QString& text) {
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText().toStdString();
    }
    return text.toStdString();
}

void addText(std::vector<ShownLine>& out, const QString& text, bool entry = false) {
    std::istringstream lines(plain(text));
    for (std::string line; std::getline(lines, line);) {
        // The blank lines and the non-breaking blanks that stand for them.
        if (line.find_first_not_of(" \t\u00a0\u2029") != std::string::npos) out.push_back({line, entry});
    }
}

void addModel(std::vector<ShownLine>& out, const QAbstractItemModel& model, const QModelIndex& parent, int depth) {
    const int rows = std::min(model.rowCount(parent), 400);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < model.columnCount(parent); ++c) {
            const QModelIndex index = model.index(r, c, parent);
            addText(out, model.data(index, Qt::DisplayRole).toString());
            addText(out, model.data(index, Qt::ToolTipRole).toString());
            if (c == 0 && depth < 6 && model.hasChildren(index)) addModel(out, model, index, depth + 1);
        }
    }
}

// Every text of top a person reads: what is shown, and what a closed group
// or a tool tip shows on demand.
std::vector<ShownLine> shownTexts(QWidget* top) {
    std::vector<ShownLine> out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top)) continue;
        addText(out, w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            addText(out, label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // As shown: "&&" is an ampersand, a lone "&" marks the shortcut key.
            QString text = button->text();
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            text.remove(QLatin1Char('&'));
            text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
            addText(out, text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            addText(out, edit->displayText(), !edit->isReadOnly());
            addText(out, edit->placeholderText());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) addText(out, combo->itemText(i));
        } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
            addText(out, text->toPlainText());
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
            addText(out, text->toPlainText());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            addText(out, box->title());
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (view->model() == nullptr) continue;
            addModel(out, *view->model(), view->rootIndex(), 0);
            for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
                const int n = o == Qt::Horizontal ? view->model()->columnCount() : 0;
                for (int i = 0; i < n; ++i) addText(out, view->model()->headerData(i, o).toString());
            }
        }
    }
    return out;
}

// A number field not in edit shows its figure grouped ("18.900"): the
// fields of top that show four or more digits ungrouped. A year ("Baujahr")
// and a text field (an id, a postal code) keep their digits as typed.
std::vector<std::string> ungroupedFieldFigures(QWidget* top) {
    static const std::regex ungrouped("(?:^|[^0-9.,])[0-9]{4,}(?:,[0-9]+)?(?![0-9])");
    std::vector<std::string> found;
    for (GermanNumberField* field : top->findChildren<GermanNumberField*>()) {
        QLineEdit* edit = field->lineEdit();
        if (!edit->isVisibleTo(top) || edit->hasFocus() || !field->numberMode()) continue;
        if (labelNamesYear(field->labelText().toStdString())) continue;
        const std::string shown = edit->displayText().toStdString();
        if (std::regex_search(shown, ungrouped)) found.push_back(field->labelText().toStdString() + ": " + shown);
    }
    return found;
}

// Where the screen shows the form a person has to write: the time stamps of
// an import file ("CSV: Zeitstempel;kWh …, z. B. 2025-01-01T00:00"), the
// typed text of a number field. A date field shows its date as TT.MM.JJJJ.
bool showsAMachineForm(const ShownLine& shown, const Rule& rule) {
    // A field's own text is what a person types: "-5" with the keyboard's hyphen.
    if (std::string(rule.name) == "HyphenMinusBeforeFigure") return shown.entry;
    if (std::string(rule.name) != "MachineDateTime") return false;
    return shown.line.rfind("CSV: ", 0) == 0;
}

// Every rule over the lines read, per rule and page, so that a change
// names where it helped. VANTERO_SCREEN_TEXT_DUMP names a file to write
// every line read to, for a person to look over.
void expectNoRuleHits(const std::vector<ScreenLine>& lines, const char* dumpSuffix) {
    if (const QByteArray dump = qgetenv("VANTERO_SCREEN_TEXT_DUMP"); !dump.isEmpty()) {
        std::ofstream out(dump.toStdString() + dumpSuffix);
        for (const ScreenLine& l : lines) out << l.page << " | " << l.shown.line << "\n";
    }
    for (const Rule& rule : kRules) {
        std::map<std::string, std::size_t> perPage;
        std::size_t hits = 0;
        std::string shown;
        for (const ScreenLine& l : lines) {
            if (showsAMachineForm(l.shown, rule)) continue;
            const std::size_t n = rule.find(l.shown.line).size();
            if (n == 0) continue;
            hits += n;
            perPage[l.page] += n;
            shown += "  " + l.page + ": " + l.shown.line + "\n";
        }
        std::string pages;
        for (const auto& [page, n] : perPage) pages += "  " + std::to_string(n) + " × " + page + "\n";
        EXPECT_EQ(hits, 0u) << rule.name << " (" << rule.says << "):\n" << pages << shown;
    }
}

// Calls open, which brings up a modal dialog and waits for it; look gets
// the dialog once it is shown, which is closed after. Nothing is looked at
// when no dialog came up.
void whenModalShows(const std::function<void()>& open, const std::function<void(QDialog&)>& look) {
    auto done = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [done, look, weak = std::weak_ptr<std::function<void()>>(poll)] {
        if (*done) return;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (auto again = weak.lock()) QTimer::singleShot(10, *again);
            return;
        }
        *done = true;
        look(*dialog);
        if (dialog->isVisible()) dialog->reject();
    };
    QTimer::singleShot(10, *poll);
    open();
    *done = true;
    settleEvents();
}

Json readJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return parseJson(text.str());
}

class ScreenTextScan : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1366, 768), true); }

    // Opens every group and the expert fields, so that all a page can show is shown.
    void openEverything() {
        for (int round = 0; round < 2; ++round) {
            for (CollapsibleGroup* group : screen->findChildren<CollapsibleGroup*>())
                if (!group->isOpen()) group->setOpen(true);
            settleEvents();
        }
    }
    void showExpertFields() {
        for (QPushButton* b : screen->pageFrame()->findChildren<QPushButton*>(QStringLiteral("choiceChip")))
            if (b->property("chipRole").toString() == QLatin1String("expert") && !b->isChecked()) b->click();
        settleEvents();
    }

    // Every section of the open project and what each shows.
    void walk(const std::string& name, std::vector<ScreenLine>& out) {
        const QStringList labels = workspaceSectionLabels(c().project());
        for (int section = 0; section < kSectionCount; ++section) {
            screen->selectWorkspaceSection(section);
            settleEvents();
            if (section == 0) showExpertFields();
            openEverything();
            const std::string page = labels.value(section).toStdString() + " · " + name;
            for (ShownLine& line : shownTexts(screen)) out.push_back({page, std::move(line)});
            for (std::string& field : ungroupedFieldFigures(screen)) ungrouped.push_back(page + ": " + field);
        }
    }
    // What walk found in number fields that show a figure ungrouped.
    std::vector<std::string> ungrouped;


    // A stored plan holds the whole record, as the plan editor writes it.
    static Json withWholePlan(Json project) {
        Json design = defaultElectricalDesign();
        for (const auto& [key, value] : project["electricalDesign"].items()) design[key] = value;
        for (Json& cable : design["cables"]) {
            Json record = newCableRecord(cable["id"].get<std::string>());
            for (const auto& [key, value] : cable.items()) record[key] = value;
            cable = record;
        }
        design["enabled"] = true;
        project["electricalDesign"] = design;
        project["electricalDesign"]["singleLine"] = readSingleLineSettings(project);
        return project;
    }

    // The shipped example with the electrician's plan on and one cable with its figures.
    void openExampleWithPlan() {
        open(c().referenceData()["exampleProject"], std::nullopt);
        Json plan = defaultElectricalDesign();
        plan["enabled"] = true;
        Json cable = newCableRecord("k1");
        cable["name"] = "Hauszuleitung";
        cable["from"] = "HAK";
        cable["to"] = "Zählerschrank";
        cable["current"] = 35.5;
        cable["section"] = 10;
        cable["length"] = 18.25;
        cable["iz"] = 57;
        Json segment = newCableSegment(cable);
        segment["r20OhmKm"] = 1.83;
        segment["installation"] = "im Erdreich";
        cable["segments"] = Json::array({segment});
        plan["cables"] = Json::array({cable});
        c().setProjectField("electricalDesign", plan);
        settleEvents();
    }

    void open(Json project, std::optional<Json> result) {
        tick();
        c().replaceCurrentProject(project);
        if (result) {
            c().lastResult = std::move(*result);
            c().raiseCalculationRevision();
            c().notifyListeners();
        }
        settleEvents();
    }
};

TEST_F(ScreenTextScan, NoPageShowsWhatTheRulesName) {
    std::vector<ScreenLine> lines;
    for (const char* fixture : {"rooftop", "ggv", "ground-park-market", "balcony"}) {
        SCOPED_TRACE(fixture);
        Json result = testing_support::loadResultFixture(fixture);
        // Some keep only what their result needs and open as no project
        // does: their result is shown over a new document of their kind.
        try {
            open(fullDocument(result["project"]), result);
        } catch (const std::exception&) {
            Json bare = result["project"];
            bare.erase("electricalInfrastructure");
            bare.erase("ggv");
            open(fullDocument(Json::object({{"system", bare["system"]}})), result);
        }
        walk(fixture, lines);
    }
    // The single-line fixtures that open as a project (the park ones keep a
    // partial infrastructure section), with their plan stored whole.
    const std::filesystem::path singleLine = testing_support::fixtureDirectory("single_line");
    for (const char* fixture : {"rooftop-cascade-ac-battery", "rooftop-full-feed-in-dc-battery", "rooftop-ggv-units",
                                "rooftop-lv-open", "rooftop-mv-protection"}) {
        SCOPED_TRACE(fixture);
        const Json stored = readJsonFile(singleLine / (std::string(fixture) + ".project.json"));
        ASSERT_NO_THROW(open(withWholePlan(fullDocument(stored["project"])), std::nullopt));
        walk(fixture, lines);
    }
    open(c().referenceData()["exampleProject"], std::nullopt);
    walk("Beispielprojekt", lines);
    openExampleWithPlan();
    walk("Beispielprojekt mit Elektroplanung", lines);
    ASSERT_GT(lines.size(), 2000u);
    expectNoRuleHits(lines, ".pages");
    std::string fields;
    for (const std::string& f : ungrouped) fields += "\n  " + f;
    EXPECT_TRUE(ungrouped.empty()) << ungrouped.size() << " Felder zeigen Ziffern ungruppiert:" << fields;
}

// The dialogs of the electrician's plan and of the hand-over over the
// example with a plan, read the same way.
TEST_F(ScreenTextScan, NoDialogShowsWhatTheRulesName) {
    openExampleWithPlan();
    screen->selectWorkspaceSection(10);
    settleEvents();
    auto* plan = screen->findChild<ElectricianPlanWorkspace*>();
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(plan->openCableButton(0), nullptr);
    HandoverScreen handover(*model, [](int) {});
    handover.show();
    settleEvents();
    const auto trigger = [&](const char* id) {
        QAction* action = handover.documentsMenuButton()->menu()->findChild<QAction*>(QString::fromUtf8(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    };
    const struct Case {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"Leitung planen", [&] { plan->addCableButton()->click(); }},
        {"gespeicherte Leitung", [&] { plan->openCableButton(0)->click(); }},
        {"Prüfnachweis", [&] { plan->reviewButton(0)->click(); }},
        {"geplante Erzeugung", [&] { plan->singleLineCard()->plannedStrings()->editButton()->click(); }},
        {"Stationsdaten", [&] { plan->editStationEquipment(Json::object({{"id", "st-1"}, {"name", "Station Süd"}})); }},
        {"Zählerzuordnung", [&] {
             plan->editUnitMeter(Json::object({{"id", "we-1"}, {"name", "Wohnung 1"}, {"meter", Json::object()}}));
         }},
        {"Materialposition ergänzen", [&] { handover.addPositionButton()->click(); }},
        {"Baustellenblatt bearbeiten", [&] { trigger("site-edit"); }},
        {"CSV-Profil konfigurieren", [&] { trigger("csv-profile"); }},
    };
    std::vector<ScreenLine> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        whenModalShows(c.open, [&](QDialog& dialog) {
            seen = true;
            for (int round = 0; round < 2; ++round) {
                for (CollapsibleGroup* group : dialog.findChildren<CollapsibleGroup*>()) group->setOpen(true);
                settleEvents();
            }
            for (ShownLine& line : shownTexts(&dialog)) lines.push_back({c.name, std::move(line)});
        });
        EXPECT_TRUE(seen) << "no dialog came up";
    }
    ASSERT_GT(lines.size(), 100u);
    expectNoRuleHits(lines, ".dialogs");
}

}  // namespace
}  // namespace vantero
