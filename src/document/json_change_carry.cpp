/*
 * Replays the difference between two states of a value onto a third by walking all three in step.
 * At each level sameShape decides whether to descend or to treat the value as one unit. A refusal
 * at any depth is passed straight up, and what was written before it stays written.
 */
#include "document/json_change_carry.hpp"

#include <string>
#include <vector>

namespace vantero {

namespace {

// Array elements are paired by index, so lengths of 3, 3 and 4 make the whole array one value.
bool sameShape(const Json& a, const Json& b, const Json& c) {
    if (a.is_object()) return b.is_object() && c.is_object();
    if (a.is_array()) return b.is_array() && c.is_array() && a.size() == b.size() && a.size() == c.size();
    return false;
}

}  // namespace

bool carryChangeOver(Json& now, const Json& from, const Json& to) {
    if (jsonEquals(from, to)) return true;
    if (!sameShape(from, to, now)) {
        // One value: taken over only where the later state left it alone.
        if (jsonEquals(now, to)) return true;
        if (!jsonEquals(now, from)) return false;
        now = to;
        return true;
    }
    if (from.is_array()) {
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (!carryChangeOver(now[i], from[i], to[i])) return false;
        }
        return true;
    }
    // Keys of from come first, then those only in to, so each key is handled once and added keys
    // follow in to's order.
    std::vector<std::string> keys;
    for (const auto& [key, value] : objectEntries(from)) keys.push_back(key);
    for (const auto& [key, value] : objectEntries(to)) {
        if (!from.contains(key)) keys.push_back(key);
    }
    for (const std::string& key : keys) {
        const auto f = from.find(key);
        const auto t = to.find(key);
        const auto n = now.find(key);
        const bool inFrom = f != from.end();
        const bool inTo = t != to.end();
        const bool inNow = n != now.end();
        if (inFrom && inTo) {
            if (jsonEquals(*f, *t)) continue;
            // A later edit removed what the change sets.
            if (!inNow) return false;
            if (!carryChangeOver(*n, *f, *t)) return false;
        } else if (inTo) {
            // Added by the change.
            if (!inNow) {
                // Adding a key can move now's entries in memory, so n is not used after this and
                // is looked up afresh for the next key.
                now[key] = *t;
            } else if (!jsonEquals(*n, *t)) {
                return false;
            }
        } else if (inNow) {
            // Removed by the change.
            if (!jsonEquals(*n, *f)) return false;
            // A key that now has already lost is no conflict and needs no step.
            now.erase(key);
        }
    }
    return true;
}

}  // namespace vantero
