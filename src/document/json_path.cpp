/*
 * Reads or replaces one value inside a JSON tree, addressed by steps joined with dots, such as
 * "rows.2.name". The path is split first, then followed down from the root, each step being a
 * position in a list or a key in an object. Writing refuses a path whose parent is missing, while
 * reading answers null for a missing key.
 */
#include <charconv>
#include <vector>

#include "document/json.hpp"

namespace vantero {

namespace {

std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> steps;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) {
            // Reached even for an empty path, which gives one empty step, so steps.back() is valid
            // for callers.
            steps.push_back(path.substr(start));
            return steps;
        }
        steps.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
}

std::size_t listIndex(const Json& list, std::string_view step, std::string_view path) {
    long long index = -1;
    const char* end = step.data() + step.size();
    const auto res = std::from_chars(step.data(), end, index);
    // Comparing res.ptr with end refuses trailing text such as "2x"; "-1" parses and fails the
    // range check below.
    if (step.empty() || res.ec != std::errc() || res.ptr != end) {
        throw PathError("path step is not a list index: " + std::string(path));
    }
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        throw PathError("list index out of range: " + std::string(path));
    }
    return static_cast<std::size_t>(index);
}

}  // namespace

void setValueAtPath(Json& root, std::string_view path, Json value) {
    const auto steps = splitPath(path);
    Json* current = &root;
    // Stops before the last step, which names the place to write. With a single step, current
    // stays at root.
    for (std::size_t k = 0; k + 1 < steps.size(); ++k) {
        if (current->is_array()) {
            current = &(*current)[listIndex(*current, steps[k], path)];
        } else if (current->is_object()) {
            const auto it = current->find(steps[k]);
            if (it == current->end()) throw PathError("missing object on path: " + std::string(path));
            current = &*it;
        } else {
            throw PathError("path step applied to a plain value: " + std::string(path));
        }
    }
    const std::string_view last = steps.back();
    if (current->is_array()) {
        (*current)[listIndex(*current, last, path)] = std::move(value);
    } else if (current->is_object()) {
        (*current)[std::string(last)] = std::move(value);
    } else {
        throw PathError("path step applied to a plain value: " + std::string(path));
    }
}

Json readValueAtPath(const Json& root, std::string_view path) {
    const Json* current = &root;
    for (const std::string_view step : splitPath(path)) {
        // Also catches the null that jsonAt gives for a missing key, so the steps left over are
        // not applied to it.
        if (current->is_null()) return nullptr;
        if (current->is_array()) {
            current = &(*current)[listIndex(*current, step, path)];
        } else if (current->is_object()) {
            current = &jsonAt(*current, step);
        } else {
            throw PathError("path step applied to a plain value: " + std::string(path));
        }
    }
    return *current;
}

}  // namespace vantero
