#pragma once
// The two fingerprints that decide whether the energy results of an earlier
// calculation can be reused: one over every input of the energy balance,
// one over the reference data. Both are lower-case hex SHA-256 of the
// canonical JSON, so key order and number form do not matter.
#include <memory>
#include <string>

#include "document/json.hpp"

namespace vantero {

// Raised whenever the energy calculation changes what it computes from the
// same inputs, so older cached results are never reused.
inline constexpr int kCalculationVersion = 9;

// The record the energy key is computed over (see computeEnergyKey).
Json energyKeyRecord(const Json& project);
// _energyKey of a normalised project. The flat electricity price is covered
// whenever it sets interval prices that the dispatch or the tariff costs
// read: with the timeline, the shared supply or the operating rules on, and
// the rules off or without their own pricesCt.
std::string computeEnergyKey(const Json& project);

// _referenceKey of reference data.
std::string computeReferenceKey(const Json& referenceData);
// The same, computed once per reference-data object: the canonical text of
// the asset is a quarter of a megabyte, and every calculation needs its key.
// Safe to call from any thread.
std::string referenceKeyOf(const std::shared_ptr<const Json>& referenceData);

}  // namespace vantero
