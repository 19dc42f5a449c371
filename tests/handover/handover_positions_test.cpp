/*
 * Fixes what goes into a material list and how its rows become offer positions. Small helpers
 * supply a plain project and add a wallbox or manual rows to it. The plain list is checked first,
 * then the planned wallboxes and the installation scope, then the list that brings them together
 * in offer order, and last the product position made from a single row. The expected row counts
 * build on each other, so a new scope position shifts several of them.
 */
#include "handover/handover_positions.hpp"

#include <gtest/gtest.h>

#include "document/json.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Microseconds since 1970: 1767225600 seconds are 2026-01-01T00:00:00Z, the text expected for
// generatedAt.
constexpr std::int64_t kInstant = 1767225600LL * 1000000;

Json catalog() { return Json{{"products", Json::array()}}; }

Json project() {
    return parseJson(R"({"meta": {"projectNo": "P-1", "title": "Haus", "customerName": "Berg",
        "customerStreet": "Weg 1", "customerCity": "Kiel"},
      "system": {"moduleCount": 20, "modulePowerWp": 420}, "battery": {"enabled": false},
      "consumption": {"ev": {"enabled": false}}})");
}

// Takes the project by value, so the caller's object stays without a wallbox; the whole ev block
// is replaced.
Json withWallbox(Json p) {
    p["consumption"]["ev"] = {{"enabled", true}, {"mode", "evening"}, {"kmPerYear", 12000}, {"kwhPer100km", 18},
                              {"homeShare", 0.7}};
    return p;
}

// The ids row-0, row-1 and so on are unique, which lets a test follow single rows through sorting,
// and they stay clear of the reserved prefixes.
Json extraRows(int count) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        rows.push_back({{"id", "row-" + std::to_string(i)}, {"kind", "other"}, {"name", "Teil"}, {"sku", ""},
                        {"quantity", 1}, {"unit", "Stück"}, {"notes", ""}});
    }
    return rows;
}

TEST(MaterialList, ProjectBlockAndFingerprintIgnoreTimeAndRevision) {
    const Json a = buildMaterialList(project(), catalog(), kInstant, "p1");
    // The project names no variant, so its id serves as both variant and group id, with a default
    // name.
    EXPECT_EQ(a["project"]["variant"], (Json{{"id", "p1"}, {"groupId", "p1"}, {"name", "Ausgangsplanung"}}));
    EXPECT_FALSE(a["project"].contains("revision"));
    EXPECT_EQ(a["generatedAt"], "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(a["items"][0]["positionId"], "auto-module");
    EXPECT_EQ(a["items"][1]["quantityStatus"], "open");
    EXPECT_EQ(a["summary"]["openQuantities"], 1);

    Json saved = project();
    saved["revisionInfo"] = {{"id", 17}, {"created", "2026-01-02T10:00:00Z"}};
    // One hour later (3600000000 microseconds) and with a saved revision, the revision appears in
    // the list but the fingerprint stays. It tells changed content, such as the street below, and
    // not a new save.
    const Json b = buildMaterialList(saved, catalog(), kInstant + 3600000000LL, "p1");
    EXPECT_EQ(b["project"]["revision"]["id"], 17);
    EXPECT_EQ(a["fingerprint"], b["fingerprint"]);

    Json street = project();
    street["meta"]["customerStreet"] = "Weg 2";
    EXPECT_NE(buildMaterialList(street, catalog(), kInstant, "p1")["fingerprint"], a["fingerprint"]);

    // An id of blanks counts as missing. The next one, with 181 characters, is one above the limit
    // of 180.
    EXPECT_EQ(sentenceOf([&] { buildMaterialList(project(), catalog(), kInstant, "  "); }), "Projektkennung fehlt.");
    EXPECT_EQ(sentenceOf([&] { buildMaterialList(project(), catalog(), kInstant, std::string(181, 'p')); }),
              "Projektkennung: Text mit höchstens 180 Zeichen erforderlich.");
}

TEST(MaterialList, SortKeyIsStable) {
    Json p = project();
    p["materialExtras"] = extraRows(3);
    // The key gives manual rows 0 and the rest 1, which moves them ahead of auto-module. The three
    // manual rows tie, so row-0 to row-2 keep their order only if the sort is stable.
    const Json list = buildMaterialList(p, catalog(), kInstant, "p1", Json::array(),
                                        [](const Json& item) { return item["source"] == "manual" ? 0 : 1; });
    EXPECT_EQ(list["items"][0]["positionId"], "row-0");
    EXPECT_EQ(list["items"][2]["positionId"], "row-2");
    EXPECT_EQ(list["items"][3]["positionId"], "auto-module");
}

TEST(PlannedWallboxes, BuildingVehicleGivesOneRecord) {
    EXPECT_TRUE(listPlannedWallboxes(project()).empty());
    const Json records = listPlannedWallboxes(withWallbox(project()));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["id"], "wallbox-building");
    EXPECT_EQ(records[0]["name"], "Wallbox · Gebäude");
    EXPECT_EQ(records[0]["chargingWindowLocal"], "18:00-24:00 täglich");
    EXPECT_EQ(records[0]["timezone"], "Europe/Berlin");
}

TEST(InstallationScope, EightPositionsWithoutBatteryAndWallboxTenWithBoth) {
    const Json plain = buildInstallationScopePositions(project());
    ASSERT_EQ(plain.size(), 8u);
    EXPECT_EQ(plain[0]["id"], "quotara-installation-dc-mounting-system");
    EXPECT_EQ(plain[3]["kind"], "Montage AC");
    // The quantity is null and not 0, so code that reads these positions has to cope with a
    // missing number.
    for (const Json& p : plain) {
        EXPECT_TRUE(p["quantity"].is_null());
        EXPECT_EQ(p["unit"], "Leistung");
        EXPECT_EQ(p["origin"], "manual");
    }
    Json both = withWallbox(project());
    both["battery"]["enabled"] = true;
    // The eight basic positions, one more for the battery and one for the wallbox.
    EXPECT_EQ(buildInstallationScopePositions(both).size(), 10u);
}

TEST(MaterialListWithExtras, GroupsInOfferOrderAndCountsTheScope) {
    Json p = withWallbox(project());
    p["materialExtras"] = extraRows(1);
    // The project id comes before the time here, the reverse of buildMaterialList.
    const Json list = buildMaterialListWithExtras(p, catalog(), "p1", kInstant);
    std::vector<std::string> groups;
    for (const Json& item : list["items"]) groups.push_back(offerGroupOf(item));
    // Only the rank of the group must not fall: komponenten, dc, ac, then anything else. Rows of
    // one group may stand in any order, since equal ranks count as sorted.
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end(), [](const std::string& a, const std::string& b) {
        auto rank = [](const std::string& g) { return g == "komponenten" ? 0 : g == "dc" ? 1 : g == "ac" ? 2 : 3; };
        return rank(a) < rank(b);
    }));
    const Json& last = list["items"].back();
    EXPECT_EQ(last["positionId"], "quotara-wallbox-building");
    // The wallbox is listed as an accessory in the material list and gets the category wallbox
    // only in its offer position.
    EXPECT_EQ(last["category"], "accessory");
    EXPECT_EQ(buildOfferProductPosition(last, catalog())["category"], "wallbox");
    // One extra row, one wallbox and nine scope positions: the basic eight and the one that the
    // wallbox brings.
    EXPECT_EQ(list["summary"]["manualPositions"], 1 + 1 + 9);

    // The last argument leaves out the installation scope. rfind with start 0 returns 0 only for
    // an id that begins with the prefix.
    const Json without = buildMaterialListWithExtras(p, catalog(), "datasheets", kInstant, false);
    for (const Json& item : without["items"]) {
        EXPECT_NE(item["positionId"].get<std::string>().rfind("quotara-installation-", 0), 0u);
    }
}

TEST(MaterialListWithExtras, RefusesReservedIdsAndTooManyRows) {
    Json reserved = project();
    reserved["materialExtras"] = extraRows(1);
    reserved["materialExtras"][0]["id"] = "quotara-installation-x";
    EXPECT_EQ(sentenceOf([&] { buildMaterialListWithExtras(reserved, catalog(), "p1", kInstant); }),
              "Reservierte Montage-Positionskennung bereits vorhanden. Materialposition umbenennen.");
    // The planned wallbox takes this id itself, so a manual row of the same name would make it
    // appear twice.
    Json wallbox = withWallbox(project());
    wallbox["materialExtras"] = extraRows(1);
    wallbox["materialExtras"][0]["id"] = "quotara-wallbox-building";
    EXPECT_EQ(sentenceOf([&] { buildMaterialListWithExtras(wallbox, catalog(), "p1", kInstant); }),
              "Reservierte Wallbox-Positionskennung bereits vorhanden. Materialposition umbenennen.");
    // Battery and wallbox bring ten scope positions and one wallbox row. 290 + 11 = 301 is
    // refused, 289 + 11 = 300 is just allowed.
    Json many = withWallbox(project());
    many["battery"]["enabled"] = true;
    many["materialExtras"] = extraRows(290);
    EXPECT_EQ(sentenceOf([&] { buildMaterialListWithExtras(many, catalog(), "p1", kInstant); }),
              "Für Quotara höchstens 300 zusätzliche Positionen einschließlich Wallboxen und Montageumfang. "
              "Materialpositionen vor dem Export zusammenfassen.");
    many["materialExtras"] = extraRows(289);
    EXPECT_EQ(sentenceOf([&] { buildMaterialListWithExtras(many, catalog(), "p1", kInstant); }), "");
}

TEST(OfferProductPosition, KeyFollowsArticleDataButTheIdOnlyThePosition) {
    const Json item = {{"positionId", "auto-module"}, {"productId", "m1"}, {"manufacturer", "Sonnwerk"},
                       {"articleNumber", "S1"}, {"name", "SW"}, {"category", "module"}};
    Json cat = catalog();
    cat["products"].push_back({{"id", "m1"}, {"electrical", {{"wp", 400}}}});
    const Json a = buildOfferProductPosition(item, cat);
    // The id uses the first 24 characters of the position id's fingerprint and nothing of the
    // article, which is why renaming leaves it alone.
    EXPECT_EQ(a["id"], "product-" + fingerprint(Json("auto-module")).substr(0, 24));
    EXPECT_TRUE(a["selected"].get<bool>());
    Json renamed = item;
    renamed["name"] = "SW neu";
    EXPECT_NE(buildOfferProductPosition(renamed, cat)["productKey"], a["productKey"]);
    EXPECT_EQ(buildOfferProductPosition(renamed, cat)["id"], a["id"]);
    // Changes the catalog after the first position was built; the row is the same, so the new key
    // shows that catalog data goes into it as well.
    cat["products"][0]["electrical"]["wp"] = 410;
    EXPECT_NE(buildOfferProductPosition(item, cat)["productKey"], a["productKey"]);
    // A name of blanks still gives a position, but one that is not selected.
    Json blank = item;
    blank["name"] = "   ";
    EXPECT_FALSE(buildOfferProductPosition(blank, cat)["selected"].get<bool>());
}

}  // namespace
}  // namespace vantero
