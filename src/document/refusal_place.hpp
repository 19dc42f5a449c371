#pragma once
// Where a refusal of the document validation is mended, for the rules whose
// sentence reads a field of another section than the one edited: the field
// the jump lands on, the workspace step of its page, and the way out said
// in words, so that an editor's refusal and the banner of a refused save
// lead to that field.
#include <optional>
#include <string>
#include <string_view>

namespace vantero {

struct RefusalPlace {
    // The field path the jump lands on ("consumption.profile").
    std::string path;
    // The workspace step of its page.
    int step = 0;
    // The way out, naming the field by its label; empty when the sentence
    // names it already.
    std::string wayOut;
};

// The place of the rule refusing with sentence; none when the sentence
// names no field to go to.
std::optional<RefusalPlace> refusalPlace(std::string_view sentence);

// The sentence followed by its way out, when it has one.
std::string refusalWithWayOut(std::string_view sentence);

}  // namespace vantero
