#pragma once
// The extra material rows of the hand-over screen: a new row's defaults,
// the list after an edit or a removal, and storing the list into the open
// project. Rows may carry keys the editor does not show; they are kept.
#include <optional>
#include <string>

#include "document/json.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handoff_store.hpp"

namespace vantero {

inline constexpr HandoffLabel kMaterialKinds[] = {
    {"mounting", "Montage"}, {"cable", "Kabel"}, {"accessory", "Zubehör"}, {"other", "Sonstiges"}};

// id from the clock, kind mounting, quantity 1.0, unit "Stück", texts "".
Json newMaterialExtraRow();

// Deep copies of the project's rows (none when missing) with row in place
// of the first one of its id, or appended when there is none.
Json materialExtrasWithRow(const Json& project, const Json& row);
// Deep copies of the project's rows whose id differs from id.
Json materialExtrasWithout(const Json& project, const std::string& id);
// The first row whose id is the position's id.
std::optional<Json> findMaterialExtra(const Json& project, const Json& position);

// Validates the whole list and replaces the project with it under the
// same id; a refused list leaves the project unchanged.
void saveMaterialExtras(HandoffSectionHost& host, const Json& rows);
// "Position entfernen": no confirmation.
void removeMaterialExtra(HandoffSectionHost& host, const Json& position);

}  // namespace vantero
