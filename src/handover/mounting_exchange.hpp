#pragma once
// The neutral exchange with a mounting-system planning program
// ("vantero.mounting-exchange"): the request with the real roof faces and
// module rectangles, and the reading of its response into a new project
// (manual layouts, imported material rows, the `mountingExchange` record).
#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kMountingExchangeFormat = "vantero.mounting-exchange";
inline constexpr const char* kMountingNeedsLayout = "Zuerst tatsächliche Dachflächen belegen.";
inline constexpr const char* kMountingWrongFormat = "Kein unterstütztes Montage-Rückgabeformat.";
inline constexpr const char* kMountingOtherPlan =
    "Montagerückgabe gehört zu einem anderen oder inzwischen geänderten Planstand. Neu exportieren.";
inline constexpr int kMaxMountingModulesPerRoof = 30000;
inline constexpr int kMaxMountingDocuments = 50;
// Prefix of the material rows a response brings.
inline constexpr const char* kMountingPartPrefix = "mounting:";

// The request document of the project's ready layout; the project is not
// changed. Throws kMountingNeedsLayout when the layout is not ready.
Json writeMountingRequest(const Json& project);

// A new project with the response applied; the given one is not changed.
// The response is checked as outside JSON first; every broken rule throws
// its German sentence.
Json readMountingResponse(const Json& project, const Json& response);

}  // namespace vantero
