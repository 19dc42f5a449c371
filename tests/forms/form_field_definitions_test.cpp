/*
 * Tests the form's field definitions: reading them from the asset, converting between stored and
 * shown values, and deciding which fields, options, locks and hints a project gets. A stored value
 * passes through shownFormFieldValue to the field, and an entry returns through
 * writtenFormFieldValue; for months, formFieldEntryRefusal then judges the written result.
 * Visibility and grouping depend on the project alone, so those tests flip its switches and ask
 * again. Some tests use the real asset, others small definitions built by def().
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "forms/form_field_definitions.hpp"
#include "forms/forms_fixture.hpp"

namespace vantero {
namespace {

using forms_test::newProject;
using forms_test::referenceData;

// Builds a definition for tests in which path and type matter; the label is the same "Feld" for
// all of them.
FormFieldDefinition def(const std::string& path, FormFieldType type, const std::string& unit = "") {
    return {path, type, unit, "Feld", ""};
}

// Reads the asset file anew on each call, so the tests see the definitions that the form itself
// uses and need no shared setup.
std::vector<FormFieldDefinition> assetDefinitions() {
    std::ifstream in(assetsDirectory() + "/form_fields.json");
    std::stringstream text;
    text << in.rdbuf();
    return readFormFieldDefinitions(parseJson(text.str()));
}

TEST(FormFieldDefinitions, AssetHoldsWhatTheFormLooksUp) {
    const auto list = assetDefinitions();
    // These paths are looked up one by one, so a definition missing from the asset would leave the
    // form without that field.
    for (const char* path : {"system.installationType", "system.phases", "system.balconyConnection",
                             "system.maxInverterKva"}) {
        EXPECT_TRUE(findFormFieldDefinition(list, path).has_value()) << path;
    }
    // Every path of the asset exists in a new project, so no write misses.
    const Json project = newProject();
    for (const auto& definition : list) {
        // Coordinates are null in a new project until a place is set. For other paths a null is
        // taken as a sign that the path does not exist.
        const bool coordinate = definition.path == "location.lat" || definition.path == "location.lon";
        EXPECT_TRUE(!readValueAtPath(project, definition.path).is_null() || coordinate)
            << definition.path;
    }
}

// Every row checks both directions independently: stored to shown, and a separate entry to
// written. Percent 0.025 shows as 2.5 and an entered 4 is stored as 0.04; the scaled type works
// with 1000, so 0.0125 shows as 12.5. A month drops the day for display and gets "-01" back when
// written, but an emptied month stays empty.
TEST(FormFieldDefinitions, ConversionsByType) {
    const struct {
        FormFieldDefinition definition;
        Json stored;
        Json shown;
        // An emptied number is written as 0 for the yearly consumption but stays null for latitude
        // and longitude, where 0 would be a real place. A fraction in an integer field is kept as
        // 12.5, not rounded silently.
        Json entered;
        Json written;
    } cases[] = {
        {def("economics.discountRate", FormFieldType::Pct), 0.025, 2.5, 4.0, 0.04},
        {def("system.degradation", FormFieldType::Scaled), 0.0125, 12.5, 20.0, 0.02},
        {def("system.commissioningDate", FormFieldType::Month), "2025-03-01", "2025-03", "2025-04", "2025-04-01"},
        {def("system.commissioningDate", FormFieldType::Month), "2025", "2025", "", ""},
        {def("consumption.annualKwh", FormFieldType::Number), Json(), Json(), Json(), 0},
        {def("location.lat", FormFieldType::Number), 52.5, 52.5, Json(), Json()},
        {def("location.lon", FormFieldType::Number), 13.4, 13.4, Json(), Json()},
        {def("economics.loanYears", FormFieldType::Int), 10, 10.0, 12.0, 12},
        {def("economics.loanYears", FormFieldType::Int), 10, 10.0, 12.5, 12.5},
        {def("system.feedInLimit", FormFieldType::Bool), true, true, false, false},
        {def("meta.title", FormFieldType::Text), "Haus", "Haus", "Hof", "Hof"},
        {def("economics.opexRate", FormFieldType::Pct), 0.035, 3.5, 3.5, 0.035},
    };
    for (const auto& c : cases) {
        const Json shown = shownFormFieldValue(c.definition, c.stored);
        // Null is compared on its own as well, so that an open value and a 0 cannot pass for each
        // other.
        EXPECT_TRUE(jsonEquals(shown, c.shown) && shown.is_null() == c.shown.is_null())
            << c.definition.path << ": " << writeJson(shown);
        const Json written = writtenFormFieldValue(c.definition, c.entered);
        EXPECT_TRUE(jsonEquals(written, c.written) && written.is_null() == c.written.is_null())
            << c.definition.path << ": " << writeJson(written);
    }
    // The entry arrives as the real number 12.0 and has to be stored as an integer, which the
    // comparison in the table would not show.
    EXPECT_TRUE(writtenFormFieldValue(def("economics.loanYears", FormFieldType::Int), 12.0).is_number_integer());
}

TEST(FormFieldDefinitions, GermanDatesAreWrittenInIsoForm) {
    // A text is rewritten when the whole of it is an existing day; otherwise it stays as typed,
    // for the validation to judge. So 29.02.2024 is converted, but 29.02.2025 is not, because that
    // year has no leap day. "117.12.2026" must not be read as the 17th from its later digits.
    const struct {
        const char* typed;
        const char* written;  // what a "date" field writes
    } cases[] = {
        {"17.12.2026", "2026-12-17"}, {"1.2.2026", "2026-02-01"},  {" 29.02.2024 ", "2024-02-29"},
        {"2026-12-17", "2026-12-17"}, {"29.02.2025", "29.02.2025"}, {"17.12.26", "17.12.26"},
        {"17.12.2026.", "17.12.2026."}, {"117.12.2026", "117.12.2026"}, {"17-12-2026", "17-12-2026"},
        {"", ""},
    };
    const FormFieldDefinition date = def("meta.date", FormFieldType::Date);
    for (const auto& c : cases) {
        EXPECT_EQ(writtenFormFieldValue(date, Json(c.typed)), Json(c.written)) << c.typed;
    }
    // The text field beside it keeps every text as typed.
    EXPECT_EQ(writtenFormFieldValue(def("meta.title", FormFieldType::Text), Json("17.12.2026")), Json("17.12.2026"));
}

TEST(FormFieldDefinitions, AMonthFieldTakesTheMonthInItsUsualForms) {
    // Written out instead of using def(), because the label opens the expected refusal.
    const FormFieldDefinition month{"system.commissioningDate", FormFieldType::Month, "", "Inbetriebnahme", ""};
    const std::string refused = "Inbetriebnahme: Monat als JJJJ-MM oder MM.JJJJ eintragen.";
    // An understood month is stored as its first day. Anything else keeps the typed text with
    // "-01" behind it, so "2027-3" becomes "2027-3-01", which is no valid date and can be
    // recognised later.
    const struct {
        const char* typed;
        const char* written;
        // False means that the entry is refused with the sentence above.
        bool taken;
    } cases[] = {
        {"2027-03", "2027-03-01", true},
        {" 2027-11 ", "2027-11-01", true},
        {"03.2027", "2027-03-01", true},
        {"3.2027", "2027-03-01", true},
        {"März 2027", "2027-03-01", true},
        {"MÄRZ 2027", "2027-03-01", true},
        {"dezember  2026", "2026-12-01", true},
        {"", "", true},
        // A day, a month out of range or an unknown form names no month.
        {"01.03.2027", "01.03.2027-01", false},
        {"2027-03-15", "2027-03-15-01", false},
        {"2027-13", "2027-13-01", false},
        {"13.2027", "13.2027-01", false},
        {"0.2027", "0.2027-01", false},
        {"2027-3", "2027-3-01", false},
        {"03.27", "03.27-01", false},
        {"03/2027", "03/2027-01", false},
        {"Mrz 2027", "Mrz 2027-01", false},
        {"März", "März-01", false},
        {"2027", "2027-01", false},
    };
    for (const auto& c : cases) {
        // The refusal is asked with the written value, not the typed one. The order matters: the
        // "-01" added here is part of what the refusal check examines.
        const Json written = writtenFormFieldValue(month, Json(c.typed));
        EXPECT_EQ(written, Json(c.written)) << c.typed;
        EXPECT_EQ(formFieldEntryRefusal(month, written), c.taken ? "" : refused) << c.typed;
    }
    // Only a month field has this rule of its own; a date field leaves its text to the validation.
    EXPECT_EQ(formFieldEntryRefusal(def("meta.date", FormFieldType::Date), Json("03.2027")), "");
}

TEST(FormFieldDefinitions, TheCommissioningFieldAsksForTheMonth) {
    // The planning check asks for the commissioning month, and a month is what the field takes.
    const auto definition = findFormFieldDefinition(assetDefinitions(), "system.commissioningDate");
    // Stops the test before the optional is dereferenced when the asset has no such field.
    ASSERT_TRUE(definition.has_value());
    EXPECT_EQ(formFieldLabel(*definition), "Inbetriebnahme (MM.JJJJ)");
    EXPECT_EQ(shownFormFieldValue(*definition, Json("2027-05-01")), Json("2027-05"));
}

TEST(FormFieldDefinitions, Labels) {
    EXPECT_EQ(formFieldLabel({"x.a", FormFieldType::Number, "kWh", "Jahresverbrauch", ""}), "Jahresverbrauch (kWh)");
    EXPECT_EQ(formFieldLabel({"x.a", FormFieldType::Number, "", "Anzahl", ""}), "Anzahl");
    // Date and month fields show their input form in place of the unit, so the unit "Tag" does not
    // appear.
    EXPECT_EQ(formFieldLabel({"x.a", FormFieldType::Date, "Tag", "Datum", ""}), "Datum (TT.MM.JJJJ)");
    EXPECT_EQ(formFieldLabel({"x.a", FormFieldType::Month, "", "Beginn", ""}), "Beginn (MM.JJJJ)");
    // An unknown type name falls back to a plain number field instead of failing the whole asset.
    EXPECT_EQ(readFormFieldDefinition(Json{{"path", "a.b"}, {"type", "fancy"}, {"unit", ""}, {"label", "L"}}).type,
              FormFieldType::Number);
}

TEST(FormFieldDefinitions, MeasuredProfileHidesHeatPumpAndVehicle) {
    Json project = newProject();
    EXPECT_TRUE(isFormFieldShown(project, "consumption.heatPump.enabled"));
    // A measured profile already is the total consumption, so separate heat pump and vehicle
    // fields would have no place beside it. The yearly consumption stays visible.
    project["consumption"]["profile"] = "measured";
    for (const char* path : {"consumption.heatPump.enabled", "consumption.heatPump.annualKwh",
                             "consumption.ev.enabled", "consumption.ev.mode"}) {
        EXPECT_FALSE(isFormFieldShown(project, path)) << path;
    }
    EXPECT_TRUE(isFormFieldShown(project, "consumption.annualKwh"));
}

TEST(FormFieldDefinitions, UnpaidExportAndParkHideTariffFields) {
    Json project = newProject();
    // The manual tariff is switched on first and seen to be visible, so that its later
    // disappearance can be put down to unpaidExport.
    project["economics"]["manualTariffEnabled"] = true;
    EXPECT_TRUE(isFormFieldShown(project, "economics.feedInTariffManual"));
    project["economics"]["unpaidExport"] = true;
    for (const char* path : {"economics.manualTariffEnabled", "economics.feedInTariffManual", "economics.postEegValue",
                             "economics.fullFeedIn"}) {
        EXPECT_FALSE(isFormFieldShown(project, path)) << path;
    }
    // The switch itself has to stay visible, otherwise it could not be turned off again.
    EXPECT_TRUE(isFormFieldShown(project, "economics.unpaidExport"));
    EXPECT_TRUE(isFormFieldShown(project, "economics.electricityPrice"));
    EXPECT_TRUE(isFormFieldShown(project, "scenarios.2.negPriceShare"));

    Json park = newProject("ground");
    park["groundPark"] = Json{{"version", 1}, {"enabled", true}};
    // Set for the same reason as in the rooftop part: the tariff fields must be hidden by the park
    // and not by their own switch.
    park["economics"]["manualTariffEnabled"] = true;
    for (const char* path : {"system.inverterKw", "economics.manualTariffEnabled", "economics.feedInTariffManual",
                             "economics.unpaidExport", "economics.postEegValue", "economics.electricityPrice"}) {
        EXPECT_FALSE(isFormFieldShown(park, path)) << path;
    }
    // Full feed-in behaves the other way round from unpaid export: the park keeps this field.
    EXPECT_TRUE(isFormFieldShown(park, "economics.fullFeedIn"));
    for (int j = 0; j < 3; ++j) {
        for (const FormFieldDefinition& d : scenarioFieldDefinitions(j)) {
            // In each of the three scenarios the share of negative prices is the one field that a
            // park hides; the rooftop project above shows it.
            EXPECT_EQ(isFormFieldShown(park, d.path), !d.path.ends_with(".negPriceShare")) << d.path;
        }
    }
}

TEST(FormFieldDefinitions, BlocksFollowTheirSwitches) {
    Json project = newProject();
    // Both switches are turned off explicitly, so the test does not depend on the defaults of
    // newProject.
    project["battery"]["enabled"] = false;
    project["phaseComparison"]["enabled"] = false;
    EXPECT_TRUE(isFormFieldShown(project, "battery.enabled"));
    EXPECT_FALSE(isFormFieldShown(project, "battery.usableKwh"));
    // Visibility follows the battery switch across sections: the storage price belongs to
    // "economics." but disappears with the storage.
    EXPECT_FALSE(isFormFieldShown(project, "economics.investBattery"));
    EXPECT_FALSE(isFormFieldShown(project, "phaseComparison.singlePhaseKw"));
    EXPECT_TRUE(isFormFieldShown(project, "phaseComparison.enabled"));
    EXPECT_FALSE(isFormFieldShown(project, "system.balconyConnection"));
    project["battery"]["enabled"] = true;
    // The balcony type is set after the rooftop state was checked, since balconyConnection has to
    // be hidden for a roof.
    project["system"]["installationType"] = "balcony";
    EXPECT_TRUE(isFormFieldShown(project, "battery.usableKwh"));
    EXPECT_TRUE(isFormFieldShown(project, "economics.batteryReplaceYear"));
    EXPECT_TRUE(isFormFieldShown(project, "system.maxInverterKva"));
}

TEST(FormFieldDefinitions, AdvancedGroupAndGroundExceptions) {
    const auto list = assetDefinitions();
    Json rooftop = newProject();
    // A field hidden by its switch would appear in neither group, so the manual tariff is turned
    // on before the groups are compared.
    rooftop["economics"]["manualTariffEnabled"] = true;
    const auto roofFields = selectDefinitionSectionFields(list, rooftop, "economics.");
    // Searches one group by path, so a test can tell a field in the main group from one in the
    // advanced group.
    const auto has = [](const std::vector<FormFieldDefinition>& v, const std::string& path) {
        for (const auto& d : v) {
            if (d.path == path) return true;
        }
        return false;
    };
    EXPECT_TRUE(has(roofFields.advanced, "economics.manualTariffEnabled"));
    EXPECT_TRUE(has(roofFields.advanced, "economics.discountRate"));
    EXPECT_TRUE(has(roofFields.main, "economics.invest"));

    Json ground = newProject("ground");
    ground["economics"]["manualTariffEnabled"] = true;
    const auto groundFields = selectDefinitionSectionFields(list, ground, "economics.");
    // The same two tariff fields move to the main group for a ground plant, while a rooftop
    // project has the manual switch under advanced.
    EXPECT_TRUE(has(groundFields.main, "economics.manualTariffEnabled"));
    EXPECT_TRUE(has(groundFields.main, "economics.feedInTariffManual"));

    // The connection card's four paths never appear in the system card.
    const auto system = selectDefinitionSectionFields(list, rooftop, "system.");
    EXPECT_FALSE(has(system.main, "system.phases"));
    EXPECT_FALSE(has(system.main, "system.installationType"));
    EXPECT_TRUE(has(system.advanced, "system.losses"));
}

TEST(FormFieldDefinitions, Options) {
    Json project = newProject();
    const auto profiles = fieldOptionsFor(project, referenceData(), "consumption.profile");
    ASSERT_TRUE(profiles.has_value());
    EXPECT_EQ(profiles->front().first, Json("h0"));
    EXPECT_EQ(profiles->front().second, "Haushalt (H0)");
    // "measured" must not be offered as long as the project holds no measured data, since choosing
    // it would leave the calculation without a profile.
    for (const auto& [value, label] : *profiles) EXPECT_NE(value, Json("measured"));
    // The presence of the key is enough, even with an empty object. The extra option is added at
    // the end, so the standard profiles keep their positions.
    project["consumption"]["measured"] = Json::object();
    const auto withMeasured = fieldOptionsFor(project, referenceData(), "consumption.profile");
    EXPECT_EQ(withMeasured->back().first, Json("measured"));
    EXPECT_EQ(withMeasured->back().second, "Gemessener Gesamtverbrauch (CSV)");

    const auto ev = fieldOptionsFor(project, referenceData(), "consumption.ev.mode");
    ASSERT_TRUE(ev.has_value());
    EXPECT_EQ(ev->at(1).second, "Abends (18 bis 24 Uhr)");
    const auto phases = fieldOptionsFor(project, referenceData(), "system.phases");
    // The option's value is the number 3 and not the text "3", so choosing it stores the type the
    // project uses.
    EXPECT_EQ(phases->at(1).first, Json(3));
    // No options at all means a free entry field, which differs from an empty list.
    EXPECT_FALSE(fieldOptionsFor(project, referenceData(), "economics.invest").has_value());
    EXPECT_EQ(fieldOptionsFor(project, referenceData(), "system.installationType")->size(), 2u);
}

TEST(FormFieldDefinitions, PlannerLocksAndStorageHint) {
    Json project = newProject();
    EXPECT_FALSE(isPlannerMaintainedField(project, "location.lat"));
    EXPECT_FALSE(isInstallationTypeLocked(project));
    // One roof in the planner is enough for the lock, even without content. Place and module count
    // then come from the planner, while the inverter power stays editable.
    project["planner"] = Json{{"roofs", Json::array({Json::object()})}};
    EXPECT_TRUE(isPlannerMaintainedField(project, "location.lat"));
    EXPECT_TRUE(isPlannerMaintainedField(project, "system.moduleCount"));
    EXPECT_FALSE(isPlannerMaintainedField(project, "system.inverterKw"));
    EXPECT_TRUE(isInstallationTypeLocked(project));

    project["battery"]["enabled"] = true;
    // 0.05 lies just below the lower limit of 0,1 kWh and brings the hint; 10 lies within the
    // range and clears it.
    project["battery"]["usableKwh"] = 0.05;
    EXPECT_EQ(formFieldHint(project, "battery.usableKwh"), "Nutzbare Kapazität von 0,1 bis 10.000 kWh eingeben.");
    project["battery"]["usableKwh"] = 10;
    EXPECT_EQ(formFieldHint(project, "battery.usableKwh"), "");
}

// A planned storage without power never charges: its field says so, as the
// capacity field does for a missing capacity. A storage switched off marks
// nothing.
TEST(FormFieldDefinitions, StoragePowerHint) {
    // One sentence serves for a missing power and for one out of range, so the rows compare with
    // the same text.
    constexpr const char* kMissing = "Lade-/Entladeleistung von 0,01 bis 10.000 kW eingeben.";
    const struct {
        const char* name;
        // With storage off even a power of 0 brings no hint, as the last row shows.
        bool enabled;
        // The lower limit itself is allowed: 0.01 passes and 0.005 does not. 10000.5 is just over
        // the upper one.
        Json power;
        const char* hint;
    } cases[] = {
        {"new project's 0", true, Json(0), kMissing},
        {"null", true, Json(), kMissing},
        {"below 0,01", true, Json(0.005), kMissing},
        {"above 10.000", true, Json(10000.5), kMissing},
        {"0,01", true, Json(0.01), ""},
        {"5 kW", true, Json(5.0), ""},
        {"switched off", false, Json(0), ""},
    };
    for (const auto& c : cases) {
        // A fresh project for each row keeps one row's power or switch from reaching the next.
        Json project = newProject();
        project["battery"]["enabled"] = c.enabled;
        // A valid capacity is set so that the power is the one storage value in question.
        project["battery"]["usableKwh"] = 10;
        project["battery"]["powerKw"] = c.power;
        EXPECT_EQ(formFieldHint(project, "battery.powerKw"), c.hint) << c.name;
    }
}

}  // namespace
}  // namespace vantero
