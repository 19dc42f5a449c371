#pragma once
// The fingerprint of a value as the hand-overs name it: the lower-case hex
// SHA-256 (64 characters) of its canonical JSON. The canonical text is
// streamed into the digest, never built whole.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

std::string fingerprintJson(const Json& value);

// The fingerprint of the object made of these entries (distinct keys), as
// fingerprintJson of that object would give it, without building it: the
// values are read where they are.
std::string fingerprintJsonObject(std::vector<std::pair<std::string_view, const Json*>> entries);

}  // namespace vantero
