/*
 * Builds, reads and stamps the record of the electrical studies. The stamps turn inputs into text
 * that can be compared: parkCableStampOf hashes park and cables, computeParkCableStamp feeds it
 * the park without the review entry, and electricalStudiesResultStamp puts the studies in front of
 * that hash.
 */
#include "parks/electrical_studies.hpp"

namespace vantero {

Json defaultElectricalStudies() {
    const std::string empty;
    Json fault = Json::object({{"voltage", 400.0},
                               {"gridKa", 0.0},
                               {"gridRx", 0.0},
                               {"cableId", empty},
                               {"transformerKva", 0.0},
                               {"ukPercent", 0.0},
                               {"transformerLossKw", 0.0},
                               {"voltageFactor", 1.0}});
    Json protection = Json::object({{"source", empty},
                                    {"downstreamName", empty},
                                    {"upstreamName", empty},
                                    {"minFaultA", 0.0},
                                    {"maxFaultA", 0.0},
                                    {"requiredRatio", 1.2},
                                    {"downstream", Json::array()},
                                    {"upstream", Json::array()}});
    Json network = Json::object({{"source", empty}, {"sourcePu", 1.0}, {"branches", Json::array()}});
    return Json::object({{"version", 1},
                         {"source", empty},
                         {"fault", std::move(fault)},
                         {"protection", std::move(protection)},
                         {"network", std::move(network)}});
}

Json readElectricalStudies(const Json& project) {
    // Defaults replace a missing record as a whole; a stored record that lacks some keys comes
    // back as it is, without merging.
    const Json& stored = jsonAt(jsonAt(project, "electricalDesign"), "studies");
    return stored.is_null() ? defaultElectricalStudies() : stored;
}

namespace {

std::string parkCableStampOf(const Json& park, const Json& project) {
    const Json& design = jsonAt(project, "electricalDesign");
    return sha256Hex(canonicalJson(Json::object({{"park", park}, {"cables", jsonAt(design, "cables")}})));
}

}  // namespace

std::string computeParkCableStamp(const Json& project) {
    // A copy, so that the erase leaves the caller's project untouched; a park that is no object
    // goes into the hash as it is.
    Json park = jsonAt(project, "groundPark");
    if (park.is_object()) park.erase("inputReview");
    return parkCableStampOf(park, project);
}

bool isParkCableStampCurrent(const Json& project, const std::string& stored) {
    // The second comparison hashes the park with its inputReview, so a stamp of that older form
    // stops matching once the entry changes.
    return stored == computeParkCableStamp(project) || stored == parkCableStampOf(jsonAt(project, "groundPark"), project);
}

std::string electricalStudiesResultStamp(const Json& project, const Json& studies) {
    // The studies stand here unhashed, so an edited study input shows directly in the text.
    return canonicalJson(studies) + computeParkCableStamp(project);
}

}  // namespace vantero
