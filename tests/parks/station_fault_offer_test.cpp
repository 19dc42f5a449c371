// The station's transformer data offered to the short-circuit study.
#include <gtest/gtest.h>

#include "parks/station_fault_offer.hpp"

namespace vantero {
namespace {

// S1 carries all that an offer draws on, but in three places: rating and losses at the station, uk
// under singleLine.stationEquipment by station id, and the low-side voltage at cable ac1, which
// block G1 ties to S1. S2 has a null rating and so yields no offer.
Json parkWithStation() {
    return parseJson(R"({
      "groundPark": {"enabled": true,
        "stations": [{"id": "S1", "name": "TS1", "ratedKva": 1000, "loadLossKw": 10.5},
                     {"id": "S2", "name": "TS2", "ratedKva": null}],
        "blocks": [{"id": "G1", "name": "WRG1", "stationId": "S1", "acCableId": "ac1"}]},
      "electricalDesign": {"cables": [{"id": "ac1", "voltage": 800.0}],
        "singleLine": {"stationEquipment": {"S1": {"uk": "6 %"}}}}})");
}

TEST(StationFaultOffer, TakesRatingLossesUkAndTheLowSide) {
    // Voltage and uk start at values other than the station's (400 against 800, 0 against 6), so
    // the checks below show that both were overwritten. gridKa has no counterpart at the station
    // and must come through unchanged.
    const Json fault = parseJson(R"({"voltage": 400.0, "gridKa": 12.0, "ukPercent": 0.0})");
    const std::vector<StationFaultOffer> offers = stationFaultOffers(parkWithStation(), fault);
    ASSERT_EQ(offers.size(), 1u);  // TS2 has no rating yet
    EXPECT_EQ(offers[0].label,
              "Trafodaten von „TS1“ übernehmen: 1.000 kVA · Pk 10,50 kW · uk 6,0 % · NS-Seite 800,0 V");
    EXPECT_EQ(offers[0].fault["transformerKva"], 1000);
    EXPECT_EQ(offers[0].fault["transformerLossKw"], 10.5);
    EXPECT_EQ(offers[0].fault["ukPercent"], 6.0);
    EXPECT_EQ(offers[0].fault["voltage"], 800.0);
    EXPECT_EQ(offers[0].fault["gridKa"], 12.0);  // what was entered stays
}

TEST(StationFaultOffer, UkThatIsNoNumberStaysOpen) {
    struct Case {
        const char* name;
        const char* uk;
        bool taken;
    };
    // A unit sign and a decimal comma are accepted. Empty or worded text still leaves an offer,
    // but without the key ukPercent and with a label that says where the value is open.
    for (const Case& c : {Case{"plain", "6", true}, Case{"comma", "5,5 %", true}, Case{"empty", "", false},
                          Case{"words", "laut Datenblatt", false}}) {
        Json project = parkWithStation();
        project["electricalDesign"]["singleLine"]["stationEquipment"]["S1"]["uk"] = c.uk;
        const std::vector<StationFaultOffer> offers = stationFaultOffers(project, Json::object());
        ASSERT_EQ(offers.size(), 1u) << c.name;
        EXPECT_EQ(offers[0].fault.contains("ukPercent"), c.taken) << c.name;
        EXPECT_EQ(offers[0].label.find("uk in den Stationsangaben des Schaltplans noch offen") != std::string::npos,
                  !c.taken)
            << c.name;
    }
    // With the park switched off, even the fully rated S1 is not offered.
    Json off = parkWithStation();
    off["groundPark"]["enabled"] = false;
    EXPECT_TRUE(stationFaultOffers(off, Json::object()).empty());
}

}  // namespace
}  // namespace vantero
