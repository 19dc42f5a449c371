#pragma once
#include "document/json.hpp"

namespace vantero {

// The variant membership of a project (`variant`): group id and name.
void validateVariantInfo(const Json& variant);

}  // namespace vantero
