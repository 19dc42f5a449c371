// Short-circuit study: the worked examples against the formulas evaluated by
// hand, the cable part and the refusals in the order the checks run.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "design/electrician_plan_defaults.hpp"
#include "parks/electrical_studies.hpp"
#include "parks/short_circuit.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// A complete plain cable of 100 m at 20 °C with R20 0.5 Ω/km and 0.08 Ω/km:
// R = 0.05 Ω, X = 0.008 Ω.
Json seriesCable(const std::string& id, double voltage) {
    // Starts from the default record and fills what the calculation needs; a cable with a current
    // of 0, for instance, is refused as incomplete.
    Json cable = newCableRecord(id);
    cable["name"] = "Zuleitung " + id;
    cable["length"] = 100.0;
    cable["current"] = 100.0;
    cable["voltage"] = voltage;
    // At 20 °C the resistance is R20 itself, with no temperature correction: 0.5 Ω/km · 0.1 km =
    // 0.05 Ω.
    cable["temperature"] = 20.0;
    cable["r20OhmKm"] = 0.5;
    cable["reactance"] = 0.08;
    return cable;
}

// The study reads nothing from the project but its cables, so this small record is enough.
Json projectWith(Json cables) { return Json::object({{"electricalDesign", {{"cables", std::move(cables)}}}}); }

// Grid and transformer data without a cable: cableId keeps its default, and a cable counts only
// once a test sets it. The voltage also stays at the default, which the worked figures take as 400
// V.
Json transformerStudies() {
    Json studies = defaultElectricalStudies();
    // The source belongs to the whole record; one given only under fault is not accepted, as a
    // case in Refusals shows.
    studies["source"] = "Netzbetreiber-Auskunft 2026";
    Json& f = studies["fault"];
    f["gridKa"] = 20.0;
    f["gridRx"] = 0.1;
    f["transformerKva"] = 630.0;
    f["ukPercent"] = 6.0;
    f["transformerLossKw"] = 6.5;
    f["voltageFactor"] = 1.1;
    return studies;
}

TEST(ShortCircuit, GridAloneGivesCTimesIk) {
    // Zeros leave out the transformer and the cable, so only the grid impedance limits the
    // current.
    const Json result = computeThreePhaseFault(0, 0, 10.0, 0.1, 0, 0, 0, 400.0, 1.0);
    // Zq = 400 / (√3 · 10 kA), Xq = Zq / √1.01, Rq = 0.1 · Xq.
    const double zq = 400.0 / (std::sqrt(3.0) * 10000.0);
    // From R = 0.1 · X follows Z = X · √(1 + 0.1²), hence the √1.01. The tight tolerance compares
    // with the formula; 5e-8 is half a unit in the last digit of the figures worked out by hand.
    EXPECT_NEAR(result["xOhm"].get<double>(), zq / std::sqrt(1.01), 1e-15);
    EXPECT_NEAR(result["rOhm"].get<double>(), 0.0022979, 5e-8);
    EXPECT_NEAR(result["xOhm"].get<double>(), 0.0229794, 5e-8);
    EXPECT_NEAR(result["threePhaseKa"].get<double>(), 10.0, 1e-12);
    // The voltage factor raises the driving voltage but does not enter Zq, so 1.1 turns 10 kA into
    // exactly 11 kA.
    EXPECT_NEAR(computeThreePhaseFault(0, 0, 10.0, 0.1, 0, 0, 0, 400.0, 1.1)["threePhaseKa"].get<double>(), 11.0, 1e-12);
    EXPECT_EQ(result["scope"], kShortCircuitScope);
}

TEST(ShortCircuit, TransformerAndCable) {
    // The cable is in the project from the start but unassigned, so the first run must ignore it.
    const Json project = projectWith(Json::array({seriesCable("w1", 400.0)}));
    Json studies = transformerStudies();
    const Json result = runShortCircuitStudy(project, studies);
    // By hand: Zb = 400² / 630 kVA = 0.253968 Ω, RT = Zb · 6.5 / 630, ZT = 0.06 · Zb.
    const double zb = 160000.0 / 630000.0;
    // The losses give the resistive part, uk the whole impedance, and the reactance is what
    // remains: √(ZT² − RT²) = √(0.0152381² − 0.0026203²) ≈ 0.0150111 Ω.
    const double rt = zb * 6.5 / 630.0, zt = 0.06 * zb;
    const double zq = 400.0 / (std::sqrt(3.0) * 20000.0), xq = zq / std::sqrt(1.01);
    EXPECT_NEAR(result["rOhm"].get<double>(), 0.1 * xq + rt, 1e-15);
    EXPECT_NEAR(result["xOhm"].get<double>(), xq + std::sqrt(zt * zt - rt * rt), 1e-15);
    EXPECT_NEAR(result["rOhm"].get<double>(), 0.0037693, 5e-8);
    EXPECT_NEAR(result["xOhm"].get<double>(), 0.0265008, 5e-8);
    // Z = √(0.0037693² + 0.0265008²) ≈ 0.0267675 Ω, and 1.1 · 400 / (√3 · Z) ≈ 9490 A.
    EXPECT_NEAR(result["threePhaseKa"].get<double>(), 9.4904, 5e-5);

    studies["fault"]["cableId"] = "w1";
    const Json withCable = runShortCircuitStudy(project, studies);
    // The cable adds in series: R grows by 0.05 Ω and X by 0.008 Ω. Z rises to about 0.0638862 Ω,
    // which brings the current down to 3.98 kA.
    EXPECT_NEAR(withCable["rOhm"].get<double>(), 0.0537693, 5e-8);
    EXPECT_NEAR(withCable["xOhm"].get<double>(), 0.0345008, 5e-8);
    EXPECT_NEAR(withCable["threePhaseKa"].get<double>(), 3.9764, 5e-5);
}

TEST(ShortCircuit, Refusals) {
    // Shared by the cases with a wrong voltage and with a circuit that is not three-phase.
    const std::string level = "Leitung und Kurzschlussrechnung benötigen dieselbe dreiphasige Spannungsebene.";
    struct Case {
        const char* name;
        std::function<void(Json& project, Json& studies)> change;
        // An empty sentence means that the study must run through without a failure.
        std::string expected;
    };
    // Each case starts from a record that passes and spoils one thing, except where two faults
    // show which check runs first: an infinite R/X is reported before the missing grid current.
    // The cable voltage may differ slightly from the 400 V of the fault: 400.5 V passes, 401 V
    // does not. Losses above uk have to be refused because ZT² − RT² would turn negative and leave
    // no real reactance.
    const Case cases[] = {
        {"passes", [](Json&, Json&) {}, ""},
        {"blank source", [](Json&, Json& s) { s["source"] = "  "; }, "Netz-/Trafodaten mit Quelle belegen."},
        {"source only on fault", [](Json&, Json& s) { s["source"] = ""; s["fault"]["source"] = "x"; },
         "Netz-/Trafodaten mit Quelle belegen."},
        {"cable 400.5 V", [](Json& p, Json& s) { p["electricalDesign"]["cables"][0]["voltage"] = 400.5; s["fault"]["cableId"] = "w1"; }, ""},
        {"cable 401 V", [](Json& p, Json& s) { p["electricalDesign"]["cables"][0]["voltage"] = 401.0; s["fault"]["cableId"] = "w1"; }, level},
        {"cable ac1", [](Json& p, Json& s) { p["electricalDesign"]["cables"][0]["circuit"] = "ac1"; s["fault"]["cableId"] = "w1"; }, level},
        {"cable dc", [](Json& p, Json& s) { p["electricalDesign"]["cables"][0]["circuit"] = "dc"; s["fault"]["cableId"] = "w1"; }, level},
        {"cable deleted", [](Json&, Json& s) { s["fault"]["cableId"] = "weg"; }, "Leitungszuordnung fehlt."},
        {"cable id twice", [](Json& p, Json& s) {
             // Two cables with one id make the assignment ambiguous, which is refused with the
             // same sentence as an id that does not exist.
             p["electricalDesign"]["cables"].push_back(seriesCable("w1", 400.0));
             s["fault"]["cableId"] = "w1";
         }, "Leitungszuordnung fehlt."},
        {"no design", [](Json& p, Json& s) { p = Json::object(); s["fault"]["cableId"] = "w1"; }, "Leitungszuordnung fehlt."},
        {"cable incomplete", [](Json& p, Json& s) { p["electricalDesign"]["cables"][0]["current"] = 0.0; s["fault"]["cableId"] = "w1"; },
         "Leitung unvollständig."},
        {"no grid current", [](Json&, Json& s) { s["fault"]["gridKa"] = 0.0; }, "Netz- und Impedanzdaten vollständig angeben."},
        {"missing voltage factor", [](Json&, Json& s) { s["fault"].erase("voltageFactor"); },
         "Netz- und Impedanzdaten vollständig angeben."},
        {"negative R/X", [](Json&, Json& s) { s["fault"]["gridRx"] = -0.1; }, "Netz- und Impedanzdaten vollständig angeben."},
        {"infinite R/X first", [](Json&, Json& s) { s["fault"]["gridRx"] = parseJson("1e400"); s["fault"]["gridKa"] = 0.0; },
         "Endliche Netz-/Trafoeingaben erforderlich."},
        {"uk 0", [](Json&, Json& s) { s["fault"]["ukPercent"] = 0.0; }, "Trafo uk und Kurzschlussverluste fehlen."},
        {"negative losses", [](Json&, Json& s) { s["fault"]["transformerLossKw"] = -1.0; }, "Trafo uk und Kurzschlussverluste fehlen."},
        // RT = 1.59 % of Zb against ZT = 1 %.
        {"losses above uk", [](Json&, Json& s) { s["fault"]["ukPercent"] = 1.0; s["fault"]["transformerLossKw"] = 10.0; },
         "Kurzschlussverluste widersprechen uk."},
        {"no transformer ignores uk", [](Json&, Json& s) { s["fault"]["transformerKva"] = 0.0; s["fault"]["ukPercent"] = 0.0; }, ""},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the changes edit both records in place.
        Json project = projectWith(Json::array({seriesCable("w1", 400.0)}));
        Json studies = transformerStudies();
        c.change(project, studies);
        EXPECT_EQ(sentenceOf([&] { runShortCircuitStudy(project, studies); }), c.expected) << c.name;
    }
}

TEST(ShortCircuit, DefaultRecordNeedsGridData) {
    // An untouched record must be refused, not computed with zeros. The source is checked first;
    // once it is filled in, the missing grid data come up.
    Json studies = defaultElectricalStudies();
    // An empty project is enough here: without an assigned cable the study does not look for one.
    EXPECT_EQ(sentenceOf([&] { runShortCircuitStudy(Json::object(), studies); }), "Netz-/Trafodaten mit Quelle belegen.");
    studies["source"] = "Netzauskunft";
    EXPECT_EQ(sentenceOf([&] { runShortCircuitStudy(Json::object(), studies); }),
              "Netz- und Impedanzdaten vollständig angeben.");
}

}  // namespace
}  // namespace vantero
