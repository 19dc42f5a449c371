// Project files with sections of the wrong shape: opening refuses them with
// one German sentence, never with a library's English type error.
#include <functional>

#include <gtest/gtest.h>

#include "document/project_document.hpp"
#include "workspace/reference_data.hpp"

using namespace vantero;

namespace {

const ProjectDocumentService& service() {
    // Built on first use and kept for the whole run, so the reference data is loaded once and
    // shared by the tests.
    static const ProjectDocumentService s(
        loadReferenceData(assetsDirectory()),
        parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"","web":"","street":"","city":"","logo":""})"));
    return s;
}

// Returned by value, which gives callers their own document to damage while the shared service
// stays unchanged.
Json example() { return service().referenceData()["exampleProject"]; }

// Separates three results: opened, refused with one of the two project error types, or refused by
// something else. In the last case both flags stay false and the message still tells what was
// thrown.
struct Outcome {
    bool opened = false;
    bool german = false;  // a FormatError or a DocumentShapeError
    std::string message;
};

Outcome openOutcome(const Json& value) {
    Outcome o;
    try {
        service().openProjectDocument(value);
        o.opened = true;
    } catch (const FormatError& e) {
        o.german = true;
        o.message = e.what();
    } catch (const DocumentShapeError& e) {
        o.german = true;
        o.message = e.what();
    } catch (const std::exception& e) {
        o.message = e.what();
    }
    return o;
}

}  // namespace

TEST(OddDocuments, WrongShapesAreRefusedWithOneGermanSentence) {
    // The messages fall into three groups: a required section of the wrong type counts as missing,
    // a list place holding something else must be a list, and other places have an invalid form.
    // Paths appear with German labels, and list entries are counted from 1, so system.surfaces.0
    // is reported as Nr. 1.
    const struct Case {
        const char* name;
        const char* path;   // where the odd value goes
        const char* value;  // JSON text
        const char* message;
    } cases[] = {
        {"ground site a number", "groundSite", "1", "Projektdatei: „Freiflächen-Nachweise“ hat eine ungültige Form."},
        {"surfaces a number", "system.surfaces", "0", "Projektdatei: „Anlage › Dachflächen“ muss eine Liste sein."},
        {"surfaces an object", "system.surfaces", "{}", "Projektdatei: „Anlage › Dachflächen“ muss eine Liste sein."},
        {"surface a text", "system.surfaces.0", "\"x\"", "Projektdatei: „Anlage › Dachflächen › Nr. 1“ hat eine ungültige Form."},
        {"system a list", "system", "[]", "Projektbereich Anlage fehlt."},
        {"location a list", "location", "[1]", "Projektbereich Standort fehlt."},
        {"economics a number", "economics", "3", "Projektbereich Wirtschaftlichkeit fehlt."},
        {"planner a list", "planner", "[]", "Projektdatei: „Belegungsplanung“ hat eine ungültige Form."},
        {"planner a text", "planner", "\"x\"", "Projektdatei: „Belegungsplanung“ hat eine ungültige Form."},
        {"planner roofs a text", "planner", R"({"roofs":"x"})", "Projektdatei: „Belegungsplanung › Dachflächen“ muss eine Liste sein."},
        {"weather a list", "location.weather", "[]", "Projektdatei: „Standort › Wetterdaten“ hat eine ungültige Form."},
        {"selected a number", "electrical", R"({"selected":5})", "Projektdatei: „Stringplanung › Gewählte Auslegung“ hat eine ungültige Form."},
        {"electrical a text", "electrical", "\"x\"", "Projektdatei: „Stringplanung“ hat eine ungültige Form."},
    };
    for (const Case& c : cases) {
        Json doc = example();
        // Each case replaces one place in an otherwise valid example, so the sentence can only
        // come from that place. Values are kept as JSON text and parsed here, which lets one table
        // hold numbers, lists and objects alike.
        setValueAtPath(doc, c.path, parseJson(c.value));
        const Outcome o = openOutcome(doc);
        EXPECT_FALSE(o.opened) << c.name;
        EXPECT_TRUE(o.german) << c.name << ": " << o.message;
        EXPECT_EQ(o.message, c.message) << c.name;
    }
}

TEST(OddDocuments, NumberWhereTextBelongsGetsTheFieldRule) {
    // These sections have the right shape and only a single field has the wrong type. The exact
    // sentence is left open; what counts is that the file is refused with one of the project's own
    // error types.
    const struct Case {
        const char* name;
        const char* path;
        const char* value;
    } cases[] = {
        {"city a number", "location.city", "5"},
        {"installation type a number", "system.installationType", "3"},
        {"price basis a list", "economics.priceBasis", "[]"},
        {"price review a number", "economics.priceReview", "1"},
        {"title an object", "meta.title", "{}"},
        {"commissioning date a number", "system.commissioningDate", "2026"},
        {"lat a text", "location.lat", "\"52\""},
        {"surface name a number", "system.surfaces.0.name", "1"},
        {"horizon a text", "economics.horizon", "\"25\""},
    };
    for (const Case& c : cases) {
        Json doc = example();
        setValueAtPath(doc, c.path, parseJson(c.value));
        const Outcome o = openOutcome(doc);
        EXPECT_FALSE(o.opened) << c.name;
        EXPECT_TRUE(o.german) << c.name << ": " << o.message;
    }
}

namespace {

// Every place of the example project down to three levels, lists through
// their first entry.
void collectPaths(const Json& value, const std::string& prefix, int depth, std::vector<std::string>& out) {
    // Counting starts at 0, so paths have at most three parts: system, system.surfaces and
    // system.surfaces.0 are collected, but the fields of that surface are not.
    if (depth == 3) return;
    const auto step = [&](const std::string& key, const Json& child) {
        const std::string path = prefix.empty() ? key : prefix + "." + key;
        // The parent is recorded before its children, so whole sections are replaced as well as
        // the values inside them.
        out.push_back(path);
        collectPaths(child, path, depth + 1, out);
    };
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) step(key, child);
    } else if (value.is_array() && !value.empty()) {
        // One entry stands for its list. An empty list adds no deeper path, since there is no
        // element to visit.
        step("0", value[0]);
    }
}

}  // namespace

TEST(OddDocuments, NoMutatedShapeLeaksALibraryError) {
    // This opening runs outside the helper, so an exception here fails the test at once. Paths are
    // taken from the opened result instead of the raw example, which also covers places that
    // opening may have filled in.
    const Json base = service().openProjectDocument(example());
    std::vector<std::string> paths;
    collectPaths(base, "", 0, paths);
    // Guards against an empty pass: with few or no paths the loops below would succeed without
    // testing much.
    ASSERT_GT(paths.size(), 50u);
    const char* odd[] = {"1", "\"x\"", "[]", "{}", "true"};
    for (const std::string& path : paths) {
        for (const char* value : odd) {
            // A new copy for each value keeps changes from piling up, so a failure names the one
            // path and value that caused it.
            Json doc = base;
            setValueAtPath(doc, path, parseJson(value));
            const Outcome o = openOutcome(doc);
            // Opening is a valid result too, as some replacements fit their place, such as a text
            // put where a text belongs. Only an error of a foreign type fails.
            EXPECT_TRUE(o.opened || o.german) << path << " = " << value << ": " << o.message;
        }
    }
}
