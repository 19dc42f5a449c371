#pragma once
#include "document/json.hpp"

namespace vantero::exchange_fixtures {

Json planningReference();
// A valid quote return payload of two cost lines.
Json quotePayload();
// The envelope of a payload with its digest.
Json envelope(const Json& payload, const char* kind);

}  // namespace vantero::exchange_fixtures
