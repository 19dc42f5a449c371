// The values an edit changed outside its target, named by their labels,
// and the targets the controller notes for each committed change.
#include <gtest/gtest.h>

#include "workspace/user_value_changes.hpp"

#include <fstream>
#include <functional>
#include <sstream>

#include "catalog/catalog_reload.hpp"
#include "document/field_labels.hpp"
#include "layout/planner_fixture.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Read from the shipped form definitions on first use and kept for the whole run. The labels
// expected below are therefore the ones users see, and a changed label in that file shows up here.
const std::vector<FormFieldDefinition>& shippedWatchedValues() {
    static const std::vector<FormFieldDefinition> watched = [] {
        std::ifstream in(assetsDirectory() + "/form_fields.json");
        std::stringstream text;
        text << in.rdbuf();
        return watchedUserValues(readFormFieldDefinitions(parseJson(text.str())));
    }();
    return watched;
}

const Json& shippedReferenceData() {
    static const Json data = loadReferenceData(assetsDirectory());
    return data;
}

// A planned battery with its price and other costs, as a household offer has them.
Json plannedHouse() {
    // The starting state of the sentence cases. The old values in the expected sentences come from
    // here, for instance 7200 as "7.200 €", a loss of 0.14 as "14 %" and three offer positions as
    // "(3)".
    Json p = Json::object();
    p["meta"] = Json{{"title", "Haus Meier"}, {"customerName", "Meier"}};
    p["battery"] = Json{{"enabled", true}, {"usableKwh", 10.2}};
    p["economics"] = Json{{"invest", 14000}, {"investBattery", 7200}, {"investOther", 750}};
    p["system"] = Json{{"losses", 0.14}};
    p["browserWorkflow"] = Json{{"method", "measured"}, {"sourceDate", "2024-05-01"}, {"source", "Aufmaß"}};
    p["location"] = Json{{"lat", 50.94}, {"lon", 6.96}};
    p["planner"] = Json{{"roofs", Json::array({Json{{"id", "roof-1"}, {"tilt", 35}}})}, {"margin", 0.3}};
    p["roof"] = Json{{"surfaces", Json::array({Json{{"kwp", 9.8}}})}};
    p["offerItems"] = Json::array({Json{{"name", "Modul"}}, Json{{"name", "Wechselrichter"}}, Json{{"name", "Montage"}}});
    p["electrical"] = Json{{"selected", Json{{"inverter", Json{{"id", "wr-1"}}}}}};
    p["batterySelection"] = Json{{"batteryId", "bat-1"}};
    p["location"]["weather"] = Json{{"provider", "PVGIS"}};
    return p;
}

TEST(UserValueChanges, NamesWhatChangedOutsideTheTargetWithOldAndNewValue) {
    // Each case edits a copy of the planned house, names the paths the edit was about and gives
    // the sentence for what else changed. An empty sentence means that there is nothing to report.
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        std::vector<std::string> targets;
        const char* said;
    };
    const Case cases[] = {
        {"costs taken over switch the battery off",
         [](Json& p) {
             // The investment is the target itself and goes unmentioned. The other three changes
             // are reported, joined by a comma and a final "und".
             p["economics"]["invest"] = 15000;
             p["battery"]["enabled"] = false;
             p["economics"]["investBattery"] = 0;
             p["economics"]["investOther"] = 0;
         },
         {"economics.invest"},
         "Ebenfalls geändert: Batteriespeicher ausgeschaltet, Speicherpreis 7.200 € → 0 € und Sonstige "
         "Anlagenkosten 750 € → 0 €."},
        {"a section target holds its values", [](Json& p) { p["battery"]["enabled"] = false; }, {"battery"}, ""},
        {"a deeper target holds only itself",
         [](Json& p) {
             // The target covers its own path and what lies below it, not its neighbours. The new
             // capacity is therefore left out while the switch beside it is reported.
             p["battery"]["enabled"] = false;
             p["battery"]["usableKwh"] = 5;
         },
         {"battery.usableKwh"},
         "Ebenfalls geändert: Batteriespeicher ausgeschaltet."},
        {"a target is no prefix of a longer key",
         [](Json& p) { p["economics"]["investBattery"] = 0; },
         {"economics.invest"},
         "Ebenfalls geändert: Speicherpreis 7.200 € → 0 €."},
        {"an integer and the equal real are the same value",
         [](Json& p) { p["economics"]["investBattery"] = 7200.0; }, {}, ""},
        {"a switch stored for the first time as off", [](Json& p) { p["battery"]["coupling"] = nullptr; p["system"]["feedInLimit"] = false; }, {}, ""},
        {"a percentage reads as shown",
         [](Json& p) { p["system"]["losses"] = 0.1; },
         {"battery"},
         "Ebenfalls geändert: Pauschale Systemverluste 14 % → 10 %."},
        {"a short text with its texts",
         [](Json& p) { p["meta"]["customerName"] = "Müller"; },
         {},
         "Ebenfalls geändert: Kunde „Meier“ → „Müller“."},
        {"a long text by its label only",
         [](Json& p) { p["meta"]["title"] = "Ein Einfamilienhaus mit Wärmepumpe, E-Auto und Speicher"; },
         {},
         "Ebenfalls geändert: Projekttitel geändert."},
        {"an emptied text",
         [](Json& p) { p["meta"]["customerName"] = ""; },
         {},
         "Ebenfalls geändert: Kunde „Meier“ → leer."},
        {"a choice by its option's label, a date in German",
         [](Json& p) {
             // The method is written first but the date is named first, so the sentence does not
             // follow the order of the edits.
             p["browserWorkflow"]["method"] = "imagery";
             p["browserWorkflow"]["sourceDate"] = "2024-06-02";
         },
         {},
         "Ebenfalls geändert: Quellenstand 01.05.2024 → 02.06.2024 und Grundlage der Dachgrenzen Vermessen / Aufmaß → "
         "Aus Luftbildern abgeleitet."},
        {"the same values written again", [](Json& p) { p["browserWorkflow"]["source"] = "Aufmaß"; }, {}, ""},
        {"a new site drops the drawn areas and the adopted layout",
         [](Json& p) {
             // Setting a section to null counts as removing it. The new latitude is the target and
             // is not repeated.
             p["location"]["lat"] = 51.5;
             p["planner"] = nullptr;
             p["roof"] = nullptr;
         },
         {"location.lat"},
         "Ebenfalls geändert: Im Dachplaner erfasste Flächen entfernt und Übernommene Dachbelegung entfernt."},
        {"an area redrawn", [](Json& p) { p["planner"]["roofs"][0]["tilt"] = 40; }, {}, "Ebenfalls geändert: Im Dachplaner erfasste Flächen geändert."},
        {"the planner's own edit holds its areas", [](Json& p) { p["planner"]["roofs"] = Json::array(); }, {"planner"}, ""},
        {"a price emptying the offer's positions counts them",
         [](Json& p) {
             // The list goes from three positions to none, and the number given is that of the
             // positions lost.
             p["economics"]["investBattery"] = 7500;
             p["offerItems"] = Json::array();
         },
         {"economics.investBattery"}, "Ebenfalls geändert: Angebotspositionen entfernt (3)."},
        {"a phase count dropping the adopted wiring and the battery choice",
         [](Json& p) {
             // One record is set to null and the other erased; both read as removed.
             p["system"]["phases"] = 1;
             p["electrical"] = nullptr;
             p.erase("batterySelection");
         },
         {"system.phases"}, "Ebenfalls geändert: Übernommene Verschaltung entfernt und Speicherauswahl entfernt."},
        {"a new site a few metres off shows the decimals that differ",
         [](Json& p) {
             // With two decimals both latitudes would read 50,94, so the new one gets a third:
             // 50,941. The longitude is written again with its old value and is not mentioned.
             p["location"]["lat"] = 50.9412;
             p["location"]["lon"] = 6.96;
         },
         {}, "Ebenfalls geändert: Breitengrad 50,94 ° → 50,941 °."},
        {"two figures that differ only past the second decimal",
         [](Json& p) {
             // 50.9449 and 6.9551 round to 50,94 and 6,96, the same as the old values. The third
             // decimal, 50,945 and 6,955, makes the difference visible.
             p["location"]["lat"] = 50.9449;
             p["location"]["lon"] = 6.9551;
         },
         {}, "Ebenfalls geändert: Breitengrad 50,94 ° → 50,945 ° und Längengrad 6,96 ° → 6,955 °."},
        {"a difference no one typed is named without figures",
         [](Json& p) { p["location"]["lat"] = 50.94 + 1e-12; }, {}, "Ebenfalls geändert: Breitengrad geändert."},
        {"a new site dropping the weather data",
         [](Json& p) {
             // The longitude is the target, so only the loss of the weather data is reported.
             p["location"]["lon"] = 7.1;
             p["location"].erase("weather");
         },
         {"location.lon"}, "Ebenfalls geändert: Wetterdaten entfernt."},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no edit carries over into the next.
        const Json before = plannedHouse();
        Json after = before;
        c.edit(after);
        const std::vector<UserValueChange> changes =
            changedUserValues(before, after, c.targets, shippedWatchedValues(), shippedReferenceData());
        EXPECT_EQ(userValueChangesSentence(changes), c.said) << c.name;
    }
}

TEST(UserValueChanges, EachWatchedPathOnceAndTheShippedLabels) {
    const auto& watched = shippedWatchedValues();
    // Compares each watched path with those after it. A path listed twice would be reported twice
    // for a single change.
    for (std::size_t i = 0; i < watched.size(); ++i) {
        EXPECT_FALSE(watched[i].label.empty()) << watched[i].path;
        for (std::size_t j = i + 1; j < watched.size(); ++j) EXPECT_NE(watched[i].path, watched[j].path);
    }
    const auto speicher = findFormFieldDefinition(watched, "economics.investBattery");
    ASSERT_TRUE(speicher);
    EXPECT_EQ(speicher->label, "Speicherpreis");
    EXPECT_TRUE(findFormFieldDefinition(watched, "electricalDesign.meteringReference"));
}

// A field is named in a change notice as a refusal names it: every watched
// value that is not a switch or a record named as a whole.
TEST(UserValueChanges, AFieldIsNamedAsItsRefusalNamesIt) {
    for (const FormFieldDefinition& value : shippedWatchedValues()) {
        // A switch is reported by its state, as in "Batteriespeicher ausgeschaltet", so the form
        // of label, old and new value checked below does not apply to it.
        if (value.type == FormFieldType::Bool) continue;
        const std::string_view refusal = documentFieldLabel(value.path);
        // These records are reported as a whole, as removed or changed, and are left out of the
        // comparison with the refusal's label.
        const bool whole = value.path == "planner.roofs" || value.path == "roof" || value.path == "offerItems" ||
                           value.path == "electrical" || value.path == "batterySelection" ||
                           value.path == "location.weather";
        if (whole) continue;
        ASSERT_FALSE(refusal.empty()) << value.path;
        EXPECT_EQ(value.label, refusal) << value.path;
        const bool number = value.type == FormFieldType::Number || value.type == FormFieldType::Int;
        // Builds a document that holds just this one value at its dotted path. For
        // "economics.investBattery" the first pass creates "economics" and steps into it; the
        // second finds no further dot and stores the value under "investBattery".
        const auto holding = [&value](Json v) {
            Json root = Json::object();
            Json* at = &root;
            for (std::size_t from = 0;;) {
                const std::size_t dot = value.path.find('.', from);
                // Indexing creates the missing key, so a parent need not exist beforehand. The
                // last part of the path has no dot after it and runs to the end of the string.
                Json& step = (*at)[value.path.substr(from, dot == std::string::npos ? std::string::npos : dot - from)];
                if (dot == std::string::npos) {
                    step = std::move(v);
                    return root;
                }
                at = &step;
                from = dot + 1;
            }
        };
        // The two documents differ in this one value, so exactly one change must come back. Date
        // texts serve the fields that are not numbers, whether they hold a date, a text or a
        // choice.
        const Json before = holding(number ? Json(1) : Json("2024-01-01"));
        const Json after = holding(number ? Json(2) : Json("2024-02-01"));
        const std::vector<UserValueChange> changes =
            changedUserValues(before, after, {}, shippedWatchedValues(), shippedReferenceData());
        ASSERT_EQ(changes.size(), 1u) << value.path;
        // rfind from position 0 asks whether the text begins with the refusal's label. The added
        // space keeps a longer label that merely starts the same from passing.
        EXPECT_EQ(changes[0].text.rfind(std::string(refusal) + " ", 0), 0u) << value.path << ": " << changes[0].text;
    }
}

class EditTargetNotes : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        // Taking the notes also clears them. This discards whatever the start itself noted, so a
        // test sees its own changes only.
        takeNotedEditTargets();
    }
};

// What the watch learns of each writer: a field write is about its path,
// the planner's store about the planner, a section changed in place about
// what its scope declares, and a bare change about nothing known.
TEST_F(EditTargetNotes, EachCommittedChangeNotesItsTarget) {
    // A write through setProjectField needs no declaration: the path it is given is the target.
    controller->setProjectField("meta.customerName", Json("Meier"));
    NotedEditTargets noted = takeNotedEditTargets();
    EXPECT_TRUE(noted.known);
    EXPECT_EQ(noted.paths, std::vector<std::string>{"meta.customerName"});

    Json planner = test::basePlanner(3, "portrait");
    // Storing the planner notes "roof" as well as "planner", so a change in the adopted roof
    // layout is not reported as a side effect of planning.
    controller->storePlannerState(planner);
    noted = takeNotedEditTargets();
    EXPECT_TRUE(noted.known);
    EXPECT_EQ(noted.paths, (std::vector<std::string>{"planner", "roof"}));

    {
        // commitProjectEdit gets a function and no path, so the target must be declared around it.
        // The block ends the declaration before the next write, which would otherwise be noted
        // under "battery" too.
        const EditTargetScope scope({"battery"});
        controller->commitProjectEdit([](Json& p) { p["battery"]["usableKwh"] = 8; });
    }
    noted = takeNotedEditTargets();
    EXPECT_TRUE(noted.known);
    EXPECT_EQ(noted.paths, std::vector<std::string>{"battery"});
    {
        // A section written whole for one part of it is about that part.
        const EditTargetScope scope({"consumption.timeline"});
        // The whole section is written back, yet the declared, narrower path is noted in place of
        // "consumption". Changes elsewhere in the section can then still be reported.
        Json consumption = controller->project()["consumption"];
        consumption["annualKwh"] = 4500;
        controller->setProjectField("consumption", consumption);
    }
    EXPECT_EQ(takeNotedEditTargets().paths, std::vector<std::string>{"consumption.timeline"});

    // A catalog reload that drops the adopted wiring is about no value of the project.
    controller->project()["electrical"] = Json{{"selected", Json::object()}};
    // Known with no paths differs from unknown: the reload declares that it aimed at no value of
    // the project, so the dropped wiring counts as a side effect.
    reloadCatalogSnapshot(*controller);
    EXPECT_TRUE(controller->project()["electrical"].is_null());
    noted = takeNotedEditTargets();
    EXPECT_TRUE(noted.known);
    EXPECT_TRUE(noted.paths.empty());

    editCustomer("Müller");
    EXPECT_FALSE(takeNotedEditTargets().known);
    // A declared write followed by an undeclared one. The known path does not rescue the span,
    // because the other change could have been about anything.
    controller->setProjectField("meta.customerName", Json("Meier"));
    editCustomer("Müller");
    EXPECT_FALSE(takeNotedEditTargets().known) << "one undeclared change makes the whole span unknown";
    EXPECT_FALSE(takeNotedEditTargets().known) << "nothing noted is nothing known";
    // A refused write notes nothing.
    EXPECT_ANY_THROW(controller->setProjectField("system.losses", Json(5)));
    // The refused write leaves no path behind, so a value that was never stored cannot count as
    // the target of a later change.
    EXPECT_TRUE(takeNotedEditTargets().paths.empty());
}

}  // namespace
}  // namespace vantero
