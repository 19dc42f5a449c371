#pragma once
#include "document/json.hpp"

namespace vantero {

// True when groundPark.enabled is the boolean true.
bool isGroundParkProject(const Json& project);

// True for a ground park or a project with economics.fullFeedIn true: it
// sells all it generates, so neither self-consumption, autarky nor an
// electricity price of its own use applies to it.
bool feedsAllGeneration(const Json& project);

// True for such a plant without storage: neither a battery nor a market
// contract's park storage is switched on. What it reads names no storage.
bool feedsAllWithoutStorage(const Json& project);

}  // namespace vantero
