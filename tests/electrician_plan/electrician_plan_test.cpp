/*
 * Feeds plan records through the validators and compares the sentence of the refusal, with an
 * empty string standing for a record that passes. The base records are valid, and a case changes a
 * fresh copy, so the sentence that comes back belongs to that change. Some cases break two rules
 * at once; since a refusal carries one sentence, they fix which rule is reported first. The
 * sub-records for backup, studies, metering advisor and cabinet are also tested alone through
 * their own validators. The last test reads a backup concept over its defaults, which works
 * without validation.
 */
#include <gtest/gtest.h>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "support/rule_cases.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;
using testing_support::RuleCase;
using testing_support::text;

// n times "ä": 2n bytes of UTF-8 but n UTF-16 code units.
std::string umlauts(std::size_t n) {
    // Text limits count UTF-16 units: 2000 of these letters are 4000 bytes and still pass, 2001
    // are refused. A limit counted in bytes would halve the room for such texts.
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "ä";
    return s;
}

// Gives the text of the refusal, or an empty string if the section passes. The plain function
// signature lets runCases take this and the later wrappers as a pointer.
std::string check(const Json& section) {
    return sentenceOf([&] { validateElectricalDesign(section); });
}

// The texts may be blank, but their keys must be there; a record without loadLimiting is refused.
// Which blank texts still have to be filled in is reported by checkBackupConcept and not by this
// validator.
Json validBackup() {
    return Json::object({{"version", 1},
                         {"topology", "dedicated"},
                         {"inverter", 1},
                         {"source", "Herstellerkonzept 2025"},
                         {"device", ""},
                         {"consumers", ""},
                         {"protection", ""},
                         {"earthing", ""},
                         {"loadLimiting", ""}});
}

// The smallest studies record that passes: empty lists and names are accepted, and fault has to be
// present but needs no entries.
Json validStudies() {
    return Json::parse(R"({"version":1,"fault":{},"source":"Netzbetreiber",)"
                       R"("protection":{"downstream":[],"upstream":[],"source":"","downstreamName":"",)"
                       R"("upstreamName":""},"network":{"source":"","branches":[]}})");
}

// A selected plan with one routed cable, one review and every sub-record.
Json validPlan() {
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    Json cable = newCableRecord("W1");
    // Two points are the fewest a route that is not empty may have. The route also rules out
    // segments on this cable, which the cable cases rely on.
    cable["route"] = Json::array({Json::array({0, 0, 0}), Json::array({10.5, -3, 1})});
    plan["cables"].push_back(cable);
    plan["reviews"]["tab"] = Json::object({{"stamp", ""}, {"source", "TAB 2024"}, {"date", "2025-01-02"}});
    plan["backup"] = validBackup();
    plan["studies"] = validStudies();
    // One answer out of four is enough, because unanswered questions pass.
    plan["meteringAdvisor"] = Json::object({{"separateConsumer", "with_pv"}});
    return plan;
}

// Each case works on its own copy of the base, so changes do not pile up and the cases can be
// reordered. The case name goes with a failure, because several cases expect the same sentence.
void runCases(const std::vector<RuleCase>& cases, const Json& base, std::string (*checkFn)(const Json&)) {
    for (const RuleCase& c : cases) {
        Json value = base;
        c.change(value);
        EXPECT_EQ(checkFn(value), c.expected) << c.name;
    }
}

TEST(ElectricalDesign, DefaultAndValidPlansPass) {
    EXPECT_EQ(check(defaultElectricalDesign()), "");
    EXPECT_EQ(check(validPlan()), "");
}

TEST(ElectricalDesign, SectionRulesInOrder) {
    // The rows with before in their name fix the order of the checks. Backup is reported ahead of
    // the format version; studies, single line, advisor, cabinet assessment and voltage level
    // follow one another in that order. Moving a check in the validator changes the sentence for a
    // plan that breaks two rules. Missing keys are treated differently: cabinetAssessment and
    // meteringStamp may be absent, while referencePoint and cables may not.
    const std::vector<RuleCase> cases = {
        {"not an object", [](Json& p) { p = Json::array(); }, "Elektroplanungsformat ungültig."},
        {"version 3", [](Json& p) { p["version"] = 3; }, "Elektroplanungsformat ungültig."},
        {"backup before format",
         [](Json& p) {
             // Version and backup topology are both invalid, and the sentence is the one for the
             // sub-record.
             p["version"] = 3;
             p["backup"]["topology"] = "other";
         },
         "Ersatzstromkonzept ungültig."},
        {"version 1 without enabled",
         [](Json& p) {
             // Version 1 passes without enabled; the next row removes the same field from a
             // version 2 plan and is refused.
             p["version"] = 1;
             p.erase("enabled");
         },
         ""},
        {"version 2 without enabled", [](Json& p) { p.erase("enabled"); },
         "Auswahl des optionalen Elektrikerplans fehlt."},
        {"studies before single line",
         [](Json& p) {
             p["studies"]["version"] = 2;
             p["singleLine"] = 1;
         },
         "Elektrische Studien ungültig."},
        {"single line before advisor",
         [](Json& p) {
             p["singleLine"] = 1;
             p["meteringAdvisor"] = 1;
         },
         "Schaltplanangaben ungültig."},
        {"advisor before cabinet",
         [](Json& p) {
             p["meteringAdvisor"] = 1;
             p["cabinetAssessment"] = 1;
         },
         "Angaben zur Messkonzeptauswahl ungültig."},
        {"cabinet before voltage level",
         [](Json& p) {
             // The level hv is not accepted either, as a later row shows, but the cabinet record
             // is reported first.
             p["cabinetAssessment"] = 1;
             p["voltageLevel"] = "hv";
         },
         "Zählerschrankbewertung ungültig."},
        {"missing cabinet assessment", [](Json& p) { p.erase("cabinetAssessment"); }, ""},
        {"voltage level", [](Json& p) { p["voltageLevel"] = "hv"; }, "Anschlussebene unbekannt."},
        {"metering", [](Json& p) { p["metering"] = "Volleinspeisung"; }, "Messkonzept unbekannt."},
        {"grid operator too long", [](Json& p) { p["gridOperator"] = text(2001); },
         "Zuständiger Netzbetreiber: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"2000 code units of umlauts", [](Json& p) { p["gridOperator"] = umlauts(2000); }, ""},
        {"2001 code units of umlauts", [](Json& p) { p["gridOperator"] = umlauts(2001); },
         "Zuständiger Netzbetreiber: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"missing reference point", [](Json& p) { p.erase("referencePoint"); },
         "Bezugspunkt für Trassenkoordinaten: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"tab date before cabinet text",
         [](Json& p) {
             // A number where a text belongs gets the short sentence that a text is required. A
             // missing key, as in the referencePoint row above, gets the sentence with the length
             // limit instead.
             p["tabDate"] = 1;
             p["cabinet"] = 1;
         },
         "Ausgabe / gültiger Stand der TAB: Text erforderlich."},
        {"approval flag", [](Json& p) { p["meteringApproved"] = "false"; }, "Messkonzeptstatus ungültig."},
        {"missing stamp", [](Json& p) { p.erase("meteringStamp"); }, ""},
        {"stamp too long", [](Json& p) { p["meteringStamp"] = text(65); },
         "Messkonzeptstand: Text mit höchstens 64 Zeichen erforderlich."},
        {"approval of an open concept",
         [](Json& p) {
             // Operator and reference are filled in, but metering keeps its default of an open
             // concept. An approval needs the three together.
             p["meteringApproved"] = true;
             p["gridOperator"] = "Netz AG";
             p["meteringReference"] = "MK-1";
         },
         "Messkonzeptfreigabe benötigt Netzbetreiber, Konzept und Nachweis."},
        {"approval with a blank operator",
         [](Json& p) {
             p["meteringApproved"] = true;
             p["metering"] = "surplus";
             // A space, a tab and a no-break space together still count as blank, so the trimming
             // has to know more than ASCII whitespace.
             p["gridOperator"] = " \t\u00a0";
             p["meteringReference"] = "MK-1";
         },
         "Messkonzeptfreigabe benötigt Netzbetreiber, Konzept und Nachweis."},
        {"complete approval",
         [](Json& p) {
             // The stamp keeps its default here, so the approval rule looks at operator, concept
             // and reference and does not ask for a stamp.
             p["meteringApproved"] = true;
             p["metering"] = "surplus";
             p["gridOperator"] = "Netz AG";
             p["meteringReference"] = "MK-1";
         },
         ""},
        {"connection power", [](Json& p) { p["connectionKw"] = 1000000.5; },
         "Vereinbarte Bezugsleistung: gültige Zahl von 0 bis 1.000.000 erforderlich."},
        {"export power as text", [](Json& p) { p["exportKw"] = "5"; },
         "Vereinbarte Einspeiseleistung: gültige Zahl von 0 bis 1.000.000 erforderlich."},
        {"cables missing", [](Json& p) { p.erase("cables"); }, "Höchstens 200 Leitungen."},
        {"201 cables",
         [](Json& p) {
             p["cables"] = Json::array();
             // The ids 0W to 200W differ, which keeps the rule on unique ids out of this case; the
             // length of the list is what fails.
             for (int i = 0; i < 201; ++i) p["cables"].push_back(newCableRecord(std::to_string(i) + "W"));
         },
         "Höchstens 200 Leitungen."},
        {"200 cables",
         [](Json& p) {
             // The limit itself is allowed: 200 cables with the ids 0W to 199W pass.
             p["cables"] = Json::array();
             for (int i = 0; i < 200; ++i) p["cables"].push_back(newCableRecord(std::to_string(i) + "W"));
         },
         ""},
        {"cables before reviews",
         [](Json& p) {
             // A null cable and a list in place of the reviews object are both invalid; the cable
             // is reported, so cables are checked ahead of reviews.
             p["cables"].push_back(nullptr);
             p["reviews"] = Json::array();
         },
         "Leitung fehlt."},
        {"reviews as list", [](Json& p) { p["reviews"] = Json::array(); }, "Prüfvermerke ungültig."},
        {"31 reviews",
         [](Json& p) {
             for (int i = 0; i < 31; ++i) {
                 p["reviews"][std::to_string(i) + "r"] = Json::object({{"stamp", ""}, {"source", ""}, {"date", ""}});
             }
         },
         "Prüfvermerke ungültig."},
        {"review key too long",
         [](Json& p) { p["reviews"][text(81)] = Json::object({{"stamp", ""}, {"source", ""}, {"date", ""}}); },
         "Prüfpunkt: Text mit höchstens 80 Zeichen erforderlich."},
        {"review not an object", [](Json& p) { p["reviews"]["tab"] = "ok"; }, "Prüfvermerk fehlt."},
        {"review without date", [](Json& p) { p["reviews"]["tab"].erase("date"); },
         "Prüfvermerk: Text mit höchstens 2.000 Zeichen erforderlich."},
    };
    // The limit rows lie just past their bound, such as 1000000.5 against 1,000,000 or a review
    // key of 81 characters against 80. A number given as text, as in the exportKw row, is refused
    // and not converted.
    runCases(cases, validPlan(), check);
}

TEST(ElectricalDesign, CableRulesInOrder) {
    // Returns a reference into the copy a case works on, so a change made through it lands in the
    // plan under test.
    const auto cable = [](Json& p) -> Json& { return p["cables"][0]; };
    // Ids are compared as stored: a single space counts as an id, and W1 with a trailing space
    // differs from W1, while an empty id and a repeated W1 share one sentence. The lower
    // temperature bound is included, so -40 passes and -41 does not. A route is either empty or
    // has 2 to 100 points, so 1 and 101 points fail. The reactive sign may be written as -1.0, but
    // 0 is no direction.
    const std::vector<RuleCase> cases = {
        {"segments before texts",
         [&](Json& p) {
             // An object in place of the segment list and a number as name are both invalid; the
             // segments are reported first.
             cable(p)["segments"] = Json::object();
             cable(p)["name"] = 5;
         },
         "Höchstens 24 Verlegeabschnitte."},
        {"segments with a route", [&](Json& p) { cable(p)["segments"] = Json::array({Json::object()}); },
         "Bei Verlegeabschnitten die Gesamttrasse entfernen und ihre Längen auf die Abschnitte verteilen."},
        {"name too long", [&](Json& p) { cable(p)["name"] = text(601); },
         "Leitungsbezeichnung: Text mit höchstens 600 Zeichen erforderlich."},
        {"missing source", [&](Json& p) { cable(p).erase("source"); },
         "Hersteller / Tabelle / Prüfquelle: Text mit höchstens 600 Zeichen erforderlich."},
        {"empty id", [&](Json& p) { cable(p)["id"] = ""; }, "Leitungskennungen müssen eindeutig sein."},
        {"blank id counts as an id", [&](Json& p) { cable(p)["id"] = " "; }, ""},
        {"repeated id", [&](Json& p) { p["cables"].push_back(newCableRecord("W1")); },
         "Leitungskennungen müssen eindeutig sein."},
        {"ids as stored", [&](Json& p) { p["cables"].push_back(newCableRecord("W1 ")); }, ""},
        {"circuit", [&](Json& p) { cable(p)["circuit"] = "ac2"; }, "Leitungsart ungültig."},
        {"material", [&](Json& p) { cable(p)["material"] = "fe"; }, "Leitungsart ungültig."},
        {"section", [&](Json& p) { cable(p)["section"] = 0.05; },
         "Querschnitt: gültige Zahl von 0,1 bis 2.500 erforderlich."},
        {"temperature -41", [&](Json& p) { cable(p)["temperature"] = -41; },
         "Temperatur: gültige Zahl von −40 bis 120 erforderlich."},
        {"temperature -40", [&](Json& p) { cable(p)["temperature"] = -40; }, ""},
        {"drop limit", [&](Json& p) { cable(p)["dropLimit"] = 0; },
         "Eigene Grenze Spannungsänderung: gültige Zahl von 0,01 bis 20 erforderlich."},
        {"section before k",
         [&](Json& p) {
             // k lies one above its limit and the section is null. The sentence is for the
             // section, which fixes that order and shows that null does not pass as a number.
             cable(p)["k"] = 301;
             cable(p)["section"] = nullptr;
         },
         "Querschnitt: gültige Zahl von 0,1 bis 2.500 erforderlich."},
        {"k", [&](Json& p) { cable(p)["k"] = 301; }, "Faktor k: gültige Zahl von 0 bis 300 erforderlich."},
        {"reactive sign 0", [&](Json& p) { cable(p)["reactiveSign"] = 0; }, "Blindleistungsrichtung ungültig."},
        {"reactive sign -1.0", [&](Json& p) { cable(p)["reactiveSign"] = -1.0; }, ""},
        {"route not a list", [&](Json& p) { cable(p)["route"] = "A-B"; }, "Trasse: leer oder 2 bis 100 Punkte."},
        {"route of one point", [&](Json& p) { cable(p)["route"] = Json::array({Json::array({0, 0, 0})}); },
         "Trasse: leer oder 2 bis 100 Punkte."},
        {"empty route", [&](Json& p) { cable(p)["route"] = Json::array(); }, ""},
        {"101 points", [&](Json& p) { cable(p)["route"] = Json(std::vector<Json>(101, Json::array({0, 0, 0}))); },
         "Trasse: leer oder 2 bis 100 Punkte."},
        {"point of two numbers", [&](Json& p) { cable(p)["route"][1] = Json::array({1, 2}); },
         "Trassenpunkt benötigt X, Y und Z."},
        {"coordinate out of range", [&](Json& p) { cable(p)["route"][1][2] = -100000.5; },
         "Trassenkoordinate: gültige Zahl von −100.000 bis 100.000 erforderlich."},
        {"coordinate as text", [&](Json& p) { cable(p)["route"][0][0] = "0"; },
         "Trassenkoordinate: gültige Zahl von −100.000 bis 100.000 erforderlich."},
    };
    // The base cable already has a route, which is why a single empty segment is refused in the
    // table, and why points 0 and 1 can be changed in place.
    runCases(cases, validPlan(), check);
}

// Wraps one sub-record validator in the form runCases expects, so its rules are tested without the
// surrounding plan. The three wrappers that follow do the same for their records.
std::string checkBackup(const Json& record) {
    return sentenceOf([&] { validateBackupConceptRecord(record); });
}
std::string checkStudies(const Json& record) {
    return sentenceOf([&] { validateStudiesRecord(record); });
}
std::string checkAdvisor(const Json& record) {
    return sentenceOf([&] { validateMeteringAdvisorRecord(record); });
}
std::string checkCabinet(const Json& record) {
    return sentenceOf([&] { validateCabinetAssessmentRecord(record); });
}

TEST(ElectricalDesign, BackupConceptRules) {
    // A null record passes: the rules begin once a concept is stored.
    EXPECT_EQ(checkBackup(nullptr), "");
    // The inverter must be a whole number from 0 to 1000. The value 1.5 lies inside the range but
    // gets the range sentence all the same, and 1000 itself passes. A missing topology is refused
    // like a wrong version, with the one sentence for the record as a whole.
    const std::vector<RuleCase> cases = {
        {"list", [](Json& r) { r = Json::array(); }, "Ersatzstromkonzept ungültig."},
        {"version", [](Json& r) { r["version"] = 2; }, "Ersatzstromkonzept ungültig."},
        {"topology", [](Json& r) { r.erase("topology"); }, "Ersatzstromkonzept ungültig."},
        {"inverter fraction", [](Json& r) { r["inverter"] = 1.5; },
         "Ersatzstrom-Wechselrichter: gültige Zahl von 0 bis 1.000 erforderlich."},
        {"inverter 1000", [](Json& r) { r["inverter"] = 1000; }, ""},
        {"source", [](Json& r) { r["source"] = text(1501); },
         "Herstellerkonzept / Schaltbild mit Dokumentstand: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"consumers before load limiting",
         [](Json& r) {
             // consumers has the wrong type and loadLimiting is missing; consumers is reported, so
             // it is checked earlier.
             r["consumers"] = 1;
             r.erase("loadLimiting");
         },
         "Versorgte Verbraucher und Abgrenzung zum übrigen Verbrauchsabgang: Text erforderlich."},
        {"load limiting missing", [](Json& r) { r.erase("loadLimiting"); },
         "Lastbegrenzung / Lastabwurf und betroffene Verbraucher: Text mit höchstens 1.500 Zeichen erforderlich."},
    };
    runCases(cases, validBackup(), checkBackup);
}

TEST(ElectricalDesign, StudiesRules) {
    EXPECT_EQ(checkStudies(nullptr), "");
    // The version has to be a number, so the text "1" is refused. A null source in network gets
    // the same sentence as the missing source one row above. The base has no inputStamp, so that
    // key is optional; if present, it may have 100 characters but not 101. A missing branches list
    // shares its sentence with a list of 501 entries, and a curve that is not a list shares one
    // with a curve of 1001 points.
    const std::vector<RuleCase> cases = {
        {"version", [](Json& r) { r["version"] = "1"; }, "Elektrische Studien ungültig."},
        {"fault before protection",
         [](Json& r) {
             // With both studies removed the missing fault is named, so it is checked ahead of
             // protection.
             r.erase("fault");
             r.erase("protection");
         },
         "Studie Kurzschluss fehlt."},
        {"network", [](Json& r) { r["network"] = Json::array(); }, "Studie Netz fehlt."},
        {"source", [](Json& r) { r.erase("source"); }, "Studienquelle: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"network source", [](Json& r) { r["network"]["source"] = nullptr; },
         "Netzmodellquelle: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"input stamp", [](Json& r) { r["network"]["inputStamp"] = text(101); },
         "Zuordnungsstand: Text mit höchstens 100 Zeichen erforderlich."},
        {"input stamp 100", [](Json& r) { r["network"]["inputStamp"] = text(100); }, ""},
        {"branches missing", [](Json& r) { r["network"].erase("branches"); }, "Netzstudie auf 500 Knoten begrenzt."},
        {"501 branches", [](Json& r) { r["network"]["branches"] = Json(std::vector<Json>(501, Json::object())); },
         "Netzstudie auf 500 Knoten begrenzt."},
        {"curve not a list", [](Json& r) { r["protection"]["upstream"] = Json::object(); },
         "Kennlinie auf 1.000 Punkte begrenzt."},
        {"1001 points", [](Json& r) { r["protection"]["downstream"] = Json(std::vector<Json>(1001, 1)); },
         "Kennlinie auf 1.000 Punkte begrenzt."},
        {"upstream name", [](Json& r) { r["protection"]["upstreamName"] = text(1501); },
         "Vorgeordnetes Gerät / Einstellung: Text mit höchstens 1.500 Zeichen erforderlich."},
    };
    runCases(cases, validStudies(), checkStudies);
}

TEST(ElectricalDesign, MeteringAdvisorAndCabinetRules) {
    EXPECT_EQ(checkAdvisor(nullptr), "");
    EXPECT_EQ(checkAdvisor(Json::object()), "");
    // A null answer counts as not given, so a partly filled record passes.
    EXPECT_EQ(checkAdvisor(Json::parse(R"({"separateConsumer":null,"gridCharging":"yes"})")), "");
    EXPECT_EQ(checkAdvisor("none"), "Angaben zur Messkonzeptauswahl ungültig.");
    // Both answers are invalid, and the sentence names otherGenerators; the question on storage
    // export comes later in the check.
    EXPECT_EQ(checkAdvisor(Json::parse(R"({"otherGenerators":"none","storageExport":"maybe"})")),
              "Messkonzeptauswahl: Weitere Erzeuger oder Anlagen mit anderer Vergütung ungültig.");
    // The answers are words, so the JSON value true is refused and not read as yes.
    EXPECT_EQ(checkAdvisor(Json::parse(R"({"storageExport":true})")), "Messkonzeptauswahl: Speicher darf in das öffentliche Netz einspeisen ungültig.");

    EXPECT_EQ(checkCabinet(nullptr), "");
    // reasons must be a list of known words without repeats: load and space pass together, a
    // second load does not. An unknown word, a number and a missing list get the same sentence, so
    // the text does not tell these cases apart. The length limits differ by field, 2000 characters
    // for the findings and 64 for the stamp.
    const std::vector<RuleCase> cases = {
        {"status", [](Json& r) { r["status"] = "ok"; }, "Zählerschrankbewertung ungültig."},
        {"reasons", [](Json& r) { r["reasons"] = Json::array({"load", "space"}); }, ""},
        {"reason twice", [](Json& r) { r["reasons"] = Json::array({"load", "space", "load"}); },
         "Schrankbefunde ungültig."},
        {"unknown reason", [](Json& r) { r["reasons"] = Json::array({"rust"}); }, "Schrankbefunde ungültig."},
        {"reason as number", [](Json& r) { r["reasons"] = Json::array({1}); }, "Schrankbefunde ungültig."},
        {"reasons missing", [](Json& r) { r.erase("reasons"); }, "Schrankbefunde ungültig."},
        {"findings", [](Json& r) { r["findings"] = text(2001); },
         "Konkreter Befund am vorhandenen Schrank: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"date missing", [](Json& r) { r.erase("date"); },
         "Prüfdatum der Zählerschrankbewertung: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"stamp", [](Json& r) { r["stamp"] = text(65); },
         "Prüfstand der Zählerschrankbewertung: Text mit höchstens 64 Zeichen erforderlich."},
    };
    runCases(cases, defaultAssessmentRecord(), checkCabinet);
}

TEST(ElectricalDesign, BackupConceptIsReadOverItsDefaults) {
    // Without a stored plan the reader returns the full default record; comparing the written text
    // also fixes the order of its keys.
    EXPECT_EQ(writeJson(readBackupConcept(Json::object())),
              R"({"version":1,"topology":"unknown","inverter":0,"source":"","device":"","consumers":"",)"
              R"("protection":"","earthing":"","loadLimiting":""})");
    // The stored topology replaces the default, the missing inverter is filled in with 0, and
    // note, which is not among the defaults, is kept. Reading therefore does not drop entries it
    // does not know.
    const Json project = Json::parse(R"({"electricalDesign":{"backup":{"topology":"transfer","note":"x"}}})");
    const Json read = readBackupConcept(project);
    EXPECT_EQ(read["topology"], "transfer");
    EXPECT_EQ(read["inverter"], 0);
    EXPECT_EQ(read["note"], "x");
    // A backup entry that is no object is passed over in favour of the defaults, so the result can
    // be indexed by key either way.
    const Json notAnObject = Json::parse(R"({"electricalDesign":{"backup":"yes"}})");
    EXPECT_EQ(readBackupConcept(notAnObject)["topology"], "unknown");
}

}  // namespace
}  // namespace vantero
