/*
 * Holds the project dossier and the planning stamp to their rules. entry and dossierWithOneOfEach
 * build valid dossiers, the tests then break one thing at a time, and check turns the validator's
 * exception into a sentence to compare. Other tests evaluate single measurements, create an entry
 * under a fixed clock, and compute the stamp directly. The two subjects meet in
 * createDossierEntry, which writes the planning stamp of the project into the new entry.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "results/planning_stamp.hpp"
#include "results/project_dossier.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Has the shape the validator asks for, 64 lowercase hex digits. It belongs to no project, and
// validation does not mind.
const std::string kStamp(64, 'a');

// The fields shared by the four areas. For a milestone this is already complete; the other areas
// add their own fields to it.
Json entry(const std::string& id) {
    return Json::object({{"id", id}, {"date", "2025-04-02T09:15:00.000"}, {"stamp", kStamp}, {"object", "Projekt"},
                         {"text", "Notiz"}, {"source", "A. Planer"}});
}

Json dossierWithOneOfEach() {
    Json dossier = defaultProjectDossier();
    Json comment = entry("1");
    comment["status"] = "open";
    Json measurement = entry("2");
    // update overwrites the source set by entry. The measured value is off by 0.02, right at the
    // tolerance.
    measurement.update(Json::object({{"plane", "Traufkante"}, {"planned", 10.0}, {"measured", 10.02},
                                     {"tolerance", 0.02}, {"source", "Laser, Foto 12"}}));
    Json commissioning = entry("3");
    commissioning["passed"] = true;
    dossier["comments"].push_back(comment);
    dossier["measurements"].push_back(measurement);
    dossier["milestones"].push_back(entry("4"));
    dossier["commissioning"].push_back(commissioning);
    return dossier;
}

// Gives an empty string when validation passes, so one comparison covers accepted and refused
// dossiers alike.
std::string check(const Json& dossier) {
    return sentenceOf([&] { validateProjectDossier(dossier); });
}

TEST(ProjectDossier, DefaultAndAbsentDossierPass) {
    EXPECT_EQ(writeJson(defaultProjectDossier()),
              R"({"version":1,"comments":[],"measurements":[],"milestones":[],"commissioning":[]})");
    EXPECT_EQ(check(defaultProjectDossier()), "");
    // Null stands for a project without a dossier and is accepted.
    EXPECT_EQ(check(nullptr), "");
    EXPECT_EQ(check(dossierWithOneOfEach()), "");
}

TEST(ProjectDossier, RulesInOrder) {
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // An empty sentence means the change is accepted. Limits are tested from both sides where it
    // matters: an id of 120 characters passes and one of 121 fails. An area that is null or an
    // object gets the same sentence as one that is too long. The no-break space in the last case
    // counts as blank, so a passed check still lacks its source.
    const Case cases[] = {
        {"version", 2, "Projektakte ungültig."},
        {"milestones", nullptr, "Höchstens 300 Einträge je Aktenbereich."},
        {"comments", Json::object(), "Höchstens 300 Einträge je Aktenbereich."},
        {"comments.0", "Notiz", "Akteneintrag ungültig."},
        {"comments.0.id", std::string(121, '7'), "Kennung: Text mit höchstens 120 Zeichen erforderlich."},
        {"comments.0.id", std::string(120, '7'), ""},
        {"comments.0.date", 20250402, "Datum: Text erforderlich."},
        {"comments.0.stamp", nullptr, "Prüfstand: Text mit höchstens 120 Zeichen erforderlich."},
        {"comments.0.id", "", "Akteneinträge benötigen eindeutige Kennungen."},
        {"comments.0.stamp", std::string(64, 'A'), "Planstand des Akteneintrags fehlt."},
        {"comments.0.stamp", std::string(63, 'a'), "Planstand des Akteneintrags fehlt."},
        {"comments.0.object", std::string(301, 'o'), "Objektbezug: Text mit höchstens 300 Zeichen erforderlich."},
        {"comments.0.object", nullptr, ""},
        {"comments.0.text", 5, "Notiz: Text erforderlich."},
        {"comments.0.source", std::string(1501, 's'), "Quelle: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"comments.0.status", "done", "Kommentarstatus ungültig."},
        {"comments.0.status", "resolved", ""},
        {"measurements.0.measured", 0.0, "Vermessenes Maß m: gültige Zahl von 0,001 bis 100.000 erforderlich."},
        {"measurements.0.planned", "10", "Planmaß m: gültige Zahl von 0,001 bis 100.000 erforderlich."},
        {"measurements.0.tolerance", 10000.5, "Zulässige Abweichung m: gültige Zahl von 0 bis 10.000 erforderlich."},
        {"measurements.0.source", " ", "Maßquelle und gemeinsame Bezugsebene angeben."},
        {"measurements.0.plane", nullptr, "Maßquelle und gemeinsame Bezugsebene angeben."},
        {"commissioning.0.passed", "ja", "Prüfstatus fehlt."},
        {"commissioning.0.source", "\u00a0", "Bestandene Inbetriebnahmeprüfung benötigt Prüfer und Nachweis."},
    };
    for (const Case& c : cases) {
        // Starts again from a valid dossier for each case, so the sentence can only come from the
        // one changed value.
        Json dossier = dossierWithOneOfEach();
        // A number in the path picks an array element: comments.0.id is the id of the first
        // comment.
        setValueAtPath(dossier, c.path, c.value);
        EXPECT_EQ(check(dossier), c.sentence) << c.path << " = " << writeJson(c.value);
    }
    // The measured value is checked before the planned one.
    Json both = dossierWithOneOfEach();
    both["measurements"][0]["measured"] = nullptr;
    both["measurements"][0]["planned"] = nullptr;
    EXPECT_EQ(check(both), "Vermessenes Maß m: gültige Zahl von 0,001 bis 100.000 erforderlich.");
}

TEST(ProjectDossier, AreaSizesAndIdsPerArea) {
    Json full = defaultProjectDossier();
    // The ids 0 to 299 are distinct, so the 300 entries meet the limit exactly. The next one is
    // unique too, which leaves the size as the reason for refusal.
    for (int k = 0; k < 300; ++k) full["milestones"].push_back(entry(std::to_string(k)));
    EXPECT_EQ(check(full), "");
    full["milestones"].push_back(entry("300"));
    EXPECT_EQ(check(full), "Höchstens 300 Einträge je Aktenbereich.");

    Json shared = dossierWithOneOfEach();
    shared["milestones"][0]["id"] = "1";  // also a comment's id: other area
    EXPECT_EQ(check(shared), "");
    // The second "1" within milestones is what breaks the rule, since ids have to be unique per
    // area.
    shared["milestones"].push_back(entry("1"));
    EXPECT_EQ(check(shared), "Akteneinträge benötigen eindeutige Kennungen.");

    Json failedCheck = dossierWithOneOfEach();
    // The source is required for a passed check only; a failed one may leave it empty.
    failedCheck["commissioning"][0]["passed"] = false;
    failedCheck["commissioning"][0]["source"] = "";
    EXPECT_EQ(check(failedCheck), "");
}

TEST(ProjectDossier, MeasurementEvaluation) {
    // The difference is measured minus planned, 0.02, and relative divides it by the planned
    // value: 0.02 / 10 = 0.002. A difference at the tolerance still passes, while 0.019 is too
    // tight.
    const Json pass = evaluateDossierMeasurement(Json::object({{"planned", 10}, {"measured", 10.02}, {"tolerance", 0.02}}));
    EXPECT_TRUE(pass["passed"].get<bool>());
    EXPECT_NEAR(pass["difference"].get<double>(), 0.02, 1e-12);
    EXPECT_NEAR(pass["relative"].get<double>(), 0.002, 1e-12);
    EXPECT_FALSE(evaluateDossierMeasurement(Json::object({{"planned", 10}, {"measured", 10.02}, {"tolerance", 0.019}}))
                     ["passed"]
                         .get<bool>());
    // The sign is kept: 4.9 - 5 is negative, so a shorter measurement can be told from a longer
    // one.
    const Json shorter = evaluateDossierMeasurement(Json::object({{"planned", 5}, {"measured", 4.9}, {"tolerance", 1}}));
    EXPECT_LT(shorter["difference"].get<double>(), 0);
    // The planned value given as text counts as 0, so relative divides by zero and is not finite.
    // Read as 5 it would give -1, and the difference would miss the tolerance of 1.
    const Json zero = evaluateDossierMeasurement(Json::object({{"planned", "5"}, {"measured", 0}, {"tolerance", 1}}));
    EXPECT_FALSE(std::isfinite(zero["relative"].get<double>()));
    EXPECT_TRUE(zero["passed"].get<bool>());  // 0 against 0 within 1
}

TEST(ProjectDossier, NewEntryCarriesTimeAndPlanningStamp) {
    // 2025-03-30T10:20:30.123456Z with the local clock two hours ahead.
    const std::int64_t micros = (daysFromCivil(2025, 3, 30) * 86400 + 10 * 3600 + 20 * 60 + 30) * 1000000 + 123456;
    FixedClock clock(micros, 7200);
    // Installs the clock until the end of the test. It refers to the clock above, which therefore
    // has to be declared first and live longer.
    ScopedClock scoped(clock);
    const Json project = Json::object({{"meta", Json::object({{"title", "Haus Berg"}})}, {"schemaVersion", 29}});
    const Json created = createDossierEntry(project);
    // The id is the unshifted time in microseconds, while the date shows local time, 7200 seconds
    // later.
    EXPECT_EQ(writeJson(created), std::string(R"({"id":")") + std::to_string(micros) +
                                      R"(","date":"2025-03-30T12:20:30.123456","stamp":")" +
                                      computePlanningStamp(project) + R"(","object":"Projekt","text":"","source":""})");
    // Without the last 456 microseconds the fraction is written with three digits instead of six.
    // The installed clock follows the new value.
    clock.set(micros - 456);
    EXPECT_EQ(createDossierEntry(project)["date"], "2025-03-30T12:20:30.123");
}

TEST(PlanningStamp, IgnoresStudiesBookkeepingAndKeyOrder) {
    const Json project = parseJson(
        R"({"schemaVersion":29,"meta":{"title":"Haus Berg","projectNo":"P-7"},"system":{"moduleCount":20,"kwp":8.8},)"
        R"("revisionInfo":{"id":4},"analysisWorkspace":{"version":1}})");
    const std::string stamp = computePlanningStamp(project);
    // The hash covers compact JSON with sorted keys, from which schemaVersion, revisionInfo and
    // analysisWorkspace are left out at the top level.
    EXPECT_EQ(stamp, sha256Hex(R"({"meta":{"projectNo":"P-7","title":"Haus Berg"},"system":{"kwp":8.8,"moduleCount":20}})"));

    // Different key order, 20.0 in place of 20, another schema version and a changed workspace
    // must all leave the stamp as it is.
    const Json reordered = parseJson(
        R"({"system":{"kwp":8.8,"moduleCount":20.0},"meta":{"projectNo":"P-7","title":"Haus Berg"},"schemaVersion":18,)"
        R"("analysisWorkspace":{"version":1,"journal":{"version":1}}})");
    EXPECT_EQ(computePlanningStamp(reordered), stamp);

    Json changed = project;
    changed["system"]["moduleCount"] = 21;
    EXPECT_NE(computePlanningStamp(changed), stamp);
    Json nested = project;
    nested["meta"]["schemaVersion"] = 3;  // only top-level keys are left out
    EXPECT_NE(computePlanningStamp(nested), stamp);
    // With nothing to leave out, both functions write the same text.
    EXPECT_EQ(canonicalJsonWithout(project, {}), canonicalJson(project));
}

}  // namespace
}  // namespace vantero
