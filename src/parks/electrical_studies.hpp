#pragma once
// The record of the three park network studies (`studies` of
// `electricalDesign`): its defaults, the stored-or-default reading, and the
// park cable stamp that ties a network taken over from the park to the
// park and cable data it was built from.
#include <string>

#include "document/json.hpp"

namespace vantero {

// A fresh record with every default: version 1, empty source, the fault,
// protection and network inputs of the three studies.
Json defaultElectricalStudies();

// The project's stored `electricalDesign.studies` when it is present and
// not null, else defaultElectricalStudies().
Json readElectricalStudies(const Json& project);

// Lower-case hex SHA-256 of the canonical JSON of
// {"park": groundPark without its inputReview, or null, "cables":
// electricalDesign.cables or null}: any change of the park or of any cable
// (names and sources included) changes it. The review tick is left out: it
// is no input of the network, and as the review stamp covers the studies,
// each new take-over would otherwise outdate the review and each new tick
// the taken-over network.
std::string computeParkCableStamp(const Json& project);

// Whether a stored inputStamp is current: the stamp above, or the one
// stored before the review tick was left out (the whole park as it
// stands), so that networks taken over earlier stay current.
bool isParkCableStampCurrent(const Json& project, const std::string& stored);

// The stamp under which results of a run count as current:
// canonicalJson(studies) directly followed by computeParkCableStamp(project).
std::string electricalStudiesResultStamp(const Json& project, const Json& studies);

}  // namespace vantero
