/*
 * Builds the valid records that the export tests start from: a sealed material list and a project
 * attachment. A test changes a copy and calls reseal when the change is meant to pass, or leaves
 * the old fingerprint in place to provoke a mismatch.
 */
#include "export_fixtures.hpp"

#include "exports/material_list.hpp"

namespace vantero::export_fixtures {

Json materialList() {
    // The summary has to agree with the items: one planned and one manual position, the latter
    // open with a null quantity. Whoever adds an item here must adjust the counts as well.
    Json list = parseJson(R"({
      "format": "vantero.material-list", "formatVersion": 1,
      "project": {"id": "p-17", "number": "2025-041", "title": "PV Haus Berg",
                  "customer": {"name": "Familie Berg", "street": "Lindenweg 3", "city": "Bonn"},
                  "variant": {"id": "p-17", "groupId": "p-17", "name": "Ausgangsplanung"},
                  "revision": {"id": 12, "created": "2025-03-01T10:00:00.000Z"}},
      "items": [
        {"positionId": "module", "source": "planning", "productId": "art-1", "category": "module",
         "categoryLabel": "PV-Module", "manufacturer": "Sonnwerk", "articleNumber": "SW-430", "name": "SW 430 Glas-Glas",
         "quantity": 20.0, "quantityStatus": "defined", "unit": "Stück", "notes": ""},
        {"positionId": "manual-1", "source": "manual", "productId": "", "category": "other",
         "categoryLabel": "Sonstiges", "manufacturer": "", "articleNumber": "", "name": "Kabelkanal",
         "quantity": null, "quantityStatus": "open", "unit": "m", "notes": "Länge vor Ort messen"}],
      "generatedAt": "2025-03-02T08:30:00.123Z",
      "fingerprint": "",
      "summary": {"positions": 2, "automaticPositions": 1, "manualPositions": 1, "openQuantities": 1},
      "notice": "Technische Übergabe-Stückliste ohne Preise und Angebotslogik. Mengen und Artikel vor der Weiterverwendung prüfen."
    })");
    // The text above leaves the fingerprint empty, so it is computed once the rest is complete.
    reseal(list);
    return list;
}

void reseal(Json& list) { list["fingerprint"] = computeMaterialListFingerprint(list); }

// The checksum is that of the id, not of a file, which gives a well-formed value that differs from
// one id to the next.
Json attachment(const std::string& id, double size) {
    return Json::object({{"id", id},
                         {"name", id + ".pdf"},
                         {"path", "/daten/project-attachments/" + id},
                         {"category", "datasheet"},
                         {"sha256", sha256Hex(id)},
                         {"addedAt", "2025-03-02T08:30:00.123Z"},
                         {"size", size}});
}

}  // namespace vantero::export_fixtures
