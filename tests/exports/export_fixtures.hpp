#pragma once
#include "document/json.hpp"

namespace vantero::export_fixtures {

// A valid material list of two positions (one planned, one manual and open).
Json materialList();
// Recomputes the fingerprint after a change that should pass.
void reseal(Json& list);
// A valid attachment record.
Json attachment(const std::string& id, double size);

}  // namespace vantero::export_fixtures
