/*
 * Lays a station's stored equipment entries over a record of defaults, so readers find every text
 * key.
 */
#include "single_line/station_equipment.hpp"

namespace vantero {

Json readStationEquipment(const Json& project, std::string_view stationId) {
    Json record = Json::object();
    // Defaults go in first; set after the stored entries, they would overwrite them.
    record["protectionMode"] = "unknown";
    for (const StationEquipmentText& text : kStationEquipmentTexts) record[std::string(text.key)] = std::string();
    const Json& stations =
        jsonAt(jsonAt(jsonAt(project, "electricalDesign"), "singleLine"), "stationEquipment");
    const Json& stored = jsonAt(stations, stationId);
    if (stored.is_object()) assignEntries(record, stored);
    return record;
}

}  // namespace vantero
