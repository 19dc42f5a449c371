// Controls and texts are drawn whole at 1366 × 768: every shown control of
// the named places has at least the height it needs and lies inside the
// parts around it, every text is drawn whole (a shortened one keeps its
// whole text reachable), and a refusal line covers nothing beside or below
// its field. A card draws from its top margin down: no blank band above
// its first part.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <sstream>

#include "controller_screen.hpp"
#include "layout/planner_fixture.hpp"
#include "planner/ui/planner_page.hpp"
#include "planner/ui/terrain_model_dialog.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/new_project_wizard.hpp"
#include "shell/workspace_page_frame.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

// Opens fixture projects on the real screen, brings each named place into one state and measures
// the widgets Qt has laid out there. A row of the case table gives the project, the section, an
// action and the part to measure; the test runs the rows in order through open(), the action and
// notDrawnWhole(). That function and blankBandsAtCardTops() return their findings as text, one
// line each, so an empty string is the pass and a failure prints the whole list. Dialogs opened by
// an action are held by pointers in the test body, which keeps them alive while they are measured.
std::string nameOf(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text().toStdString();
    // Cut to 60 characters, which is enough to recognise a long hint in a failure line.
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text().left(60).toStdString();
    // A line edit inside a number field is named by the field's identity; the widget is only read,
    // the cast merely fits fieldOf()'s parameter.
    if (const auto* f = GermanNumberField::fieldOf(const_cast<QWidget*>(w))) return f->identity().toStdString();
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString();
}

// The part of w's rectangle that its parents up to top leave uncut.
bool cutByParents(const QWidget* w, const QWidget* top) {
    // r is moved into the coordinates of one parent after another. A button 120 wide at x = 300 in
    // a parent 400 wide covers 300 to 419 and counts as cut, since the parent ends at 399.
    QRect r = w->rect();
    // top is the last parent compared; nothing above it is. With a scroll area's page as top,
    // parts that are merely scrolled out of the viewport therefore do not count as cut.
    for (const QWidget* p = w; p && p != top; p = p->parentWidget()) {
        r.translate(p->pos());
        const QWidget* parent = p->parentWidget();
        if (!parent) break;
        if (!parent->rect().contains(r)) return true;
    }
    return false;
}

// A part a person sees: a control, a text, or a card or hint box with its frame.
bool drawsSomething(const QWidget* w) {
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w))
        return true;
    // A label with neither text nor picture must not count: standing at the top margin it would
    // pass for the first part and hide the blank band it causes.
    if (const auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const FormCard*>(w) || qobject_cast<const HintBox*>(w);
}

// The first part drawn in each shown card stands at the card's top margin;
// an empty title or a hidden part that keeps its room leaves a band above it.
std::string blankBandsAtCardTops(QWidget* root) {
    std::ostringstream out;
    // The search goes to every depth, so a card inside another card is also measured on its own.
    for (FormCard* card : root->findChildren<FormCard*>()) {
        // Without a layout there is no top margin to measure from.
        if (!card->isVisible() || !card->layout()) continue;
        const QWidget* first = nullptr;
        int top = 0;
        for (QWidget* w : card->findChildren<QWidget*>()) {
            if (!w->isVisible() || !drawsSomething(w)) continue;
            // Mapped into the card's coordinates, so parts nested at different depths can be
            // compared.
            const int y = w->mapTo(card, QPoint()).y();
            if (!first || y < top) {
                first = w;
                top = y;
            }
        }
        const int margin = card->layout()->contentsMargins().top();
        // Two pixels of slack: with a margin of 16 a first part at 18 passes, one at 19 is
        // reported with 3 px. A card that draws nothing is passed over.
        if (first && top > margin + 2)
            out << "\n  Leerraum über " << nameOf(first) << ": " << top - margin << " px";
    }
    return out.str();
}

// What is not drawn whole under root, one line each.
std::string notDrawnWhole(QWidget* root) {
    std::ostringstream out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // isVisible() is also false below a hidden parent, so closed groups drop out here. A child
        // that is a window of its own is not laid out inside root.
        if (!w->isVisible() || w->isWindow()) continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w);
        auto* label = qobject_cast<QLabel*>(w);
        // A label showing a picture is left out, as its size does not follow from a text.
        const bool text = label && !label->text().isEmpty() && label->pixmap().isNull();
        if (!control && !text) continue;
        if (cutByParents(w, root)) out << "\n  abgeschnitten: " << nameOf(w);
        // One pixel of slack for rounding: against a minimum of 30, a height of 29 passes and 28
        // is reported.
        if (control && w->height() < w->minimumSizeHint().height() - 1)
            out << "\n  zu niedrig: " << nameOf(w) << " (" << w->height() << " statt " << w->minimumSizeHint().height() << ")";
        // A button narrower than its text is accepted when it has a tooltip, which is where the
        // whole text stays reachable.
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty() &&
                                                              button->width() < button->sizeHint().width() - 1 &&
                                                              button->toolTip().isEmpty())
            out << "\n  Text gekürzt: " << nameOf(w) << " (" << button->width() << " statt " << button->sizeHint().width()
                << ")";
        if (text) {
            // A wrapping label needs the height that its present width leads to; the size hint
            // would assume another width.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            // A wrapping label can only be too low. Width is tested for labels on a single line,
            // and not for those set to rich text.
            const bool cut = label->height() < needed - 1 ||
                             (!label->wordWrap() && label->textFormat() != Qt::RichText &&
                              label->width() < label->sizeHint().width() - 1);
            if (cut && label->toolTip().isEmpty())
                out << "\n  Text gekürzt: " << nameOf(w) << " (" << label->width() << "×" << label->height() << ")";
        }
        if (auto* line = qobject_cast<FieldMessageLine*>(w)) {
            // text() is what the line shows and message() the whole refusal; they differ once the
            // line has shortened it.
            if (line->text() != line->message()) out << "\n  Meldung gekürzt: " << line->message().toStdString();
            // Both rectangles are taken in root's coordinates, so neighbours with different
            // parents can be compared.
            const QRect at(line->mapTo(root, QPoint()), line->size());
            for (QWidget* other : root->findChildren<QWidget*>()) {
                // Parents and children of the line overlap it by nature and would be reported each
                // time.
                if (other == line || !other->isVisible() || other->isAncestorOf(line) || line->isAncestorOf(other))
                    continue;
                const bool drawn = qobject_cast<QAbstractButton*>(other) || qobject_cast<QLineEdit*>(other) ||
                                   qobject_cast<QComboBox*>(other) ||
                                   (qobject_cast<QLabel*>(other) && !qobject_cast<QLabel*>(other)->text().isEmpty());
                // Touching edges do not intersect: a line at y = 100 with height 20 ends at 119,
                // and a control starting at 120 is free of it.
                if (drawn && QRect(other->mapTo(root, QPoint()), other->size()).intersects(at))
                    out << "\n  Meldung über " << nameOf(other) << ": " << line->message().toStdString();
            }
        }
    }
    out << blankBandsAtCardTops(root);
    return out.str();
}

// The helpers look up their widgets at each call and keep no pointer to them, so they act on
// whichever page is shown at that moment.
class DrawnWhole : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1366, 768), true); }
    QScrollArea* area() const { return screen->findChild<QScrollArea*>(QStringLiteral("pageArea")); }
    // The project is replaced while another page is shown: section 0 is left for 2, every other
    // one for 0, so the second selection is a real change of page.
    void open(const Json& project, int section) {
        // From another page, so the planner reads the project afresh.
        screen->selectWorkspaceSection(section == 0 ? 2 : 0);
        settleEvents();
        c().replaceCurrentProject(project);
        screen->selectWorkspaceSection(section);
        settleEvents();
    }
    // Null while the page shown is not the planner.
    PlannerPage* planner() const { return qobject_cast<PlannerPage*>(screen->pageFrame()->page()); }
    // Selects by the jump path, so index 1 goes to "planner.roofs.1.name", the second area. A
    // failed ASSERT here leaves only this helper, and the caller goes on.
    void selectArea(int index) {
        ASSERT_NE(planner(), nullptr);
        planner()->prepareJump(QStringLiteral("planner.roofs.%1.name").arg(index));
        settleEvents();
    }
    QAbstractButton* button(const QString& text) const {
        for (QAbstractButton* b : area()->widget()->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text() == text) return b;
        return nullptr;
    }
    // The colon in the compared ending keeps a path from matching the tail of a longer one. A
    // field in a closed group is not visible and gives null.
    GermanNumberField* field(const QString& path) const {
        for (GermanNumberField* f : area()->widget()->findChildren<GermanNumberField*>())
            if (f->lineEdit()->isVisible() && f->identity().endsWith(QLatin1Char(':') + path)) return f;
        return nullptr;
    }
    // Types text into the field and leaves it by Tab.
    void typeInto(GermanNumberField* f, const QString& text) {
        QLineEdit* edit = f->lineEdit();
        area()->ensureWidgetVisible(edit);
        settleEvents();
        QTest::mouseClick(edit, Qt::LeftButton);
        // Selects the old text, so the first character typed replaces it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : text) {
            // The character travels as the event's text, so a comma or an umlaut needs no key
            // code.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        settleEvents();
    }
};

TEST_F(DrawnWhole, EveryControlAndTextOfTheNamedPlacesIsDrawnWhole) {
    const Json example = c().referenceData()["exampleProject"];
    const Json park = park_fixtures::reviewedGroundPark(park_fixtures::calculableGroundPark(example),
                                                        park_fixtures::adoptedGroundField(example));
    // The house with a drawn pitched face and a flat garage roof.
    const Json house = test::plannedHouseProject(example);
    // The project comes in by value, so house and park stay as they are for the other rows.
    const auto withBifacial = [](Json project, int index) {
        project["planner"]["roofs"][index]["bifacial"] = Json{{"enabled", true}, {"factor", 0.7}, {"albedo", 0.2},
                                                              {"rearLoss", 0.1}, {"source", ""}, {"confirmed", false}};
        return project;
    };
    const auto bifacialOn = [this](int index) {
        selectArea(index);
        // Shows that the group is really open; on a closed one the measurement would pass without
        // having seen the three fields.
        EXPECT_NE(field(QStringLiteral("planner.roofs.%1.bifacial.rearLoss").arg(index)), nullptr);
    };
    const auto ownParameters = [this](int index) {
        selectArea(index);
        // Only an unchecked button is clicked, since a click on a checked one would close the
        // group again.
        for (QAbstractButton* b : area()->widget()->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().startsWith(QStringLiteral("Eigene Modulparameter")) && !b->isChecked())
                b->click();
        settleEvents();
    };
    // The new-project wizard over the window, its month refused.
    std::unique_ptr<NewProjectWizard> wizard;
    const auto refusedMonth = [&] {
        // The screen is the dialog's parent, but this pointer deletes it at the end of the test
        // body, before the fixture takes the screen down.
        wizard = std::make_unique<NewProjectWizard>(c().documents(), screen);
        wizard->show();
        settleEvents();
        wizard->primaryButton()->click();
        wizard->nameField()->setText(QStringLiteral("Familie Sonne"));
        wizard->consumptionField()->setText(QStringLiteral("4500"));
        wizard->priceField()->setText(QStringLiteral("0,35"));
        // There is no month 13; the fields filled above leave the month as the value to be
        // refused.
        wizard->monthField()->setText(QStringLiteral("13.2026"));
        wizard->primaryButton()->click();
        settleEvents();
        // The line must be a FieldMessageLine, for only then does notDrawnWhole() test it against
        // its neighbours.
        auto* line = qobject_cast<FieldMessageLine*>(wizard->fieldErrorLabel("month"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        EXPECT_TRUE(line->message().startsWith(QStringLiteral("Inbetriebnahmemonat: "))) << line->message().toStdString();
    };
    // The terrain dialog over the window, in each of its two modes.
    std::unique_ptr<TerrainModelDialog> terrain;
    const auto openTerrain = [&](const Json& planner) {
        // A second call builds the new dialog first and then deletes the old one, so pointers into
        // the old one end here.
        terrain = std::make_unique<TerrainModelDialog>(planner, screen);
        terrain->show();
        settleEvents();
    };
    const auto typeTerrain = [&](TerrainModelDialog::Field f, const QString& text) {
        QLineEdit* edit = terrain->field(f)->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        settleEvents();
    };
    // An even slope with its sources, and its check, as the planner enters it.
    const auto checkedSlope = [&] {
        openTerrain(jsonAt(c().project(), "planner"));
        terrain->planeChoice()->click();
        settleEvents();
        typeTerrain(TerrainModelDialog::kSource, QStringLiteral("DGM1 NRW"));
        typeTerrain(TerrainModelDialog::kSourceDate, QStringLiteral("01.06.2025"));
        typeTerrain(TerrainModelDialog::kDatum, QStringLiteral("DHHN2016"));
        typeTerrain(TerrainModelDialog::kAccuracy, QStringLiteral("0,2"));
        typeTerrain(TerrainModelDialog::kHorizontalAccuracy, QStringLiteral("0,5"));
        typeTerrain(TerrainModelDialog::kElevation, QStringLiteral("100"));
        typeTerrain(TerrainModelDialog::kSlope, QStringLiteral("5"));
        typeTerrain(TerrainModelDialog::kAspect, QStringLiteral("180"));
        QPushButton* check = terrain->checkButton();
        QCursor::setPos(check->mapToGlobal(check->rect().center()));
        QTest::mouseClick(check, Qt::LeftButton);
        settleEvents();
        // A visible summary shows that the check went through; otherwise the dialog's own error
        // text explains the failure.
        EXPECT_TRUE(terrain->summaryLabel()->isVisible()) << terrain->errorLabel()->text().toStdString();
    };
    // Measures the content of the dialog's scroll area, so what is scrolled out of view does not
    // count as cut.
    const auto terrainPage = [&]() -> QWidget* { return terrain->findChild<QScrollArea*>()->widget(); };
    // dialog is a function and is called after act, because the window does not exist yet when the
    // table is built.
    struct Case {
        const char* name;
        Json project;
        int section;
        std::function<void()> act;
        // The part checked: the planner's side column, else the whole page.
        bool sideColumn;
        // A dialog the action opened, checked instead of the page.
        std::function<QWidget*()> dialog = nullptr;
    } cases[] = {
        {"Flächenplaner: Bifaziale Module mit ihren drei Zahlen", withBifacial(park, 0), 1, [&] { bifacialOn(0); }, true},
        {"Dachplaner: Bifaziale Module auf dem Flachdach", withBifacial(house, 1), 1, [&] { bifacialOn(1); }, true},
        {"Dachplaner: Seitenleiste mit gewähltem Süddach", house, 1, [this] { selectArea(0); }, true},
        {"Dachplaner: eigene Modulparameter des Süddachs", house, 1, [&] { ownParameters(0); }, true},
        {"Flächenplaner: eigene Modulparameter der Fläche", park, 1, [&] { ownParameters(0); }, true},
        {"Anlage & Verbrauch: ein mehrdeutiger Punkt im PV-Gesamtpreis", example, 3,
         [this] {
             GermanNumberField* invest = field(QStringLiteral("economics.invest"));
             ASSERT_NE(invest, nullptr);
             // Nine thousand in German writing, nine with a decimal point: the field has to refuse
             // it rather than choose.
             typeInto(invest, QStringLiteral("9.000"));
             // Ends the edit before the error is read.
             QTest::keyClick(invest->lineEdit(), Qt::Key_Tab);
             settleEvents();
             EXPECT_TRUE(invest->shownError().startsWith(QStringLiteral("Mehrdeutiger Punkt")))
                 << invest->shownError().toStdString();
         },
         false},
        {"Neues Projekt: der abgelehnte Monat über dem Hinweis darunter", example, 0, refusedMonth, false,
         [&]() -> QWidget* { return wizard.get(); }},
        {"Gelände: Höhenraster", park, 1, [&] { openTerrain(jsonAt(c().project(), "planner")); }, false, terrainPage},
        {"Gelände: „Gleichmäßiger Hang“ gewählt", park, 1,
         [&] {
             openTerrain(jsonAt(c().project(), "planner"));
             terrain->planeChoice()->click();
         },
         false, terrainPage},
        // The page grows under the pointer on the button: nothing above it is squeezed.
        {"Gelände: Hang nach „Geländedaten prüfen“", park, 1, checkedSlope, false, terrainPage},
        {"Gelände: gespeicherter Hang wieder geöffnet", park, 1,
         [&] {
             checkedSlope();
             terrain->applyTerrain();
             ASSERT_TRUE(terrain->record().has_value()) << terrain->errorLabel()->text().toStdString();
             Json planner = jsonAt(c().project(), "planner");
             // The record is copied out first, because openTerrain() deletes the dialog that holds
             // it.
             planner["terrain"] = *terrain->record();
             openTerrain(planner);
             EXPECT_TRUE(terrain->planeChoice()->isChecked());
         },
         false, terrainPage},
    };
    for (const Case& k : cases) {
        open(k.project, k.section);
        k.act();
        settleEvents();
        // Fetched after the action, so it is the page or dialog as the action left it.
        QWidget* root = k.dialog ? k.dialog() : area()->widget();
        if (k.sideColumn) root = root->findChild<QWidget*>(QStringLiteral("plannerSideColumn"));
        ASSERT_NE(root, nullptr) << k.name;
        // Compared with an empty string, so a failure prints every finding of the row; the rows
        // after it still run.
        EXPECT_EQ(notDrawnWhole(root), "") << k.name;
    }
}

}  // namespace
}  // namespace vantero
