/*
 * Defines two of the Base64 functions with bodies made only of VANTERO_PENDING, so it cannot be
 * linked together with base64.cpp.
 */
#include "document/base64.hpp"

#include "document/pending.hpp"

namespace vantero {

std::optional<std::string> decodeBase64Strict(std::string_view) { VANTERO_PENDING("decodeBase64Strict"); }
std::string encodeBase64(std::string_view) { VANTERO_PENDING("encodeBase64"); }

}  // namespace vantero
