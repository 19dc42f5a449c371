/*
 * Pins down the text that identifies the inputs of a variant comparison.
 * fingerprintComparisonInputs joins the job settings, one id and stamp per project, and the
 * catalog into canonical JSON. comparisonVariantStamp reduces a project to a SHA-256 value after
 * dropping three bookkeeping keys. Two equal texts therefore mean equal inputs, apart from those
 * keys.
 */
#include <gtest/gtest.h>

#include "design/combination_fingerprint.hpp"

namespace vantero {
namespace {

// Contains all three ignored keys next to real content, so that a test can alter either kind.
Json sampleProject() {
    return parseJson(R"({"schemaVersion": 20, "meta": {"title": "Haus"}, "system": {"kwp": 9.5},
                         "analysisWorkspace": {"version": 1}, "revisionInfo": {"revision": 3}})");
}

TEST(CombinationFingerprint, IsTheCanonicalTextOfJobEntriesAndCatalog) {
    const Json job = parseJson(R"({"version": 1, "budget": 0, "confirmed": true})");
    const Json catalog = parseJson(R"({"products": [{"id": "wr-1", "name": "Ü"}], "compatibilityRules": []})");
    const Json a = sampleProject();
    Json b = sampleProject();
    b["system"]["kwp"] = 12;
    // The projects are passed by pointer and must outlive the call. Their kwp values differ, 9.5
    // against 12, which gives the two entries different stamps.
    const std::string text = fingerprintComparisonInputs(job, {{"a", &a}, {"b", &b}}, catalog);
    const Json expected = {{"settings", job},
                           {"entries", Json::array({{{"id", "a"}, {"stamp", comparisonVariantStamp(a)}},
                                                    {{"id", "b"}, {"stamp", comparisonVariantStamp(b)}}})},
                           {"catalog", catalog}};
    EXPECT_EQ(text, canonicalJson(expected));
}

TEST(CombinationFingerprint, StampIgnoresOnlyTheThreeBookkeepingKeys) {
    const Json base = sampleProject();
    // Covers three kinds of difference: a changed value, a change nested deeper in the key, and a
    // key that is gone altogether.
    Json bookkeeping = base;
    bookkeeping["schemaVersion"] = 29;
    bookkeeping["analysisWorkspace"]["optimization"] = {{"budget", 5}};
    bookkeeping.erase("revisionInfo");
    EXPECT_EQ(comparisonVariantStamp(bookkeeping), comparisonVariantStamp(base));
    Json edited = base;
    edited["meta"]["title"] = "Haus 2";
    EXPECT_NE(comparisonVariantStamp(edited), comparisonVariantStamp(base));
    // Lower-case hex SHA-256 of the canonical text without those keys.
    const Json kept = parseJson(R"({"meta": {"title": "Haus"}, "system": {"kwp": 9.5}})");
    EXPECT_EQ(comparisonVariantStamp(base), sha256Hex(canonicalJson(kept)));
    EXPECT_EQ(comparisonVariantStamp(base).size(), 64u);
}

}  // namespace
}  // namespace vantero
