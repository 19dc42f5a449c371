/*
 * Decides whether a stored confirmation survives an edit by comparing the record before and after,
 * leaving out the keys the caller names. Both public functions share one comparison; only
 * clearConfirmationOnChange writes, and only to the edited record.
 */
#include "document/confirmation_rule.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vantero {
namespace {

using Keys = std::vector<std::string_view>;

bool differs(const Json& stored, const Json& edited, const Keys& skip) {
    if (!stored.is_object() || !edited.is_object()) return !jsonEquals(stored, edited);
    const auto skipped = [&skip](std::string_view key) { return std::find(skip.begin(), skip.end(), key) != skip.end(); };
    for (const auto& [key, value] : stored.items()) {
        if (!skipped(key) && !jsonEquals(value, jsonAt(edited, key))) return true;
    }
    // The second pass finds keys that exist only in the edited record, which the first cannot see.
    // An added key holding null is no change.
    for (const auto& [key, value] : edited.items()) {
        if (!skipped(key) && !jsonEquals(value, jsonAt(stored, key))) return true;
    }
    return false;
}

}  // namespace

bool recordChangedBesides(const Json& stored, const Json& edited, std::initializer_list<std::string_view> own) {
    return differs(stored, edited, Keys(own.begin(), own.end()));
}

bool clearConfirmationOnChange(const Json& stored, Json& edited, std::string_view key, const Json& cleared,
                               std::initializer_list<std::string_view> own) {
    Keys skip(own.begin(), own.end());
    // The confirmation key itself must be skipped, or a differing confirmation would count as a
    // change to what it vouches for.
    skip.push_back(key);
    const std::string name(key);
    if (differs(stored, edited, skip)) {
        edited[name] = cleared;
        return true;
    }
    // Nothing it vouches for changed: the stored confirmation stands.
    if (edited.is_object() && stored.is_object() && stored.contains(name)) edited[name] = stored[name];
    return false;
}

}  // namespace vantero
