#pragma once
// Rule checks shared by the settings validators of the yield model. They run
// on every save, so a passing value costs no allocation: the label text and
// the message are only built once a rule is broken.
#include <cstddef>
#include <string_view>

#include "document/json.hpp"

namespace vantero::settings {

// requireCondition without building the sentence unless the rule is broken.
inline void require(bool condition, const char* sentence) {
    if (!condition) throw FormatError(sentence);
}

// True when value is a finite number in [min, max] (and whole when asked),
// the same test as requireNumberInRange.
bool numberInRange(const Json& value, double min, double max, bool whole = false);

// requireNumberInRange with real-number bounds; label is prefix + key.
void checkRange(const Json& value, std::string_view label, double min, double max, bool whole = false);
void checkRange(const Json& value, std::string_view prefix, std::string_view key, double min, double max,
                bool whole = false);

// requireTextMaxLength; label is prefix + key.
void checkText(const Json& value, std::string_view label, std::size_t limit);
void checkText(const Json& value, std::string_view prefix, std::string_view key, std::size_t limit);

// True when value is a text that is not empty after trimming white space.
bool isFilledText(const Json& value);

// Refusal of a strict check that meets an adopted design with parts missing.
inline constexpr const char* kIncompleteDesign =
    "Übernommene Stringauslegung ist unvollständig. Strings und Wechselrichter neu zuordnen.";

// Value of key in object, or null; a shorter name for the many reads here.
inline const Json& at(const Json& object, std::string_view key) { return jsonAt(object, key); }

// True when the key is present with a non-null value (null and absent alike).
inline bool present(const Json& object, std::string_view key) { return isPresent(object, key); }

}  // namespace vantero::settings
