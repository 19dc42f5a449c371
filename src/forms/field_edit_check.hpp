#pragma once
// The check before a form writes: an editor never stores a value that the
// document validation would refuse, so the autosave keeps working. The edit
// is tried on a copy with its dependent-field rules, then the validator of
// the changed section runs.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// The German sentence of the section validator named by the path's first
// step ("economics.invest" → economics), empty when it passes or when no
// section rule covers the path.
std::string checkProjectSection(const Json& project, std::string_view path, const Json& referenceData);

// The sentence that refuses writing value at path, empty when the write may
// go ahead. A rule the project already broke before the edit, with the same
// sentence, does not block the edit.
std::string checkProjectFieldEdit(const Json& project, std::string_view path, const Json& value,
                                  const Json& referenceData, const Json& catalog);

}  // namespace vantero
