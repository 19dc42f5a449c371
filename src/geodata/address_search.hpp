#pragma once
// The planner's address search: the geocoder request, the hits inside
// Germany in `addressHits`, and the adoption of a hit as the project site
// (a fresh planner, the location, the customer address, the map moved).
#include <functional>
#include <string>

#include "document/json.hpp"

namespace vantero {

class PlannerScreenState;
class PlannerGeodataRequests;

inline constexpr const char* kAddressTooShort = "Bitte eine genauere Adresse eingeben.";
inline constexpr const char* kAddressSearching = "Adresse wird gesucht …";
inline constexpr const char* kAddressPickHit = "Treffer auswählen.";
inline constexpr const char* kAddressNoHitInGermany = "Keine Adresse in Deutschland gefunden.";
inline constexpr const char* kConfirmSiteChange = "Standort wechseln und bisherige Dachzeichnung entfernen?";
inline constexpr const char* kAddressAdoptedRoof = "Adresse übernommen. Dachfläche zeichnen oder Gebäude laden.";
inline constexpr const char* kAddressAdoptedGround =
    "Adresse übernommen. Grundstücksgrenzen zeichnen oder Geodaten importieren.";
inline constexpr double kAddressMapZoom = 20.0;

// "Adresse suchen" and submitting the address field: the trimmed
// `addressText` to the geocoder, the answer within 20 s.
void searchAddress(PlannerScreenState& state, PlannerGeodataRequests& requests);

// The question "Bitte bestätigen"; true for "Fortfahren".
using ConfirmAction = std::function<bool(const std::string& message)>;

// A tap on a hit: asks first when the planner holds roofs or obstacles,
// then adopts the hit through the guarded edit runner.
void confirmSiteChangeForAddressHit(PlannerScreenState& state, const Json& feature, const ConfirmAction& confirm);

// The hit becomes the site. Throws and changes nothing when its address
// or position is refused.
void adoptAddressHit(PlannerScreenState& state, const Json& feature);

}  // namespace vantero
