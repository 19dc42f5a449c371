// Feedback files of the dossier: the round trip, the planning-state check,
// conflicts, the size limit and the object labels.
#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "results/feedback_file.hpp"
#include "results/planning_stamp.hpp"
#include "results/project_dossier.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Builds an equal project on every call, so a test can change one copy and compare it with an
// untouched one.
Json project() {
    return Json::parse(R"({"schemaVersion": 26, "meta": {"projectNo": "P-7"}, "system": {"kwp": 9.9}})");
}

// The entry is created from the project and then gets a fixed id, text and status, which makes
// entries comparable between file and dossier.
Json comment(const Json& p, const std::string& id, const std::string& text) {
    Json entry = createDossierEntry(p);
    entry["id"] = id;
    entry["text"] = text;
    entry["status"] = "open";
    return entry;
}

// Ids run from "1" to count. Two dossiers built this way share ids, which the limit test below has
// to work around.
Json dossierWith(const Json& p, int count) {
    Json dossier = defaultProjectDossier();
    for (int i = 0; i < count; ++i) dossier["comments"].push_back(comment(p, std::to_string(i + 1), "Ziegel prüfen"));
    return dossier;
}

TEST(FeedbackFile, ExportThenImportChangesNothingAndNewCommentsAppend) {
    const Json p = project();
    const Json dossier = dossierWith(p, 2);
    Json file = buildFeedbackFile(p, dossier);
    std::vector<std::string> keys;
    for (const auto& [key, value] : file.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "version", "projectNo", "baseStamp", "comments"}));
    EXPECT_EQ(file["baseStamp"], computePlanningStamp(p));
    // Comments whose id and content are already in the dossier are recognised and not added a
    // second time.
    EXPECT_EQ(canonicalJson(importFeedbackFile(p, dossier, file)), canonicalJson(dossier));

    // Id "9" is unknown to the dossier, so the comment is appended at the end. The import returns
    // a new dossier and leaves the one passed in at two comments.
    file["comments"].push_back(comment(p, "9", "Kabelweg über Garage"));
    const Json merged = importFeedbackFile(p, dossier, file);
    ASSERT_EQ(merged["comments"].size(), 3u);
    EXPECT_EQ(merged["comments"][2]["id"], "9");
    EXPECT_EQ(dossier["comments"].size(), 2u);
}

TEST(FeedbackFile, RefusesOtherFilesStatesAndConflicts) {
    const Json p = project();
    const Json dossier = dossierWith(p, 2);
    const Json file = buildFeedbackFile(p, dossier);

    Json changedPlan = project();
    changedPlan["system"]["kwp"] = 10.5;
    // Only the analysis workspace is added. The planning stamp must not react to it, otherwise
    // editing the dossier would lock out feedback given on the same plan.
    Json dossierOnlyChange = project();
    dossierOnlyChange["analysisWorkspace"] = Json::object({{"version", 1}});
    Json otherKind = file;
    otherKind["kind"] = "vantero.project";
    Json otherNumber = file;
    otherNumber["projectNo"] = "P-8";
    Json conflict = file;
    // The file brings a new comment as well as a changed one. The conflict refuses the import as a
    // whole; index 1 holds id "2", the number named in the message.
    conflict["comments"].push_back(comment(p, "5", "neu"));
    conflict["comments"][1]["text"] = "anders";
    Json tooMany = buildFeedbackFile(p, dossierWith(p, 300));

    struct Case {
        const char* name;
        Json project;
        Json file;
        std::string message;
    };
    const std::string otherState =
        "Rückmeldung gehört zu einem anderen Projekt oder Planstand. Zuerst die zugehörige Revision öffnen.";
    const Case cases[] = {
        {"other kind", p, otherKind, "Keine Vantero-Rückmeldedatei."},
        {"planning changed", changedPlan, file, otherState},
        {"other project number", p, otherNumber, otherState},
        {"dossier change only", dossierOnlyChange, file, ""},
        {"conflicting comment", p, conflict,
         "Kommentar 2 wurde auf beiden Seiten geändert; Konflikt vor Import auflösen."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { importFeedbackFile(c.project, dossier, c.file); }), c.message) << c.name;
    }
    // Unchanged, the ids "1" and "2" would meet those of the dossier and the merge would stay at
    // 300. With the prefix "x" no id matches, and 2 + 300 = 302 entries exceed the limit.
    Json shifted = tooMany;
    for (Json& entry : shifted["comments"]) {
        std::string id = entry["id"].get<std::string>();
        id.insert(id.begin(), 'x');
        entry["id"] = id;
    }
    EXPECT_EQ(sentenceOf([&] { importFeedbackFile(p, dossier, shifted); }),
              "Höchstens 300 Einträge je Aktenbereich.");
}

TEST(FeedbackFile, ObjectLabels) {
    EXPECT_EQ(listDossierObjectLabels(project()), (std::vector<std::string>{"Projekt", "Netzanschluss"}));
    Json p = project();
    // The second roof has no id, so its name takes that place and appears twice in the label.
    p["planner"] = Json::parse(R"({"roofs": [{"id": "r1", "name": "Süd"}, {"name": "Garage"}]})");
    p["electricalDesign"] = Json::parse(R"({"cables": [{"id": "c1", "name": "AC"}]})");
    p["groundPark"] = Json::parse(R"({"stations": [{"id": "s1", "name": "T1"}], "blocks": [{"id": "b1", "name": "B"}]})");
    // The two fixed labels lead, followed by roofs, cables, stations and blocks.
    EXPECT_EQ(listDossierObjectLabels(p),
              (std::vector<std::string>{"Projekt", "Netzanschluss", "Fläche r1: Süd", "Fläche Garage: Garage",
                                        "Leitung c1: AC", "Station s1: T1", "WR-Gruppe b1: B"}));
}

}  // namespace
}  // namespace vantero
