/*
 * Builds field declarations from a key and a label; the number and choice forms start from the
 * text form and change one member, so the common part is set in one place.
 */
#include "results/ui/analysis_field_specs.hpp"

namespace vantero {

FieldSpec textFieldSpec(const char* key, const char* label) {
    FieldSpec spec;
    spec.key = key;
    spec.label = label;
    return spec;
}

FieldSpec numberFieldSpec(const char* key, const char* label) {
    FieldSpec spec = textFieldSpec(key, label);
    spec.numeric = true;
    return spec;
}

FieldSpec choiceFieldSpec(const char* key, const char* label, FieldOptions options) {
    FieldSpec spec = textFieldSpec(key, label);
    spec.options = std::move(options);
    return spec;
}

}  // namespace vantero
