/*
 * Checks which material lists pass validation and which sentence each broken one gives. Every test
 * starts from the valid fixture list, changes it by path and runs it through check(), where an
 * empty string means accepted. The fingerprint ties the tests together: a change to the data it
 * covers makes the stored one stale, so a list is sealed again wherever it should get past that
 * comparison. Because validation stops at its first failure, the sentences also fix the order of
 * the rules.
 */
#include <gtest/gtest.h>

#include "export_fixtures.hpp"
#include "exports/material_list.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using export_fixtures::materialList;
using testing_support::sentenceOf;

// Turns the exception into its sentence, so that valid and invalid lists can be compared in the
// same way.
std::string check(const Json& list) {
    return sentenceOf([&] { validateMaterialList(list); });
}

// Shows both sides of the border: which fields can change under the old fingerprint and which
// cannot.
TEST(MaterialList, FingerprintCoversPlanNotExportTime) {
    const Json list = materialList();
    EXPECT_EQ(check(list), "");
    Json later = list;
    // Export time, project revision and notice lie outside the fingerprint. The list is not sealed
    // again and must still pass.
    later["generatedAt"] = "2026-01-01T00:00:00.000Z";
    later["project"]["revision"] = Json::object({{"id", "13"}, {"created", ""}});
    later["notice"] = "Anderer Hinweis";
    EXPECT_EQ(computeMaterialListFingerprint(later), list["fingerprint"]);
    EXPECT_EQ(check(later), "");

    for (const char* path : {"items.0.quantity", "project.customer.street", "project.variant.name"}) {
        Json changed = list;
        // The first letter of the path picks the type of the new value: "items..." gets a number,
        // the project paths a text. Each value keeps its field valid, so only the fingerprint can
        // object.
        setValueAtPath(changed, path, path[0] == 'i' ? Json(21.0) : Json("Süd"));
        EXPECT_NE(computeMaterialListFingerprint(changed), list["fingerprint"]) << path;
        EXPECT_EQ(check(changed), "Datenfingerabdruck stimmt nicht mit der Stückliste überein.") << path;
    }
}

// Each row makes one change. Where a row is not sealed again but expects the sentence of a field,
// that rule is reached before the stale fingerprint is noticed.
TEST(MaterialList, RulesInOrder) {
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
        bool reseal;  // the change is made on a freshly sealed list
    };
    // 341 is one more than the 340 positions allowed. The ids p0 to p340 are all different, so the
    // list cannot fail for duplicate ids instead.
    Json items341 = Json::array();
    for (int k = 0; k < 341; ++k) {
        Json item = materialList()["items"][0];
        item["positionId"] = std::string("p").append(std::to_string(k));
        items341.push_back(item);
    }
    // Several rows depend on the fixture: position 0 has a quantity, while position 1 is open
    // without one. Giving position 1 the quantity 3.0, or marking position 0 as open, breaks the
    // match between quantity and status. Setting openQuantities to 0 contradicts the one open
    // position. Limits are tried at the edge, as with notes of 1500 and 1501 characters, and a
    // count may be written 2.0 but not 1.5.
    const Case cases[] = {
        {"format", "vantero.materials", "Stücklistenformat wird nicht unterstützt.", false},
        {"formatVersion", 2, "Stücklistenformat wird nicht unterstützt.", false},
        {"generatedAt", std::string(41, '2'), "Exportzeitpunkt: Text mit höchstens 40 Zeichen erforderlich.", false},
        {"generatedAt", "gestern", "Exportzeitpunkt ungültig.", false},
        {"fingerprint", std::string(65, 'a'), "Datenfingerabdruck: Text mit höchstens 64 Zeichen erforderlich.", false},
        {"fingerprint", std::string(64, 'F'), "Datenfingerabdruck ungültig.", false},
        {"extra", 1, "Stückliste enthält unbekannte Felder.", false},
        {"project", "p-17", "Projektangaben fehlen.", false},
        {"project.price", 1, "Projektangaben enthalten unbekannte Felder.", false},
        {"project.number", 2025, "Stückliste Projekt Nummer: Text erforderlich.", false},
        {"project.id", "", "Projektkennung fehlt.", true},
        {"project.customer", nullptr, "Kundenangaben fehlen.", false},
        {"project.customer.phone", "0228", "Kundenangaben enthalten unbekannte Felder.", false},
        {"project.customer.city", std::string(501, 'c'),
         "Stückliste Kunde PLZ und Ort: Text mit höchstens 500 Zeichen erforderlich.", false},
        {"project.variant", Json::array(), "Variantenangaben fehlen.", false},
        {"project.variant.groupId", "", "Variantenkennung und -name fehlen.", true},
        {"project.variant.name", std::string(181, 'v'),
         "Stückliste Variante Name: Text mit höchstens 180 Zeichen erforderlich.", false},
        {"project.revision", "12", "Projektstand ungültig.", false},
        {"project.revision.id", 1.5, "Projektstand enthält unbekannte Felder.", false},
        {"project.revision.by", "A", "Projektstand enthält unbekannte Felder.", false},
        {"project.revision.created", nullptr,
         "Zeitpunkt des Projektstands: Text mit höchstens 80 Zeichen erforderlich.", false},
        {"project.revision", nullptr, "", false},
        {"items", Json::array(), "Stücklistenpositionen ungültig.", false},
        {"items", items341, "Stücklistenpositionen ungültig.", false},
        {"items.1", "Kabelkanal", "Stücklistenposition ungültig.", false},
        {"items.1.price", 3, "Stücklistenposition enthält unbekannte Felder.", false},
        {"items.1.manufacturer", nullptr, "Stückliste Hersteller: Text mit höchstens 180 Zeichen erforderlich.", false},
        {"items.1.notes", std::string(1501, 'n'), "Stückliste Notizen: Text mit höchstens 1.500 Zeichen erforderlich.", false},
        {"items.1.notes", std::string(1500, 'n'), "", true},
        {"items.1.positionId", "module", "Stücklistenpositionen benötigen eindeutige Kennungen.", false},
        {"items.1.source", "import", "Herkunft der Stücklistenposition ungültig.", false},
        {"items.1.quantity", 3.0, "Mengenstatus der Stücklistenposition ungültig.", false},
        {"items.0.quantityStatus", "open", "Mengenstatus der Stücklistenposition ungültig.", false},
        {"items.0.quantity", 0, "Stücklistenmenge: gültige Zahl von 0,001 bis 1.000.000 erforderlich.", false},
        {"items.0.name", "   ", "Kategorie, Artikel und Einheit der Stücklistenposition fehlen.", false},
        {"items.0.categoryLabel", "", "Kategorie, Artikel und Einheit der Stücklistenposition fehlen.", false},
        {"summary", nullptr, "Stücklistenzusammenfassung fehlt.", false},
        {"summary.total", 2, "Stücklistenzusammenfassung enthält unbekannte Felder.", false},
        {"summary.automaticPositions", 1.5,
         "Stücklistenzusammenfassung automaticPositions: gültige Zahl von 0 bis 340 erforderlich.", false},
        {"summary.openQuantities", 0, "Stücklistenzusammenfassung stimmt nicht mit den Positionen überein.", false},
        {"summary.positions", 2.0, "", false},
        {"notice", std::string(501, 'h'), "Stücklistenhinweis: Text mit höchstens 500 Zeichen erforderlich.", false},
    };
    for (const Case& c : cases) {
        // A fresh list for each row, as two changes in one list would hide which rule answered.
        Json list = materialList();
        setValueAtPath(list, c.path, c.value);
        // Only after the change, because the fingerprint is computed from the changed data.
        if (c.reseal) export_fixtures::reseal(list);
        EXPECT_EQ(check(list), c.sentence) << c.path << " = " << writeJson(c.value);
    }
    // A missing quantity counts the same as null for an open position. This stands outside the
    // table because the table can only set values, not remove a key.
    Json withoutQuantity = materialList();
    withoutQuantity["items"][1].erase("quantity");
    export_fixtures::reseal(withoutQuantity);
    EXPECT_EQ(check(withoutQuantity), "");
}

}  // namespace
}  // namespace vantero
