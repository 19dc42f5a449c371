#pragma once
// Short constructors of the field declarations of the analysis editors.
#include "forms/field_spec.hpp"

namespace vantero {

FieldSpec textFieldSpec(const char* key, const char* label);
FieldSpec numberFieldSpec(const char* key, const char* label);
FieldSpec choiceFieldSpec(const char* key, const char* label, FieldOptions options);

}  // namespace vantero
