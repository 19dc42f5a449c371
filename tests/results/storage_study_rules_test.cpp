// Storage size options, the acceptance of the tested sizes, and the
// choices of the combination search.
#include <gtest/gtest.h>

#include "results/storage_study_rules.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Pulls one key out of every option in list order, so a whole column can be compared at once. The
// options are const, so each of them must already hold the key.
std::vector<Json> column(const Json& options, const char* key) {
    std::vector<Json> values;
    for (const Json& o : options) values.push_back(o[key]);
    return values;
}

TEST(StorageSizeOptions, WithoutStorage) {
    // With no storage to take prices from, the cost of the three real sizes is null, meaning
    // unknown, and only the reference without storage costs a definite 0. Replacement is 0
    // throughout, as no replacement year is set.
    const Json options = defaultStorageSizeOptions(Json::object());
    EXPECT_EQ(column(options, "capacity"), (std::vector<Json>{0.0, 4.0, 8.0, 12.0}));
    EXPECT_EQ(column(options, "power"), (std::vector<Json>{0.0, 2.0, 4.0, 6.0}));
    EXPECT_EQ(column(options, "cost"), (std::vector<Json>{0, nullptr, nullptr, nullptr}));
    EXPECT_EQ(column(options, "replacementCost"), (std::vector<Json>{0, 0, 0, 0}));
}

TEST(StorageSizeOptions, ScaledFromTheStoragePrices) {
    // Prices scale per kWh of the present storage: 8000 / 10 = 800, so 4 kWh cost 3200 and 12 kWh
    // cost 9600. Replacement uses 4000 / 10 = 400 in the same way. Power follows the ratio 5 / 10,
    // giving 2 for 4 kWh.
    Json project = parseJson(R"({"battery":{"enabled":true,"usableKwh":10,"powerKw":5},
        "economics":{"investBattery":8000,"batteryReplaceYear":12,"batteryReplaceCost":4000}})");
    const Json options = defaultStorageSizeOptions(project);
    EXPECT_EQ(column(options, "power"), (std::vector<Json>{0.0, 2.0, 4.0, 6.0}));
    EXPECT_EQ(column(options, "cost"), (std::vector<Json>{0, 3200.0, 6400.0, 9600.0}));
    EXPECT_EQ(column(options, "replacementCost"), (std::vector<Json>{0, 1600.0, 3200.0, 4800.0}));

    project["battery"]["usableKwh"] = 3;
    project["economics"]["investBattery"] = 7001;
    // Checks rounding to whole amounts: 7001 / 3 × 4 = 9334.67 becomes 9335.
    EXPECT_EQ(defaultStorageSizeOptions(project)[1]["cost"], 9335.0);

    project["battery"]["enabled"] = false;  // unpriced, but a replacement year is set
    // A replacement is now planned but cannot be priced, so it is null, where a project without a
    // replacement year gets 0.
    EXPECT_EQ(column(defaultStorageSizeOptions(project), "replacementCost"),
              (std::vector<Json>{0, nullptr, nullptr, nullptr}));
}

TEST(StorageSizeOptions, SnapshotIsAnIndependentCopy) {
    Json project = parseJson(R"({"battery":{"enabled":true,"usableKwh":10}})");
    const StorageComparisonSnapshot snapshot = openStorageComparison(project, 17, "p-1");
    // Edits the live project after the snapshot was taken; the old value 10 must survive in the
    // snapshot.
    project["battery"]["usableKwh"] = 20;
    EXPECT_EQ(snapshot.project["battery"]["usableKwh"], 10);
    EXPECT_EQ(snapshot.editRevision, 17);
    EXPECT_EQ(snapshot.projectId, "p-1");
    EXPECT_EQ(snapshot.options.size(), 4u);
}

// Builds options that differ in capacity alone, with costs set to 0 so that prices are filled in
// for each size.
Json sizes(std::initializer_list<double> capacities) {
    Json options = Json::array();
    for (double c : capacities) options.push_back(Json::object({{"capacity", c}, {"cost", 0}, {"replacementCost", 0}}));
    return options;
}

TEST(StorageSizeOptions, AcceptanceRulesInOrder) {
    struct Case {
        const char* name;
        Json project;
        Json options;
        const char* message;
    };
    const Json ggv = parseJson(R"({"ggv":{"enabled":true}})");
    // Some lists break two rules and so fix the order. {0, 0, 8} also holds a duplicate, yet the
    // reference sentence is expected. A single size in a ggv project also breaks the count rule,
    // yet the ggv sentence comes first. The "4 and 4.0" list is parsed from text because sizes()
    // takes doubles and could not produce an integer next to a real; the two must count as the
    // same size.
    const Case cases[] = {
        {"default sizes", Json::object(), sizes({0, 4, 8, 12}), ""},
        {"two references", Json::object(), sizes({0, 0, 8}), "Genau eine Referenz ohne Speicher erforderlich."},
        {"no reference", Json::object(), sizes({4, 8}), "Genau eine Referenz ohne Speicher erforderlich."},
        {"8 twice", Json::object(), sizes({0, 8, 8}), "Jede Speichergröße nur einmal eingeben."},
        {"4 and 4.0", Json::object(), parseJson(R"([{"capacity":0},{"capacity":4},{"capacity":4.0}])"),
         "Jede Speichergröße nur einmal eingeben."},
        {"nine sizes", Json::object(), sizes({0, 1, 2, 3, 4, 5, 6, 7, 8}), "Zwei bis acht Speichergrößen vergleichen."},
        {"one size", Json::object(), sizes({0}), "Zwei bis acht Speichergrößen vergleichen."},
        {"ggv before count", ggv, sizes({0}), "GGV-Speichervergleich benötigt vollständige Preisannahmen."},
    };
    for (const Case& c : cases) {
        // An accepted list is expected to yield an empty sentence; the case name tells which entry
        // failed.
        EXPECT_EQ(sentenceOf([&] { requireAcceptableStorageOptions(c.project, c.options); }), c.message) << c.name;
    }
}

TEST(CombinationSearch, SuggestionsTakeTheFirstBestRow) {
    // Ties are built in: a and b share the highest npv, b and c the lowest invest, and the earlier
    // row must win each time. For the third goal b leads with 3500 against 3000, while the text
    // "x" in c must not win despite its larger pv.
    const Json rows = parseJson(R"([
        {"id":"a","npv":5000,"invest":12000,"selfUse":3000,"pv":9000},
        {"id":"b","npv":5000,"invest":11000,"selfUse":3500,"pv":8000},
        {"id":"c","npv":4000,"invest":11000,"selfUse":"x","pv":9500}])");
    const Json picks = pickCombinationSuggestions(rows);
    // Stops the test here if the list is short, since the lines below index into it.
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[0]["goal"], "Höchster Projektkapitalwert");
    EXPECT_EQ(picks[0]["id"], "a");
    EXPECT_EQ(picks[1]["id"], "b");
    EXPECT_EQ(picks[2]["id"], "b");
    // No row has self-use above zero here, one holding 0 and the other lacking the key. The pick
    // then goes to the larger pv, 9100 against 9000.
    const Json feedIn = parseJson(R"([{"id":"a","selfUse":0,"pv":9000},{"id":"b","pv":9100}])");
    EXPECT_EQ(pickCombinationSuggestions(feedIn)[2]["id"], "b");
    EXPECT_TRUE(pickCombinationSuggestions(Json::array()).empty());

    // Four rejected rows, of which the sentence quotes the first three; D is left out.
    const Json rejected = parseJson(R"([{"name":"A","reason":"zu teuer"},{"name":"B","reason":"x"},
        {"name":"C","reason":"y"},{"name":"D","reason":"z"}])");
    EXPECT_EQ(describeNoAdmissibleCombination(rejected), "Keine zulässige Kombination. A: zu teuer · B: x · C: y");
}

TEST(CombinationSearch, InverterAlternativeMustMatchExactlyOneProduct) {
    // wr-2 stands in the catalog twice, so the id does not settle which product is meant and is
    // refused with the same sentence as an unknown id.
    const Json catalog = parseJson(R"({"products":[{"id":"wr-1","name":"A"},{"id":"wr-2","name":"B"},
        {"id":"wr-2","name":"C"}]})");
    EXPECT_EQ(requireCatalogInverter(catalog, "wr-1")["name"], "A");
    const std::string missing = "Wechselrichter im Katalog nicht gefunden.";
    EXPECT_EQ(sentenceOf([&] { requireCatalogInverter(catalog, "wr-2"); }), missing);
    EXPECT_EQ(sentenceOf([&] { requireCatalogInverter(catalog, "wr-9"); }), missing);
    // A catalog without a product list gives the same sentence too, not a different error.
    EXPECT_EQ(sentenceOf([&] { requireCatalogInverter(Json::object(), "wr-1"); }), missing);
}

}  // namespace
}  // namespace vantero
