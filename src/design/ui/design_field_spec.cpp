/*
 * Starts from a default FieldSpec and sets just key, label and number flag.
 */
#include "design/ui/design_field_spec.hpp"

namespace vantero {

FieldSpec designFieldSpec(const char* key, const char* label, bool numeric) {
    FieldSpec field;
    field.key = key;
    field.label = label;
    field.numeric = numeric;
    return field;
}

}  // namespace vantero
