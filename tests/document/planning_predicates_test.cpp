/*
 * Tests two sets of rules that read a project's JSON and answer with German texts for the user.
 * balconyPlantNotes turns the power, connection and storage of a balcony plant into a list of
 * notes. isRoofAzimuthConfirmed and unconfirmedRoofItems judge which details of a roof still need
 * confirming. Small builders produce a valid base object, and each case changes just the fields
 * its rule depends on. Whole lists are compared, so a surplus note or a changed order fails as
 * well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/planning_predicates.hpp"

using namespace vantero;

namespace {

using Texts = std::vector<std::string>;

// The notes are written out in full, so any change to the wording in the checked code has to be
// repeated here.
const char* kNoteRules =
    "EEG-Sonderregeln für Steckersolar: insgesamt höchstens 2.000 Wp und 800 VA hinter derselben Entnahmestelle, "
    "unentgeltliche Abnahme und Registrierung im Marktstammdatenregister. Die Grenze gilt für alle Geräte zusammen, "
    "nicht je Phase.";
const char* kNoteOutside =
    "Die eingegebenen Leistungen liegen außerhalb der Steckersolar-Sonderregeln. Regulären Netzanschluss und "
    "Anmeldung prüfen.";
const char* kNoteKva =
    "Maximale wählbare Scheinleistung aller Wechselrichter fehlt. Eine bloße Drosselung auf 800 W belegt die "
    "800-VA-Eigenschaft nicht.";
const char* kNoteHousehold =
    "Mehr als 960 Wp: Die aktuelle Steckersolar-Produktnorm sieht diese Modulleistung nicht für den Haushaltsstecker "
    "vor.";
const char* kNoteStandard =
    "Haushaltsstecker nach DIN VDE V 0126-95: zusätzliche Schutzmaßnahmen am kompletten Gerät und höchstens 960 Wp; "
    "spezieller Energiestecker bis 2.000 Wp. Anschlussart und vollständiges System separat prüfen (Stand "
    "01.10.2026).";
const char* kNoteBattery =
    "Ein Speicher ist keine automatische Steckersolar-Freigabe. Netzanschluss, Registrierung und Herstellerfreigabe "
    "des Gesamtsystems prüfen.";

// The numbers come in as Json so that a case can also pass text or null. Each entry of surfacesKwp
// becomes a surface of its own, which lets a case spread the module power over several.
Json balcony(Json surfacesKwp, Json maxKva, Json inverterKw, const char* connection, bool battery) {
    Json surfaces = Json::array();
    for (const Json& kwp : surfacesKwp) surfaces.push_back(Json{{"name", "Balkon"}, {"kwp", kwp}});
    return Json{{"system",
                 {{"installationType", "balcony"},
                  {"surfaces", surfaces},
                  {"maxInverterKva", maxKva},
                  {"inverterKw", inverterKw},
                  {"balconyConnection", connection}}},
                {"battery", {{"enabled", battery}}}};
}

TEST(BalconyPlantNotes, NotesFollowTheLimitsStrictly) {
    struct Case {
        const char* name;
        Json project;
        Texts notes;
    };
    // The 0.96 kWp limit concerns the household plug alone, so 0.97 kWp on a special plug adds
    // nothing. An apparent power of 0 counts as not given, and so does the text "0.8": a number
    // stored as text is not parsed, but it does not throw either.
    const Case cases[] = {
        {"at the household limits", balcony({0.96}, 0.8, 0.8, "household", false), {kNoteRules, kNoteStandard}},
        {"at the plant limits", balcony({1.5, 0.5}, 0.8, 0.8, "special", false), {kNoteRules, kNoteStandard}},
        {"above 2 kWp", balcony({1.5, 0.6}, 0.8, 0.6, "special", false), {kNoteRules, kNoteOutside, kNoteStandard}},
        {"above 0.8 kVA", balcony({0.8}, 0.81, 0.6, "special", false), {kNoteRules, kNoteOutside, kNoteStandard}},
        {"above 0.8 kW", balcony({0.8}, 0.8, 0.801, "special", false), {kNoteRules, kNoteOutside, kNoteStandard}},
        {"no apparent power, household above 960 Wp, storage", balcony({0.97}, 0, 0.6, "household", true),
         {kNoteRules, kNoteKva, kNoteHousehold, kNoteStandard, kNoteBattery}},
        {"960 Wp on a special plug", balcony({0.97}, 0.8, 0.6, "special", false), {kNoteRules, kNoteStandard}},
        {"lenient numbers", balcony({"0.5"}, "0.8", nullptr, "unknown", false),
         {kNoteRules, kNoteKva, kNoteStandard}},
    };
    for (const Case& c : cases) EXPECT_EQ(balconyPlantNotes(c.project), c.notes) << c.name;
}

TEST(BalconyPlantNotes, NoneForOtherPlants) {
    // As a balcony plant these values would break several limits, so the empty result can only
    // come from the changed installation type.
    Json project = balcony({3.0}, 0, 5, "household", true);
    project["system"]["installationType"] = "rooftop";
    EXPECT_TRUE(balconyPlantNotes(project).empty());
    // A project without a system section must yield an empty list rather than an exception.
    EXPECT_TRUE(balconyPlantNotes(Json::object()).empty());
}

// Counter-clockwise rectangle whose first edge runs west to east: its eave
// edge 0 faces south (azimuth 0).
Json rectangle() {
    // Points are latitude, then longitude, and the first is not repeated at the end. Edge 0 keeps
    // latitude 51.0 while the longitude grows, so it runs east with the roof to its north.
    return Json::array({Json::array({51.0, 10.0}), Json::array({51.0, 10.0002}), Json::array({51.0001, 10.0002}),
                        Json::array({51.0001, 10.0})});
}

// Given fields replace or extend the defaults. The base carries no confirmation flags, so a case
// that leaves one out tests its absence.
Json roof(Json fields) {
    Json r = Json{{"id", "r1"}, {"name", "Süddach"}, {"polygon", rectangle()}, {"tilt", 35}, {"azimuth", 0},
                  {"mounting", "pitched"}};
    for (const auto& [key, value] : fields.items()) r[key] = value;
    return r;
}

// An explicit azimuthConfirmed decides before the source does; without it, a manual source counts
// as confirmed. An azimuth taken from an edge must also still agree with that edge. The open items
// come in the order azimuth, tilt, dormer height, and the height is asked for only when dormerKind
// is set.
TEST(RoofConfirmation, AzimuthAndItemsByRule) {
    struct Case {
        const char* name;
        Json roof;
        bool azimuthConfirmed;
        Texts items;
    };
    // With eaveEdge 0 the rectangle gives azimuth 0, so a stored 0 agrees and a stored 20 is open
    // again despite its flag. An east-west rack without pairAzimuth needs neither azimuth nor tilt
    // confirmed; with one, the usual rules apply.
    const Case cases[] = {
        {"confirmed pitched roof", roof({{"azimuthConfirmed", true}, {"tiltConfirmed", true}}), true, {}},
        {"manual source without flag", roof({{"azimuthSource", "manual"}, {"tiltConfirmed", true}}), true, {}},
        {"flag false beats manual source",
         roof({{"azimuthSource", "manual"}, {"azimuthConfirmed", false}, {"tiltConfirmed", true}}), false,
         {"Ausrichtung"}},
        {"proposal source without flag", roof({{"azimuthSource", "outline"}}), false, {"Ausrichtung", "Neigung"}},
        {"eave edge agrees",
         roof({{"azimuthSource", "edge"}, {"eaveEdge", 0}, {"azimuthConfirmed", true}, {"tiltConfirmed", true}}), true,
         {}},
        {"eave edge disagrees even when confirmed",
         roof({{"azimuthSource", "edge"}, {"eaveEdge", 0}, {"azimuth", 20}, {"azimuthConfirmed", true},
               {"tiltConfirmed", true}}),
         false, {"Ausrichtung"}},
        {"east-west rack without pair azimuth", roof({{"mounting", "eastWest"}}), true, {}},
        {"east-west rack with pair azimuth", roof({{"mounting", "eastWest"}, {"pairAzimuth", 180}}), false,
         {"Ausrichtung", "Neigung"}},
        {"dormer height open",
         roof({{"azimuthConfirmed", true}, {"tiltConfirmed", true}, {"dormerKind", "gable"}}), true,
         {"Gaubenhöhe"}},
        {"dormer height confirmed",
         roof({{"azimuthConfirmed", true}, {"tiltConfirmed", true}, {"dormerKind", "gable"},
               {"heightConfirmed", true}}),
         true, {}},
        {"everything open", roof({{"dormerKind", "shed"}}), false, {"Ausrichtung", "Neigung", "Gaubenhöhe"}},
    };
    for (const Case& c : cases) {
        // Both functions are checked on the same roof because they must agree: "Ausrichtung" is
        // listed exactly when the azimuth is unconfirmed.
        EXPECT_EQ(isRoofAzimuthConfirmed(c.roof), c.azimuthConfirmed) << c.name;
        EXPECT_EQ(unconfirmedRoofItems(c.roof), c.items) << c.name;
    }
}

}  // namespace
