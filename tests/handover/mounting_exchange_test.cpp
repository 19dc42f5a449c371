// The mounting-system exchange: the request of a laid-out project, its
// response template filled in and read back, and the refusals of responses
// that do not fit the planning.
#include "handover/mounting_exchange.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "document/clock.hpp"
#include "document/mounting_status.hpp"
#include "support/mounting_fixture.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

// Has the length of a SHA-256 digest in hex, 64 characters. The project's attachment and the
// expected documents entry of the record both use it, so the two match by construction.
const std::string kStaticsSha(64, 'a');

// Builds a new project on each call, with one attachment that a response can name as its statics
// document.
Json laidOutProject() {
    return test::mountingProject(Json{{"id", "statik-1"}, {"name", "Statik.pdf"}, {"sha256", kStaticsSha}});
}

// The response is derived from the project passed in, so it carries that project's fingerprint. A
// later change to the planning makes it stale.
Json filledResponse(const Json& project) { return test::filledMountingResponse(project); }

// Gives the sentence of the refusal and drops the project that a successful read would return. An
// accepted response yields an empty string.
std::string refusal(const Json& project, const Json& response) {
    return testing_support::sentenceOf([&] { readMountingResponse(project, response); });
}

// Each rectangle is x, y, width, depth. The copies are identical and lie on top of each other,
// which is enough where only the count matters; the refusal cases pass malformed rectangles
// instead.
Json rectangles(std::size_t count, Json rectangle = Json::array({0.5, 0.5, 1.134, 1.762})) {
    Json out = Json::array();
    for (std::size_t i = 0; i < count; ++i) out.push_back(rectangle);
    return out;
}

// The order of the members matters: the clock must exist before the scope that refers to it, and
// the scope ends before the clock is destroyed. GoogleTest builds a new fixture for each test, so
// a test may change the project freely.
class MountingExchange : public ::testing::Test {
protected:
    // 2026-03-15T12:00:00Z
    FixedClock clock{1773576000000000LL};
    // Without a fixed time the record's receivedAt could not be compared with a literal.
    ScopedClock scoped{clock};
    Json project = laidOutProject();
};

TEST_F(MountingExchange, RequestCarriesTheRecomputedRoofsAndOneFingerprint) {
    const Json request = writeMountingRequest(project);
    EXPECT_EQ(request["format"], "vantero.mounting-exchange");
    EXPECT_EQ(request["direction"], "request");
    EXPECT_EQ(request["baseFingerprint"], mountingFingerprint(project));
    // The template repeats the fingerprint of the request, so a program that only fills in the
    // template returns the value the reader checks against.
    EXPECT_EQ(request["responseTemplate"]["baseFingerprint"], request["baseFingerprint"]);
    EXPECT_EQ(request["projectNumber"], "P-2026-17");
    EXPECT_EQ(request["product"]["id"], "mod-490");
    ASSERT_EQ(request["roofs"].size(), 2u);
    // The exchange names faces by position, so the second face is "roof-1", while originalId keeps
    // the project's own id "garage".
    const Json& garage = request["roofs"][1];
    EXPECT_EQ(garage["id"], "roof-1");
    EXPECT_EQ(garage["originalId"], "garage");
    // The source is expected as an empty text; a missing key or null would not compare equal.
    EXPECT_EQ(garage["dataSource"], "");
    EXPECT_EQ(garage["plane"], project["planner"]["roofs"][1]["result"]["plane"]);
    EXPECT_EQ(request["responseTemplate"]["roofs"][1]["modules"], garage["plane"]["modules"]);
    // Keeps the comparison above from passing on two empty lists.
    EXPECT_GT(garage["plane"]["modules"].size(), 0u);
    const std::string scope = request["scope"];
    // rfind with start position 0 can match only at the beginning, so this tests that the scope
    // starts with the sentence.
    EXPECT_EQ(scope.rfind("Neutrales Vantero-Format. ", 0), 0u);
    EXPECT_NE(scope.find("Statik bleibt ein fachlich zu prüfender Fremdnachweis."), std::string::npos);

    // The request is refused once the layout is no longer marked ready, even though the roofs of
    // the project are still there.
    project["planner"]["layoutReady"] = false;
    EXPECT_EQ(testing_support::sentenceOf([&] { writeMountingRequest(project); }),
              "Zuerst tatsächliche Dachflächen belegen.");
}

TEST_F(MountingExchange, FilledTemplateBecomesManualLayoutsMaterialRowsAndTheRecord) {
    // Taken before the read, to show that readMountingResponse returns a changed copy and leaves
    // its input as it was.
    const Json before = project;
    Json response = filledResponse(project);
    response["roofs"][0]["modules"] = rectangles(1);  // the program keeps only one module on the first face
    const Json next = readMountingResponse(project, response);
    EXPECT_EQ(project, before);

    const Json& roofs = next["planner"]["roofs"];
    EXPECT_EQ(roofs[0]["manualLayout"]["modules"], rectangles(1));
    EXPECT_FALSE(roofs[1].contains("aerialReview"));
    // The plant's module count is summed over the returned faces: one module kept on the first,
    // plus the unchanged count of the second.
    EXPECT_EQ(next["system"]["moduleCount"],
              1 + before["planner"]["roofs"][1]["result"]["count"].get<int>());
    // A confirmed yield must not survive the import, because the module layout has been replaced.
    EXPECT_EQ(next["system"]["electricalYield"]["confirmed"], false);

    // The own row stays, the earlier import goes, the new part comes last.
    const Json& rows = next["materialExtras"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], "eigen");
    EXPECT_EQ(rows[1]["id"], "mounting:schiene");
    EXPECT_EQ(rows[1]["mountingImport"], true);

    const Json& record = next["mountingExchange"];
    // The keys are compared as a list, so their order counts as well as their names. The expected
    // order is not alphabetical, so the record has to keep the order of insertion.
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "provider", "source", "receivedAt", "baseFingerprint",
                                              "responseSha256", "documents", "reviewed", "appliedFingerprint"}));
    EXPECT_EQ(record["receivedAt"], "2026-03-15T12:00:00.000Z");
    // The digest covers the response as this test altered it, in canonical JSON, so the layout of
    // the received text has no influence.
    EXPECT_EQ(record["responseSha256"], sha256Hex(canonicalJson(response)));
    EXPECT_EQ(record["documents"],
              Json::array({Json{{"attachmentId", "statik-1"}, {"sha256", kStaticsSha}, {"kind", "statics"},
                                {"name", "Statik.pdf"}}}));
    // Reading a response does not count as reviewing it.
    EXPECT_EQ(record["reviewed"], false);
    // The fingerprint of the finished project equals the one stored inside it, so the stored value
    // cannot itself take part in the fingerprint. It describes the state after the import, whereas
    // baseFingerprint describes the state before.
    EXPECT_EQ(record["appliedFingerprint"], mountingFingerprint(next));
    EXPECT_TRUE(isMountingExchangeCurrent(next));

    // A later return with no parts removes the imported rows only.
    Json again = filledResponse(next);
    // The list has to be present and empty. Leaving out the key is refused, as the case "parts
    // missing" shows.
    again["parts"] = Json::array();
    // Read against the project the second response was filled from; its base is the state after
    // the first import, not the original one.
    const Json later = readMountingResponse(next, again);
    ASSERT_EQ(later["materialExtras"].size(), 1u);
    EXPECT_EQ(later["materialExtras"][0]["id"], "eigen");
}

TEST_F(MountingExchange, ResponsesThatDoNotFitAreRefusedWithTheirSentence) {
    // One row for each refusal: a label for the failure output, the change that spoils the
    // exchange, and the exact sentence expected.
    struct Case {
        const char* name;
        // Gets both sides, so a case can damage the response or change the project after the
        // response was made. The second kind shows which edits to the planning invalidate a
        // return.
        std::function<void(Json& response, Json& project)> change;
        const char* sentence;
    };
    // One character above the limit of 1.000. The case that uses it captures by reference, so the
    // text must stay alive until the loop has run.
    const std::string longText(1001, 'x');
    // Several neighbouring cases mark a boundary: 30001 modules fail the exchange's own limit,
    // while 30000 get past it and are refused by the planner with another sentence. Missing lists
    // get the same sentence as lists that are too long.
    const Case cases[] = {
        {"the request fed back", [](Json& r, Json& p) { r = writeMountingRequest(p); },
         "Kein unterstütztes Montage-Rückgabeformat."},
        {"version 2", [](Json& r, Json&) { r["version"] = 2; }, "Kein unterstütztes Montage-Rückgabeformat."},
        {"no object", [](Json& r, Json&) { r = Json::array(); }, "Kein unterstütztes Montage-Rückgabeformat."},
        {"foreign fingerprint", [](Json& r, Json&) { r["baseFingerprint"] = std::string(64, 'f'); },
         "Montagerückgabe gehört zu einem anderen oder inzwischen geänderten Planstand. Neu exportieren."},
        {"roof moved after the export", [](Json&, Json& p) { p["planner"]["roofs"][0]["tilt"] = 35; },
         "Montagerückgabe gehört zu einem anderen oder inzwischen geänderten Planstand. Neu exportieren."},
        {"other module chosen", [](Json&, Json& p) { p["electrical"]["module"]["id"] = "mod-500"; },
         "Montagerückgabe gehört zu einem anderen oder inzwischen geänderten Planstand. Neu exportieren."},
        {"provider of blanks", [](Json& r, Json&) { r["provider"] = "   "; },
         "Montageprogramm und Nachweisquelle angeben."},
        {"source too long", [&](Json& r, Json&) { r["source"] = longText; },
         "Montagerückgabe Quelle: Text mit höchstens 1.000 Zeichen erforderlich."},
        {"one roof fewer", [](Json& r, Json&) { r["roofs"].erase(1); },
         "Rückgabe muss jede exportierte Fläche genau einmal zuordnen."},
        {"same roof twice", [](Json& r, Json&) { r["roofs"][1]["id"] = "roof-0"; },
         "Doppelte oder fehlende Flächenkennung."},
        {"roof of position 9", [](Json& r, Json&) { r["roofs"][1]["id"] = "roof-9"; },
         "Unbekannte Dachfläche in Rückgabe."},
        {"unknown orientation", [](Json& r, Json&) { r["roofs"][0]["orientation"] = "quer"; },
         "Unbekanntes Modulformat."},
        {"modules missing", [](Json& r, Json&) { r["roofs"][0].erase("modules"); }, "Zu viele Modulpositionen."},
        {"30001 modules", [](Json& r, Json&) { r["roofs"][0]["modules"] = rectangles(30001); },
         "Zu viele Modulpositionen."},
        {"five numbers", [](Json& r, Json&) { r["roofs"][0]["modules"] = rectangles(1, {0, 0, 1, 1, 1}); },
         "Modulposition benötigt x,y,Breite,Tiefe."},
        {"width 0.005", [](Json& r, Json&) { r["roofs"][0]["modules"] = rectangles(1, {0, 0, 0.005, 1}); },
         "Modulkoordinate: gültige Zahl von 0,01 bis 10 erforderlich."},
        {"x far away", [](Json& r, Json&) { r["roofs"][0]["modules"] = rectangles(1, {100001, 0, 1, 1}); },
         "Modulkoordinate: gültige Zahl von −100.000 bis 100.000 erforderlich."},
        {"30000 modules pass the exchange, not the planner",
         [](Json& r, Json&) { r["roofs"][0]["modules"] = rectangles(30000); }, "Zu viele manuelle Module."},
        {"parts missing", [](Json& r, Json&) { r.erase("parts"); }, "Höchstens 300 zusätzliche Materialpositionen."},
        {"documents missing", [](Json& r, Json&) { r.erase("documents"); }, "Zu viele Montagenachweise."},
        {"51 documents", [](Json& r, Json&) { r["documents"] = Json::array(); for (int i = 0; i < 51; ++i) r["documents"].push_back(Json::object()); },
         "Zu viele Montagenachweise."},
        {"document without kind", [](Json& r, Json&) { r["documents"][0].erase("kind"); },
         "Art des Montagenachweises fehlt."},
        {"document of another file", [](Json& r, Json&) { r["documents"][0]["sha256"] = std::string(64, 'b'); },
         "Montagenachweis fehlt oder Prüfsumme passt nicht. Datei zunächst unter Projektunterlagen zuordnen."},
        {"attachment listed twice in the project",
         [](Json&, Json& p) { p["handoff"]["attachments"].push_back(p["handoff"]["attachments"][0]); },
         "Montagenachweis fehlt oder Prüfsumme passt nicht. Datei zunächst unter Projektunterlagen zuordnen."},
        {"document listed twice", [](Json& r, Json&) { r["documents"].push_back(r["documents"][0]); },
         "Montagenachweis benötigt eine eindeutige Kennung und SHA-256-Prüfsumme."},
        {"a __proto__ key", [](Json& r, Json&) { r["parts"][0]["__proto__"] = Json::object(); },
         "Ungültiger Importschlüssel."},
        // Behind "mounting:" the row id holds 171 characters of the part's:
        // every longer part id is refused with that limit and the part's
        // name, also past the 180 of the row rule, so shortening as told
        // is enough.
        {"part id of 172 characters", [](Json& r, Json&) { r["parts"][0]["id"] = std::string(172, 'k'); },
         "Montageposition „Profilschiene 4,2 m“: Kennung mit höchstens 171 Zeichen erforderlich."},
        {"part id of 180 characters", [](Json& r, Json&) { r["parts"][0]["id"] = std::string(180, 'k'); },
         "Montageposition „Profilschiene 4,2 m“: Kennung mit höchstens 171 Zeichen erforderlich."},
        {"part id of 181 characters", [](Json& r, Json&) { r["parts"][0]["id"] = std::string(181, 'k'); },
         "Montageposition „Profilschiene 4,2 m“: Kennung mit höchstens 171 Zeichen erforderlich."},
        {"part id of 181 characters without a name",
         [](Json& r, Json&) {
             r["parts"][0]["id"] = std::string(181, 'k');
             // A name that is a number is not turned into text: the sentence quotes an empty name
             // and still reports the length of the id.
             r["parts"][0]["name"] = 5;
         },
         "Montageposition „“: Kennung mit höchstens 171 Zeichen erforderlich."},
        {"part id not a text", [](Json& r, Json&) { r["parts"][0]["id"] = 7; },
         "Material Kennung: Text erforderlich."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Project and response are made anew for each case, so no change carries over into the
        // next one.
        Json p = laidOutProject();
        Json response = filledResponse(p);
        // Runs after the response was filled. Setting the tilt to 35 here, for example, leaves the
        // response with the fingerprint of the old planning.
        c.change(response, p);
        // Compares the whole sentence, so a case that fails at a different check than intended is
        // noticed.
        EXPECT_EQ(refusal(p, response), c.sentence);
    }
}

TEST_F(MountingExchange, LimitsThatStillPass) {
    Json response = filledResponse(project);
    // Exactly the 1.000 characters allowed; 1001 are refused for the source in the cases above.
    response["provider"] = std::string(1000, 'p');
    // Starts at 1 because the filled template already holds one document: 1 + 49 = 50, the most
    // that is accepted. The cases above refuse 51.
    for (int i = 1; i < 50; ++i) {
        const std::string id = "beleg-" + std::to_string(i);
        // Hashing the id gives each document its own checksum.
        const std::string sha = sha256Hex(id);
        // The attachments are added after the response was filled and the read still succeeds, so
        // they are not part of the fingerprint. Each document needs an attachment with the same id
        // and checksum.
        project["handoff"]["attachments"].push_back(Json{{"id", id}, {"name", id + ".pdf"}, {"sha256", sha}});
        response["documents"].push_back(Json{{"kind", "other"}, {"attachmentId", id}, {"sha256", sha}});
    }
    // A face may come back without modules, as long as the list itself is there.
    response["roofs"][1]["modules"] = Json::array();
    // 171 characters of UTF-16 (a letter outside the BMP counts two) fill the row id to 180.
    response["parts"][0]["id"] = std::string(169, 'k') + "\xF0\x9F\x94\xA9";
    // Declared outside the lambda because sentenceOf hands back only the sentence, not the result.
    Json next;
    EXPECT_EQ(testing_support::sentenceOf([&] { next = readMountingResponse(project, response); }), "");
    EXPECT_EQ(next["mountingExchange"]["documents"].size(), 50u);
    // "mounting:" has 9 units, the letters 169 and the character outside the BMP 2, together 180.
    // In UTF-8 bytes it would be 182, so a limit counted in bytes would refuse this id. The
    // imported row comes last, hence back().
    EXPECT_EQ(utf16Length(next["materialExtras"].back()["id"].get<std::string>()), 180u);
}

}  // namespace
}  // namespace vantero
