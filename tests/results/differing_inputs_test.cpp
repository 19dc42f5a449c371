// The differing input groups of compared variants, and the inverter wish
// sentence with the planned inverter lookup.
#include <gtest/gtest.h>

#include "results/differing_input_groups.hpp"
#include "results/inverter_preference.hpp"

namespace vantero {
namespace {

// Variants are compared path by path, and each path belongs to a named group. A group appears
// once, however many of its paths differ.
TEST(DifferingInputGroups, GroupsOnceAtTheirFirstPath) {
    const Json base = parseJson(R"({"location":{"lat":52.1,"lon":13.2},
        "economics":{"loanRate":0.04,"loanYears":10,"horizon":20},"system":{}})");
    // Rate and term of the loan both change here, but they share the label "Finanzierung".
    Json loan = base;
    loan["economics"]["loanRate"] = 0.05;
    loan["economics"]["loanYears"] = 15;
    EXPECT_EQ(listDifferingInputGroups({base, loan}), (std::vector<std::string>{"Finanzierung"}));
    EXPECT_TRUE(listDifferingInputGroups({base, base, base}).empty());
    EXPECT_TRUE(listDifferingInputGroups({}).empty());

    Json several = base;
    several["economics"]["horizon"] = 25;
    several["economics"]["loanShare"] = 0.5;  // present here, missing in base
    several["location"]["lon"] = 13.3;
    // The labels come in a fixed order and not in the order of the edits: the location was changed
    // last and is still named first. A key that only one variant has counts as a difference.
    EXPECT_EQ(listDifferingInputGroups({base, several}),
              (std::vector<std::string>{"Standort", "Betrachtungszeitraum", "Finanzierung"}));

    Json sameNumber = base;
    sameNumber["economics"]["horizon"] = 20.0;  // 20 and 20.0 are one canonical value
    EXPECT_TRUE(listDifferingInputGroups({base, sameNumber}).empty());
    Json textLocation = base;
    textLocation["location"] = "Berlin";  // a step through a text reads as none
    // The text has no lat or lon to step into, so base has 52.1 and this variant has nothing.
    EXPECT_EQ(listDifferingInputGroups({base, textLocation}).front(), "Standort");
}

TEST(InverterPreference, Sentence) {
    struct Case {
        const char* name;
        const char* requirements;
        const char* sentence;
        // Cases that leave out the last initialiser are rooftop plants.
        const char* kind = "rooftop";
    };
    // The load is printed with a decimal comma and one decimal, so 20 becomes "20,0", and a
    // missing load reads "offen". For backup mode the installation type changes the wording: "Haus
    // / Anlage" on a roof, "die Anlage" on the ground.
    const Case cases[] = {
        {"defaults", "null", "Wechselrichter-Marke: alle. Kein Not- oder Ersatzstrom."},
        {"emergency", R"({"manufacturer":"Fronius","mode":"emergency","loadKw":3.5,"phases":3})",
         "Wechselrichter-Marke: Fronius. Notstrom für ausgewählte Verbraucher: 3,5 kW gleichzeitige Dauerlast, "
         "3-phasig."},
        {"backup without load", R"({"mode":"backup","phases":1})",
         "Wechselrichter-Marke: alle. Ersatzstrom für Haus / Anlage: offen kW gleichzeitige Dauerlast, 1-phasig."},
        {"backup of a ground plant", R"({"mode":"backup","loadKw":20,"phases":3})",
         "Wechselrichter-Marke: alle. Ersatzstrom für die Anlage: 20,0 kW gleichzeitige Dauerlast, 3-phasig.", "ground"},
    };
    for (const Case& c : cases) {
        Json project = Json::object();
        project["system"]["installationType"] = c.kind;
        // The text "null" parses to a JSON null, so the first case covers a project whose
        // requirements are stored but empty.
        project["inverterRequirements"] = parseJson(c.requirements);
        EXPECT_EQ(describeInverterPreference(project), c.sentence) << c.name;
    }
}

TEST(InverterPreference, PlannedArticle) {
    const Json inverter = parseJson(R"({"category":"inverter","id":"wr-1"})");
    EXPECT_TRUE(isPlannedInverterArticle(inverter, "wr-1"));
    EXPECT_FALSE(isPlannedInverterArticle(inverter, "wr-2"));
    EXPECT_FALSE(isPlannedInverterArticle(parseJson(R"({"category":"battery","id":"wr-1"})"), "wr-1"));
    // An article without an id must not match when no inverter is planned either; two absent ids
    // are not a pair.
    EXPECT_FALSE(isPlannedInverterArticle(parseJson(R"({"category":"inverter"})"), nullptr));
}

}  // namespace
}  // namespace vantero
