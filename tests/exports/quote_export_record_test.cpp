/*
 * Checks how recording a quote export adds a reference to quoteRoundtrip.exports and returns the
 * new project, leaving the one passed in unchanged. Small helpers make the planning record and the
 * project, and the second test chains calls by feeding each returned project into the next. The
 * list runs from oldest to newest, holds at most thirty entries and must still pass
 * validateQuoteRoundtrip.
 */
#include <gtest/gtest.h>

#include "exports/quote_export_record.hpp"
#include "handover/quote_roundtrip.hpp"

namespace vantero {
namespace {

// The id is spliced into the raw JSON text without escaping, so it must not hold quotes or
// backslashes.
Json planningRecord(const std::string& exportId) {
    return parseJson(R"({"source": {"application": "Vantero", "projectId": "p-1", "variantId": "v-1",
                         "revisionId": "r-7", "edition": "standard"}, "exportId": ")" +
                     exportId + R"(", "positions": []})");
}

Json project() { return parseJson(R"({"schemaVersion": 20, "meta": {"title": "Haus Berg"}})"); }

std::vector<std::string> exportIds(const Json& p) {
    std::vector<std::string> ids;
    for (const Json& r : p["quoteRoundtrip"]["exports"]) ids.push_back(r["exportId"].get<std::string>());
    return ids;
}

TEST(RecordQuoteExport, StoresTheReferenceAndStampOfTheExportedProject) {
    const Json open = project();
    Json calculated = project();
    // Makes the calculated project differ from the open one, so the fingerprint shows which of the
    // two was stamped.
    calculated["system"] = Json::object({{"moduleCount", 20}});
    const Json aerial = Json::object({{"id", "esri"}, {"name", "Luftbild"}});
    const Json next = recordQuoteExport(open, planningRecord("e-1"), &aerial, &calculated);

    EXPECT_FALSE(open.contains("quoteRoundtrip"));
    // The helper's project starts at schema 20; recording the export raises it.
    EXPECT_EQ(next["schemaVersion"], 28);
    const Json& record = next["quoteRoundtrip"]["exports"].at(0);
    // Compares the whole record, so a surplus key fails as well as a missing one.
    EXPECT_EQ(canonicalJson(record),
              canonicalJson(Json::object({{"application", "Vantero"},
                                          {"projectId", "p-1"},
                                          {"variantId", "v-1"},
                                          {"revisionId", "r-7"},
                                          {"edition", "standard"},
                                          {"exportId", "e-1"},
                                          {"technicalSha256", computeTechnicalFingerprint(calculated)},
                                          {"aerialSource", aerial}})));
    EXPECT_NO_THROW(validateQuoteRoundtrip(next));

    // Without a calculated project the fingerprint comes from the open one, and without an aerial
    // source the key is left out and not stored as null.
    const Json plain = recordQuoteExport(open, planningRecord("e-2"), nullptr, nullptr);
    const Json& second = plain["quoteRoundtrip"]["exports"].at(0);
    EXPECT_EQ(second["technicalSha256"], computeTechnicalFingerprint(open));
    EXPECT_FALSE(second.contains("aerialSource"));
}

TEST(RecordQuoteExport, KeepsTheNewestThirtyAndMovesARepeatedExportToTheEnd) {
    Json p = project();
    for (int i = 1; i <= 30; ++i) p = recordQuoteExport(p, planningRecord("e-" + std::to_string(i)), nullptr, nullptr);
    ASSERT_EQ(exportIds(p).size(), 30u);

    // One more than the list holds: e-1 drops out, and e-2 to e-31 remain.
    const Json thirtyFirst = recordQuoteExport(p, planningRecord("e-31"), nullptr, nullptr);
    std::vector<std::string> ids = exportIds(thirtyFirst);
    ASSERT_EQ(ids.size(), 30u);
    EXPECT_EQ(ids.front(), "e-2");
    EXPECT_EQ(ids.back(), "e-31");

    // e-5 is already in the full list. Its old entry goes and the new one is appended, so the
    // count stays at thirty and e-2 is not pushed out.
    const Json again = recordQuoteExport(thirtyFirst, planningRecord("e-5"), nullptr, nullptr);
    ids = exportIds(again);
    ASSERT_EQ(ids.size(), 30u);
    EXPECT_EQ(ids.front(), "e-2");
    EXPECT_EQ(ids.back(), "e-5");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "e-5"), 1);
    EXPECT_NO_THROW(validateQuoteRoundtrip(again));
}

}  // namespace
}  // namespace vantero
