#pragma once
// Fields that small editors declare in code, and the texts and choices of
// the field list, the fields dialog and the repeatable entry list.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

using FieldOptions = std::vector<std::pair<std::string, std::string>>;  // key → German label, in order

struct FieldSpec {
    std::string key;
    std::string label;
    bool numeric = false;
    std::optional<FieldOptions> options;
    bool hourOfDay = false;
    // The decimals a stored real is shown with, in the field and in a list
    // entry's summary; nothing for the number field's general rule.
    std::optional<int> decimals = std::nullopt;
};

// The 25 entries "0" … "24" with "00:00" … "23:00" and "24:00 · Tagesende".
const FieldOptions& hourOfDayOptions();
// The entries of a drop-down field (its options, else the hours).
const FieldOptions& fieldSpecEntries(const FieldSpec& field);
bool isDropDownField(const FieldSpec& field);

// The value written as text for matching an option key: integers as
// digits, reals by the number-to-text rule (3.0 → "3.0"), texts as they are;
// nothing for other values.
std::optional<std::string> fieldValueKeyText(const Json& value);
// The key of the entry a drop-down shows for value, or nothing.
std::optional<std::string> selectedFieldKey(const FieldSpec& field, const Json& value);
// What choosing the entry key writes: the key as text, or for an hour of
// day the integer.
Json chosenFieldValue(const FieldSpec& field, const std::string& key);

// A copy of values with key set (a new key goes to the end).
Json withFieldValue(const Json& values, const std::string& key, const Json& value);

// "<n>. <name>" of a repeatable list row (n from 1); the list title stands
// in for a null name.
std::string repeatableEntryTitle(int number, const Json& entry, const std::vector<FieldSpec>& columns,
                                 const std::string& listTitle);
// Columns two to five as "<label>: <value>" joined by " · ".
std::string repeatableEntrySubtitle(const Json& entry, const std::vector<FieldSpec>& columns);
// One value of a subtitle: option label, "hh:00", plain text, or "offen".
std::string fieldValueSummary(const FieldSpec& field, const Json& value);

}  // namespace vantero
