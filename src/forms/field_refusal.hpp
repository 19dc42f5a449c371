#pragma once
// Refusal sentences as a field shows them. The rule helpers name a field
// by the document's label lookup (document/field_labels.hpp); a record key
// that lookup does not know ("title: Text mit höchstens 500 Zeichen
// erforderlich.") is replaced here by the label of the field in use.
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

// A range refusal of the stored value ("<name>: gültige Zahl von 0 bis 0,4
// erforderlich.") in the unit the field is typed in, its bounds multiplied
// by shownScale (100 for a % field: "… von 0 bis 40 …"). Rewritten when the
// sentence names the field by one of names, or when its bounds refuse
// written, the stored value the field sent (a section rule may name the
// field its own way); any other sentence comes back unchanged.
std::string refusalInShownScale(std::string_view sentence, const std::vector<std::string>& names, double shownScale,
                                double written);

}  // namespace vantero
