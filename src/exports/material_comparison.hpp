#pragma once
// What changed in the material since the last hand-over: the current
// material list compared with the stored baseline (`lastTransfer`),
// position by position, on nine fields.
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kNoHandoverBaseline = "Noch keine Übergabe als Vergleichsbasis gespeichert.";
inline constexpr const char* kBaselineOfOtherProject =
    "Die gespeicherte Vergleichsbasis gehört zu einer anderen Projektkennung.";

// The compared fields of a position, in their fixed order.
inline constexpr const char* kComparedMaterialFields[] = {"productId", "category",       "manufacturer",
                                                          "articleNumber", "name",     "quantity",
                                                          "quantityStatus", "unit",    "notes"};

// {hasBaseline, reason, fromFingerprint, toFingerprint, [fromGeneratedAt,
// toGeneratedAt,] changes, summary}. Validates the current list and a
// baseline of the same project id; throws their messages.
Json compareMaterialLists(const std::optional<Json>& baseline, const Json& current);

// The lines of a "Vorher" or "Aktuell" cell: article number, then quantity
// and unit; "–" for no position.
std::string describeMaterialSide(const Json& position);
// "Menge" for quantity and so on; other names unchanged.
std::string materialFieldLabel(const std::string& field);

}  // namespace vantero
