// The material list comparison against the last hand-over and the
// "Stücklisten-Änderungen" document.
#include "exports/material_comparison.hpp"

#include <gtest/gtest.h>

#include "export_fixtures.hpp"
#include "exports/document_builders.hpp"
#include "support/format_failure.hpp"
#include "technical_pdf_fixtures.hpp"

namespace vantero {
namespace {

using export_fixtures::materialList;
using export_fixtures::reseal;
using namespace technical_pdf_fixtures;
using testing_support::sentenceOf;

// A list whose items are the given position ids, each a copy of the first item.
Json listOf(std::initializer_list<const char*> ids) {
    Json list = materialList();
    // A copy, not a reference: the next line replaces the array this item comes from.
    const Json item = list["items"][0];
    list["items"] = Json::array();
    for (const char* id : ids) {
        Json copy = item;
        copy["positionId"] = id;
        list["items"].push_back(copy);
    }
    // The summary has to agree with the items, since validation compares the two. It counts each
    // copy as automatic and none as open.
    list["summary"] = Json::object({{"positions", list["items"].size()}, {"automaticPositions", list["items"].size()},
                                    {"manualPositions", 0}, {"openQuantities", 0}});
    // Must follow the last change: the fingerprint covers the items, and a list with a stale one
    // is refused before it is compared.
    reseal(list);
    return list;
}

// Joins id and status, as in "b:removed", so that one vector comparison checks content and order
// together.
std::vector<std::string> changeIds(const Json& comparison) {
    std::vector<std::string> ids;
    for (const Json& change : comparison["changes"]) ids.push_back(change["positionId"].get<std::string>() + ":" +
                                                                    change["status"].get<std::string>());
    return ids;
}

// Goes from no baseline, to one of another project, to lists whose fingerprint is wrong. The first
// two give a normal result with a reason; only the last throws.
TEST(MaterialComparison, WithoutUsableBaseline) {
    const Json current = materialList();
    const Json none = compareMaterialLists(std::nullopt, current);
    // Compared as text, so the keys and their order are fixed too. The result keeps its full shape
    // without a baseline, with an empty change list and all counts at zero.
    EXPECT_EQ(writeJson(none), writeJson(Json::object({{"hasBaseline", false},
                                                       {"reason", kNoHandoverBaseline},
                                                       {"fromFingerprint", ""},
                                                       {"toFingerprint", current["fingerprint"]},
                                                       {"changes", Json::array()},
                                                       {"summary", Json::object({{"added", 0},
                                                                                 {"removed", 0},
                                                                                 {"changed", 0},
                                                                                 {"unchanged", 0}})}})));
    // A baseline of another project is not read, so not validated either.
    Json other = materialList();
    other["project"]["id"] = "p-99";
    other["items"] = "kaputt";
    EXPECT_EQ(compareMaterialLists(other, current)["reason"], kBaselineOfOtherProject);

    Json broken = current;
    // Changed without a new seal. The current list is validated even when there is no baseline to
    // compare it with.
    broken["items"][0]["quantity"] = 3;
    EXPECT_EQ(sentenceOf([&] { compareMaterialLists(std::nullopt, broken); }),
              "Datenfingerabdruck stimmt nicht mit der Stückliste überein.");
    Json brokenBaseline = materialList();
    // 64 lower-case hex digits have the right form, so this value fails only when it is compared
    // with the computed fingerprint.
    brokenBaseline["fingerprint"] = std::string(64, 'c');
    EXPECT_EQ(sentenceOf([&] { compareMaterialLists(brokenBaseline, current); }),
              "Datenfingerabdruck stimmt nicht mit der Stückliste überein.");
}

// Positions are matched by id, not by their place in the list. "a" is in both lists and equal, so
// it is counted as unchanged but gets no entry among the changes.
TEST(MaterialComparison, PositionsByIdInCodeUnitOrder) {
    const Json baseline = listOf({"b", "a"});
    Json current = listOf({"c", "a"});
    // Another variant of the same project is compared all the same.
    current["project"]["variant"]["id"] = "p-17-b";
    current["project"]["variant"]["name"] = "Ost-West";
    reseal(current);
    const Json result = compareMaterialLists(baseline, current);
    EXPECT_EQ(changeIds(result), (std::vector<std::string>{"b:removed", "c:added"}));
    EXPECT_EQ(result["summary"], Json::parse(R"({"added":1,"removed":1,"changed":0,"unchanged":1})"));
    EXPECT_TRUE(result["hasBaseline"].get<bool>());
    EXPECT_EQ(result["fromGeneratedAt"], baseline["generatedAt"]);
    // Index 1 is "c", because the changes are sorted by id and "b:removed" comes first.
    const Json& added = result["changes"][1];
    // An added position lists all nine compared fields as changed, as there is no earlier side to
    // compare them with.
    EXPECT_EQ(added["fields"].size(), 9u);
    EXPECT_TRUE(added["before"].is_null());
    EXPECT_EQ(added["after"]["positionId"], "c");

    // The baseline holds "b" before "a", but the result starts with "a": the order comes from the
    // ids of both lists together, not from either list.
    const Json ordered = compareMaterialLists(listOf({"b", "a"}), listOf({"c"}));
    EXPECT_EQ(changeIds(ordered), (std::vector<std::string>{"a:removed", "b:removed", "c:added"}));
}

TEST(MaterialComparison, ChangedFieldsByCanonicalValue) {
    struct Case {
        const char* name;
        const char* field;
        Json before, after;
        // The fields expected to be reported; an empty vector means the position must count as
        // unchanged.
        std::vector<std::string> fields;
    };
    // 10 and 10.0 are stored as different JSON number kinds but have the same canonical value, so
    // that row must give no change.
    const Case cases[] = {
        {"more pieces", "quantity", 10, 12, {"quantity"}},
        {"same number, other kind", "quantity", 10, 10.0, {}},
        {"new notes", "notes", "", "Vor Ort prüfen", {"notes"}},
        {"other article", "articleNumber", "SW-430", "SW-440", {"articleNumber"}},
    };
    for (const Case& c : cases) {
        Json baseline = listOf({"a"});
        Json current = listOf({"a"});
        // The field is set on both sides, so the result does not depend on the value the fixture
        // happens to have.
        baseline["items"][0][c.field] = c.before;
        current["items"][0][c.field] = c.after;
        // Both lists were changed after listOf sealed them, so both need a new fingerprint or the
        // comparison refuses them.
        reseal(baseline);
        reseal(current);
        const Json result = compareMaterialLists(baseline, current);
        // An unchanged position has no entry to look at, so the case ends before the checks on
        // changes[0].
        if (c.fields.empty()) {
            EXPECT_TRUE(result["changes"].empty()) << c.name;
            EXPECT_EQ(result["summary"]["unchanged"], 1) << c.name;
            continue;
        }
        // ASSERT, because the lines below read changes[0] and must not run on an empty array.
        ASSERT_EQ(result["changes"].size(), 1u) << c.name;
        EXPECT_EQ(result["changes"][0]["status"], "changed") << c.name;
        EXPECT_EQ(result["changes"][0]["fields"].get<std::vector<std::string>>(), c.fields) << c.name;
        EXPECT_EQ(result["changes"][0]["before"][c.field], c.before) << c.name;
    }
}

// A side is the article number, a line break and then quantity with unit. Each part has its own
// fallback, tried here one after the other on the same position.
TEST(MaterialComparison, SidesAndLabels) {
    // A null side, as an added position has for "before", becomes a dash.
    EXPECT_EQ(describeMaterialSide(Json()), "–");
    Json position = materialList()["items"][0];
    EXPECT_EQ(describeMaterialSide(position), "SW-430\n20 Stück");
    position["quantity"] = 1234.5;
    // A blank article number drops its whole line, so no empty first line is left. The quantity
    // uses German separators: 1234.5 becomes 1.234,5.
    position["articleNumber"] = " ";
    EXPECT_EQ(describeMaterialSide(position), "1.234,5 Stück");
    // Without a quantity the unit goes as well, and only "Menge offen" is left.
    position.erase("quantity");
    EXPECT_EQ(describeMaterialSide(position), "Menge offen");
    EXPECT_EQ(materialFieldLabel("quantity"), "Menge");
    EXPECT_EQ(materialFieldLabel("articleNumber"), "Art.-Nr.");
    EXPECT_EQ(materialFieldLabel("notes"), "Hinweis");
    // A field name without a label of its own is shown as it is.
    EXPECT_EQ(materialFieldLabel("colour"), "colour");
}

TEST(MaterialChangesPdf, WithoutBaselineOnlyTheNote) {
    const BerlinTime berlin;
    const Json current = materialList();
    const std::string pdf =
        buildMaterialChangesPdf(current, compareMaterialLists(std::nullopt, current), project(), fonts());
    const std::string text = pageText(pdf, 1);
    for (const char* part : {"Stücklisten-Änderungen", "Technischer Vergleich mit der zuletzt gespeicherten Übergabe.",
                             "Aktueller Stand", "Noch keine Übergabe als Vergleichsbasis gespeichert. Nach dem ersten",
                             "STÜCKLISTEN-ÄNDERUNGEN · KEINE PREISE · 02.03.2025, 09:30 Uhr"}) {
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    }
    // "Vergleichsbasis" only inside the note: no such table row.
    EXPECT_EQ(text.find("Vergleichsbasis"), text.rfind("Vergleichsbasis"));
    // Neither the counts nor the table may appear, since zeros would read like a comparison that
    // found no changes.
    EXPECT_FALSE(contains(text, "unverändert"));
    EXPECT_FALSE(contains(text, "Vorher"));
}

TEST(MaterialChangesPdf, ChangesTable) {
    const BerlinTime berlin;
    Json baseline = listOf({"a", "b"});
    // 07:00 UTC on a January day is 08:00 in Berlin, which is the time expected in the text below.
    baseline["generatedAt"] = "2025-01-10T07:00:00Z";
    reseal(baseline);
    Json current = listOf({"a", "c"});
    // "a" goes from 20 to 12 pieces, "b" is missing and "c" is new, so one table shows all three
    // kinds of change.
    current["items"][0]["quantity"] = 12;
    current["items"][1]["quantity"] = nullptr;
    // A null quantity is valid only with the status "open" and a matching openQuantities count.
    // All three have to change together, before the list is sealed again.
    current["items"][1]["quantityStatus"] = "open";
    current["summary"]["openQuantities"] = 1;
    reseal(current);
    const Json comparison = compareMaterialLists(baseline, current);
    const std::string text = pageText(buildMaterialChangesPdf(current, comparison, project(), fonts()), 1);
    // The field names of an added or removed position are looked for in three pieces, because the
    // list is broken over several lines in its cell.
    for (const char* part : {"Vergleichsbasis", "10.01.2025, 08:00 Uhr", "neu", "entfallen", "geändert", "unverändert",
                             "Status", "Vorher", "Aktuell", "Geändert", "Menge", "Entfallen", "Neu", "Menge offen",
                             "20 Stück", "12 Stück",
                             "Produkt, Kategorie,", "Hersteller, Art.-Nr., Artikel,", "Einheit, Hinweis"}) {
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    }
    // A list compared with itself has a baseline but no changes, and gets a different note from
    // the one for a missing baseline.
    Json same = compareMaterialLists(current, current);
    const std::string none = pageText(buildMaterialChangesPdf(current, same, project(), fonts()), 1);
    EXPECT_TRUE(contains(none, "Seit der letzten Übergabe wurden keine Materialdaten geändert.")) << none;
    // An object without the parts of a comparison is refused and not printed as an empty document.
    EXPECT_EQ(sentenceOf([&] { buildMaterialChangesPdf(current, Json::object(), project(), fonts()); }),
              "Stücklistenvergleich ungültig.");
}

}  // namespace
}  // namespace vantero
