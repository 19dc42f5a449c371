#pragma once
// Standard Base64 (A–Z a–z 0–9 + /, "=" padding) as files and data URLs
// embed it. The decoder is strict: no white space, no line breaks, padding
// only at the end, unused bits zero, so one byte sequence has one text.
#include <optional>
#include <string>
#include <string_view>

namespace vantero {

// The bytes of text, or nothing when text is not canonical Base64.
std::optional<std::string> decodeBase64Strict(std::string_view text);
std::string encodeBase64(std::string_view bytes);

}  // namespace vantero
