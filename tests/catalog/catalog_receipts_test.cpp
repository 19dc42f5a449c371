/*
 * Checks that loadNewestCatalogReceipt finds nothing for a fresh in-memory store, first without a
 * receipts folder and then with one whose entries do not count.
 */
#include "catalog/catalog_receipts.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace vantero {
namespace {

namespace fs = std::filesystem;

TEST(CatalogReceipts, NoSignedUpdateYetGivesNone) {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
    std::string pattern = (fs::temp_directory_path() / "vantero-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    {
        ProjectStore store = openProjectStore(kInMemoryStorePath);
        EXPECT_FALSE(loadNewestCatalogReceipt(folder, store, ""));
        // A receipts folder holding nothing that counts as a receipt.
        fs::create_directories(folder / "catalog-receipts" / "alt.json");
        // The other entry, alt.json, is a directory; this one is a file, but its extension is in
        // capitals.
        std::ofstream(folder / "catalog-receipts" / "notiz.JSON") << "{}";
        EXPECT_FALSE(loadNewestCatalogReceipt(folder, store, ""));
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vantero
