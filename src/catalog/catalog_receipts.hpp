#pragma once
// Signed publisher catalog updates kept by the installation (receipts), as
// the restore needs them: the newest verified one, and applying it again.
#include <filesystem>
#include <optional>

#include "document/json.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

// The newest verified signed catalog update known to the installation: the
// store's setting signedCatalogEnvelope and the ".json" files directly in
// <company data folder>/catalog-receipts. Nothing when there is no candidate.
std::optional<Json> loadNewestCatalogReceipt(const std::filesystem::path& companyFolder, const ProjectStore& store);

// Applies a verified update to the store in one transaction; applyAgain
// accepts the same release once more.
void applySignedCatalogUpdate(const ProjectStore& store, const Json& update, bool applyAgain = false);

}  // namespace vantero
