#include <string>

#include "document/json.hpp"

namespace vantero {

namespace {

// Bracket depth outside strings, checked before the parser builds anything,
// so a file of nested brackets never gets to allocate millions of values.
bool exceedsDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > maxDepth) return true;
                break;
            case ']':
            case '}': --depth; break;
            default: break;
        }
    }
    return false;
}

}  // namespace

Json parseJson(std::string_view text, int maxDepth) {
    if (exceedsDepth(text, maxDepth)) {
        throw FormatError("Datei zu tief verschachtelt.");
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw FormatError("Ungültiges JSON (Zeichen " + std::to_string(e.byte) + ").");
    } catch (const nlohmann::json::exception&) {
        throw FormatError("Ungültiges JSON.");
    }
}

}  // namespace vantero
