/*
 * Checks which schema version raiseSchemaVersion writes into a project document, judged by the
 * features found in its JSON. A base project without any tested feature is the common start; the
 * table test lays one patch at a time over it and reads the outcome through raised(), where -1
 * means that no version was written. The other tests cover documents that already carry a version,
 * a value of the wrong shape, and predicates that answer for a single feature.
 */
#include <gtest/gtest.h>

#include "document/schema_version.hpp"

using namespace vantero;

namespace {

// The four sections exist but are empty, so a patch for one of them has an object to merge into,
// and the base alone gets no version.
Json base() { return parseJson(R"({"meta":{},"location":{},"system":{},"economics":{}})"); }

// Raises a copy, so a test can pass the same document again after changing its version. The cast
// to int hides whether the number is stored as an integer or a float.
int raised(const Json& project) {
    Json p = project;
    raiseSchemaVersion(p);
    return p.contains("schemaVersion") ? static_cast<int>(readNumber(p["schemaVersion"], -1)) : -1;
}

}  // namespace

TEST(SchemaVersion, NoFeatureLeavesDocumentUntouched) {
    Json p = base();
    raiseSchemaVersion(p);
    EXPECT_FALSE(p.contains("schemaVersion"));
    // A version that is already there survives when no feature asks for one: 7 is neither removed
    // nor lowered.
    p["schemaVersion"] = 7;
    EXPECT_EQ(raised(p), 7);
}

TEST(SchemaVersion, EachFeatureRow) {
    // A row expects the highest version that its patch needs: "ggv" alone gives 5, with an "ev"
    // inside a unit 8. Rows with -1 hold a key that must not count, such as shadingEnabled false
    // or maxDcKw placed directly under "selected". Null differs by key: maxKwp null gives no
    // version, priceReview null gives 10.
    const struct {
        const char* patch;
        int version;
    } rows[] = {
        {R"({"variant":{}})", 2},
        {R"({"location":{"weather":{}}})", 2},
        {R"({"planner":{"shadingEnabled":true}})", 2},
        {R"({"planner":{"shadingEnabled":false}})", -1},
        {R"({"planner":{"roofs":[{"manualLayout":{}}]}})", 3},
        {R"({"materialExtras":[]})", 3},
        {R"({"system":{"installationType":"balcony"}})", 4},
        {R"({"system":{"phases":1.0}})", 4},
        {R"({"battery":{"coupling":"dc"}})", 4},
        {R"({"economics":{"unpaidExport":true}})", 4},
        {R"({"phaseComparison":{"enabled":true}})", 4},
        {R"({"ggv":{}})", 5},
        {R"({"integratedStorage":{}})", 5},
        {R"({"planner":{"roofs":[{"pairAzimuth":90}]}})", 6},
        {R"({"planner":{"roofs":[{"tiltSource":"optimization"}]}})", 6},
        {R"({"planner":{"roofs":[{"mountingSettings":{"flat":{"azimuthSource":"optimization"}}}]}})", 6},
        {R"({"planner":{"roofs":[{"dormerKind":"shed"}]}})", 7},
        {R"({"planner":{"roofs":[{"parentRoofId":"a"}]}})", 7},
        {R"({"planner":{"obstacles":[{"roofId":"a"}]}})", 7},
        {R"({"ggv":{"units":[{"ev":{}}]}})", 8},
        {R"({"consumption":{"measured":{}}})", 9},
        {R"({"planner":{"maxKwp":10}})", 9},
        {R"({"planner":{"maxKwp":null}})", -1},
        {R"({"economics":{"priceReview":null}})", 10},
        {R"({"planner":{"shadingModel":"scene3d"}})", 11},
        {R"({"planner":{"layoutVersion":3}})", 11},
        {R"({"electricalDesign":{"version":1}})", 11},
        {R"({"system":{"surfaces":[{"bifacial":{}}]}})", 11},
        {R"({"planner":{"roofs":[{"bifacial":{}}]}})", 11},
        {R"({"electricalDesign":{"version":2}})", 12},
        {R"({"system":{"installationType":"ground"}})", 13},
        {R"({"groundSite":{}})", 13},
        {R"({"planner":{"roofs":[{"table":{}}]}})", 14},
        {R"({"planner":{"terrain":{}}})", 15},
        {R"({"groundPark":{}})", 16},
        {R"({"groundSite":{"agri":{}}})", 17},
        {R"({"planner":{"roofs":[{"tracker":{}}]}})", 17},
        {R"({"groundPark":{"contract":{"kind":"market"}}})", 17},
        {R"({"system":{"pvResponse":{}}})", 18},
        {R"({"analysisWorkspace":{}})", 18},
        {R"({"consumption":{"measured":{"intervalKwh":[]}}})", 18},
        {R"({"consumption":{"management":{}}})", 18},
        {R"({"electricalDesign":{"studies":{}}})", 18},
        {R"({"electricalDesign":{"cables":[{"segments":[]}]}})", 18},
        {R"({"system":{"pvResponse":{"version":2}}})", 19},
        {R"({"system":{"surfaces":[{"pvResponse":{}}]}})", 20},
        {R"({"location":{"weatherYears":{}}})", 20},
        {R"({"location":{"weather":{"version":2}}})", 20},
        {R"({"inverterRequirements":{}})", 21},
        {R"({"electricalDesign":{"backup":{}}})", 22},
        {R"({"system":{"electricalYield":{}}})", 23},
        {R"({"consumption":{"timeline":{}}})", 24},
        {R"({"ggv":{"units":[{"vehicle":{}}]}})", 24},
        {R"({"mountingExchange":{}})", 25},
        {R"({"yieldUncertainty":{}})", 26},
        {R"({"electrical":{"selected":{"devices":[{"inverter":{"electrical":{"trackers":[{"maxDcKw":5}]}}}]}}})", 27},
        {R"({"electrical":{"selected":{"inverter":{"electrical":{"maxDcKw":5}}}}})", 27},
        {R"({"electrical":{"selected":{"maxDcKw":5}}})", -1},
        {R"({"quoteRoundtrip":{}})", 28},
        {R"({"electricalDesign":{"singleLine":{"plannedGeneration":{}}}})", 29},
    };
    for (const auto& row : rows) {
        Json p = base();
        const Json patch = parseJson(row.patch);
        // Merges one level deep. {"system":{"phases":1.0}} sets one entry in the existing section,
        // while "planner", which the base lacks, is taken over whole. A patch value that is no
        // object replaces the key.
        for (const auto& [key, value] : patch.items()) {
            if (p.contains(key) && value.is_object()) {
                for (const auto& [k, v] : value.items()) p[key][k] = v;
            } else {
                p[key] = value;
            }
        }
        EXPECT_EQ(raised(p), row.version) << row.patch;
    }
}

TEST(SchemaVersion, RaisesOnlyUpward) {
    Json p = base();
    p["schemaVersion"] = 3;
    p["quoteRoundtrip"] = Json::object();
    p["variant"] = Json::object();
    // The highest need wins over the stored version and the lower feature: 3 is stored, "variant"
    // needs 2, "quoteRoundtrip" needs 28.
    EXPECT_EQ(raised(p), 28);

    Json ground = base();
    ground["system"]["installationType"] = "ground";
    // A ground installation needs 13, so the stored 29 has to stay.
    ground["schemaVersion"] = 29;
    EXPECT_EQ(raised(ground), 29);
    // A version stored as text does not hold the document back; the number 13 takes its place.
    ground["schemaVersion"] = "12";
    EXPECT_EQ(raised(ground), 13);
    ground["schemaVersion"] = 27.0;
    // Works on its own copy instead of raised(), because the int cast there would hide a rewrite
    // of 27.0 as the integer 27.
    Json kept = ground;
    raiseSchemaVersion(kept);
    EXPECT_TRUE(kept["schemaVersion"].is_number_float());  // already high enough: untouched
    // 40 lies above each version in the feature table and still must not be lowered.
    ground["schemaVersion"] = 40;
    EXPECT_EQ(raised(ground), 40);
}

TEST(SchemaVersion, WrongShapeAtTestedPlaceFailsWithoutFormatError) {
    Json p = base();
    // "roofs" is text where the feature rows have a list.
    p["planner"] = parseJson(R"({"roofs":"x"})");
    EXPECT_THROW(raiseSchemaVersion(p), std::runtime_error);
    // EXPECT_THROW also accepts types derived from std::runtime_error, so a second call tells
    // FormatError apart. Its handler stands first because handlers are tried in order.
    try {
        raiseSchemaVersion(p);
    } catch (const FormatError&) {
        ADD_FAILURE() << "must not be a format error";
    } catch (const std::runtime_error&) {
    }
}

TEST(SchemaVersion, Predicates) {
    // The two keys sit in different roofs, so the predicate for pvResponse has to look past the
    // first one.
    const Json p = parseJson(R"({"planner":{"roofs":[{"table":null},{"pvResponse":{}}]}})");
    EXPECT_TRUE(usesModuleTables(p));  // a key that exists counts, null included
    EXPECT_TRUE(usesPvResponse(p));
    EXPECT_FALSE(isGroundProject(p));
    // Text in place of the "selected" object makes this predicate answer false, without an
    // exception.
    EXPECT_FALSE(usesSeparateDcLimits(parseJson(R"({"electrical":{"selected":"x"}})")));
}
