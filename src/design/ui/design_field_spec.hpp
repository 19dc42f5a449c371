#pragma once
// The one-line field declarations of the design panels and dialogs.
#include "forms/field_spec.hpp"

namespace vantero {

// A field of a field list: a number unless numeric is false.
FieldSpec designFieldSpec(const char* key, const char* label, bool numeric = true);

}  // namespace vantero
