#pragma once
// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding).
#include <optional>
#include <string>
#include <string_view>

namespace vantero {

// The bytes of a strictly written Base64 text, or nothing when the text is
// not valid Base64.
std::optional<std::string> decodeBase64Strict(std::string_view text);
std::string encodeBase64(std::string_view bytes);

}  // namespace vantero
