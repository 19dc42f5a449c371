#pragma once
// Receipts of applied signed catalog updates: one file per update in
// <company data folder>/catalog-receipts, named by the SHA-256 of the
// envelope text. A restore re-applies the newest one so that revocations
// applied after the backup survive it.
#include <filesystem>
#include <optional>
#include <string>

#include "catalog/catalog_update.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

inline constexpr const char* kCatalogReceiptFolder = "catalog-receipts";
inline constexpr std::size_t kMaxCatalogReceipts = 1000;

// <company folder>/catalog-receipts/<sha256 of the text>.json
std::filesystem::path catalogReceiptFile(const std::filesystem::path& companyFolder, const std::string& envelopeText);

// Writes the receipt through a temporary name and a rename; an existing
// file stays only when it holds exactly the envelope text.
void writeCatalogReceipt(const std::filesystem::path& companyFolder, const std::string& envelopeText);

// The verified update with the latest releasedAt among the store's setting
// signedCatalogEnvelope and the receipt files, or nothing. Files are counted
// and sized before any is read; one that cannot be read or verified is
// skipped, so that one broken file does not block every later restore.
std::optional<VerifiedCatalogUpdate> loadNewestCatalogReceipt(const std::filesystem::path& companyFolder,
                                                              const ProjectStore& store,
                                                              const std::string& publisherKey);

}  // namespace vantero
