/*
 * Stores named series in a vector and finds them by comparing names from the front. Names stay
 * unique because set, the only way to add a series, first looks for a present one. Both at
 * variants build on find and turn its null into an exception.
 */
#include "engine/energy/series_map.hpp"

#include <stdexcept>
#include <utility>

namespace vantero {

std::vector<double>& SeriesMap::set(std::string_view name, std::vector<double> values) {
    if (std::vector<double>* present = find(name)) {
        *present = std::move(values);
        return *present;
    }
    // Appending may reallocate entries_ and invalidate references returned earlier, unless reserve
    // has made enough room.
    entries_.push_back(NamedSeries{std::string(name), std::move(values)});
    return entries_.back().values;
}

const std::vector<double>* SeriesMap::find(std::string_view name) const {
    for (const NamedSeries& entry : entries_) {
        if (entry.name == name) return &entry.values;
    }
    return nullptr;
}

std::vector<double>* SeriesMap::find(std::string_view name) {
    for (NamedSeries& entry : entries_) {
        if (entry.name == name) return &entry.values;
    }
    return nullptr;
}

const std::vector<double>& SeriesMap::at(std::string_view name) const {
    if (const std::vector<double>* values = find(name)) return *values;
    throw std::out_of_range("series map has no series " + std::string(name));
}

std::vector<double>& SeriesMap::at(std::string_view name) {
    if (std::vector<double>* values = find(name)) return *values;
    throw std::out_of_range("series map has no series " + std::string(name));
}

}  // namespace vantero
