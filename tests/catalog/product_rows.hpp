#pragma once
// Reading the products table back in the catalog tests.
#include <cstdint>
#include <string>

#include "document/json.hpp"
#include "workspace/project_store.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero::test {

inline Json storedArticle(const ProjectStore& store, const std::string& id) {
    Statement st(store.connection(), "SELECT content FROM products WHERE id=?");
    st.bind(1, id);
    if (!st.step()) return nullptr;
    return parseJson(st.text(0));
}

inline std::int64_t productCount(const ProjectStore& store) {
    Statement st(store.connection(), "SELECT count(*) FROM products");
    st.step();
    return st.int64(0);
}

// prefix followed by n (GCC 12 warns wrongly on literal + to_string).
inline std::string numbered(const char* prefix, int n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

}  // namespace vantero::test
