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
// {"park": groundPark or null, "cables": electricalDesign.cables or null}:
// any change of the park or of any cable (names and sources included)
// changes it.
std::string computeParkCableStamp(const Json& project);

// The stamp under which results of a run count as current:
// canonicalJson(studies) directly followed by computeParkCableStamp(project).
std::string electricalStudiesResultStamp(const Json& project, const Json& studies);

}  // namespace vantero
