#pragma once
// Sets an object's entries one key at a time, in time linear in the number
// of keys: object[key] on our ordered Json searches every key already there.
#include <string_view>

#include "document/json.hpp"
#include "document/json_key_index.hpp"

namespace vantero {

class JsonObjectBuilder {
public:
    // object must be an object (std::invalid_argument otherwise); the keys
    // it holds are indexed. Nothing else may add or remove its entries while
    // the builder is in use.
    explicit JsonObjectBuilder(Json& object);

    // As object[key]: a key already there keeps its place and its value is
    // returned; a new key is appended with null.
    Json& operator[](std::string_view key);

private:
    JsonEntries& entries_;
    JsonKeyIndex index_;
};

}  // namespace vantero
