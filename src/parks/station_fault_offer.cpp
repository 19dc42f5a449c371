/*
 * Turns the data of each rated park station into a ready fault record and a label that names the
 * values taken. The present record is copied and overlaid field by field, so a value the station
 * cannot give leaves the record's own value in place. uk comes as text from the single-line data,
 * the voltage by way of the station's first group and its AC cable.
 */
#include "parks/station_fault_offer.hpp"

#include "consumption/german_number_input.hpp"
#include "document/figure_text.hpp"
#include "document/trim_text.hpp"
#include "single_line/station_equipment.hpp"

namespace vantero {

namespace {

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The empty list is static so that the returned reference stays valid after the call.
const Json& listAt(const Json& object, std::string_view key) {
    static const Json kEmpty = Json::array();
    const Json& value = jsonAt(object, key);
    return value.is_array() ? value : kEmpty;
}

// uk as the single-line data write it ("6", "6 %", "6,0 %"); nothing for
// any other text.
std::optional<double> ukPercentOf(const Json& equipment) {
    const std::string stored = textOf(jsonAt(equipment, "uk"));
    std::string_view text = trimWhitespace(stored);
    // Trimmed again once the sign is cut off, so "6 %" becomes "6 " and then "6".
    if (!text.empty() && text.back() == '%') text = trimWhitespace(text.substr(0, text.size() - 1));
    const std::optional<double> uk = parseGermanNumber(text);
    // The negated comparison also turns away NaN; 100 itself still passes.
    if (!uk || !(*uk > 0.0) || *uk > 100.0) return std::nullopt;
    return uk;
}

// The low-voltage side: the voltage of the AC line of the station's first group.
double lowSideVoltage(const Json& project, const std::string& stationId) {
    const Json& park = jsonAt(project, "groundPark");
    for (const Json& group : listAt(park, "blocks")) {
        if (textOf(jsonAt(group, "stationId")) != stationId) continue;
        const std::string cableId = textOf(jsonAt(group, "acCableId"));
        for (const Json& cable : listAt(jsonAt(project, "electricalDesign"), "cables")) {
            if (!cableId.empty() && textOf(jsonAt(cable, "id")) == cableId) return readNumber(jsonAt(cable, "voltage"));
        }
        // The station's first group decides: when its cable is not found, later groups are not
        // tried and 0 stands for unknown.
        return 0.0;
    }
    return 0.0;
}

}  // namespace

std::vector<StationFaultOffer> stationFaultOffers(const Json& project, const Json& fault) {
    const Json& park = jsonAt(project, "groundPark");
    if (jsonAt(park, "enabled") != Json(true)) return {};
    std::vector<StationFaultOffer> offers;
    for (const Json& station : listAt(park, "stations")) {
        const double kva = readNumber(jsonAt(station, "ratedKva"));
        if (!(kva > 0.0)) continue;
        const std::string id = textOf(jsonAt(station, "id"));
        StationFaultOffer offer;
        offer.stationId = id;
        offer.fault = fault.is_object() ? fault : Json::object();
        offer.fault["transformerKva"] = kva;
        std::string label = "Trafodaten von „" + textOf(jsonAt(station, "name")) + "“ übernehmen: " +
                            figureWithUnit(kva, Figure::ApparentPowerKva);
        const Json& pk = jsonAt(station, "loadLossKw");
        if (pk.is_number()) {
            offer.fault["transformerLossKw"] = readNumber(pk);
            label += " · Pk " + figureWithUnit(readNumber(pk), Figure::PowerKw);
        }
        if (const std::optional<double> uk = ukPercentOf(readStationEquipment(project, id))) {
            offer.fault["ukPercent"] = *uk;
            label += " · uk " + figureWithUnit(*uk, Figure::Percent);
        } else {
            label += " · uk in den Stationsangaben des Schaltplans noch offen";
        }
        const double voltage = lowSideVoltage(project, id);
        // Only a voltage up to 1000 V is laid over the record; 0 for unknown or a higher value
        // leaves the voltage already entered, and the label does not mention it.
        if (voltage > 0.0 && voltage <= 1000.0) {
            offer.fault["voltage"] = voltage;
            label += " · NS-Seite " + figureWithUnit(voltage, Figure::Voltage);
        }
        offer.label = std::move(label);
        offers.push_back(std::move(offer));
    }
    return offers;
}

}  // namespace vantero
