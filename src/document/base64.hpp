#pragma once
// Standard Base64 (A–Z a–z 0–9 + /, "=" padding).
#include <optional>
#include <string>
#include <string_view>

namespace vantero {

std::string encodeBase64(std::string_view bytes);

// The decoded bytes, or nothing unless the text is canonical Base64:
// length a multiple of four, padding where due, no white space, and unused
// trailing bits zero.
std::optional<std::string> decodeBase64Strict(std::string_view text);

}  // namespace vantero
