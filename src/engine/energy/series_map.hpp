#pragma once
// Interval series by name, kept in the order they were added: the dispatch
// result of one operating year and the maps built from it. Values are kWh
// per interval unless the name says otherwise (`soc`, `gridSoc` in kWh at
// the end of the interval, `parkPriceCt` in ct/kWh).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantero {

struct NamedSeries {
    std::string name;
    std::vector<double> values;
};

class SeriesMap {
public:
    // Adds a series at the end, or replaces the values of a present name in
    // its place; returns the stored values.
    std::vector<double>& set(std::string_view name, std::vector<double> values);
    // The series of that name, or null when it is absent.
    const std::vector<double>* find(std::string_view name) const;
    std::vector<double>* find(std::string_view name);
    // The series of that name; std::out_of_range when it is absent.
    const std::vector<double>& at(std::string_view name) const;
    std::vector<double>& at(std::string_view name);
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    void reserve(std::size_t count) { entries_.reserve(count); }

    std::size_t size() const { return entries_.size(); }
    const std::vector<NamedSeries>& entries() const { return entries_; }
    std::vector<NamedSeries>::const_iterator begin() const { return entries_.begin(); }
    std::vector<NamedSeries>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<NamedSeries> entries_;
};

}  // namespace vantero
