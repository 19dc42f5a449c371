/*
 * Checks the validator for additional material rows by running it on a list and comparing the
 * German sentence it refuses with; an empty sentence means the list passed. Tests start from one
 * valid row and change a single thing, so the sentence can be tied to that change. The whole list
 * is judged for size, each row for its fields, and the ids across rows.
 */
#include <string>

#include <gtest/gtest.h>

#include "document/material_extras.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

Json row(const char* id) {
    Json r = parseJson(R"({"name": "Dachhaken", "sku": "DH-1", "unit": "Stück", "notes": "",
      "manufacturer": "Halter", "kind": "mounting", "quantity": 24})");
    r["id"] = id;
    return r;
}

std::string sentenceFor(const Json& rows) {
    return sentenceOf([&] { validateMaterialExtras(rows); });
}

TEST(MaterialExtras, ListLimit) {
    EXPECT_EQ(sentenceFor(Json::array()), "");
    Json rows = Json::array();
    // The ids must differ here, because a repeated id would be refused with another sentence and
    // hide the limit.
    for (int i = 0; i < 300; ++i) {
        const std::string id = std::to_string(i);
        rows.push_back(row(id.c_str()));
    }
    EXPECT_EQ(sentenceFor(rows), "");
    rows.push_back(row("r300"));
    EXPECT_EQ(sentenceFor(rows), "Höchstens 300 zusätzliche Materialpositionen.");
    // A null in place of the list is answered with the size sentence, not with a separate one for
    // the wrong type.
    EXPECT_EQ(sentenceFor(Json()), "Höchstens 300 zusätzliche Materialpositionen.");
}

TEST(MaterialExtras, RowRules) {
    // One sentence covers a blank name, an empty unit, and an id that is empty, repeated or, like
    // auto-module, not allowed for such rows.
    const char* identity = "Materialname, Einheit und eindeutige Kennung erforderlich.";
    const struct {
        const char* key;
        Json value;  // null erases
        const char* sentence;
    } cases[] = {
        {"sku", nullptr, "Material Artikelnummer: Text mit höchstens 180 Zeichen erforderlich."},
        {"name", std::string(181, 'n'), "Material Name: Text mit höchstens 180 Zeichen erforderlich."},
        {"notes", std::string(1501, 'n'), "Material Notizen: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"notes", std::string(1500, 'n'), ""},
        {"manufacturer", nullptr, ""},
        {"manufacturer", 3, "Material Hersteller: Text erforderlich."},
        {"id", "", identity},
        {"id", "auto-module", identity},
        {"name", "  ", identity},
        {"unit", "", identity},
        {"kind", "Montage", "Materialkategorie ungültig."},
        {"kind", "cable", ""},
        {"quantity", 0, "Materialmenge: gültige Zahl von 0,001 bis 1.000.000 erforderlich."},
        {"quantity", 1000000, ""},
    };
    for (const auto& c : cases) {
        Json r = row("extra-1");
        // Erasing tests absence instead of a null value. A missing sku is refused, while a missing
        // manufacturer passes and is checked only for being text when present.
        if (c.value.is_null()) {
            r.erase(c.key);
        } else {
            r[c.key] = c.value;
        }
        EXPECT_EQ(sentenceFor(Json::array({r})), c.sentence) << c.key << " " << writeJson(c.value);
    }
    // The valid first row shows that checking goes on past it to the number in second place.
    EXPECT_EQ(sentenceFor(Json::array({row("a"), 5})), "Materialposition ungültig.");
}

TEST(MaterialExtras, IdsAreUnique) {
    EXPECT_EQ(sentenceFor(Json::array({row("a"), row("b")})), "");
    // The repeat is not next to its twin, so comparing neighbours alone would miss it.
    EXPECT_EQ(sentenceFor(Json::array({row("a"), row("b"), row("a")})),
              "Materialname, Einheit und eindeutige Kennung erforderlich.");
}

}  // namespace
}  // namespace vantero
