#pragma once
// One change of a document carried over onto a later state of it: a step
// taken back (or again) while edits made since stand.
#include "document/json.hpp"

namespace vantero {

// Sets in now what the change from → to sets: where from and to differ,
// now takes to's value (or loses the key to removed), every other value
// stays as now holds it. Objects are compared key by key and arrays of one
// length element by element; anything else is one value. False, with now
// left as a mix, when now no longer holds from's value at a place the
// change sets (a later edit changed it too): the caller works on a copy.
bool carryChangeOver(Json& now, const Json& from, const Json& to);

}  // namespace vantero
