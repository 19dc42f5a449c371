// The new project of a plant kind: the templates and the checks of the
// wizard's answers.
#include <gtest/gtest.h>

#include "consumption/ggv_section.hpp"
#include "support/format_failure.hpp"
#include "support/rule_cases.hpp"
#include "workspace/new_project.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// The service is built once, on the first call, and shared by the tests through a const reference.
// Its company has a name and otherwise empty fields.
const ProjectDocumentService& service() {
    static const ProjectDocumentService s(
        loadReferenceData(assetsDirectory()),
        parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"","web":"","street":"","city":"","logo":""})"));
    return s;
}

// Gives answers that pass the checks for a home, typed the way people type them: padded name and
// month, a space as thousands separator, a decimal comma. Tests take this state and spoil or
// replace single fields, so a refusal can be traced to the field that was changed.
NewProjectWizardState filled(const std::string& kind) {
    NewProjectWizardState state;
    state.step = 1;
    state.kind = kind;
    state.name = "  Familie Sonne ";
    state.consumption = "4 500";
    state.price = "0,35";
    state.month = " 2026-02 ";
    state.fullFeedIn = false;
    return state;
}

// Skips the dialog's error handling: the typed texts become answers and the project is built from
// them directly. A refusal therefore arrives as an exception, which is why callers wrap it in
// sentenceOf, whereas finishNewProjectWizard returns nullopt and writes the sentence into the
// state.
Json build(const NewProjectWizardState& state) { return buildProjectFromWizard(service(), collectWizardAnswers(state)); }

// Loops over the label table, so a kind added there is tested too. Such a kind is expected to be a
// rooftop plant with gross prices and its own label as title until the conditions below name it.
TEST(NewProject, TemplatesOfEveryKind) {
    for (const PlantKindLabel& kind : kPlantKindLabels) {
        SCOPED_TRACE(kind.key);
        const Json project = projectTemplateForKind(service(), kind.key);
        // Compares the whole object, so quickStart may hold the type and nothing else.
        EXPECT_EQ(project["quickStart"], Json({{"type", kind.key}}));
        const std::string key = kind.key;
        const char* type = key == "ground" ? "ground" : key == "balcony" ? "balcony" : "rooftop";
        EXPECT_EQ(project["system"]["installationType"], Json(type));
        // Ground and business plants calculate with net prices and must also start with the g0
        // profile. For the other kinds the profile is left open here.
        const bool net = key == "ground" || key == "business";
        EXPECT_EQ(project["economics"]["priceBasis"], Json(net ? "net" : "gross"));
        if (net) {
            EXPECT_EQ(project["consumption"]["profile"], Json("g0"));
        }
        // Comparing with true makes every other value count as switched off, so the line demands
        // the section on for multifamily and off for the rest.
        EXPECT_EQ(jsonAt(jsonAt(project, "ggv"), "enabled") == Json(true), key == "multifamily");
        // The title fits the kind: the template's home title stays only for a home.
        if (key == "home") {
            // The expected title is read from the rooftop document, so rewording the template does
            // not break this check.
            EXPECT_EQ(project["meta"]["title"], service().createProjectDocument("rooftop")["meta"]["title"]);
        } else {
            EXPECT_EQ(project["meta"]["title"], Json(kind.label));
        }
    }
    // "Leeres Projekt" with "Balkonkraftwerk".
    const Json balcony = projectTemplateForKind(service(), "balcony");
    EXPECT_TRUE(numberIs(balcony["system"]["phases"], 1));
    EXPECT_TRUE(numberIs(balcony["system"]["inverterKw"], 0.8));
    EXPECT_EQ(balcony["system"]["feedInLimit"], Json(false));
    EXPECT_EQ(balcony["economics"]["unpaidExport"], Json(true));
    EXPECT_EQ(balcony["economics"]["fullFeedIn"], Json(false));
    EXPECT_EQ(balcony["meta"]["customerName"], Json(""));

    // A key outside the table is refused with an exception and does not fall back to a default
    // template.
    EXPECT_EQ(sentenceOf([] { projectTemplateForKind(service(), "villa"); }), "Bitte eine Anlagenart wählen.");
}

TEST(NewProject, TheAnswersBecomeTheProject) {
    const Json project = build(filled("home"));
    EXPECT_EQ(project["meta"]["customerName"], Json("Familie Sonne"));
    // The space in "4 500" is a thousands separator, so the number is 4500.
    EXPECT_TRUE(numberIs(project["consumption"]["annualKwh"], 4500));
    // The price is typed in euros and stored in cents: 0,35 becomes 35.
    EXPECT_TRUE(numberIs(project["economics"]["electricityPrice"], 35));
    // A month is stored as its first day, so " 2026-02 " becomes 2026-02-01.
    EXPECT_EQ(project["system"]["commissioningDate"], Json("2026-02-01"));
    EXPECT_EQ(project["quickStart"], Json({{"type", "home"}}));

    NewProjectWizardState cents = filled("business");
    cents.price = "0,29";
    // With a decimal comma behind it the point can only separate thousands, so "4.500,0" is 4500.
    // The bare "4.500" is refused as ambiguous in a later test.
    cents.consumption = "4.500,0";
    const Json business = build(cents);
    // 0.29 × 100 is 28.999999999999996 in binary; the planner typed 29 ct.
    EXPECT_EQ(business["economics"]["electricityPrice"], Json(29.0));
    EXPECT_TRUE(numberIs(business["consumption"]["annualKwh"], 4500));

    NewProjectWizardState balcony = filled("balcony");
    const Json b = build(balcony);
    EXPECT_EQ(b["system"]["installationType"], Json("balcony"));
    // filled sets neither phases nor unpaidExport, so both values show that the build starts from
    // the balcony template and lays the answers over it.
    EXPECT_TRUE(numberIs(b["system"]["phases"], 1));
    EXPECT_EQ(b["economics"]["unpaidExport"], Json(true));

    const Json multi = build(filled("multifamily"));
    // The section must equal the default computed from the finished project itself.
    EXPECT_EQ(multi["ggv"], defaultGgvSection(multi));
}

// The month is read as every month field reads it.
TEST(NewProject, TheCommissioningMonthIsTakenInEachOfItsForms) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    for (const Case& c : {Case{"03.2027", "2027-03-01"}, Case{"3.2027", "2027-03-01"}, Case{" 2027-03 ", "2027-03-01"},
                          Case{"März 2027", "2027-03-01"}}) {
        NewProjectWizardState state = filled("home");
        state.month = c.typed;
        // An empty refusal means the field passes. Checking it beside the build keeps the dialog's
        // check and the stored date in agreement on the same text.
        EXPECT_EQ(wizardFieldRefusal(state, "month"), "") << c.typed;
        EXPECT_EQ(build(state)["system"]["commissioningDate"], Json(c.stored)) << c.typed;
    }
}

TEST(NewProject, AGroundParkWithFullFeedInAsksNeitherConsumptionNorPrice) {
    NewProjectWizardState state = filled("ground");
    state.fullFeedIn = true;
    // Neither text would pass if it were asked for. The build still succeeds and stores 0 for
    // both, so questions that are not asked must not be validated either.
    state.consumption = "nicht gefragt";
    state.price = "";
    EXPECT_FALSE(wizardAsksConsumptionAndPrice(state));
    const Json full = build(state);
    EXPECT_EQ(full["economics"]["fullFeedIn"], Json(true));
    EXPECT_TRUE(numberIs(full["consumption"]["annualKwh"], 0));
    EXPECT_TRUE(numberIs(full["economics"]["electricityPrice"], 0));

    // With partial feed-in the questions return, but a ground park may answer 0 to both. For a
    // home, 0 kWh is refused in the next test.
    state.fullFeedIn = false;
    state.consumption = "0";
    state.price = "0";
    EXPECT_TRUE(wizardAsksConsumptionAndPrice(state));
    const Json partial = build(state);
    EXPECT_EQ(partial["economics"]["fullFeedIn"], Json(false));
    EXPECT_EQ(partial["system"]["installationType"], Json("ground"));
}

TEST(NewProject, RefusedAnswersNameTheirField) {
    using Field = std::string NewProjectWizardState::*;
    // The member pointer lets a row say which answer receives the text. errorField is the dialog's
    // key, which can differ from the member: consumption is reported as annualKwh and price as
    // electricityPrice.
    struct Case {
        const char* name;
        Field field;
        std::string text;
        std::string message;
        const char* errorField;  // where the dialog shows it
    };
    const std::string ambiguous =
        "Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen mit Komma (9,000).";
    const Field consumption = &NewProjectWizardState::consumption;
    const Field price = &NewProjectWizardState::price;
    const Field month = &NewProjectWizardState::month;
    // The rows sit on or beyond the limits: consumption starts at 1, so 0 fails; a price ends at
    // 5, so 35 typed as cents fails; a name ends at 160 characters, so 161 fails.
    const Case cases[] = {
        {"4.500 is ambiguous", consumption, "4.500",
         "Jahresverbrauch: " + ambiguous + " Bitte 4500 oder 4,5 eingeben.", "annualKwh"},
        {"a consumption that is no number", consumption, "viel",
         "Jahresverbrauch: Zahl eingeben, z. B. 1234,56 oder 1.234,56", "annualKwh"},
        {"empty consumption", consumption, "", "Jahresverbrauch: gültige Zahl von 1 bis 10.000.000 erforderlich.",
         "annualKwh"},
        {"0 kWh off the ground", consumption, "0",
         "Jahresverbrauch: gültige Zahl von 1 bis 10.000.000 erforderlich.", "annualKwh"},
        {"a price in ct", price, "35", "Strompreis: gültige Zahl von 0,001 bis 5 erforderlich.",
         "electricityPrice"},
        {"an ambiguous price", price, "1.500", "Strompreis: " + ambiguous + " Bitte 1500 oder 1,5 eingeben.",
         "electricityPrice"},
        {"month 13", month, "2026-13", "Inbetriebnahmemonat: Monat als JJJJ-MM oder MM.JJJJ eintragen.", "month"},
        {"month 02/2026", month, "02/2026", "Inbetriebnahmemonat: Monat als JJJJ-MM oder MM.JJJJ eintragen.", "month"},
        {"161 characters", &NewProjectWizardState::name, testing_support::text(161),
         "Projektname: Text mit höchstens 160 Zeichen erforderlich.", "name"},
        {"the first check wins", &NewProjectWizardState::kind, "villa", "Bitte eine Anlagenart wählen.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProjectWizardState state = filled("home");
        state.*c.field = c.text;
        // The month is emptied as well, so the sentence about the kind must win although a later
        // answer is missing too. That error belongs to no field, hence the empty errorField.
        if (c.field == &NewProjectWizardState::kind) state.month.clear();
        EXPECT_EQ(finishNewProjectWizard(service(), state), std::nullopt);
        EXPECT_EQ(state.error, c.message);
        EXPECT_EQ(state.errorField, c.errorField);
        EXPECT_EQ(state.step, 1);
    }
    // The answers themselves hold no number for the ambiguous text, so
    // buildProjectFromWizard still refuses it by its range.
    NewProjectWizardState typed = filled("home");
    typed.consumption = "4.500";
    EXPECT_EQ(sentenceOf([&] { build(typed); }), "Jahresverbrauch: gültige Zahl von 1 bis 10.000.000 erforderlich.");

    NewProjectWizardState state = filled("home");
    // 160 characters is the longest name allowed. The old error set below must be gone after
    // success, or the dialog would go on showing it.
    state.name = testing_support::text(160);
    state.error = "alt";
    state.errorField = "name";
    EXPECT_TRUE(finishNewProjectWizard(service(), state).has_value());
    EXPECT_EQ(state.error, "");
    EXPECT_EQ(state.errorField, "");
    NewProjectWizardState ground = filled("ground");
    // Partial feed-in is needed here, because otherwise the price is not asked for. The sentence
    // also shows the lower bound of a ground park, 0 in place of 0,001.
    ground.fullFeedIn = false;
    ground.price = "5,5";
    EXPECT_EQ(sentenceOf([&] { build(ground); }), "Strompreis: gültige Zahl von 0 bis 5 erforderlich.");
}

TEST(NewProject, AnErrorGoesOnceItsFieldPasses) {
    NewProjectWizardState state = filled("home");
    // Two answers are broken at once. Finishing reports the consumption first, and
    // settleWizardError then looks only at the field already named in errorField.
    state.consumption = "4.500";
    state.price = "35";
    ASSERT_FALSE(finishNewProjectWizard(service(), state).has_value());
    ASSERT_EQ(state.errorField, "annualKwh");

    // Another broken field does not take the consumption's place.
    state.price = "36";
    settleWizardError(state);
    EXPECT_EQ(state.errorField, "annualKwh");
    // Still refused, the sentence follows the text.
    state.consumption = "4.5x";
    settleWizardError(state);
    EXPECT_EQ(state.error, "Jahresverbrauch: Zahl eingeben, z. B. 1234,56 oder 1.234,56");
    // Mended, the error goes; the price is told on the next start.
    state.consumption = "4500";
    settleWizardError(state);
    EXPECT_EQ(state.error, "");
    EXPECT_EQ(state.errorField, "");
    // The price is still "36", above the limit of 5, and comes up only now because settling does
    // not search for further errors.
    ASSERT_FALSE(finishNewProjectWizard(service(), state).has_value());
    EXPECT_EQ(state.errorField, "electricityPrice");

    // A ground park that feeds in everything no longer asks for the price.
    state.kind = "ground";
    state.fullFeedIn = true;
    // The price text has not changed. The error goes because the question itself no longer
    // applies.
    settleWizardError(state);
    EXPECT_EQ(state.error, "");
}

// The net and gross wording has to match the priceBasis that the templates set for the same kinds.
TEST(NewProject, FieldLabelsFollowTheKind) {
    EXPECT_EQ(wizardConsumptionLabel("multifamily"), "Gesamtverbrauch des Gebäudes, auch geschätzt (kWh/Jahr)");
    EXPECT_EQ(wizardConsumptionLabel("home"), "Jahresverbrauch laut Stromrechnung (kWh)");
    EXPECT_EQ(wizardPriceLabel("business"), "Strompreis (netto, €/kWh)");
    EXPECT_EQ(wizardPriceLabel("ground"), "Strompreis (netto, €/kWh)");
    EXPECT_EQ(wizardPriceLabel("balcony"), "Strompreis (brutto, €/kWh)");
}

}  // namespace
}  // namespace vantero
