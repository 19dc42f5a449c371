#pragma once
// Which planned products need a manufacturer data sheet, where a verified
// PDF for each comes from, and the status record `handoff.datasheets` with
// the managed attachments that hold the PDFs.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog/datasheet_download.hpp"
#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kManagedDatasheets = "product-datasheets-v1";
inline constexpr const char* kDatasheetCacheFolder = "product-datasheets";

// The fingerprint of the product's eight identifying keys (null when absent).
std::string datasheetProductKey(const Json& product);
// Entries {key, product, name, selected, bindings} in creation order.
Json listDatasheetProducts(const Json& project, const Json& catalog);
std::string datasheetSelectionKey(const Json& project, const Json& catalog);
// {url, sha256, revision} of the article's verified PDF, or nothing.
std::optional<Json> findCatalogDatasheetSource(const Json& article);

// The collection in three steps, so the fetches can run wherever the
// caller runs them: the plan (rows decided, sources to fetch), the fetch
// outcomes in source order, the new hand-off section.
struct DatasheetFetchOutcome {
    std::optional<FetchedDatasheet> fetched;
    std::string error;
};
struct DatasheetCollection {
    Json userAttachments = Json::array();
    Json earlierManaged = Json::array();
    Json entries = Json::array();
    Json rows = Json::array();
    Json section;
    // Distinct PDFs in the order first met.
    std::vector<DatasheetSource> sources;
    struct Queued {
        std::size_t entry = 0;
        std::size_t source = 0;
    };
    std::vector<Queued> queued;
};
DatasheetCollection startDatasheetCollection(const Json& project, const Json& catalog);
Json finishDatasheetCollection(const DatasheetCollection& collection, const Json& project, const Json& catalog,
                               const std::vector<DatasheetFetchOutcome>& outcomes);
// The outcome of one fetch, failures worded for a status row.
DatasheetFetchOutcome fetchDatasheetOutcome(const DatasheetDownloader& downloader, const DatasheetSource& source);
inline std::string datasheetProgressText(std::size_t done, std::size_t total) {
    return "Datenblätter laden und prüfen: " + std::to_string(done) + "/" + std::to_string(total);
}

// All three steps here, the fetches three at a time on threads of their own.
Json collectProductDatasheets(const DatasheetDownloader& downloader, const Json& project, const Json& catalog,
                              const std::function<void(const std::string&)>& progress);

// The stored record when it belongs to the plan's current selection.
std::optional<Json> currentDatasheetSelection(const Json& project, const Json& catalog);
std::string describeDatasheetStatus(const std::optional<Json>& datasheets);

}  // namespace vantero
