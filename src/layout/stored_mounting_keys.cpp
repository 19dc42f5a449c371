/*
 * Compares a key exactly, case included, with a fixed list of names, so a value stored under
 * another spelling is not recognised.
 */
#include "layout/stored_mounting_keys.hpp"

#include <array>

namespace vantero {

bool isStoredMountingKey(std::string_view key) {
    static constexpr std::array<std::string_view, 10> kKeys = {
        "tilt",   "azimuth",     "tiltSource", "azimuthSource", "tiltConfirmed", "azimuthConfirmed",
        "rowGap", "pairAzimuth", "eaveEdge",   "ridgeEdge"};
    for (const std::string_view k : kKeys) {
        if (key == k) return true;
    }
    return false;
}

}  // namespace vantero
