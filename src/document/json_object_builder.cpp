/*
 * Sets entries through a key index over the object's own entry list: the constructor indexes what
 * is there, and operator[] must register each entry it appends.
 */
#include "document/json_object_builder.hpp"

namespace vantero {

namespace {

std::string_view entryKeyAt(const void* entries, std::size_t k) {
    return (*static_cast<const JsonEntries*>(entries))[k].first;
}

}  // namespace

JsonObjectBuilder::JsonObjectBuilder(Json& object)
    : entries_(objectEntries(object)), index_(&entryKeyAt, &entries_) {
    index_.reserve(entries_.size());
    for (std::size_t k = 0; k < entries_.size(); ++k) index_.add(k);
}

Json& JsonObjectBuilder::operator[](std::string_view key) {
    const std::size_t at = index_.find(key);
    if (at != JsonKeyIndex::npos) return entries_[at].second;
    entries_.emplace_back(std::string(key), Json());
    index_.add(entries_.size() - 1);
    // The reference holds until the next new key, which may reallocate the list.
    return entries_.back().second;
}

}  // namespace vantero
