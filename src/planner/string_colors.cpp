/*
 * Reduces a string record's device, tracker and port to an index into eight fixed colours. Both
 * public functions use that index, so hex text and ARGB value agree.
 */
#include "planner/string_colors.hpp"

#include <cmath>

namespace vantero {

namespace {

constexpr const char* kPalette[8] = {"2878b5", "168a70", "9255b2", "c05b20", "c43462", "555bc4", "408640", "a67b10"};

long long cutToInteger(const Json& record, std::string_view key) {
    const double value = readNumber(jsonAt(record, key), 0.0);
    // Checked before the cast, which is undefined for values outside long long.
    if (!std::isfinite(value) || std::fabs(value) > 1e15) return 0;
    return static_cast<long long>(std::trunc(value));
}

int paletteIndex(const Json& record) {
    const long long k = cutToInteger(record, "device") * 6 + cutToInteger(record, "tracker") * 2 +
                        cutToInteger(record, "port");
    // In C++ the remainder keeps the sign: device −1 gives k = −6, and −6 + 8 selects entry 2.
    return static_cast<int>(((k % 8) + 8) % 8);
}

}  // namespace

std::string stringColorHex(const Json& stringRecord) { return kPalette[paletteIndex(stringRecord)]; }

std::uint32_t stringColorArgb(const Json& stringRecord) {
    return 0xff000000u | static_cast<std::uint32_t>(std::stoul(kPalette[paletteIndex(stringRecord)], nullptr, 16));
}

}  // namespace vantero
