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

// Either RFC 4648 alphabet, one per text: the standard one with its "="
// padding, or the URL-safe one ("-", "_") without padding. Nothing is
// ignored and unused bits must be zero, so a changed text never gives the
// same bytes (except by swapping every 62/63 character at once, when the
// standard text needs no padding).
std::optional<std::string> decodeBase64EitherAlphabet(std::string_view text);

}  // namespace vantero
