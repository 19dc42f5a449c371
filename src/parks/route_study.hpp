#pragma once
// The cable route and station assignment study of a ground park: every
// permitted assignment of inverter blocks to station sites, each with the
// cheapest single routes over the surveyed corridors, cable costs paid per
// route and earthworks once per corridor edge. Coordinates in metres of
// the local frame of the cable planning, costs in € and €/m.
#include "document/json.hpp"
#include "engine/energy/study_cancel.hpp"

namespace vantero {

inline constexpr const char* kRouteStudyScope =
    "Alle zulässigen Stationszuordnungen mit kürzesten Einzelrouten verglichen; gemeinsame Erdarbeiten einmal "
    "gezählt. Kein globales Optimum des gemeinsamen Grabennetzes. Kabelauslegung, Erdungs-/Brandschutzabstände und "
    "Stationsbauflächen anschließend prüfen.";
inline constexpr const char* kRouteSearchSpaceTooLarge = "Suchraum zu groß; Stationskandidaten eingrenzen.";
inline constexpr long kMaxRouteAssignments = 500000;

// The "routing" planning job: {settings: the study input, project: the
// project document or absent}. checkCancelled runs between complete
// station assignments.
Json runRoutingStudyJob(const Json& jobInput, const CancelCheck& checkCancelled = {});

// {cost, routes, trenchLength, stations, assignmentsTested, scope,
// projectStamp (only with a project)}, or a FormatError with one German
// sentence. project may be null.
Json solveRouteStudy(const Json& settings, const Json* project, const CancelCheck& checkCancelled = {});

}  // namespace vantero
