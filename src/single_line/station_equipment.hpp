#pragma once
// The equipment texts of one transformer station of a ground park
// (electricalDesign.singleLine.stationEquipment), shared by the park model,
// the station sheets and the station equipment editor.
#include <string_view>

#include "document/json.hpp"

namespace vantero {

struct StationEquipmentText {
    std::string_view key;
    std::string_view label;
};
// The seven station texts in record order, with their field labels.
inline constexpr StationEquipmentText kStationEquipmentTexts[] = {
    {"ratio", "Bemessungsspannungen MS / NS"},
    {"vectorGroup", "Schaltgruppe"},
    {"uk", "Kurzschlussspannung uk · Datenblattangabe"},
    {"protection", "MS-Trafoabgang · Gerät / Bemessung"},
    {"relay", "Trafoschutz · Gerät / Einstellwerte"},
    {"lvProtection", "NS-Hauptschalter · Gerät / Bemessung"},
    {"earthing", "Erdung / Verriegelung · Nachweis"},
};

// A new object: protectionMode "unknown" and every text empty, with the
// station's stored record laid over them when it is an object (its keys in
// its order; further keys are kept).
Json readStationEquipment(const Json& project, std::string_view stationId);

}  // namespace vantero
