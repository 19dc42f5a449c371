// The editing operations of the hand-over screen on their own: extra
// material rows, attachment assignment with its data-sheet bindings, and
// the size text of an attachment.
#include <gtest/gtest.h>

#include "catalog/product_datasheets.hpp"
#include "document/clock.hpp"
#include "export_fixtures.hpp"
#include "exports/attachment_assignment.hpp"
#include "exports/material_extras_editing.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Keeps the project in memory and checks that each store comes back under the id handed out by
// currentProjectId(). The counter separates an accepted edit from a refused one, since a refusal
// must not reach replaceCurrentProject().
struct Host final : HandoffSectionHost {
    Json project = Json::object();
    int stores = 0;
    const Json& currentProject() const override { return project; }
    std::string currentProjectId() const override { return "p-8"; }
    void replaceCurrentProject(const Json& next, const std::string& id) override {
        EXPECT_EQ(id, "p-8");
        project = next;
        ++stores;
    }
};

// Gives a row with all its fields filled, so that a refusal in a test comes from the one thing
// that test changes.
Json row(const std::string& id, const std::string& name = "Dachhaken") {
    return Json{{"id", id},  {"kind", "mounting"}, {"name", name},     {"manufacturer", ""},
                {"sku", ""}, {"quantity", 1.0},    {"unit", "Stück"}, {"notes", ""}};
}

TEST(MaterialExtrasEditing, NewRowDefaultsAndEditsInPlace) {
    // With the clock standing still, the second newShortId() call below returns the same id as the
    // one made inside newMaterialExtraRow(). With a running clock the two could differ.
    FixedClock clock(1773576000000000LL);
    ScopedClock scoped(clock);
    const Json fresh = newMaterialExtraRow();
    EXPECT_EQ(fresh["id"], newShortId());
    EXPECT_EQ(fresh["kind"], "mounting");
    EXPECT_EQ(fresh["quantity"], 1.0);
    EXPECT_EQ(fresh["unit"], "Stück");
    EXPECT_EQ(fresh["name"], "");

    Host host;
    host.project["materialExtras"] = Json::array({row("a"), row("b"), row("c")});
    host.project["materialExtras"][1]["mountingImport"] = true;
    // Copied after the flag was set, so the edited row carries mountingImport along with the
    // fields an editor would show.
    Json edited = host.project["materialExtras"][1];
    edited["name"] = "Kabelkanal";
    // materialExtrasWithRow() only works out the new list; saveMaterialExtras() stores it. Id "b"
    // already exists, so the row is replaced at index 1 and the list stays at three rows.
    saveMaterialExtras(host, materialExtrasWithRow(host.project, edited));
    // This reference points into host.project. The next save assigns the whole project and may
    // leave it dangling, so the checks after that save index afresh.
    const Json& rows = host.project["materialExtras"];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]["id"], "b");
    EXPECT_EQ(rows[1]["name"], "Kabelkanal");
    EXPECT_EQ(rows[1]["mountingImport"], true);  // keys the editor does not show stay

    // No row has the id "d", so this one is appended and the list grows to four.
    saveMaterialExtras(host, materialExtrasWithRow(host.project, row("d")));
    EXPECT_EQ(host.project["materialExtras"].back()["id"], "d");
    // The id alone decides the match: the stored kind is "mounting", yet the row is found with
    // "Montage".
    EXPECT_EQ(findMaterialExtra(host.project, Json{{"id", "b"}, {"kind", "Montage"}})->at("name"), "Kabelkanal");
    EXPECT_FALSE(findMaterialExtra(host.project, Json{{"id", "auto-module"}}).has_value());

    // Four rows become three and "b" moves up to index 0. Edit, append and removal make the three
    // stores counted below.
    removeMaterialExtra(host, Json{{"id", "a"}});
    ASSERT_EQ(host.project["materialExtras"].size(), 3u);
    EXPECT_EQ(host.project["materialExtras"][0]["id"], "b");
    EXPECT_EQ(host.stores, 3);
}

TEST(MaterialExtrasEditing, RefusedListsLeaveTheProjectAsItWas) {
    Host host;
    host.project["materialExtras"] = Json::array();
    // Ids r0 to r299 fill the list exactly to its limit, so the row "neu" would be the 301st.
    for (int i = 0; i < 300; ++i) host.project["materialExtras"].push_back(row("r" + std::to_string(i)));
    const Json before = host.project;
    EXPECT_EQ(sentenceOf([&] { saveMaterialExtras(host, materialExtrasWithRow(host.project, row("neu"))); }),
              "Höchstens 300 zusätzliche Materialpositionen.");
    // The list keeps its 300 rows, which is still allowed; the repeated id "r0" is what gets it
    // refused.
    Json twice = before["materialExtras"];
    twice[1]["id"] = "r0";
    EXPECT_EQ(sentenceOf([&] { saveMaterialExtras(host, twice); }),
              "Materialname, Einheit und eindeutige Kennung erforderlich.");
    // Comparing the whole project also catches a change made in place, which the store counter
    // would miss.
    EXPECT_EQ(host.project, before);
    EXPECT_EQ(host.stores, 0);
}

// A plan with one catalog module whose data sheet can be bound.
struct Plan {
    Json project;
    Json catalog;
};

// The planner's moduleId names the single catalog product, which makes the module a chosen
// position. No inverter is chosen and the battery is switched off, so two bindable rows are
// expected: the module and the open inverter.
Plan moduleplan() {
    Plan p;
    p.catalog = {{"products", Json::array({Json{{"id", "mod"},
                                                {"sku", "SKU-mod"},
                                                {"name", "Modell mod"},
                                                {"manufacturer", "Hersteller"},
                                                {"category", "module"},
                                                {"electrical", {{"wp", 430}}}}})}};
    p.project = parseJson(R"({"meta": {"projectNo": "", "title": "", "customerName": "", "customerStreet": "",
        "customerCity": ""}, "system": {"moduleCount": 20, "modulePowerWp": 430}, "battery": {"enabled": false},
        "planner": {"moduleId": "mod"}})");
    return p;
}

TEST(AttachmentAssignment, BindableRowsFollowTheDataSheetProducts) {
    Plan p = moduleplan();
    const Json rows = listBindableProducts(p.project, p.catalog);
    // The module is chosen, the inverter position is still open.
    ASSERT_EQ(rows.size(), 2u) << writeJson(rows);
    EXPECT_EQ(rows[1]["positionId"], "auto-inverter");
    EXPECT_EQ(rows[1]["selected"], false);
    EXPECT_EQ(rows[0]["positionId"], "auto-module");
    const Json products = listDatasheetProducts(p.project, p.catalog);
    // Both lists must give the same key for the same product; otherwise a binding made from one
    // would look outdated to the other.
    EXPECT_EQ(rows[0]["productKey"], products[0]["bindings"][0]["productKey"]);
    EXPECT_EQ(rows[0]["name"], "Modell mod");
    EXPECT_EQ(rows[0]["selected"], true);
    // Without a chosen module the row stays in the list, but is no longer selected.
    p.project["planner"].erase("moduleId");
    EXPECT_EQ(listBindableProducts(p.project, p.catalog)[0]["selected"], false);
}

// A product state key as the data-sheet list writes it.
std::string key(const std::string& name) { return sha256Hex(name); }

TEST(AttachmentAssignment, ZuordnenKeepsOnlyCurrentBindingsOfDataSheets) {
    // The current plan as the assignment sees it: module and battery are chosen, the inverter is
    // still open. Each binding in the record below meets these rows in a different way.
    const Json rows = Json::array({Json{{"positionId", "auto-module"}, {"productKey", key("k-neu")}, {"name", "Modul"},
                                        {"selected", true}},
                                   Json{{"positionId", "auto-inverter"}, {"productKey", key("k-wr")},
                                        {"name", "Wechselrichter"}, {"selected", false}},
                                   Json{{"positionId", "auto-battery"}, {"productKey", key("k-bat")},
                                        {"name", "Speicher"}, {"selected", true}}});
    Json record = export_fixtures::attachment("blatt", 2048);
    record["productBindings"] = Json::array(
        {Json{{"positionId", "auto-module"}, {"productKey", key("k-alt")}},      // product state changed
         Json{{"positionId", "auto-inverter"}, {"productKey", key("k-wr")}},     // still open, cannot stay
         Json{{"positionId", "auto-battery"}, {"productKey", key("k-bat")}},     // current
         Json{{"positionId", "auto-optimizer"}, {"productKey", key("k-opt")}}}); // no longer planned
    // Reading the bindings does not filter them: all four come back, outdated ones included.
    // Sorting out happens when the assignment is confirmed.
    const AttachmentBindings bindings = attachmentBindingsOf(record);
    EXPECT_EQ(bindings.size(), 4u);

    // A binding survives only if a selected row has both its position and its product key. The
    // module fails on the key, the inverter on the selection and the optimizer on the missing row,
    // so one of four is left. The note loses its outer blanks and the line break.
    const Json sheet = confirmAttachmentAssignment(record, "datasheet", bindings, rows, "  Rev. 3 \n");
    EXPECT_EQ(sheet["productBindings"],
              Json::array({Json{{"positionId", "auto-battery"}, {"productKey", key("k-bat")}}}));
    EXPECT_EQ(sheet["notes"], "Rev. 3");
    EXPECT_EQ(sheet["id"], "blatt");

    // The same four bindings go in, but a category other than "datasheet" keeps none of them, not
    // even the current battery binding.
    const Json photo = confirmAttachmentAssignment(record, "photo", bindings, rows, "");
    EXPECT_EQ(photo["category"], "photo");
    EXPECT_EQ(photo["productBindings"], Json::array());

    // One character over the limit of 1,000.
    EXPECT_EQ(sentenceOf([&] { confirmAttachmentAssignment(record, "photo", {}, rows, std::string(1001, 'n')); }),
              "Projektunterlage Hinweis: Text mit höchstens 1.000 Zeichen erforderlich.");
    // A record without a category counts as "other".
    EXPECT_EQ(attachmentCategoryOf(Json{{"id", "x"}}), "other");
}

TEST(AttachmentAssignment, ListActionsOnStoredAttachments) {
    Host host;
    host.project["handoff"] = Json{{"attachments", Json::array({export_fixtures::attachment("a", 10),
                                                                export_fixtures::attachment("b", 20)})}};
    // This is a copy, so it outlives the removal of "a" further down and can then serve as an
    // attachment the project no longer has.
    Json changed = host.project["handoff"]["attachments"][0];
    changed["category"] = "photo";
    storeReassignedAttachment(host, changed);
    // Valid only until the next store, which assigns the whole project.
    const Json& stored = host.project["handoff"]["attachments"];
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["category"], "photo");

    removeAttachment(host, "a");
    ASSERT_EQ(host.project["handoff"]["attachments"].size(), 1u);
    EXPECT_EQ(host.project["handoff"]["attachments"][0]["id"], "b");
    // Reassigning replaces an existing entry and never adds one: "a" is gone, so the call is
    // refused and nothing is stored. That leaves three stores at the end: reassign, remove and
    // add.
    EXPECT_EQ(sentenceOf([&] { storeReassignedAttachment(host, changed); }), "Projektunterlage wurde nicht gefunden.");

    storeNewAttachment(host, export_fixtures::attachment("c", 30));
    EXPECT_EQ(host.project["handoff"]["attachments"].back()["id"], "c");
    EXPECT_EQ(host.stores, 3);
}

TEST(AttachmentAssignment, SizeTexts) {
    // Whole kilobytes are rounded: 1536 / 1024 = 1.5 gives "2 KB". One byte below a megabyte would
    // round to 1,024 KB, so it already reads "1,0 MB". Megabytes keep one decimal: 1572864 /
    // 1048576 = 1.5. Anything that is not a number, even the string "1024", counts as 0 bytes.
    const std::pair<Json, const char*> cases[] = {
        {0, "0 Byte"},        {1023, "1.023 Byte"},       {1024, "1 KB"},       {1536, "2 KB"},
        {1048575, "1,0 MB"},  {1048576, "1,0 MB"},       {1572864, "1,5 MB"},  {26214400, "25,0 MB"},
        {"1024", "0 Byte"},   {nullptr, "0 Byte"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(formatAttachmentSize(bytes), text) << writeJson(bytes);
}

}  // namespace
}  // namespace vantero
