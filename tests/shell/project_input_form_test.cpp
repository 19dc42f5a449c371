/*
 * Drives the project input form through its real widgets and compares what the fields show with
 * what the project stores. The tests work in two directions: they type, click or emit signals and
 * then read the stored JSON by its dotted path, or they change the project through the controller
 * and look at what the form makes of it. Such a change is made either with setProjectField or by
 * writing into project() directly, mostly followed by markProjectChanged. Forms built in one test
 * share the same project, so a second form shows what was entered in the first.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "forms_fixture.hpp"
#include "shell/cost_sections.hpp"
#include "shell/form_fields.hpp"
#include "shell/german_number_field.hpp"
#include "shell/project_input_form.hpp"
#include "shell/surface_editor.hpp"

namespace vantero::test {
namespace {

// The field names both readings of the text typed here.
constexpr const char* kAmbiguous =
    "Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen mit Komma (9,000). "
    "Bitte 1234 oder 1,234 eingeben.";

// Both factories build on the fixture's host with a fixed size. The flag passed to the form
// selects its part: the tests find the location fields with true, and the consumption, system and
// economics fields with false.
class InputFormTest : public FormsFixture {
protected:
    std::unique_ptr<ProjectInputForm> plant() {
        auto form = std::make_unique<ProjectInputForm>(*host, false, [] {});
        form->resize(1100, 800);
        return form;
    }
    std::unique_ptr<ProjectInputForm> projectPage() {
        auto form = std::make_unique<ProjectInputForm>(*host, true, [] {});
        form->resize(1100, 800);
        return form;
    }
    // Looks up the field by its project path. A missing field is recorded as a failure and gives
    // nullptr, since the ASSERT macros cannot be used in a function that returns a value. Callers
    // therefore check the result themselves before using it where a null would end the whole run.
    GermanNumberField* number(ProjectInputForm& form, const std::string& path) {
        DefinitionField* field = form.field(path);
        EXPECT_NE(field, nullptr) << path;
        return field ? field->numberField() : nullptr;
    }
};

TEST_F(InputFormTest, AmbiguousPointStoresNothingAndTheCommaFormStores) {
    auto form = plant();
    GermanNumberField* annual = number(*form, "consumption.annualKwh");
    ASSERT_NE(annual, nullptr);
    // This is a copy, so it keeps the value from before the paste for the comparison below.
    const Json before = value("consumption.annualKwh");
    pasteText(annual->lineEdit(), "1.234");
    EXPECT_EQ(annual->shownError().toStdString(), kAmbiguous);
    EXPECT_EQ(annual->text(), "1.234");
    EXPECT_EQ(value("consumption.annualKwh"), before);
    // Typed key by key, the last key stores nothing either.
    retype(annual->lineEdit(), "1.23");
    // The baseline is read again because 1.23 is a valid entry of its own and may have been
    // stored. Only the step from 1.23 to 1.234 must leave the project alone.
    const Json typed = value("consumption.annualKwh");
    typeText(annual->lineEdit(), "4");
    EXPECT_EQ(annual->shownError().toStdString(), kAmbiguous);
    EXPECT_EQ(value("consumption.annualKwh"), typed);

    // The text is now 1.234,5. With a comma present, the point can only separate thousands, so the
    // entry reads as 1234.5 and the error goes away.
    typeText(annual->lineEdit(), ",5");
    pressReturn(annual->lineEdit());
    EXPECT_TRUE(jsonEquals(value("consumption.annualKwh"), Json(1234.5)));
    EXPECT_EQ(annual->text(), "1.234,5");  // the user's writing stays
    EXPECT_TRUE(annual->shownError().isEmpty());
}

TEST_F(InputFormTest, ClearingLatitudeStoresNullAndOtherNumbersZero) {
    auto page = projectPage();
    GermanNumberField* lat = number(*page, "location.lat");
    ASSERT_NE(lat, nullptr);
    retype(lat->lineEdit(), "52,5");
    EXPECT_TRUE(jsonEquals(value("location.lat"), Json(52.5)));
    clearText(lat->lineEdit());
    pressReturn(lat->lineEdit());
    // Null keeps an empty latitude apart from 0, which is a valid latitude.
    EXPECT_TRUE(value("location.lat").is_null());

    auto form = plant();
    GermanNumberField* annual = number(*form, "consumption.annualKwh");
    clearText(annual->lineEdit());
    pressReturn(annual->lineEdit());
    // The type is checked as well as the value, because the difference from the latitude above is
    // exactly number against null.
    EXPECT_TRUE(value("consumption.annualKwh").is_number());
    EXPECT_TRUE(jsonEquals(value("consumption.annualKwh"), Json(0)));
    // The stored 0 does not refill the field being typed in.
    EXPECT_EQ(annual->text(), "");
}

TEST_F(InputFormTest, PercentFieldsShowHundredfold) {
    // Set before the form exists, so the first fill already has to convert: 0.025 × 100 is shown
    // as 2,5. The entry below goes the other way, 4 / 100 = 0.04.
    controller->setProjectField("economics.discountRate", 0.025);
    auto form = plant();
    GermanNumberField* rate = number(*form, "economics.discountRate");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->text(), "2,5");
    retype(rate->lineEdit(), "4");
    EXPECT_TRUE(jsonEquals(value("economics.discountRate"), Json(0.04)));
    // Scenario yield factors are fractions shown ×100.
    EXPECT_EQ(number(*form, "scenarios.1.yieldFactor")->text(), "100");
}

TEST_F(InputFormTest, RefusedValueStaysAtTheFieldAndIsNotStored) {
    auto form = plant();
    GermanNumberField* tilt = number(*form, "system.surfaces.0.tilt");
    ASSERT_NE(tilt, nullptr);
    const Json before = value("system.surfaces.0.tilt");
    pasteText(tilt->lineEdit(), "95");
    EXPECT_EQ(value("system.surfaces.0.tilt"), before);
    EXPECT_EQ(tilt->shownError().toStdString(), "Dachneigung: gültige Zahl von 0 bis 90 erforderlich.");
    EXPECT_EQ(tilt->text(), "95");
    // The valid entry both stores the value and clears the error; no separate pressReturn call is
    // needed for it.
    retype(tilt->lineEdit(), "30");
    EXPECT_TRUE(jsonEquals(value("system.surfaces.0.tilt"), Json(30.0)));
    EXPECT_TRUE(tilt->shownError().isEmpty());
    // The save that follows is accepted.
    save();
    EXPECT_EQ(controller->status(), "Projekt lokal gespeichert.");
}

// A % field's range refusal gives its bounds in %, as typed; the stored
// fraction stays.
// A count the rules would set back to 0 is refused at the field, which
// then never shows a count the project does not hold; a negative figure
// left reads with the minus sign.
TEST_F(InputFormTest, AModuleCountTheProjectWouldNotHoldIsRefusedAtTheField) {
    auto form = plant();
    GermanNumberField* count = number(*form, "system.moduleCount");
    ASSERT_NE(count, nullptr);
    const Json before = value("system.moduleCount");
    retype(count->lineEdit(), "-10");
    EXPECT_EQ(count->shownError().toStdString(), "Modulanzahl: gültige Zahl von 0 bis 5.000 erforderlich.");
    EXPECT_EQ(value("system.moduleCount"), before);

    GermanNumberField* azimuth = number(*form, "system.surfaces.0.azimuth");
    ASSERT_NE(azimuth, nullptr);
    retype(azimuth->lineEdit(), "-10");
    // Asking for focus elsewhere ends the work on the azimuth. The text then carries the
    // typographic minus sign instead of the typed hyphen, while the stored number remains -10.
    count->lineEdit()->setFocus();
    EXPECT_TRUE(jsonEquals(value("system.surfaces.0.azimuth"), Json(-10.0)));
    EXPECT_EQ(azimuth->lineEdit()->text().toStdString(), "−10");
}

TEST_F(InputFormTest, PercentFieldsRefuseInPercent) {
    // One row per field: the path to look up, the entry in percent as a user types it, and the
    // complete refusal text. The name only labels a failure.
    struct Case {
        const char* name;
        std::string path;
        const char* typed;
        std::string shown;
    } cases[] = {
        {"Systemverluste", "system.losses", "50", "Pauschale Systemverluste: gültige Zahl von 0 bis 40 erforderlich."},
        {"Moduldegradation", "system.degradation", "5",
         "Jährliche Moduldegradation: gültige Zahl von 0 bis 3 erforderlich."},
        {"Kalkulationszins", "economics.discountRate", "30",
         "Kalkulationszins: gültige Zahl von 0 bis 20 erforderlich."},
    };
    auto form = plant();
    for (const Case& c : cases) {
        GermanNumberField* field = number(*form, c.path);
        ASSERT_NE(field, nullptr) << c.name;
        const Json before = value(c.path);
        // Each entry lies above its upper bound. For the discount rate, 30 means the fraction
        // 0.30, and the message must name the bound as 20 and not as 0,2.
        retype(field->lineEdit(), c.typed);
        EXPECT_EQ(field->shownError().toStdString(), c.shown) << c.name;
        EXPECT_EQ(value(c.path), before) << c.name;
    }
}

TEST_F(InputFormTest, TypingKeepsEditorCaretAndTextThroughRefreshes) {
    auto form = plant();
    GermanNumberField* name = number(*form, "system.surfaces.0.name");
    ASSERT_NE(name, nullptr);
    QLineEdit* edit = name->lineEdit();
    retype(edit, "Süd");
    typeText(edit, "dach");
    EXPECT_EQ(value("system.surfaces.0.name"), Json("Süddach"));
    // Comparing the pointers shows that the line edit is still the same object. A rebuilt one
    // could show the same text and yet lose the caret and the focus.
    EXPECT_EQ(number(*form, "system.surfaces.0.name")->lineEdit(), edit);
    EXPECT_EQ(edit->text(), "Süddach");
    // Süddach has seven characters, so 7 is the position behind the last one, where typing left
    // the caret.
    EXPECT_EQ(edit->cursorPosition(), 7);
    // A change elsewhere refreshes the whole form; the editor stays.
    controller->setProjectField("economics.opexFixed", 200);
    EXPECT_EQ(number(*form, "system.surfaces.0.name")->lineEdit(), edit);
    EXPECT_EQ(edit->cursorPosition(), 7);
    // Switching the battery changes the structure of its card; the typed
    // text of the economics field survives.
    GermanNumberField* invest = number(*form, "economics.invest");
    retype(invest->lineEdit(), "12.000,50");
    controller->setProjectField("battery.enabled", false);
    // The card drops its battery price but must not recreate the fields next to it, or the text
    // being typed would be lost with the old widget.
    EXPECT_EQ(number(*form, "economics.invest"), invest);
    EXPECT_EQ(invest->text(), "12.000,50");
    EXPECT_EQ(form->field("economics.investBattery"), nullptr);
}

// Tab goes through the price fields in the order they are shown, also for
// a field that came back after the card changed.
TEST_F(InputFormTest, TabFromThePvPriceReachesTheStoragePrice) {
    auto form = plant();
    // Keyboard focus needs a shown and active window; without these two lines the focusWidget
    // checks below could not hold.
    form->show();
    QApplication::setActiveWindow(form.get());
    // Switching the battery off and on again removes the storage price field and creates it anew.
    // Qt puts a new widget at the end of the tab chain, so the form has to restore the shown order
    // itself.
    controller->setProjectField("battery.enabled", false);
    ASSERT_EQ(form->field("economics.investBattery"), nullptr);
    controller->setProjectField("battery.usableKwh", 5);
    controller->setProjectField("battery.enabled", true);
    // Lets events queued by the change of the card run before the focus is moved.
    QApplication::processEvents();
    const char* order[] = {"economics.invest", "economics.investBattery", "economics.investOther"};
    // Three fields give two steps, so the loop ends at i = 1, where order[i + 1] is the last
    // entry.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QLineEdit* from = number(*form, order[i])->lineEdit();
        from->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), from) << order[i];
        QTest::keyClick(from, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), number(*form, order[i + 1])->lineEdit()) << order[i];
    }
}

TEST_F(InputFormTest, OperatingCostLine) {
    // The figures behind the expected text: the total is 10,000 + 1,000 = 11,000, without the
    // 5,000 for the battery, with fullFeedIn set. One percent of it is 110, and with the fixed 100
    // the first year costs 210. The inflation of 0.02 appears only as the yearly rise of 2,0 %.
    for (const auto& [path, v] : std::vector<std::pair<std::string, Json>>{{"economics.invest", 10000},
                                                                        {"economics.investBattery", 5000},
                                                                        {"economics.fullFeedIn", true},
                                                                        {"economics.investOther", 1000},
                                                                        {"economics.opexFixed", 100},
                                                                        {"economics.opexRate", 0.01},
                                                                        {"economics.opexInflation", 0.02}}) {
        controller->setProjectField(path, v);
    }
    auto form = plant();
    EXPECT_EQ(form->operatingCostHint()->text().toStdString(),
              "Betriebskosten im 1. Jahr (ohne variable Vermarktung und Parkbezugsstrom): 210 € = 100 € fix + 1,0 % "
              "von 11.000 € Gesamtinvestition. Die jährliche Steigerung beträgt 2,0 %.");
}

TEST_F(InputFormTest, SurfaceEditorAddsAndRemovesUpToTwenty) {
    auto form = plant();
    SurfaceEditor* editor = form->surfaceEditor();
    ASSERT_EQ(editor->rowCount(), 1);
    // The last remaining surface cannot be deleted; the button becomes available once a second row
    // exists.
    EXPECT_FALSE(editor->deleteButton(0)->isEnabled());
    // A planner that is not null replaces the editor with a read-only list, as the next test
    // shows, so it is cleared before surfaces are edited by hand.
    controller->project()["planner"] = nullptr;
    editor->addButton()->click();
    EXPECT_EQ(editor->rowCount(), 2);
    EXPECT_EQ(value("system.surfaces").size(), 2u);
    // A surface added by hand starts with a tilt of 35. Adding it also leaves the roof null and
    // the module count at 0, checked below.
    EXPECT_TRUE(jsonEquals(value("system.surfaces.1.tilt"), Json(35)));
    EXPECT_TRUE(value("roof").is_null());
    EXPECT_TRUE(jsonEquals(value("system.moduleCount"), Json(0)));
    EXPECT_TRUE(editor->deleteButton(0)->isEnabled());
    while (editor->rowCount() < kMaxSurfaces) editor->addButton()->click();
    EXPECT_FALSE(editor->addButton()->isEnabled());
    // One deletion from the full list brings the count below the limit, which must enable the add
    // button again.
    editor->deleteButton(3)->click();
    EXPECT_EQ(editor->rowCount(), kMaxSurfaces - 1);
    EXPECT_TRUE(editor->addButton()->isEnabled());
    EXPECT_EQ(form->card(QStringLiteral("Dachflächen")) != nullptr, true);
}

TEST_F(InputFormTest, PlannerSectionShowsTheReadOnlyList) {
    Json& project = controller->project();
    // The name is left empty on purpose: the list must then show the general word Dachfläche as
    // its first text. The power of 9.6 is written with two decimals, as 9,60.
    project["system"]["surfaces"][0] = Json{{"name", ""}, {"kwp", 9.6}, {"tilt", 35}, {"azimuth", 0}, {"modules", 24}};
    // An empty list of roofs is enough: the read-only list appears because the planner is an
    // object and not null.
    project["planner"] = Json{{"roofs", Json::array()}};
    project["roof"] = nullptr;
    controller->markProjectChanged();
    auto form = plant();
    // The form itself is never shown in this test, so isVisible would be false for every child.
    // isVisibleTo tells whether the widget would be visible once the form is.
    EXPECT_FALSE(form->surfaceEditor()->isVisibleTo(form.get()));
    ASSERT_EQ(form->surfaceList()->rowCount(), 1);
    const QStringList texts = form->surfaceList()->rowTexts(0);
    EXPECT_EQ(texts.at(0), QStringLiteral("Dachfläche"));
    EXPECT_EQ(texts.at(1), QStringLiteral("9,60 kWp · 35° Neigung · 0° Ausrichtung"));
    EXPECT_EQ(texts.at(2), QStringLiteral("24 Module"));
    EXPECT_TRUE(form->surfaceList()->changedHint()->isVisibleTo(form.get()));
    EXPECT_EQ(form->card(QStringLiteral("Modulparameter je Fläche"))->isVisibleTo(form.get()), false);
    EXPECT_NE(form->card(QStringLiteral("Dachflächen aus Ihrer Belegung")), nullptr);
    // While the planner is set, the module count can be read but not typed.
    EXPECT_FALSE(number(*form, "system.moduleCount")->lineEdit()->isEnabled());
}

TEST_F(InputFormTest, BalconyShowsItsConnectionFieldsAndHints) {
    auto form = plant();
    EXPECT_EQ(form->field("system.balconyConnection"), nullptr);
    DefinitionField* type = form->field("system.installationType");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->comboBox(), nullptr);
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user. The signal is therefore sent by hand, with the same index.
    type->comboBox()->setCurrentIndex(1);
    emit type->comboBox()->activated(1);
    EXPECT_EQ(value("system.installationType"), Json("balcony"));
    EXPECT_NE(form->field("system.balconyConnection"), nullptr);
    EXPECT_NE(form->field("system.maxInverterKva"), nullptr);
    // The field is looked up again, because the change of type altered the structure of the form
    // and the earlier pointer may no longer be valid.
    DefinitionField* again = form->field("system.installationType");
    emit again->comboBox()->activated(0);
    EXPECT_EQ(form->field("system.balconyConnection"), nullptr);
}

TEST_F(InputFormTest, MeasuredProfileHidesHeatPumpAndVehicleFields) {
    auto form = plant();
    EXPECT_NE(form->field("consumption.heatPump.enabled"), nullptr);
    Json& project = controller->project();
    project["consumption"]["profile"] = "measured";
    // The form was built before the profile changed, so this notification alone has to make it
    // remove the fields.
    controller->markProjectChanged();
    EXPECT_EQ(form->field("consumption.heatPump.enabled"), nullptr);
    EXPECT_EQ(form->field("consumption.ev.enabled"), nullptr);
    EXPECT_NE(form->field("consumption.annualKwh"), nullptr);
}

TEST_F(InputFormTest, TheAnnualHintSpeaksOfTheProfileInUse) {
    // The expected sentence on how the energy is spread, and whether the advice on the G0 profile
    // belongs in the hint.
    struct Case {
        const char* profile;
        const char* spread;
        bool tradeAdvice;
    };
    const Case cases[] = {
        {"h0", "Das Profil „Haushalt (H0)“ verteilt diese Menge über den Tag und das Jahr.", false},
        {"g0", "Das Profil „Gewerbe allgemein (G0)“ verteilt diese Menge über den Tag und das Jahr.", true},
        {"measured", "Der gemessene Lastgang verteilt diese Menge über den Tag und das Jahr.", false},
    };
    auto form = plant();
    for (const Case& c : cases) {
        controller->project()["consumption"]["profile"] = c.profile;
        controller->markProjectChanged();
        QString hint;
        // The label is found by the start of its text and searched for in each round, so one
        // replaced by the refresh is found too. Without a match the hint stays empty and the check
        // below fails.
        for (QLabel* label : form->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Erfasster Jahresverbrauch: "))) hint = label->text();
        }
        EXPECT_TRUE(hint.contains(QString::fromUtf8(c.spread))) << c.profile << ": " << hint.toStdString();
        // Compares in both directions: the advice must appear for g0 and must be absent for the
        // other two.
        EXPECT_EQ(hint.contains(QStringLiteral("G0 ist ein allgemeiner Gewerbemix")), c.tradeAdvice) << c.profile;
    }
}

TEST_F(InputFormTest, PriceConfirmationRefusedWhileAPriceIsMissing) {
    auto form = plant();
    PriceStatusCard* card = form->priceStatusCard();
    EXPECT_EQ(card->statusLabel()->text(), QStringLiteral("Preise offen"));
    const Json before = value("economics.priceReview");
    // A default Json is null, which makes the price a missing one; a 0 would be a number.
    controller->setProjectField("economics.opexFixed", Json());
    // A click toggles the box before the form can object, so a refusal has to take the check mark
    // back. The unchecked state below covers this.
    card->confirmedBox()->click();
    // Exactly one message is expected; the ASSERT also guards the call to back(), which is
    // undefined on an empty vector.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors.back().startsWith(QStringLiteral("Anlagenpreise ergänzen: "))) << errors.back().toStdString();
    EXPECT_EQ(value("economics.priceReview"), before);
    EXPECT_FALSE(card->confirmedBox()->isChecked());
    EXPECT_TRUE(card->missingLabel()->text().startsWith(QStringLiteral("Noch offen: ")));
}

TEST_F(InputFormTest, ProjectPartTextsAndReferencePlace) {
    auto page = projectPage();
    EXPECT_NE(page->card(QStringLiteral("Kunde & Projekt")), nullptr);
    ASSERT_NE(page->referencePlaces(), nullptr);
    EXPECT_TRUE(page->referencePlaces()->isEnabled());
    // An index of -1 means that no entry is selected.
    EXPECT_EQ(page->referencePlaces()->currentIndex(), -1);
    // Only the signal is sent and the index is not set here. That the box shows entry 1 afterwards
    // must therefore come from the form.
    emit page->referencePlaces()->activated(1);
    EXPECT_EQ(value("location.city"), Json("Hamburg"));
    EXPECT_TRUE(value("planner").is_null());
    // The chosen place stays shown, also on a page opened afresh ...
    EXPECT_EQ(page->referencePlaces()->currentIndex(), 1);
    EXPECT_EQ(page->referencePlaces()->currentText(), "Hamburg");
    EXPECT_EQ(projectPage()->referencePlaces()->currentText(), "Hamburg");
    // ... until the coordinates are no longer the place's.
    controller->setProjectField("location.lat", Json(50.0));
    EXPECT_EQ(page->referencePlaces()->currentIndex(), -1);
    EXPECT_EQ(projectPage()->referencePlaces()->currentIndex(), -1);
}

}  // namespace
}  // namespace vantero::test

#include "shell/jump_target.hpp"
#include "shell/section_anchor.hpp"

namespace vantero::test {
namespace {

TEST_F(InputFormTest, JumpToAnAdvancedFieldOpensItsGroup) {
    // Declared before the scope, which holds its address, so it is destroyed after it.
    JumpTarget target;
    JumpTargetScope scope(&target);
    // The scope is handed over as the parent and deletes the form along with itself, so there is
    // no delete here.
    auto* form = new ProjectInputForm(*host, false, [] {}, &scope);
    scope.show();
    DefinitionSection* economics = form->section("economics.");
    ASSERT_NE(economics, nullptr);
    // The group has to start closed, or finding it open later would prove nothing about the jump.
    EXPECT_FALSE(economics->advancedGroup()->isOpen());
    setJumpTarget(target, QStringLiteral("economics.discountRate"), std::nullopt);
    // The refresh has to come after the target is set, since an earlier one would find nothing to
    // jump to.
    form->refresh();
    EXPECT_TRUE(economics->advancedGroup()->isOpen());
    // Every field stands in an anchor named by its path.
    EXPECT_NE(form->findChild<SectionAnchor*>(QStringLiteral("anchor:economics.invest")), nullptr);
    // The price confirmation is not a project field, yet it has an anchor under a name of its own.
    EXPECT_NE(form->findChild<SectionAnchor*>(QStringLiteral("anchor:prices-confirmation")), nullptr);
}

}  // namespace
}  // namespace vantero::test
