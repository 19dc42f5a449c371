/*
 * Moves the shiftable part of the consumption within a daily time window towards PV surplus and
 * low prices. For each flexible load and day, the energy is first taken evenly out of the window
 * and then put back slot by slot, best slots first. The day's total is thus kept up to rounding.
 * Loads are handled in list order, and a later one sees the series as the earlier ones left it.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <string>
#include <vector>

#include "engine/energy/coupled_loads.hpp"

namespace vantero {

std::vector<double> shiftFlexibleLoads(const std::vector<double>& load, const std::vector<double>& pv,
                                       const std::vector<double>& prices, const Json& rules) {
    const Json& flexLoads = jsonAt(rules, "flexLoads");
    std::vector<double> shifted = load;
    // Rules without flexible loads move nothing.
    if (!flexLoads.is_array() || flexLoads.empty()) return shifted;

    // 8760 values give 24 slots of 1 h, and 35040 values give 96 slots of 0.25 h.
    const std::size_t perDay = load.size() / 365;
    const double stepHours = perDay > 0 ? 24.0 / static_cast<double>(perDay) : 0.0;
    auto priceAt = [&](std::size_t i) { return i < prices.size() ? prices[i] : 0.0; };
    auto surplusAt = [&](std::size_t i) { return i < pv.size() && pv[i] > shifted[i]; };
    std::vector<std::size_t> order;
    std::vector<char> surplus;
    order.reserve(perDay);
    surplus.reserve(perDay);
    for (const Json& flex : flexLoads) {
        const double energy = readNumber(jsonAt(flex, "energyKwh"));
        // The most that one slot can take: 2 kW over a quarter hour is 0.5 kWh.
        const double slotKwh = readNumber(jsonAt(flex, "powerKw")) * stepHours;
        const auto scale = static_cast<double>(perDay) / 24.0;
        const auto from =
            static_cast<std::size_t>(std::max(0L, std::lround(readNumber(jsonAt(flex, "start")) * scale)));
        // Kept between from and the end of the day, so that the unsigned width cannot wrap around.
        const auto to = static_cast<std::size_t>(
            std::clamp(std::lround(readNumber(jsonAt(flex, "end")) * scale), static_cast<long>(from),
                       static_cast<long>(perDay)));
        const std::size_t width = to - from;
        for (std::size_t day = 0; day < 365; ++day) {
            double* window = shifted.data() + day * perDay + from;
            double sum = 0.0;
            for (std::size_t l = 0; l < width; ++l) sum += window[l];
            // The negated test also refuses a sum that is not a number.
            if (!(energy <= sum + 1e-8)) {
                const Json& name = jsonAt(flex, "name");
                throw FormatError((name.is_string() ? name.get<std::string>() : std::string()) + ": Tag " +
                                  std::to_string(day + 1) +
                                  " enthält im Zeitfenster weniger Verbrauch als der verschiebbare Anteil.");
            }
            // Also avoids 0 / 0 below when the window is empty.
            if (energy == 0.0) continue;
            // Taking 3 kWh out of a window of 12 kWh keeps 0.75 of each slot. The lower bound of 0
            // covers an energy that exceeds the sum within the tolerance.
            const double keep = std::max(0.0, 1.0 - energy / sum);
            for (std::size_t l = 0; l < width; ++l) window[l] *= keep;

            const std::size_t base = day * perDay + from;
            surplus.resize(width);
            // Judged after the energy is taken out and before it is put back, so placing it does
            // not change the order.
            for (std::size_t l = 0; l < width; ++l) surplus[l] = surplusAt(base + l) ? 1 : 0;
            order.resize(width);
            std::iota(order.begin(), order.end(), std::size_t{0});
            // Surplus slots come first, then cheaper ones; the stable sort leaves ties in time
            // order.
            std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
                if (surplus[x] != surplus[y]) return surplus[x] > surplus[y];
                return priceAt(base + x) < priceAt(base + y);
            });
            double remaining = energy;
            for (std::size_t l : order) {
                const double placed = std::min(remaining, slotKwh);
                window[l] += placed;
                remaining -= placed;
            }
            // Fails when the width times slotKwh is less than the energy to be placed.
            if (!(remaining < 1e-8)) throw FormatError("Zeitfenster reicht nicht für den Verbrauchsanteil.");
        }
    }
    return shifted;
}

}  // namespace vantero
