#pragma once
// The material list of a hand-over and its quoting-tool variant (planned
// wallboxes, the fixed installation scope, offer-group order), and the
// hand-over product of a position whose key binds a data sheet to exactly
// the product state it was assigned for.
#include <cstdint>
#include <functional>
#include <string>

#include "document/json.hpp"

namespace vantero {

// The shared-supply units when ggv.enabled is true, else none.
Json listSharedSupplyUnits(const Json& project);
// One record per unit with an enabled vehicle, in unit order.
Json listPlannedWallboxes(const Json& project);

using MaterialSortKey = std::function<int(const Json& item)>;
// The material list document of the plan; validated before it is returned.
Json buildMaterialList(const Json& project, const Json& catalog, std::int64_t generatedAtMicros,
                       const std::string& projectId, const Json& extraPositions = Json::array(),
                       const MaterialSortKey& sortKey = {});

Json buildInstallationScopePositions(const Json& project);
// "komponenten", "dc", "ac" or "zusatz".
std::string offerGroupOf(const Json& item);
Json buildMaterialListWithExtras(const Json& project, const Json& catalog, const std::string& projectId,
                                 std::int64_t generatedAtMicros, bool includeInstallation = true);

// "product-" and the first 24 hex digits of fingerprintJson of the
// position id taken as a JSON text: the same on every run and machine.
std::string offerProductId(const std::string& positionId);

// {positionId, id, name, selected, category, productKey} of a list item.
Json buildOfferProductPosition(const Json& item, const Json& catalog);
// The same with the item's catalog article already looked up (null: none).
Json buildOfferProductPosition(const Json& item, const Json* article);

// The data-sheet documents {documentId, attachment, productIds} with their
// `title` ("Datenblatt Modul 1") and archive `path`
// ("datasheets/Datenblatt-Modul-1.pdf"); products are the planning record's
// product entries, of which `id` and `category` are read.
Json buildDatasheetSheets(const Json& documents, const Json& products);

}  // namespace vantero
