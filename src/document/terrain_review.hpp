#pragma once
#include "document/json.hpp"

namespace vantero {

// True exactly when the terrain record's review equals its terrain stamp.
bool isReviewCurrent(const Json& terrain);

}  // namespace vantero
