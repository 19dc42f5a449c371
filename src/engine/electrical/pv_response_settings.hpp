#pragma once
// The module response block pvResponse and the SAPM profile document
// "vantero.sapm-profile": defaults and validation.
#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kSapmProfileKind = "vantero.sapm-profile";

// {enabled false, version 1, gammaP −0.004, u0 25.0, u1 6.84, cellDeltaT
// 0.0, source "", confirmed false}
Json defaultPvResponse();
// The profile template with every value left empty.
Json emptySapmProfile();

// True exactly when version is 2 and model is "sapm".
bool isSapmPowerModel(const Json& block);

// A null block passes. strict adds the calculation checks of an enabled block.
void validatePvResponseBlock(const Json& project, const Json& block, bool strict = false);
// Every block of the system, its surfaces and the planner roofs.
void validatePvResponseModels(const Json& project, bool strict = false);
void validateSapmProfile(const Json& profile);

}  // namespace vantero
