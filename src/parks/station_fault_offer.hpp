#pragma once
// The transformer data a park station already holds, offered to the
// short-circuit study so they are not typed in twice: rating (kVA), load
// losses Pk (kW), uk (%) from the station's single-line data where given,
// and the voltage of its low-voltage side.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct StationFaultOffer {
    std::string stationId;
    // "Trafodaten von „TS1“ übernehmen: 1.000 kVA · Pk 10,50 kW · uk 6 %"
    std::string label;
    // The fault record with the station's values laid over it.
    Json fault;
};

// One offer per station of the enabled park with a rating above 0, in
// list order; empty for any other project. fault: the present fault record.
std::vector<StationFaultOffer> stationFaultOffers(const Json& project, const Json& fault);

}  // namespace vantero
