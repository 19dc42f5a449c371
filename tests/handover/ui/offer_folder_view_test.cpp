// The offer folder view over a prepared hand-over: what it lists in which
// order, and the two choices it edits in the selection.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "handover/handover_positions.hpp"
#include "exports/ui/quotara_export_dialog.hpp"
#include "handover/ui/offer_folder_view.hpp"
#include "handover/ui/quotara_plan_export.hpp"
#include "reports/adopted_layout_fixture.hpp"
#include "reports/roof_plan_snapshot.hpp"
#include "shell/labelled_combo.hpp"
#include "support/test_application.hpp"

namespace vantero {
namespace {

// Builds the offer folder view from hand-made planning data and checks its label texts, their
// order and the selection it reports. prepared() supplies positions, offer lines and products that
// fit together by position id, and the label helpers turn a view into a list of texts, so order is
// checked by index. Two tests change the aerial image box and a meter's combo and watch the
// callback; the last puts the view into the export dialog and expects its selection as the result.
// ensureApplication() has to run before a widget is built.
void ensureApplication() { test::testApplication(); }

// A null quantity is one still open; the view shows "Menge offen" for it.
Json item(const std::string& id, const std::string& name, Json quantity, const std::string& notes = "") {
    return {{"positionId", id}, {"name", name}, {"quantity", std::move(quantity)}, {"unit", "Stück"}, {"notes", notes}};
}

Json product(const std::string& positionId, const char* status) {
    return {{"id", offerProductId(positionId)}, {"datasheet", {{"status", status}}}};
}

// Two components, one mounting article, one wallbox; no installation scope.
Json prepared(bool withInstallation = false) {
    Json items = Json::array({item("auto-module", "Modul SW 420", 20), item("auto-inverter", "WR 8", nullptr),
                              item("halter", "Halter", 4), item("quotara-wallbox-building", "Wallbox · Gebäude", 1.5)});
    // The group decides the heading a position is listed under: "dc" gives "Montage DC", "zusatz"
    // gives "Zusatzleistungen".
    Json lines = Json::array({{{"positionId", "auto-module"}, {"offerGroup", "komponenten"}},
                              {{"positionId", "auto-inverter"}, {"offerGroup", "komponenten"}},
                              {{"positionId", "halter"}, {"offerGroup", "dc"}},
                              {{"positionId", "quotara-wallbox-building"}, {"offerGroup", "zusatz"}}});
    // One product has a sheet attached, which gives the "1 Produktdatenblatt" of the summary line.
    Json products = Json::array({product("auto-module", "attached"), product("auto-inverter", "missing"),
                                 product("halter", "not_required"), product("quotara-wallbox-building", "missing")});
    if (withInstallation) {
        // Appended after the wallbox, although its group is shown before the wallbox's. Keeping
        // the input order would therefore fail the order checks.
        items.push_back(item("quotara-installation-ac-registration", "Anmeldung", nullptr, "Anmeldungen klären."));
        lines.push_back({{"positionId", "quotara-installation-ac-registration"}, {"offerGroup", "ac"}});
        products.push_back(product("quotara-installation-ac-registration", "not_required"));
    }
    Json issues = Json::array({{{"message", "Montageort zuordnen."}}, {{"message", "Mengen klären."}}});
    // The summary line follows from these parts: items.size() is 4, or 5 with the installation
    // position, and the single empty object in sheets counts as one customer report.
    return {{"planning", {{"offerLines", lines}, {"products", products}, {"openIssues", issues}, {"ggv", nullptr}}},
            {"materials", {{"items", items}, {"summary", {{"positions", items.size()}}}}},
            {"sheets", Json::array({Json::object()})}};
}

Json plainProject() { return {{"meta", {{"title", "Haus Berg"}}}}; }

// Leaves out empty labels but includes hidden ones. The order is that of the widget tree, not of
// positions on the screen, and the index comparisons rely on it.
std::vector<std::string> labelTexts(const QWidget& view) {
    std::vector<std::string> texts;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts.push_back(label->text().toStdString());
    }
    return texts;
}

// Compares whole label texts, not parts of them.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A missing text gives texts.size(), so 12 in a list of 12. On the left of EXPECT_LT that fails
// the check.
std::ptrdiff_t indexOf(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) - texts.begin();
}

TEST(OfferFolderView, ListsGroupsInOfferOrderWithTheirDatasheetState) {
    ensureApplication();
    const Json selection = {{"aerialSource", nullptr}, {"meterKinds", Json::object()}};
    OfferFolderView view(plainProject(), prepared(), selection, Json::array(), {});
    const std::vector<std::string> texts = labelTexts(view);
    EXPECT_EQ(texts[0], "Haus Berg");
    EXPECT_EQ(texts[1], "4 Positionen · 1 Kundenbericht · 1 Produktdatenblatt");
    EXPECT_TRUE(contains(texts, "20 Stück · Datenblatt zugeordnet"));
    EXPECT_TRUE(contains(texts, "Menge offen · Produkt / Datenblatt ergänzen"));
    EXPECT_TRUE(contains(texts, "4 Stück · Kein Produktdatenblatt erforderlich"));
    EXPECT_TRUE(contains(texts, "1,5 Stück · Produkt / Datenblatt ergänzen"));
    EXPECT_LT(indexOf(texts, "Komponenten"), indexOf(texts, "Modul SW 420"));
    EXPECT_LT(indexOf(texts, "WR 8"), indexOf(texts, "Montage DC"));
    EXPECT_LT(indexOf(texts, "Montage DC"), indexOf(texts, "Zusatzleistungen"));
    // A group without positions gets no heading, and a null ggv leaves out the meter part.
    EXPECT_FALSE(contains(texts, "Montage AC"));
    EXPECT_FALSE(contains(texts, "GGV-Zähler zuordnen"));
    EXPECT_TRUE(contains(texts, "Keine geografische Dachbelegung vorhanden. Für eine Dachansicht zuerst die Belegung "
                                "aus der Dachplanung übernehmen."));
    // Without a roof layout the box is not created at all; with a roof outside the known sources
    // it exists but is disabled.
    EXPECT_EQ(view.aerialCheckBox(), nullptr);
    EXPECT_EQ(view.selection(), selection);
    EXPECT_LT(indexOf(texts, "Vor Angebotserstellung klären"), indexOf(texts, "• Montageort zuordnen."));
    EXPECT_LT(indexOf(texts, "• Montageort zuordnen."), indexOf(texts, "• Mengen klären."));
    EXPECT_EQ(texts.back(), "Offene Punkte werden in der Datei mitgegeben. Der Export legt noch kein Angebot an.");

    OfferFolderView scoped(plainProject(), prepared(true), selection, Json::array(), {});
    const std::vector<std::string> withScope = labelTexts(scoped);
    EXPECT_LT(indexOf(withScope, "Montage DC"), indexOf(withScope, "Montage AC"));
    EXPECT_LT(indexOf(withScope, "Montage AC"), indexOf(withScope, "Zusatzleistungen"));
    // Notes follow on a second line of the same label, so the expected text includes the line
    // break.
    EXPECT_TRUE(contains(withScope, "Menge offen · Kein Produktdatenblatt erforderlich\nAnmeldungen klären."));
}

TEST(OfferFolderView, AerialChoiceFollowsTheSourcesAroundTheSite) {
    ensureApplication();
    const Json project = testing_support::adoptedThreeRoofProject();
    const std::optional<Json> snapshot = buildRoofPlanSnapshot(project);
    ASSERT_TRUE(snapshot.has_value());
    // The centre is latitude first, then longitude; a bbox is south, west, north, east.
    const double lat = (*snapshot)["center"][0].get<double>();
    const double lon = (*snapshot)["center"][1].get<double>();
    // With a site at 51, 7 this box spans 51 to 52 and 6 to 8, so the site lies on its south edge
    // and is found only if the limits count as inside. The other box starts at 52, 8.
    const Json onEdge = {{"id", "nrw"}, {"bbox", {lat, lon - 1, lat + 1, lon + 1}}, {"attr", "© Land NRW"}};
    const Json elsewhere = {{"id", "far"}, {"bbox", {lat + 1, lon + 1, lat + 2, lon + 2}}, {"attr", "© Fern"}};

    struct Case {
        const char* name;
        Json sources;
        Json aerialSource;
        bool enabled;
        std::string note;
    };
    // The far source comes first in the list, so simply taking the first entry would give the
    // wrong attribution.
    const Case cases[] = {
        {"site on the south edge of a box", Json::array({elsewhere, onEdge}), onEdge, true,
         "Beim Export wird das Luftbild vom hinterlegten Landesdienst geladen. © Land NRW"},
        {"outside every box", Json::array({elsewhere}), nullptr, false,
         "Für diesen Standort ist kein Luftbilddienst hinterlegt. Die Dachansicht wird als Grundriss beigefügt."},
    };
    for (const Case& c : cases) {
        // Declared before the view, whose callback writes to both.
        int calls = 0;
        Json reported;
        OfferFolderView view(project, prepared(), {{"aerialSource", c.aerialSource}, {"meterKinds", Json::object()}},
                             c.sources, [&](const Json& selection) {
                                 ++calls;
                                 reported = selection;
                             });
        QCheckBox* box = view.aerialCheckBox();
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(box->isChecked(), !c.aerialSource.is_null()) << c.name;
        EXPECT_TRUE(contains(labelTexts(view), c.note)) << c.name;
        // A disabled box ignores clicks, so the rest needs the enabled case.
        if (!c.enabled) continue;
        box->click();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reported["aerialSource"], nullptr);
        box->click();
        // Ticking again brings back the whole source record, not just its id.
        EXPECT_EQ(reported["aerialSource"], onEdge);
        EXPECT_EQ(view.selection(), reported);
    }
}

TEST(OfferFolderView, MeterKindsAreChosenPerMeter) {
    ensureApplication();
    Json hand = prepared();
    hand["planning"]["ggv"] = {{"meters", Json::array({{{"id", "u1"}, {"name", "Wohnung 1"}},
                                                       {{"id", "u2"}, {"name", "Allgemeinstrom"}}})}};
    Json reported;
    OfferFolderView view(plainProject(), hand,
                         {{"aerialSource", nullptr}, {"meterKinds", {{"u1", "dwelling"}, {"u2", "common"}}}},
                         Json::array(), [&](const Json& selection) { reported = selection; });
    const std::vector<std::string> texts = labelTexts(view);
    EXPECT_TRUE(contains(texts, "GGV-Zähler zuordnen"));
    // One combo per meter in list order, so index 1 is u2.
    ASSERT_EQ(view.meterCombos().size(), 2u);
    LabelledCombo* second = view.meterCombos()[1];
    EXPECT_EQ(second->currentValue(), "common");
    EXPECT_EQ(second->comboBox()->itemText(2), "Ladezähler");
    second->comboBox()->setCurrentIndex(2);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex(), so the test
    // emits it itself.
    emit second->comboBox()->activated(2);
    // The report holds the full map: u2 goes from common to charging, and u1 is carried along
    // unchanged.
    EXPECT_EQ(reported["meterKinds"], (Json{{"u1", "dwelling"}, {"u2", "charging"}}));

    view.resize(720, 900);
    view.grab().save(QStringLiteral("/tmp/vantero-offer-folder-view.png"));
}

TEST(OfferFolderView, InTheExportDialogItsSelectionIsWhatZipExportReturns) {
    ensureApplication();
    const Json project = testing_support::adoptedThreeRoofProject();
    const Json center = (*buildRoofPlanSnapshot(project))["center"];
    const double lat = center[0].get<double>();
    const double lon = center[1].get<double>();
    QuotaraExportInputs inputs;
    inputs.planningRecord = prepared(true);
    inputs.projectCopy = project;
    // One degree on each side puts the site inside the box. With the same source in extras, the
    // aerial box starts ticked.
    inputs.mapSources = Json::array({{{"id", "dop"}, {"bbox", {lat - 1, lon - 1, lat + 1, lon + 1}}, {"attr", "© DOP"}}});
    inputs.extras = {{"aerialSource", inputs.mapSources[0]}, {"meterKinds", Json::object()}};
    QuotaraExportDialog dialog(inputs, offerFolderViewFactory());
    // The cast gives null if the factory built another widget type, which the ASSERT reports
    // before the view is used.
    auto* view = qobject_cast<OfferFolderView*>(dialog.offerFolderView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->aerialCheckBox(), nullptr);
    EXPECT_TRUE(view->aerialCheckBox()->isChecked());
    dialog.show();
    dialog.grab().save(QStringLiteral("/tmp/vantero-quotara-export-dialog.png"));
    // Changed after the dialog was built, so the export must return the view's present selection,
    // not the extras passed in.
    view->aerialCheckBox()->click();
    dialog.exportButton()->click();
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(*dialog.result(), (Json{{"aerialSource", nullptr}, {"meterKinds", Json::object()}}));
}

}  // namespace
}  // namespace vantero
