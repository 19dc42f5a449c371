/*
 * Translates between stored values, the keys of a drop-down and the text shown for them. Keys are
 * text, so a stored value is first brought into key form by fieldValueKeyText and then looked up.
 * Where a field has both its own options and hourOfDay, the options win throughout. List entries
 * take their title from the first column and their subtitle from the columns after it.
 */
#include "forms/field_spec.hpp"

#include <cmath>
#include <cstdio>

#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "forms/number_field_state.hpp"

namespace vantero {

namespace {

std::string twoDigitHour(int hour) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d:00", hour);
    return buffer;
}

// Keys are plain numbers while labels are padded: 7 stands for "07:00". Hour 24 is an entry of its
// own beside 0, and chosenFieldValue relies on keys that std::stoi can read.
FieldOptions makeHourOptions() {
    FieldOptions options;
    for (int hour = 0; hour <= 24; ++hour) {
        std::string label = twoDigitHour(hour);
        if (hour == 24) label += " · Tagesende";
        options.emplace_back(std::to_string(hour), label);
    }
    return options;
}

std::string plainText(const Json& value, std::optional<int> decimals = std::nullopt) {
    // Nothing typed reads "offen", so that no label stands without a value.
    if (value.is_null()) return "offen";
    if (value.is_string()) return isBlankText(value.get_ref<const std::string&>()) ? "offen" : value.get<std::string>();
    if (value.is_number()) {
        const double v = readNumber(value);
        if (!std::isfinite(v)) return "offen";
        // The digits its field shows, grouped as German figures read ("1.250").
        const std::string digits = numberFieldDisplayText(value, true, decimals);
        // Counts the digits after the comma: "1250,5" has one, so the grouped figure also gets one
        // decimal.
        const auto comma = digits.find(',');
        const int shown = comma == std::string::npos ? 0 : static_cast<int>(digits.size() - comma - 1);
        return formatGermanNumber(value, shown);
    }
    return writeJson(value);
}

}  // namespace

const FieldOptions& hourOfDayOptions() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const FieldOptions options = makeHourOptions();
    return options;
}

const FieldOptions& fieldSpecEntries(const FieldSpec& field) {
    // A shared empty list gives fields without a drop-down something to refer to.
    static const FieldOptions none;
    if (field.options) return *field.options;
    return field.hourOfDay ? hourOfDayOptions() : none;
}

bool isDropDownField(const FieldSpec& field) { return field.options.has_value() || field.hourOfDay; }

// Null, lists, objects and numbers that are not finite have no key, hence no selection.
std::optional<std::string> fieldValueKeyText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) {
        if (!std::isfinite(readNumber(value))) return std::nullopt;
        return numberText(value);
    }
    if (value.is_boolean()) return writeJson(value);
    return std::nullopt;
}

std::optional<std::string> selectedFieldKey(const FieldSpec& field, const Json& value) {
    if (field.options) {
        const auto text = fieldValueKeyText(value);
        if (!text) return std::nullopt;
        for (const auto& [key, label] : *field.options) {
            if (key == *text) return key;
        }
        // A stored value that is missing from the options selects nothing.
        return std::nullopt;
    }
    if (field.hourOfDay && value.is_number()) {
        const double hour = readNumber(value);
        // A fraction is cut off, so 7.5 selects "7"; the range test keeps out hours the list does
        // not have.
        if (std::isfinite(hour) && hour >= 0.0 && hour <= 24.0) return std::to_string(static_cast<int>(hour));
    }
    return std::nullopt;
}

Json chosenFieldValue(const FieldSpec& field, const std::string& key) {
    // Hours go back as numbers, while a key from explicit options is stored as text even if it
    // looks like a number.
    if (!field.options && field.hourOfDay) return std::stoi(key);
    return key;
}

Json withFieldValue(const Json& values, const std::string& key, const Json& value) {
    // Anything but an object is replaced by an empty one; the caller's values are not changed.
    Json copy = values.is_object() ? values : Json::object();
    copy[key] = value;
    return copy;
}

std::string repeatableEntryTitle(int number, const Json& entry, const std::vector<FieldSpec>& columns,
                                 const std::string& listTitle) {
    // The conditional yields a temporary copy, which the const reference keeps alive until the
    // function returns.
    const Json& name = columns.empty() ? Json() : jsonAt(entry, columns.front().key);
    const bool unnamed = name.is_null() || (name.is_string() && isBlankText(name.get_ref<const std::string&>()));
    return std::to_string(number) + ". " + (unnamed ? listTitle : plainText(name));
}

std::string fieldValueSummary(const FieldSpec& field, const Json& value) {
    if (field.options) {
        // A value that matches no option falls through to plainText, so it is still shown and not
        // hidden.
        if (const auto text = fieldValueKeyText(value)) {
            for (const auto& [key, label] : *field.options) {
                if (key == *text) return label;
            }
        }
    } else if (field.hourOfDay && value.is_number() && std::isfinite(readNumber(value))) {
        return twoDigitHour(static_cast<int>(std::trunc(readNumber(value))));
    }
    return plainText(value, field.decimals);
}

std::string repeatableEntrySubtitle(const Json& entry, const std::vector<FieldSpec>& columns) {
    std::string subtitle;
    // Column 0 is already the title. With six columns, 1 to 4 appear and column 5 is left out.
    for (std::size_t i = 1; i < columns.size() && i <= 4; ++i) {
        if (!subtitle.empty()) subtitle += " · ";
        subtitle += columns[i].label + ": " + fieldValueSummary(columns[i], jsonAt(entry, columns[i].key));
    }
    return subtitle;
}

}  // namespace vantero
