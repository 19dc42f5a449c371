#pragma once
// A confirmation vouches for the values beside it in its record. It goes only
// when one of them really changes: an edit that writes the record back as it
// was (the same choice again, a field left unchanged) keeps it.
#include <initializer_list>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// True when edited differs from stored in a key other than the given ones
// (numbers compared by value; a missing key counts as null).
bool recordChangedBesides(const Json& stored, const Json& edited, std::initializer_list<std::string_view> own);

// Sets edited[key] to cleared when the record changed besides key and own;
// otherwise edited keeps the stored confirmation. True when it cleared.
bool clearConfirmationOnChange(const Json& stored, Json& edited, std::string_view key, const Json& cleared,
                               std::initializer_list<std::string_view> own = {});

}  // namespace vantero
