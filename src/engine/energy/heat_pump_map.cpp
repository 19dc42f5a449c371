/*
 * Interpolates heat pump values between measured points, first by air temperature within one water
 * temperature, then between water temperatures. One path works directly on the JSON records; the
 * other, HeatPumpMapGrid, groups and sorts the points once so that repeated lookups need no JSON
 * access. Both share the same interpolation helpers. Outside the points the nearest edge value is
 * used, and an empty map gives 0.
 */
#include "engine/energy/heat_pump_map.hpp"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace vantero {

namespace {

// The one interpolation rule of both paths, so that they agree to the bit.
double between(double x0, double y0, double x1, double y1, double x) { return y0 + (y1 - y0) * (x - x0) / (x1 - x0); }

// xs ascending; the rule of interpolateByKey.
double interpolateSorted(const double* xs, const double* ys, std::size_t n, double x) {
    if (n == 0) return 0.0;
    // Clamping both ends guarantees that the index found below is at least 1 and that its left key
    // is smaller than x, so the division cannot be by zero even with duplicate keys. Keys 2 and 7
    // with values 3 and 4 give 3.4 at x = 4.
    if (x <= xs[0]) return ys[0];
    if (x > xs[n - 1]) return ys[n - 1];
    const std::size_t i = static_cast<std::size_t>(std::lower_bound(xs, xs + n, x) - xs);
    return between(xs[i - 1], ys[i - 1], xs[i], ys[i], x);
}

}  // namespace

double interpolateByKey(Json& records, std::string_view xKey, std::string_view yKey, double x) {
    if (!records.is_array() || records.empty()) return 0.0;
    // Sorts the caller's records in place. The stable sort keeps records with equal keys in list
    // order.
    std::stable_sort(records.begin(), records.end(), [&](const Json& a, const Json& b) {
        return readNumber(jsonAt(a, xKey)) < readNumber(jsonAt(b, xKey));
    });
    std::vector<double> xs, ys;
    xs.reserve(records.size());
    ys.reserve(records.size());
    for (const Json& record : records) {
        xs.push_back(readNumber(jsonAt(record, xKey)));
        ys.push_back(readNumber(jsonAt(record, yKey)));
    }
    return interpolateSorted(xs.data(), ys.data(), xs.size(), x);
}

double lookupHeatPumpMap(const Json& thermal, std::string_view valueKey, double airC, double waterC) {
    // The "cop" list holds the points for each value; valueKey only selects which field of them is
    // read.
    const Json& map = jsonAt(thermal, "cop");
    if (!map.is_array()) return 0.0;
    std::vector<double> waters;
    for (const Json& point : map) {
        const double w = readNumber(jsonAt(point, "waterC"));
        if (std::find(waters.begin(), waters.end(), w) == waters.end()) waters.push_back(w);
    }
    Json perWater = Json::array();
    for (double w : waters) {
        Json points = Json::array();
        for (const Json& point : map) {
            // Copies the points, so the sorting in interpolateByKey leaves the map itself
            // unchanged.
            if (readNumber(jsonAt(point, "waterC")) == w) points.push_back(point);
        }
        Json entry = Json::object();
        entry["water"] = w;
        entry["value"] = interpolateByKey(points, "airC", valueKey, airC);
        perWater.push_back(std::move(entry));
    }
    return interpolateByKey(perWater, "water", "value", waterC);
}

HeatPumpMapGrid::HeatPumpMapGrid(const Json& thermal, std::string_view valueKey) {
    const Json& map = jsonAt(thermal, "cop");
    if (!map.is_array()) return;
    bool first = true;
    for (const Json& point : map) {
        const double air = readNumber(jsonAt(point, "airC"));
        const double water = readNumber(jsonAt(point, "waterC"));
        airMin_ = first ? air : std::min(airMin_, air);
        airMax_ = first ? air : std::max(airMax_, air);
        waterMin_ = first ? water : std::min(waterMin_, water);
        waterMax_ = first ? water : std::max(waterMax_, water);
        first = false;
        auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.waterC == water; });
        // Inserting may move the rows, so the iterator is taken again from the insertion.
        if (row == rows_.end()) row = rows_.insert(rows_.end(), Row{water, {}, {}});
        row->airC.push_back(air);
        row->value.push_back(readNumber(jsonAt(point, valueKey)));
    }
    for (Row& row : rows_) {
        // Air temperatures and values are parallel lists; sorting an index keeps each pair
        // together.
        std::vector<std::size_t> order(row.airC.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return row.airC[a] < row.airC[b]; });
        Row sorted{row.waterC, {}, {}};
        for (std::size_t i : order) {
            sorted.airC.push_back(row.airC[i]);
            sorted.value.push_back(row.value[i]);
        }
        row = std::move(sorted);
    }
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.waterC < b.waterC; });
}

double HeatPumpMapGrid::lookup(double airC, double waterC) const {
    const std::size_t n = rows_.size();
    if (n == 0) return 0.0;
    // Evaluates a single row at the given air temperature, so a lookup touches no more than two
    // rows.
    auto at = [&](std::size_t i) {
        const Row& r = rows_[i];
        return interpolateSorted(r.airC.data(), r.value.data(), r.airC.size(), airC);
    };
    if (waterC <= rows_[0].waterC) return at(0);
    if (waterC > rows_[n - 1].waterC) return at(n - 1);
    // The checks above place waterC between the first and last row, so the search ends within the
    // rows. Values 4 at 35 °C and 2.5 at 55 °C give 3.25 at 45 °C.
    std::size_t i = 1;
    while (rows_[i].waterC < waterC) ++i;
    return between(rows_[i - 1].waterC, at(i - 1), rows_[i].waterC, at(i), waterC);
}

// Compares with the limits over all points; a row with a narrower air range can be clamped without
// being reported here.
bool HeatPumpMapGrid::outside(double airC, double waterC) const {
    return airC < airMin_ || airC > airMax_ || waterC < waterMin_ || waterC > waterMax_;
}

}  // namespace vantero
