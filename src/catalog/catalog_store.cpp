/*
 * Writes and deletes single rows of the products table. The id and name get their own columns
 * beside the whole article as JSON text. Neither function opens a transaction, so a caller that
 * needs several writes to succeed together brings its own.
 */
#include "catalog/catalog_store.hpp"

#include <string>

#include "catalog/catalog_article.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {

void upsertCatalogArticle(const ProjectStore& store, const Json& article) {
    validateCatalogArticle(article);
    try {
        Statement st(store.connection(),
                     "INSERT INTO products(id,name,content) VALUES(?,?,?) ON CONFLICT(id) DO UPDATE SET "
                     "name=excluded.name,content=excluded.content");
        st.bind(1, jsonAt(article, "id").get_ref<const std::string&>())
            .bind(2, jsonAt(article, "name").get_ref<const std::string&>())
            .bind(3, writeJson(article))
            .run();
    } catch (const SqliteError& e) {
        // The capacity error is recognised by its message text, so the constant must match what
        // the store raises. Other SQLite errors pass through unchanged.
        if (std::string(e.what()).find(kCatalogCapacityError) != std::string::npos) {
            throw FormatError(kCatalogFullMessage);
        }
        throw;
    }
}

void deleteCatalogArticle(const ProjectStore& store, const std::string& id) {
    Statement(store.connection(), "DELETE FROM products WHERE id=?").bind(1, id).run();
}

}  // namespace vantero
