/*
 * Tests the validators for inverter curves and module cell networks, and the diode parameters
 * derived from a network's reference data. Each validator test starts from a valid record, breaks
 * it through edited() or without() and compares the text errorOf() yields, where an empty string
 * means nothing was refused. Because the exact sentence is compared, the tests also fix which rule
 * speaks first when several are broken. The diode tests check values at reference conditions, the
 * permitted operating range and the extra rules of the PVsyst model.
 */
#include "engine/electrical/device_profiles.hpp"

#include <gtest/gtest.h>

#include "document/json.hpp"
#include "engine/electrical/diode_cell.hpp"
#include "engine/electrical/yield_test_support.hpp"

using namespace vantero;
using testing_support::edited;
using testing_support::errorOf;
using testing_support::without;

namespace {

// The base record for the curve tests has to keep all rules at once. At 400 V the efficiency drops
// from 0.97 to 0.965 at the end, which is allowed because the AC power still rises from 4850 W to
// 9650 W.
Json validCurve() {
    return parseJson(R"({
        "version": 1, "source": "Datenblatt WR 10K, Rev. 3", "standbyW": 2.0, "startupW": 20.0,
        "curves": [
            {"voltage": 400.0, "points": [[0.0, 0.0], [500.0, 0.9], [5000.0, 0.97], [10000.0, 0.965]]},
            {"voltage": 600.0, "points": [[500.0, 0.0], [1000.0, 0.92], [10000.0, 0.975]]}
        ]})");
}

// 6 × 10 cells, 3 bypass stages of 2 parallel paths of 10 cells.
Json validNetwork() {
    Json stages = Json::array();
    int cell = 0;
    for (int s = 0; s < 3; ++s) {
        Json stage = Json::array();
        for (int p = 0; p < 2; ++p) {
            Json path = Json::array();
            // The counter runs on across paths and stages, so 3 · 2 · 10 cells receive the numbers
            // 0 to 59 once each, exactly filling the 6 × 10 grid.
            for (int c = 0; c < 10; ++c) path.push_back(cell++);
            stage.push_back(path);
        }
        stages.push_back(stage);
    }
    Json network = parseJson(R"({
        "version": 1, "source": "Herstellerkennlinie und Zellplan", "rows": 6, "columns": 10,
        "reference": {"il": 9.5, "io": 1e-10, "rsh": 500.0, "a": 1.6, "rs": 0.3, "alpha": 0.004, "bypass": 0.5}
    })");
    network["stages"] = stages;
    return network;
}

// One broken record with the exact sentence it must produce; the name is printed on failure to
// tell the table rows apart.
struct Case {
    const char* name;
    Json record;
    const char* message;
};

}  // namespace

TEST(InverterCurve, ValidProfilePasses) {
    EXPECT_EQ(errorOf([] { validateInverterCurve(validCurve()); }), "");
    // A first point [500, 0] is valid: its AC power is 0.
    EXPECT_EQ(
        errorOf([] {
            validateInverterCurve(edited(validCurve(), "curves.0.points", parseJson("[[500.0, 0.0], [1000.0, 0.9]]")));
        }),
        "");
    // The first curve may start at 1 V.
    EXPECT_EQ(errorOf([] { validateInverterCurve(edited(validCurve(), "curves.0.voltage", 1.0)); }), "");
}

TEST(InverterCurve, BrokenRulesGiveTheirSentences) {
    const Json base = validCurve();
    // DC power and AC power both rise from point to point (0, 9, 18 W and so on), so only the
    // number of points can be the reason for the refusal.
    Json points201 = Json::array();
    for (int i = 0; i < 201; ++i) points201.push_back(Json::array({i * 10.0, 0.9}));
    // The voltages rise from 100 V to 112 V and the points are valid, so again only the count is
    // wrong.
    Json thirteen = Json::array();
    for (int i = 0; i < 13; ++i)
        thirteen.push_back(Json{{"voltage", 100.0 + i}, {"points", base["curves"][0]["points"]}});

    // The last three rows separate the monotony rules. In "ac falls" the AC power drops from 900 W
    // to 600 W. In "dc repeats" it rises from 900 W to 950 W, but the DC power stands still. In
    // "interpolation falls" the end points rise from 950 W to 1200 W, yet with linearly
    // interpolated efficiency the AC power peaks at about 1364 W near 2227 W DC and then falls.
    // The blank source contains a no-break space, which therefore has to count as white space too.
    const Case cases[] = {
        {"version 2", edited(base, "version", 2), "Wechselrichterkennlinie: Version ungültig."},
        {"not an object", Json::array(), "Wechselrichterkennlinie: Version ungültig."},
        {"source number", edited(base, "source", 5),
         "Quelle der Wechselrichterkennlinie: Text erforderlich."},
        {"source too long", edited(base, "source", std::string(2001, 'x')),
         "Quelle der Wechselrichterkennlinie: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"source blank", edited(base, "source", " \t\u00a0"), "Quelle der Wechselrichterkennlinie fehlt."},
        {"standby", edited(base, "standbyW", 10000.5),
         "Nachtverbrauch W: gültige Zahl von 0 bis 10.000 erforderlich."},
        {"startup missing", without(base, "startupW"),
         "Einschaltleistung DC W: gültige Zahl von 0 bis 10.000 erforderlich."},
        {"no curves", edited(base, "curves", Json::array()),
         "Mindestens eine belegte Wirkungsgradkennlinie erforderlich."},
        {"13 curves", edited(base, "curves", thirteen), "Mindestens eine belegte Wirkungsgradkennlinie erforderlich."},
        {"curve not object", edited(base, "curves.1", 3), "Wirkungsgradkennlinie: Format ungültig."},
        {"voltage range", edited(base, "curves.0.voltage", 0.5),
         "Kennlinienspannung V: gültige Zahl von 1 bis 2.000 erforderlich."},
        {"same voltage", edited(base, "curves.1.voltage", 400.0), "Spannungen aufsteigend und eindeutig angeben."},
        {"one point", edited(base, "curves.0.points", parseJson("[[500.0, 0.9]]")),
         "Mindestens zwei Leistungs-/Wirkungsgradpunkte erforderlich."},
        {"201 points", edited(base, "curves.0.points", points201),
         "Mindestens zwei Leistungs-/Wirkungsgradpunkte erforderlich."},
        {"point of three", edited(base, "curves.0.points.1", parseJson("[500.0, 0.9, 1]")),
         "Kennlinienpunkt: [DC-Leistung W, Wirkungsgrad 0…1]."},
        {"dc range", edited(base, "curves.0.points.3", parseJson("[10000000.5, 0.9]")),
         "DC-Leistung W: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"efficiency range", edited(base, "curves.0.points.1", parseJson("[500.0, 1.01]")),
         "Wirkungsgrad: gültige Zahl von 0 bis 1 erforderlich."},
        {"efficiency text", edited(base, "curves.0.points.1", parseJson("[500.0, \"0.9\"]")),
         "Wirkungsgrad: gültige Zahl von 0 bis 1 erforderlich."},
        {"ac falls", edited(base, "curves.0.points", parseJson("[[1000.0, 0.9], [2000.0, 0.3]]")),
         "DC- und AC-Leistung müssen monoton steigen."},
        {"dc repeats", edited(base, "curves.0.points", parseJson("[[1000.0, 0.9], [1000.0, 0.95]]")),
         "DC- und AC-Leistung müssen monoton steigen."},
        {"interpolation falls", edited(base, "curves.0.points", parseJson("[[1000.0, 0.95], [3000.0, 0.4]]")),
         "Interpolierte AC-Leistung fällt zwischen den Kennlinienpunkten. Zusätzliche Messpunkte erforderlich."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { validateInverterCurve(c.record); }), c.message) << c.name;
    }
}

TEST(InverterCurve, FirstBrokenRuleDecides) {
    // Version, source and curves all broken: the version speaks first.
    Json broken = edited(edited(validCurve(), "version", 0), "source", "");
    broken["curves"] = Json::array();
    EXPECT_EQ(errorOf([&] { validateInverterCurve(broken); }), "Wechselrichterkennlinie: Version ungültig.");
    // With the version repaired the source is next, although the curve list is still empty.
    broken["version"] = 1;
    EXPECT_EQ(errorOf([&] { validateInverterCurve(broken); }), "Quelle der Wechselrichterkennlinie fehlt.");
    // The earlier curve is checked whole before the next curve's voltage.
    Json later = edited(validCurve(), "curves.1.voltage", 100.0);
    // The second curve's 100 V would break the ascending order after 400 V, but the first curve's
    // single point must be reported before that.
    later["curves"][0]["points"] = parseJson("[[1.0, 0.5]]");
    EXPECT_EQ(errorOf([&] { validateInverterCurve(later); }),
              "Mindestens zwei Leistungs-/Wirkungsgradpunkte erforderlich.");
}

TEST(ModuleCellNetwork, ValidNetworkPasses) {
    EXPECT_EQ(errorOf([] { validateModuleCellNetwork(validNetwork()); }), "");
    // PVsyst parameters whose a matches cells × gamma × k × Tref.
    Json pvsyst = validNetwork();
    pvsyst["reference"] = parseJson(R"({"model": "pvsyst", "il": 9.5, "io": 1e-10, "rsh": 500.0, "rs": 0.3,
        "alpha": 0.004, "bypass": 0.5, "gamma": 1.0, "muGamma": 0.0, "rsh0": 2000.0, "rshExp": 5.5,
        "cellsSeries": 60, "gref": 1000.0, "tref": 25.0, "eg": 1.12})");
    // Computed rather than written as a rounded number, because the model compares a with this
    // product within a narrow relative tolerance. 298.15 K is the tref of 25 °C, and the result is
    // about 1.54.
    pvsyst["reference"]["a"] = 60 * 1.0 * 8.617333262145e-5 * 298.15;
    EXPECT_EQ(errorOf([&] { validateModuleCellNetwork(pvsyst); }), "");
}

TEST(ModuleCellNetwork, BrokenRulesGiveTheirSentences) {
    const Json base = validNetwork();
    // The copies repeat the same cell numbers, so this record also shows that the stage count is
    // checked before duplicate cells.
    Json thirteenStages = Json::array();
    for (int i = 0; i < 13; ++i) thirteenStages.push_back(base["stages"][0]);
    // Two existing paths plus seven copies make nine. The copies also repeat cells and leave the
    // stages uneven, but the path count has to be reported first.
    Json ninePaths = base;
    for (int i = 0; i < 7; ++i) ninePaths["stages"][0].push_back(base["stages"][0][0]);
    // Stage 1 keeps one path while the others have two.
    Json unevenStages = base;
    unevenStages["stages"][1].erase(1);
    // The second path of stage 0 loses its last cell and has 9 cells beside a path of 10.
    Json unevenPaths = base;
    unevenPaths["stages"][0][1].erase(9);
    Json repeated = base;
    // Cell 59 is replaced by cell 0, which the first path already holds. Cell 59 is now unassigned
    // as well, but the duplicate is what gets reported.
    repeated["stages"][2][1][9] = 0;

    // The upper limit for cell numbers follows from the grid: 6 · 10 − 1 = 59. A 7 × 9 grid has 63
    // cells, so the 60 assigned ones are all in range and unique but leave three without a path.
    // Fractional values such as 6.5 rows or cell 59.5 lie within the limits and are refused
    // because whole numbers are required. The model name is case-sensitive, and switching it to
    // "pvsyst" makes gamma mandatory, which the base reference does not have.
    const Case cases[] = {
        {"version", edited(base, "version", 2), "Unbekannte Modulnetz-Version."},
        {"source long", edited(base, "source", std::string(2001, 'a')),
         "Modulkennlinienquelle: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"rows real", edited(base, "rows", 6.5), "Zellraster Zeilen: gültige Zahl von 1 bis 30 erforderlich."},
        {"columns 31", edited(base, "columns", 31), "Zellraster Spalten: gültige Zahl von 1 bis 30 erforderlich."},
        {"no stages", edited(base, "stages", Json::array()), "Bypassgruppen des Moduls fehlen."},
        {"13 stages", edited(base, "stages", thirteenStages), "Bypassgruppen des Moduls fehlen."},
        {"9 paths", ninePaths, "Parallele Zellpfade fehlen."},
        {"empty stage", edited(base, "stages.1", Json::array()), "Parallele Zellpfade fehlen."},
        {"path counts differ", unevenStages, "Gleiche Zahl paralleler Zellpfade je Bypassgruppe erforderlich."},
        {"empty path", edited(base, "stages.0.1", Json::array()), "Leerer Zellpfad."},
        {"path lengths differ", unevenPaths, "Parallele Pfade einer Bypassgruppe benötigen gleiche Zellenzahl."},
        {"cell 60", edited(base, "stages.2.1.9", 60), "Zellnummer: gültige Zahl von 0 bis 59 erforderlich."},
        {"cell real", edited(base, "stages.2.1.9", 59.5), "Zellnummer: gültige Zahl von 0 bis 59 erforderlich."},
        {"cell twice", repeated, "Zelle mehrfach zugeordnet."},
        {"7 × 9 grid", edited(edited(base, "rows", 7), "columns", 9),
         "Jede Zelle muss genau einem Pfad zugeordnet sein."},
        {"reference missing", without(base, "reference"), "Diodenparameter des Moduls fehlen."},
        {"reference il", edited(base, "reference.il", 0.0),
         "Diodenparameter il: gültige Zahl von 0,001 bis 1.000 erforderlich."},
        {"reference io", edited(base, "reference.io", 0.02),
         "Diodenparameter io: gültige Zahl von 0,00000000000000000001 bis 0,01 erforderlich."},
        {"reference rsh", edited(base, "reference.rsh", 0.0),
         "Diodenparameter rsh: gültige Zahl von 0,1 bis 100.000.000 erforderlich."},
        {"reference rs", edited(base, "reference.rs", 11.0),
         "Serienwiderstand: gültige Zahl von 0 bis 10 erforderlich."},
        {"reference bypass", without(base, "reference.bypass"),
         "Bypass-Durchlassspannung: gültige Zahl von 0 bis 2 erforderlich."},
        {"model case", edited(base, "reference.model", "PVsyst"), "Unbekanntes Diodenmodell."},
        {"pvsyst gamma missing", edited(base, "reference.model", "pvsyst"),
         "PVsyst gamma: gültige Zahl von 0,5 bis 3 erforderlich."},
        {"source blank", edited(base, "source", "  "),
         "Belegte Modulkennlinien- und Zellverschaltungsquelle erforderlich."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { validateModuleCellNetwork(c.record); }), c.message) << c.name;
    }
}

TEST(ModuleCellNetwork, FirstBrokenRuleDecides) {
    // A blank source is only refused after the wiring and the diode data.
    Json network = edited(validNetwork(), "source", "");
    network["stages"][0][0][0] = 60;
    EXPECT_EQ(errorOf([&] { validateModuleCellNetwork(network); }),
              "Zellnummer: gültige Zahl von 0 bis 59 erforderlich.");
    // The wiring is intact here, so the diode limit of 20 for a is reached, still ahead of the
    // blank source.
    network = edited(edited(validNetwork(), "source", ""), "reference.a", 25.0);
    EXPECT_EQ(errorOf([&] { validateModuleCellNetwork(network); }),
              "Diodenparameter a: gültige Zahl von 0,01 bis 20 erforderlich.");
    // Rows, stages and source are all broken; the grid size is checked first, since the range of
    // cell numbers depends on it.
    network = edited(edited(validNetwork(), "rows", 0), "stages", Json::array());
    EXPECT_EQ(errorOf([&] { validateModuleCellNetwork(network); }),
              "Zellraster Zeilen: gültige Zahl von 1 bis 30 erforderlich.");
}

TEST(DiodeCellParameters, ReferenceConditionsGiveTheReferenceValues) {
    const Json reference = validNetwork()["reference"];
    const DiodeCellState whole = diodeCellParameters(reference, 1000.0, 25.0);
    EXPECT_NEAR(whole.photoCurrent, 9.5, 1e-12);
    // Compared as a ratio, because an absolute tolerance of 1e-12 would already allow an error of
    // 1 % at 1e-10.
    EXPECT_NEAR(whole.saturationCurrent / 1e-10, 1.0, 1e-12);
    EXPECT_NEAR(whole.shuntResistance, 500.0, 1e-9);
    EXPECT_NEAR(whole.modifiedIdeality, 1.6, 1e-12);
    EXPECT_DOUBLE_EQ(whole.bypassVoltage, 0.5);
    // The last argument divides the module into equal parts in series. The current stays at 9.5,
    // while series resistance, shunt resistance and a are divided by 3, for example 0.3 / 3 = 0.1.
    const DiodeCellState third = diodeCellParameters(reference, 1000.0, 25.0, 3);
    EXPECT_NEAR(third.photoCurrent, 9.5, 1e-12);
    EXPECT_NEAR(third.seriesResistance, 0.1, 1e-12);
    EXPECT_NEAR(third.shuntResistance, 500.0 / 3, 1e-9);
    EXPECT_NEAR(third.modifiedIdeality, 1.6 / 3, 1e-12);
    // Without light the photocurrent must be exactly 0 and the shunt resistance infinite, so
    // callers have to cope with an infinite value here.
    const DiodeCellState dark = diodeCellParameters(reference, 0.0, 25.0);
    EXPECT_EQ(dark.photoCurrent, 0.0);
    EXPECT_TRUE(std::isinf(dark.shuntResistance));
}

TEST(DiodeCellParameters, OperatingPointLimits) {
    const Json reference = validNetwork()["reference"];
    const char* refused = "Betriebsbedingungen der Diodenrechnung ungültig.";
    // The limits themselves are valid: 0 and 2000 for the irradiance, −50 and 120 for the
    // temperature, and 24 for the number of parts. The calls further down step just beyond them.
    EXPECT_EQ(errorOf([&] { diodeCellParameters(reference, 2000.0, -50.0); }), "");
    EXPECT_EQ(errorOf([&] { diodeCellParameters(reference, 0.0, 120.0, 24); }), "");
    EXPECT_EQ(errorOf([&] { diodeCellParameters(reference, 2000.0001, 25.0); }), refused);
    EXPECT_EQ(errorOf([&] { diodeCellParameters(reference, 1000.0, -50.0001); }), refused);
    // NaN compares false with every limit, so a check that only asks whether a value is too small
    // or too large would let it pass.
    EXPECT_EQ(errorOf([&] { diodeCellParameters(reference, std::nan(""), 25.0); }), refused);
    EXPECT_EQ(errorOf([&] { diodeCellParameters(reference, 1000.0, 25.0, 0); }), refused);
    EXPECT_EQ(errorOf([&] { diodeCellParameters(reference, 1000.0, 25.0, 25); }), refused);
}

TEST(DiodeCellParameters, PvsystConsistency) {
    Json p = parseJson(R"({"model": "pvsyst", "il": 9.5, "io": 1e-10, "rsh": 500.0, "rs": 0.3,
        "alpha": 0.004, "bypass": 0.5, "gamma": 1.0, "muGamma": 0.0, "rsh0": 2000.0, "rshExp": 5.5,
        "cellsSeries": 60, "gref": 1000.0, "tref": 25.0, "eg": 1.12})");
    const double exact = 60 * 1.0 * 8.617333262145e-5 * 298.15;
    // A relative deviation of two millionths is already refused, so a has to be calculated from
    // the same constants and not rounded.
    p["a"] = exact * (1 + 2e-6);
    EXPECT_EQ(errorOf([&] { diodeCellParameters(p, 1000.0, 25.0); }),
              "PVsyst nNsVth passt nicht zu Zellzahl und Diodenfaktor.");
    p["a"] = exact;
    const DiodeCellState dark = diodeCellParameters(p, 0.0, 25.0);
    EXPECT_EQ(dark.photoCurrent, 0.0);
    // Unlike the default model, the PVsyst model ends at the finite rsh0 in the dark.
    EXPECT_NEAR(dark.shuntResistance, 2000.0, 1e-9);
    p["muGamma"] = -0.02;
    p["gamma"] = 0.5;
    // a has to follow the halved gamma; otherwise the consistency rule would refuse the record
    // before the operating temperature matters.
    p["a"] = 60 * 0.5 * 8.617333262145e-5 * 298.15;
    // γ = 0.5 − 0.02 · 25 K = 0 at 50 °C.
    EXPECT_EQ(errorOf([&] { diodeCellParameters(p, 1000.0, 50.0); }), "PVsyst-Diodenfaktor im Betrieb nicht positiv.");
}
