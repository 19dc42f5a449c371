#pragma once
// Which combination of a stored layout variant, an inverter and a storage
// size is best: a finite search over at most 96 combinations, each
// calculated in full for the main scenario and checked against the user's
// limits, with three suggestions.
#include "document/json.hpp"
#include "engine/energy/study_cancel.hpp"

namespace vantero {

inline constexpr const char* kCombinationSearchTooLarge = "Suchraum auf höchstens 96 Kombinationen eingrenzen.";

// input: {settings (optimisation job), data, catalog, entries: [{id, name,
// project}]}. Returns {rows, rejected, suggestions, assumptionDifferences,
// scope}. A refused entry or combination becomes a rejection with its
// sentence; the start checks and an empty result throw a FormatError, and
// so does every error that is no refusal. checkCancelled runs before each
// combination.
Json searchSystemCombinations(const Json& input, const CancelCheck& checkCancelled = {});

// The three suggestions {goal, id, reason} over admitted rows (not empty):
// highest npv, lowest invest, highest selfUse (pv when every selfUse is 0);
// on equal values the earlier row stays.
Json suggestSystemCombinations(const Json& rows);

}  // namespace vantero
