#pragma once
// What "Kosten in Projekt übernehmen" changed besides the offer positions
// and the costs they price, worded for the snack bar that offers
// "Rückgängig": the storage switched by the offer, its capacity, coupling
// and power, costs the offer leaves at 0 €, and the confirmed or adopted
// records the adoption drops.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kCostsAdopted = "Kosten übernommen. Technische Anlagendaten separat prüfen.";

// One sentence per changed value, in the order of the form; empty when the
// adoption changed nothing but its target.
std::vector<std::string> catalogAdoptionSideChanges(const Json& before, const Json& after);

// kCostsAdopted, then the side changes.
std::string catalogAdoptionNotice(const Json& before, const Json& after);

}  // namespace vantero
