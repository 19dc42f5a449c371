#pragma once
// Refusal sentences as a field shows them. Record validators name some
// values by their JSON key ("title: Text mit höchstens 500 Zeichen
// erforderlich."); at the field, or in a message about the field, the user
// reads the field's label instead.
#include <string>
#include <string_view>
#include <vector>

namespace vantero {

struct FieldLabel {
    std::string key;    // a key or a dotted path
    std::string label;  // the field's German label, as it stands above it
};

// The label as a sentence names the field: without a trailing unit or
// note in parentheses ("Faiman u0 (W/m²K)" → "Faiman u0").
std::string refusalLabel(std::string_view fieldLabel);

// The sentence with a leading "<key>: " replaced by "<label>: ", where key
// is an entry's key or the last step of its dotted path; unchanged when it
// names none of them.
std::string labelledRefusal(std::string_view sentence, const std::vector<FieldLabel>& labels);

}  // namespace vantero
