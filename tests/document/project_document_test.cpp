/*
 * Drives a ProjectDocumentService through opening, validating and creating project documents, and
 * checks how deepMergeJson combines objects. Tests of opening take a copy of the example project,
 * damage or age it, and hand it to opened(). messageOf() turns the outcome into text, so one
 * comparison covers both the wording of a refusal and the kind of exception behind it.
 */
#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "document/project_document.hpp"
#include "document/schema_version.hpp"
#include "workspace/reference_data.hpp"

using namespace vantero;

namespace {

Json companyProfile() {
    return parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"","web":"","street":"","city":"","logo":""})");
}

// Built on the first call and then shared. It is const, so a test that needs other reference data
// copies it and builds its own service.
const ProjectDocumentService& service() {
    static const ProjectDocumentService s(loadReferenceData(assetsDirectory()), companyProfile());
    return s;
}

// Returns an empty string when f throws nothing. A FormatError gives its bare sentence and other
// standard exceptions get the prefix "other: ", so expecting a sentence without the prefix also
// demands a FormatError.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "";
}

Json example() { return service().referenceData()["exampleProject"]; }

Json opened(const Json& v) { return service().openProjectDocument(v); }

}  // namespace

TEST(OpenProjectDocument, ExampleProjectOpensAndValidates) {
    const Json p = opened(example());
    EXPECT_EQ(p["installer"], companyProfile());
    EXPECT_GE(readNumber(p["schemaVersion"]), 10);
    EXPECT_TRUE(p["schemaVersion"].is_number_integer());
    // The example is a hypothetical study, so it calculates without a
    // surveyed roof; as a customer planning the strict check lists what is
    // missing, joined by " · ".
    EXPECT_EQ(messageOf([&] { service().validateProjectDocument(p, true); }), "");
    Json customer = p;
    customer["planningWorkflow"]["purpose"] = "customer";
    const std::string strict = messageOf([&] { service().validateProjectDocument(customer, true); });
    // rfind with position 0 can match only at the start, so this pins the first two entries;
    // further missing inputs may follow without failing the test.
    EXPECT_EQ(strict.rfind("Tatsächliche Dachflächen erfassen · Dachquelle und Quellenstand dokumentieren", 0), 0u)
        << strict;
}

// Where a case has two faults, the expected sentence fixes which check runs first: with economics
// erased and meta set to 1, the complaint is about meta.
TEST(OpenProjectDocument, RefusalsInOrder) {
    const struct {
        const char* name;
        std::function<Json()> make;
        const char* message;
    } cases[] = {
        {"array", [] { return parseJson("[]"); }, "Projektobjekt erwartet."},
        {"catalog kind", [] { Json v = example(); v["kind"] = "solkit.catalog"; return v; }, "Keine Vantero-Projektdatei."},
        {"version 30", [] { Json v = example(); v["schemaVersion"] = 30; return v; }, "Projektversion wird nicht unterstützt."},
        {"version 0", [] { Json v = example(); v["schemaVersion"] = 0; return v; }, "Projektversion wird nicht unterstützt."},
        {"version text", [] { Json v = example(); v["schemaVersion"] = "5"; return v; }, "Projektversion wird nicht unterstützt."},
        {"no economics", [] { Json v = example(); v.erase("economics"); return v; }, "Projektbereich Wirtschaftlichkeit fehlt."},
        {"meta first", [] { Json v = example(); v.erase("economics"); v["meta"] = 1; return v; }, "Projektbereich Projektdaten fehlt."},
        {"hostile key", [] { Json v = example(); v["meta"]["__proto__"] = 1; return v; }, "Ungültiger Importschlüssel."},
        {"null price review", [] { Json v = example(); v["economics"]["priceReview"] = nullptr; return v; }, "Preisbestätigung ungültig."},
        {"two mittel", [] {
             Json v = example();
             v["scenarios"] = service().referenceData()["scenarios"];
             v["scenarios"][0]["key"] = "mittel";
             return v;
         }, "Szenarioschlüssel ungültig."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { opened(c.make()); }), c.message) << c.name;
    }
}

TEST(OpenProjectDocument, BrokenReferenceDataIsABrokenRule) {
    const struct {
        const char* name;
        std::function<void(Json&)> change;
        const char* message;
    } cases[] = {
        {"no example project", [](Json& r) { r.erase("exampleProject"); }, "Referenzdaten ohne Beispielprojekt."},
        {"battery no object", [](Json& r) { r["exampleProject"]["battery"] = 5; }, "Vorlage: Bereich battery ungültig."},
    };
    for (const auto& c : cases) {
        Json reference = service().referenceData();
        c.change(reference);
        // The constructor runs outside messageOf, so it has to accept the damaged reference data;
        // the refusal is expected only once a document is opened.
        const ProjectDocumentService broken(std::move(reference), companyProfile());
        EXPECT_EQ(messageOf([&] { broken.openProjectDocument(example()); }), c.message) << c.name;
    }
}

TEST(OpenProjectDocument, DeepNestingAndNonFiniteNumbersAreGermanSentences) {
    Json deep = Json::array();
    for (int i = 0; i < 20; ++i) deep = Json::array({deep});
    Json v = example();
    v["meta"]["x"] = deep;
    EXPECT_EQ(messageOf([&] { opened(v); }), "Datei zu tief verschachtelt.");
    Json inf = example();
    // 1e999 is too large for a double. The parse stands outside messageOf, so it must let the
    // value through and leave the refusal to opening.
    inf["system"]["losses"] = parseJson("1e999");
    EXPECT_EQ(messageOf([&] { opened(inf); }), "Zahlen müssen endlich sein.");
}

TEST(OpenProjectDocument, OldFileMigratesByMerging) {
    Json old = example();
    old.erase("kind");
    old.erase("schemaVersion");
    old["battery"].erase("coupling");
    old["system"].erase("phases");
    old["economics"].erase("manualTariffEnabled");
    old["economics"].erase("priceReview");
    // A manual tariff without its switch counts as switched on: the 8.2 leads to
    // manualTariffEnabled being true below.
    old["economics"]["feedInTariffManual"] = 8.2;
    // With system.phases erased, the phase count is taken from the selected inverter, here 1.
    old["electrical"] = parseJson(R"({"selected":{"inverter":{"electrical":{"phases":1}}}})");
    old["system"]["commissioningDate"] = "2026-07-01";
    // Date and year disagree here, and the year of the date wins: 2026, not 2030.
    old["system"]["commissioningYear"] = 2030;
    old["offerItems"] = Json::array();
    const Json p = opened(old);
    EXPECT_EQ(p["kind"], "solkit.project");
    EXPECT_EQ(p["schemaVersion"], 10);
    EXPECT_EQ(p["battery"]["coupling"], "ac");
    EXPECT_EQ(p["system"]["phases"], 1);
    EXPECT_EQ(p["economics"]["manualTariffEnabled"], true);
    EXPECT_EQ(p["economics"]["priceReview"], "");
    EXPECT_EQ(p["system"]["commissioningYear"], 2026);
    EXPECT_TRUE(p["phaseComparison"]["singlePhaseKw"].is_number_float());
    EXPECT_EQ(readNumber(p["phaseComparison"]["singlePhaseKw"]), 8.0);
    EXPECT_EQ(p["planner"], nullptr);

    // Values the file states itself outrank the derived ones: phases stays 3 although the inverter
    // still says 1, and coupling stays dc instead of the filled-in ac.
    Json stated = old;
    stated["system"]["phases"] = 3;
    stated["battery"]["coupling"] = "dc";
    const Json q = opened(stated);
    EXPECT_EQ(q["system"]["phases"], 3);
    EXPECT_EQ(q["battery"]["coupling"], "dc");
}

TEST(OpenProjectDocument, VersionRealCountsAndInputUnchanged) {
    Json v = example();
    v["schemaVersion"] = 5.0;
    const Json before = v;
    const Json p = opened(v);
    // Compared as text because a Json integer and a Json real of equal value count as equal, which
    // would hide a version kept as a real.
    EXPECT_EQ(writeJson(p["schemaVersion"]), "10");
    EXPECT_EQ(v, before);
}

TEST(OpenProjectDocument, WrongShapeIsNotAFormatError) {
    Json v = example();
    v["electrical"] = "x";
    EXPECT_EQ(messageOf([&] { opened(v); }).rfind("other: ", 0), 0u);
}

// Object a merges: x stays, y becomes [3] as a whole, z is appended. The null for c replaces the
// object rather than deleting the key. Comparing written text also pins the key order.
TEST(DeepMerge, ObjectsKeyByKeyEverythingElseReplaces) {
    const Json base = parseJson(R"({"a":{"x":1,"y":[1,2]},"b":2,"c":{"k":1}})");
    const Json overlay = parseJson(R"({"a":{"y":[3],"z":true},"c":null,"d":"neu"})");
    EXPECT_EQ(writeJson(deepMergeJson(base, overlay)), R"({"a":{"x":1,"y":[3],"z":true},"b":2,"c":null,"d":"neu"})");
}

TEST(DeepMerge, LargeObjectsMergeKeyByKey) {
    // 100,000 keys on each side, half of them shared: the shared ones keep
    // the template's places, the others follow in the overlay's order.
    Json base = Json::object();
    Json overlay = Json::object();
    // emplace_back on the underlying member list appends without searching for an existing key,
    // which keeps building 100,000 members fast. It is right only because the keys within each
    // object are distinct.
    auto& baseMembers = base.get_ref<Json::object_t&>();
    auto& overlayMembers = overlay.get_ref<Json::object_t&>();
    for (int k = 0; k < 100'000; ++k) {
        std::string baseKey = "b";
        baseKey += std::to_string(k);
        std::string overlayKey = "b";
        overlayKey += std::to_string(2 * k);
        baseMembers.emplace_back(std::move(baseKey), Json(k));
        overlayMembers.emplace_back(std::move(overlayKey), Json::object({{"o", k}}));
    }
    const Json merged = deepMergeJson(base, overlay);
    // The overlay holds b0, b2 and so on up to b199998. The 50,000 keys below b100000 are shared,
    // so 100,000 + 100,000 - 50,000 members remain, and index 100,000 is the first key that only
    // the overlay has.
    ASSERT_EQ(merged.size(), 150'000u);
    EXPECT_EQ(merged.begin().key(), "b0");
    EXPECT_EQ(merged.begin().value(), Json::object({{"o", 0}}));
    EXPECT_EQ(std::next(merged.begin(), 1).value(), Json(1));
    EXPECT_EQ(std::next(merged.begin(), 100'000).key(), "b100000");
    EXPECT_EQ((--merged.end()).key(), "b199998");
}

TEST(CreateProjectDocument, RooftopDefaults) {
    // The count is in microseconds: 1,780,000,000 seconds after the start of 1970. The meta date
    // and the commissioning year below follow from it.
    const FixedClock clock(1'780'000'000'000'000LL);  // 2026-05-28
    const ScopedClock scope(clock);
    const Json p = service().createProjectDocument();
    EXPECT_FALSE(p.contains("browserWorkflow"));
    EXPECT_EQ(p["planningWorkflow"]["purpose"], "customer");
    EXPECT_TRUE(p["location"]["lat"].is_null());
    ASSERT_EQ(p["system"]["surfaces"].size(), 1u);
    EXPECT_EQ(p["system"]["surfaces"][0]["tilt"], 35);
    EXPECT_EQ(p["meta"]["title"], example()["meta"]["title"]);
    EXPECT_EQ(p["meta"]["customerName"], "");
    EXPECT_EQ(p["meta"]["date"], "2026-05-28");
    EXPECT_EQ(p["system"]["commissioningYear"], 2026);
    EXPECT_EQ(p["installer"], companyProfile());
    EXPECT_NO_THROW(service().validateProjectDocument(p));
    // The null latitude passes the plain check above and is refused only in strict mode, so a new
    // project is valid before its location is known.
    EXPECT_EQ(messageOf([&] { service().validateProjectDocument(p, true); }),
              "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich.");
}

TEST(CreateProjectDocument, BalconyAndUnknownKinds) {
    const Json p = service().createProjectDocument("balcony");
    EXPECT_EQ(p["system"]["installationType"], "balcony");
    EXPECT_GE(readNumber(p["schemaVersion"]), 10);
    EXPECT_NO_THROW(service().validateProjectDocument(p));
    EXPECT_EQ(messageOf([] { service().createProjectDocument("carport"); }), "Anlagenart ungültig.");
}
