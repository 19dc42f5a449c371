/*
 * Carries data from the park into a route study and its result back into the project. The park's
 * stations and blocks first fill the study input; after the study has run, adoption compares the
 * result's project stamp with the current project and then writes the courses into a copy. All
 * refusals are exceptions, so a half-changed copy never reaches the caller.
 */
#include "parks/route_study_adoption.hpp"

#include <set>

#include "document/clock.hpp"
#include "results/planning_stamp.hpp"

namespace vantero {
namespace {

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The one entry of list with the id, or null when there is none or more.
Json* findOnly(Json& list, const Json& id) {
    Json* found = nullptr;
    if (!list.is_array()) return nullptr;
    for (Json& entry : list) {
        if (jsonAt(entry, "id") != id) continue;
        // A second match makes the id ambiguous, so neither entry is returned.
        if (found) return nullptr;
        found = &entry;
    }
    return found;
}

}  // namespace

// Changes as soon as either the project's planning stamp or the input's canonical text does, so an
// edit to the input alone also outdates a result.
std::string computeRouteStudyStamp(const Json& project, const Json& input) {
    return computePlanningStamp(project) + canonicalJson(input);
}

// Replaces both lists completely, so nodes and fixed costs entered earlier are lost. Powers are
// derived: 8 units of 250 kW give a block of 2000 kW.
Json routeStudyInputWithPark(const Json& input, const Json& groundPark) {
    Json copy = input;
    Json stations = Json::array();
    for (const Json& station : jsonAt(groundPark, "stations")) {
        stations.push_back(Json::object(
            {{"id", jsonAt(station, "id")},
             {"node", ""},
             {"capacityKw", readNumber(jsonAt(station, "ratedKva")) * readNumber(jsonAt(station, "powerFactor"))},
             {"fixedEuro", nullptr}}));
    }
    Json blocks = Json::array();
    for (const Json& group : jsonAt(groundPark, "blocks")) {
        blocks.push_back(Json::object(
            {{"id", jsonAt(group, "id")},
             {"node", ""},
             {"powerKw", readNumber(jsonAt(group, "units")) * readNumber(jsonAt(group, "unitAcKw"))}}));
    }
    copy["stations"] = std::move(stations);
    copy["blocks"] = std::move(blocks);
    return copy;
}

std::string defaultRouteVariantName(std::int64_t micros) {
    const std::int64_t local = micros / 1000000 + activeClock().localOffsetSeconds(micros);
    // The second modulo lifts negative remainders into the day: minute -1 becomes 1439, shown as
    // 23:59. Minute 65 is shown as 1:5.
    const std::int64_t minuteOfDay = ((local / 60) % 1440 + 1440) % 1440;
    return "Trassenvergleich " + std::to_string(minuteOfDay / 60) + ":" + std::to_string(minuteOfDay % 60);
}

Json adoptRouteStudy(const Json& project, const Json& input, const Json& result) {
    // Must come before any writing: the routes were computed for the ids and powers of the stamped
    // project.
    requireCondition(jsonAt(result, "projectStamp") == Json(computePlanningStamp(project)),
                     "Projekt geändert; Trassenstudie erneut berechnen.");
    Json copy = deepCopyJson(project);
    requireCondition(jsonAt(copy, "groundPark").is_object(), "Parkzuordnung fehlt.");
    // A reference into the copy; group and station pointers below point into it too, so its lists
    // must not be rebuilt until the loop is done.
    Json& park = copy["groundPark"];
    Json* cables = jsonAt(jsonAt(copy, "electricalDesign"), "cables").is_array() ? &copy["electricalDesign"]["cables"]
                                                                                  : nullptr;
    const std::string source = textOf(jsonAt(input, "source")) + kRouteStudyRouteSourceSuffix;
    std::set<std::string> targeted;
    for (const Json& route : jsonAt(result, "routes")) {
        const std::string kind = textOf(jsonAt(route, "kind"));
        Json* group = nullptr;
        std::string cableId;
        if (kind == "collector") {
            cableId = textOf(jsonAt(park, "collectorCableId"));
        } else if (kind == "ac") {
            group = findOnly(park["blocks"], jsonAt(route, "id"));
            requireCondition(group != nullptr, "Parkzuordnung fehlt.");
            cableId = textOf(jsonAt(*group, "acCableId"));
        } else {
            Json* station = findOnly(park["stations"], jsonAt(route, "id"));
            requireCondition(station != nullptr, "Parkzuordnung fehlt.");
            cableId = textOf(jsonAt(*station, "mvCableId"));
        }
        Json* cable = nullptr;
        if (cables) {
            for (Json& entry : *cables) {
                if (jsonAt(entry, "id") == Json(cableId)) {
                    cable = &entry;
                    break;
                }
            }
        }
        requireCondition(cable != nullptr, "Zugeordnete Leitung fehlt.");
        const std::string name = textOf(jsonAt(*cable, "name"));
        // A second route would silently overwrite the first one's course.
        requireCondition(targeted.insert(cableId).second,
                         "Leitung " + name + ": mehreren Trassen zugeordnet; Leitungszuordnung der Parkelektrik prüfen.");
        const Json& points = jsonAt(route, "points");
        // A route between devices on one node has a single point and cannot describe a cable
        // course.
        requireCondition(points.is_array() && points.size() >= 2,
                         "Geräte am gleichen Knoten benötigen noch einen belegten lokalen Leitungsweg.");
        const Json& segments = jsonAt(*cable, "segments");
        // Existing laying sections describe the old course, so the route is not replaced beneath
        // them.
        requireCondition(!segments.is_array() || segments.empty(),
                         "Leitung " + name + ": vorhandene Verlegeabschnitte zuerst fachlich auf die neue Trasse abstimmen.");
        (*cable)["route"] = points;
        (*cable)["source"] = source;
        if (kind == "ac") (*group)["stationId"] = jsonAt(route, "station");
    }
    // Stations are filtered only after all routes are written, since the MV routes look up their
    // cable through them.
    std::set<std::string> used;
    for (const Json& id : jsonAt(result, "stations")) used.insert(textOf(id));
    Json kept = Json::array();
    for (const Json& station : jsonAt(park, "stations")) {
        if (used.count(textOf(jsonAt(station, "id")))) kept.push_back(station);
    }
    park["stations"] = std::move(kept);
    park["inputReview"] = "";
    if (Json& economics = copy["economics"]; economics.is_object()) economics["priceReview"] = "";
    return copy;
}

}  // namespace vantero
