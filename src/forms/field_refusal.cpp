#include "forms/field_refusal.hpp"

#include "document/trim_text.hpp"

namespace vantero {

namespace {

bool startsWithKey(std::string_view sentence, std::string_view key) {
    return !key.empty() && sentence.size() > key.size() + 2 && sentence.substr(0, key.size()) == key &&
           sentence.substr(key.size(), 2) == ": ";
}

std::string_view lastStep(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

}  // namespace

std::string refusalLabel(std::string_view fieldLabel) {
    std::string_view label = trimWhitespace(fieldLabel);
    if (!label.empty() && label.back() == ')') {
        const std::size_t open = label.rfind('(');
        // Only a note after the name: "(kWh)" alone stays.
        if (open != std::string_view::npos && open > 0) label = trimWhitespace(label.substr(0, open));
    }
    return std::string(label);
}

std::string labelledRefusal(std::string_view sentence, const std::vector<FieldLabel>& labels) {
    for (const FieldLabel& entry : labels) {
        for (const std::string_view key : {std::string_view(entry.key), lastStep(entry.key)}) {
            if (!startsWithKey(sentence, key)) continue;
            const std::string label = refusalLabel(entry.label);
            if (label.empty()) return std::string(sentence);
            return label + std::string(sentence.substr(key.size()));
        }
    }
    return std::string(sentence);
}

}  // namespace vantero
