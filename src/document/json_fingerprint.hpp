#pragma once
// The fingerprint of a value as the hand-overs name it: the lower-case hex
// SHA-256 (64 characters) of its canonical JSON. The canonical text is
// streamed into the digest, never built whole.
#include <string>

#include "document/json.hpp"

namespace vantero {

std::string fingerprintJson(const Json& value);

}  // namespace vantero
