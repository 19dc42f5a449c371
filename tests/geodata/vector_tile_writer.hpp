#pragma once
// Protocol buffer bytes of small vector tiles for the tile index tests.
#include <cstdint>
#include <string>
#include <vector>

namespace vantero::test {

inline std::string varint(std::uint64_t v) {
    std::string out;
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
    return out;
}

inline std::string lengthField(std::uint64_t field, const std::string& payload) {
    return varint(field << 3 | 2) + varint(payload.size()) + payload;
}

// A vector tile with one layer whose values are the given strings, with a
// varint and a fixed field in between so the reader has to skip them.
inline std::string tileWithStrings(const std::vector<std::string>& texts) {
    std::string layer = lengthField(1, "lod2") + varint(15 << 3 | 0) + varint(2);
    for (const std::string& text : texts) layer += lengthField(4, lengthField(1, text) + varint(2 << 3 | 5) + "abcd");
    return lengthField(3, layer);
}

}  // namespace vantero::test
