/*
 * Turns bytes into Base64 and back. decodeBase64Strict holds the rules for both decoders:
 * decodeBase64EitherAlphabet only finds out which alphabet a text uses, rewrites a URL-safe text
 * to the standard form with padding and hands it over. A refused text gives an empty optional, not
 * an exception, while the empty text decodes to an empty string.
 */
#include "document/base64.hpp"

#include <array>
#include <cstdint>

namespace vantero {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks a byte outside the alphabet. The padding sign is one of them, so "=" anywhere but at
// the end is refused by the same lookup.
constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> kDecode = makeDecodeTable();

}  // namespace

std::optional<std::string> decodeBase64Strict(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = 1;
        // A non-empty text has at least four characters after the length test, so size() - 2 is in
        // range.
        if (text[text.size() - 2] == '=') padding = 2;
    }
    const std::size_t dataChars = text.size() - padding;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // Four characters at a time into a buffer of the exact size: embedded
    // files reach 25 MiB each.
    std::string out(dataChars * 6 / 8, '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    std::size_t i = 0;
    for (; i + 4 <= dataChars; i += 4) {
        const int a = kDecode[in[i]], b = kDecode[in[i + 1]], c = kDecode[in[i + 2]], d = kDecode[in[i + 3]];
        // The OR is negative as soon as one of the four is -1, since the valid values 0 to 63 have
        // no sign bit.
        if ((a | b | c | d) < 0) return std::nullopt;
        const std::uint32_t n = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) |
                                std::uint32_t(d);
        *dst++ = static_cast<unsigned char>(n >> 16);
        *dst++ = static_cast<unsigned char>(n >> 8);
        *dst++ = static_cast<unsigned char>(n);
    }
    // rest is 0, 2 or 3, as padding is at most 2. In "TQ==", T = 19 and Q = 16 give n = 0x4D0000
    // and the one byte 0x4D; in "TR==", R = 17 gives 0x4D1000, whose left-over bits are not zero,
    // and the text is refused.
    const std::size_t rest = dataChars - i;
    if (rest > 0) {
        const int a = kDecode[in[i]], b = kDecode[in[i + 1]], c = rest == 3 ? kDecode[in[i + 2]] : 0;
        if ((a | b | c) < 0) return std::nullopt;
        const std::uint32_t n = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6);
        // Left-over bits must be zero, or two texts would give the same bytes.
        if ((rest == 2 && (n & 0xFFFFu) != 0) || (rest == 3 && (n & 0xFFu) != 0)) return std::nullopt;
        *dst++ = static_cast<unsigned char>(n >> 16);
        if (rest == 3) *dst++ = static_cast<unsigned char>(n >> 8);
    }
    return out;
}

std::optional<std::string> decodeBase64EitherAlphabet(std::string_view text) {
    // Letters and digits alone, in a length divisible by four, read the same in both alphabets and
    // go to the strict decoder. "TQ" has no padding and length 2, so it counts as URL-safe and
    // becomes "TQ==".
    const bool urlSafe = text.find_first_of("-_") != std::string_view::npos ||
                         (text.find_first_of("+/=") == std::string_view::npos && text.size() % 4 != 0);
    if (!urlSafe) return decodeBase64Strict(text);
    // URL-safe: neither the standard's 62/63 characters nor padding.
    if (text.find_first_of("+/=") != std::string_view::npos || text.size() % 4 == 1) return std::nullopt;
    std::string normal(text);
    for (char& c : normal) {
        if (c == '-') c = '+';
        if (c == '_') c = '/';
    }
    if (normal.size() % 4 != 0) normal.append(4 - normal.size() % 4, '=');
    return decodeBase64Strict(normal);
}

std::string encodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over
        // the bits of its neighbours.
        const std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

}  // namespace vantero
