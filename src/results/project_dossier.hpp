#pragma once
// The project dossier (`analysisWorkspace.journal`): comments, measured
// dimensions, milestones and commissioning checks, each entry tied to the
// planning state it was made in by the planning stamp.
#include "document/json.hpp"

namespace vantero {

// version 1 with four empty areas; fresh lists on every call.
Json defaultProjectDossier();
// Throws a FormatError with the first broken rule; null passes.
void validateProjectDossier(const Json& dossier);
// A new entry {id, date, stamp, object "Projekt", text "", source ""}: id is
// the current time in microseconds (decimal), date the local ISO date-time.
Json createDossierEntry(const Json& project);
// {difference, relative, passed} of a measurement entry, numbers read
// leniently; relative is not finite for a planned value of 0.
Json evaluateDossierMeasurement(const Json& entry);

}  // namespace vantero
