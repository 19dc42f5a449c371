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

// {positionId, id, name, selected, category, productKey} of a list item.
Json buildOfferProductPosition(const Json& item, const Json& catalog);
// The same with the item's catalog article already looked up (null: none).
Json buildOfferProductPosition(const Json& item, const Json* article);

}  // namespace vantero
