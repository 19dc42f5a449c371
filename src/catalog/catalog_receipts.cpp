#include "catalog/catalog_receipts.hpp"

#include <system_error>

#include "document/pending.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

bool hasReceiptFile(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return false;
    for (fs::directory_iterator it(folder), end; it != end; ++it) {
        const std::string path = it->path().string();
        if (it->is_regular_file() && path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0) return true;
    }
    return false;
}

}  // namespace

std::optional<Json> loadNewestCatalogReceipt(const fs::path& companyFolder, const ProjectStore& store) {
    // No signed update was ever read: nothing to carry over.
    if (!readSetting(store, "signedCatalogEnvelope") && !hasReceiptFile(companyFolder / "catalog-receipts")) {
        return std::nullopt;
    }
    VANTERO_PENDING("loadNewestCatalogReceipt");
}

}  // namespace vantero
