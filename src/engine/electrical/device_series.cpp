/*
 * Flattens the device list of a yield result into fixed-length hourly vectors. Each device takes
 * its two series through the same padding helper, while its profile stays in the source document
 * and is only pointed to.
 */
#include "engine/electrical/device_series.hpp"

#include <algorithm>

#include "document/year_axis.hpp"

namespace vantero {

namespace {

std::vector<double> hourly(const Json& list) {
    std::vector<double> values(kHoursPerYear, 0.0);
    if (!list.is_array()) return values;
    // Entries beyond the year are ignored, and missing ones keep their 0.
    const std::size_t n = std::min<std::size_t>(list.size(), kHoursPerYear);
    for (std::size_t h = 0; h < n; ++h) values[h] = readNumber(list[h]);
    return values;
}

}  // namespace

std::vector<DeviceSeries> readDeviceSeries(const Json& electricalResult) {
    std::vector<DeviceSeries> devices;
    const Json& list = jsonAt(electricalResult, "devices");
    if (!list.is_array()) return devices;
    devices.reserve(list.size());
    for (const Json& d : list) {
        DeviceSeries& s = devices.emplace_back();
        s.dcKw = hourly(jsonAt(d, "dc"));
        s.voltageV = hourly(jsonAt(d, "voltage"));
        s.acKw = readNumber(jsonAt(d, "acKw"));
        const Json& profile = jsonAt(d, "profile");
        // Points into electricalResult, which must therefore outlive the returned devices.
        if (!profile.is_null()) s.profile = &profile;
        const Json& block = jsonAt(d, "blockId");
        if (block.is_string()) s.blockId = block.get<std::string>();
    }
    return devices;
}

}  // namespace vantero
