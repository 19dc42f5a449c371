#pragma once
// A roof layout adopted with the sample module, and inverter articles built
// from the sample, for the design search, the adoption and the backup tests.
#include <string>
#include <vector>

#include "catalog_samples.hpp"

namespace vantero::design_fixtures {

// Pitched south faces of the given module counts, rows of ten, with the
// matching system surfaces and module count.
inline Json designProject(const std::vector<int>& faceCounts) {
    Json project = parseJson(R"({"planner": {"version": 1}, "roof": {"spec": {"w": 1.134, "h": 1.762, "wp": 400},
      "surfaces": []}, "system": {"modulePowerWp": 400, "inverterKw": 0, "phases": 3, "surfaces": []}})");
    int total = 0;
    for (std::size_t f = 0; f < faceCounts.size(); ++f) {
        Json modules = Json::array();
        for (int i = 0; i < faceCounts[f]; ++i) {
            modules.push_back(Json::array({1.2 * (i % 10), 1.8 * (i / 10), 1.134, 1.762}));
        }
        project["roof"]["surfaces"].push_back(
            Json::object({{"mounting", "pitched"}, {"tilt", 30}, {"azimuth", 0.0}, {"modules", modules}}));
        project["system"]["surfaces"].push_back(Json::object({{"name", "Dach " + std::to_string(f + 1)},
                                                              {"modules", faceCounts[f]},
                                                              {"tilt", 30},
                                                              {"azimuth", 0.0},
                                                              {"kwp", faceCounts[f] * 0.4}}));
        total += faceCounts[f];
    }
    project["system"]["moduleCount"] = total;
    return project;
}

inline Json releasedModule() { return samples::released(samples::moduleArticle()); }

// The sample inverter under another id and name, changed and released.
template <typename Change>
Json inverterVariant(const std::string& id, Change change) {
    Json article = samples::inverterArticle();
    article["id"] = id;
    article["sku"] = "SKU-" + id;
    article["name"] = "Gerät " + id;
    change(article);
    return samples::released(article);
}
inline Json inverterVariant(const std::string& id) {
    return inverterVariant(id, [](Json&) {});
}

// Six trackers that each take one string of 1 to 10 modules (4 kWp): a
// layout of many small faces needs one tracker per face.
inline Json sixSingleStringTrackers(const std::string& id, double maxPvKw) {
    return inverterVariant(id, [maxPvKw](Json& a) {
        Json& e = a["electrical"];
        e["acKw"] = 30.0;
        e["maxPvKw"] = maxPvKw;
        e["startVoltage"] = 30;
        Json tracker = e["trackers"][0];
        tracker["minV"] = 30;
        tracker["maxV"] = 470;  // ten modules at -15 °C
        tracker["maxPvKw"] = 4.0;
        e["trackers"] = Json::array();
        for (int t = 0; t < 6; ++t) e["trackers"].push_back(tracker);
    });
}

// Reviewed island-operation data of a device that serves both wishes.
inline Json backupData(double continuousKw) {
    Json b = parseJson(R"({"mode": "backup", "phases": 3, "reviewed": true, "requiresBattery": false,
      "source": "Handbuch Inselbetrieb", "checkedAt": "2026-02-01"})");
    b["continuousKw"] = continuousKw;
    b["continuousKva"] = continuousKw;
    return b;
}

}  // namespace vantero::design_fixtures
