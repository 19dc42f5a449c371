/*
 * Rewrites finished refusal sentences by looking at their text alone. One path swaps a leading key
 * for a field label; the other cuts a range sentence apart, reads its bounds back as numbers,
 * scales them and joins the pieces again. When a piece does not fit, the sentence comes back as it
 * was, so a caller can pass any refusal through.
 */
#include "forms/field_refusal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "document/german_number.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// The size test asks for at least one character after the colon and blank, so a bare "title: "
// does not match.
bool startsWithKey(std::string_view sentence, std::string_view key) {
    return !key.empty() && sentence.size() > key.size() + 2 && sentence.substr(0, key.size()) == key &&
           sentence.substr(key.size(), 2) == ": ";
}

std::string_view lastStep(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

// A bound as the range sentence writes it ("1.000", "0,4", "-5"), with
// its decimals; nothing for any other text.
struct ShownBound {
    double value = 0.0;
    int decimals = 0;
};

std::optional<ShownBound> readShownBound(std::string_view text) {
    std::string plain;
    int decimals = -1;
    bool digits = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '-' && i == 0) {
            plain += ch;
        } else if (ch >= '0' && ch <= '9') {
            plain += ch;
            digits = true;
            if (decimals >= 0) ++decimals;
        } else if (ch == '.' && decimals < 0) {
            continue;  // thousands
        } else if (ch == ',' && decimals < 0) {
            plain += '.';
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    ShownBound bound;
    // from_chars, not stod: the program's locale may read "," as the point.
    if (!digits || std::from_chars(plain.data(), plain.data() + plain.size(), bound.value).ec != std::errc())
        return std::nullopt;
    bound.decimals = decimals < 0 ? 0 : decimals;
    return bound;
}

// Needs a positive scale for log10, which the caller has checked. At scale 100 a bound of 0,125
// has 3 - 2 = 1 decimal left and reads 12,5; a scale below 1 adds decimals instead.
std::string scaledBoundText(const ShownBound& bound, double shownScale) {
    // The scale's own digits leave the decimals: 0,4 × 100 is "40", not 40,000000000000007.
    const int shift = static_cast<int>(std::lround(std::log10(shownScale)));
    return formatGermanNumber(bound.value * shownScale, std::max(0, bound.decimals - shift));
}

}  // namespace

std::string refusalInShownScale(std::string_view sentence, const std::vector<std::string>& names, double shownScale,
                                double written) {
    // These pieces must match the range rule's wording letter for letter; if that wording changes,
    // sentences simply stop being rescaled.
    constexpr std::string_view head = ": gültige Zahl von ";
    constexpr std::string_view middle = " bis ";
    constexpr std::string_view tail = " erforderlich.";
    const std::size_t start = sentence.find(head);
    // The negated comparison also turns away a scale that is not a number.
    if (shownScale == 1.0 || !(shownScale > 0.0) || start == std::string_view::npos) return std::string(sentence);
    // A way out may follow the sentence; it stays as it is.
    const std::size_t end = sentence.find(tail, start + head.size());
    if (end == std::string_view::npos) return std::string(sentence);
    const std::string_view bounds = sentence.substr(start + head.size(), end - start - head.size());
    const std::size_t split = bounds.find(middle);
    if (split == std::string_view::npos) return std::string(sentence);
    const auto min = readShownBound(bounds.substr(0, split));
    const auto max = readShownBound(bounds.substr(split + middle.size()));
    if (!min || !max) return std::string(sentence);
    const std::string_view name = sentence.substr(0, start);
    // Bounds and written are both in the stored unit. With 0 to 0,4 at scale 100, a written 0.5
    // marks the sentence as this field's and it becomes 0 to 40; a written 0.3 would need a
    // matching name.
    bool ours = std::isfinite(written) && !(written >= min->value && written <= max->value);
    for (const std::string& candidate : names) ours = ours || (!name.empty() && refusalLabel(candidate) == name);
    if (!ours) return std::string(sentence);
    // end points at the tail, so the closing words and anything after them are carried over.
    return std::string(sentence.substr(0, start + head.size())) + scaledBoundText(*min, shownScale) +
           std::string(middle) + scaledBoundText(*max, shownScale) + std::string(sentence.substr(end));
}

std::string refusalLabel(std::string_view fieldLabel) {
    std::string_view label = trimWhitespace(fieldLabel);
    if (!label.empty() && label.back() == ')') {
        // Only the last pair of parentheses goes: "Leistung (AC) (kW)" becomes "Leistung (AC)".
        const std::size_t open = label.rfind('(');
        // Only a note after the name: "(kWh)" alone stays.
        if (open != std::string_view::npos && open > 0) label = trimWhitespace(label.substr(0, open));
    }
    return std::string(label);
}

std::string labelledRefusal(std::string_view sentence, const std::vector<FieldLabel>& labels) {
    for (const FieldLabel& entry : labels) {
        // The first match wins, the full path before its last step. Of two entries that share a
        // last step, the earlier one gives the label.
        for (const std::string_view key : {std::string_view(entry.key), lastStep(entry.key)}) {
            if (!startsWithKey(sentence, key)) continue;
            const std::string label = refusalLabel(entry.label);
            // Without a label the key stays, as the sentence would otherwise start with a colon.
            if (label.empty()) return std::string(sentence);
            return label + std::string(sentence.substr(key.size()));
        }
    }
    return std::string(sentence);
}

}  // namespace vantero
