#pragma once
#include "document/json.hpp"

namespace vantero {

// The product choice not yet applied (`catalogDraft`): a price basis, at
// most 100 positions, each a valid catalog article with a finite quantity.
void validateProductDraftPricing(const Json& draft);

}  // namespace vantero
