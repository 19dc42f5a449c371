/*
 * Stores signed catalog updates as files named by their content and finds the newest one that
 * still verifies. Writing derives the path from the digest of the text, so an unchanged update
 * lands on the same file and ends early. Loading lists the folder first, then passes the stored
 * setting and each file through one check that verifies the text again and compares release times.
 */
#include "catalog/catalog_receipts.hpp"

#include <system_error>
#include <unordered_set>
#include <vector>

#include "catalog/zoned_timestamp.hpp"
#include "workspace/files.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

bool endsWithJson(const fs::path& path) {
    const std::string text = path.string();
    return text.size() >= 5 && text.compare(text.size() - 5, 5, ".json") == 0;
}

// The receipt files, counted and sized before anything is read.
std::vector<fs::path> listReceiptFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that is absent or cannot be queried gives an empty list, so a company without
    // receipts is no error.
    if (!fs::is_directory(folder, error)) return files;
    for (fs::directory_iterator it(folder), end; it != end; ++it) {
        if (!it->is_regular_file() || !endsWithJson(it->path())) continue;
        files.push_back(it->path());
        // Checked inside the loop, so the walk stops at the first file over the limit.
        requireCondition(files.size() <= kMaxCatalogReceipts, "Zu viele Aktualisierungsbelege.");
    }
    for (const fs::path& file : files) {
        requireCondition(fs::file_size(file) <= kCatalogUpdateMaxChars, "Aktualisierungsbeleg zu groß.");
    }
    return files;
}

}  // namespace

fs::path catalogReceiptFile(const fs::path& companyFolder, const std::string& envelopeText) {
    return companyFolder / kCatalogReceiptFolder / (sha256Hex(envelopeText) + ".json");
}

void writeCatalogReceipt(const fs::path& companyFolder, const std::string& envelopeText) {
    const fs::path file = catalogReceiptFile(companyFolder, envelopeText);
    fs::create_directories(file.parent_path());
    std::error_code error;
    // The length is compared first, so a file of another size is replaced without being read. A
    // failed size query cannot match either and leads to the rewrite.
    if (fs::is_regular_file(file, error) && fs::file_size(file, error) == envelopeText.size() &&
        readTextFile(file) == envelopeText) {
        return;
    }
    writeFileReplacing(file, envelopeText);
}

std::optional<VerifiedCatalogUpdate> loadNewestCatalogReceipt(const fs::path& companyFolder, const ProjectStore& store,
                                                              const std::string& publisherKey) {
    const std::optional<std::string> stored = readSetting(store, "signedCatalogEnvelope");
    const std::vector<fs::path> files = listReceiptFiles(companyFolder / kCatalogReceiptFolder);

    std::optional<VerifiedCatalogUpdate> newest;
    std::int64_t newestAt = 0;
    std::unordered_set<std::string> seen;
    // One candidate in memory at a time; repeats are known by their digest.
    const auto consider = [&](const std::string& text) {
        // A setting that equals one of the receipt files is verified once only.
        if (!seen.insert(sha256Hex(text)).second) return;
        try {
            VerifiedCatalogUpdate update = readSignedCatalogUpdate(text, publisherKey);
            const std::int64_t at = parseZonedTimestamp(update.payload["releasedAt"], "Katalogfreigabe");
            // The comparison is strict, so on equal release times the earlier candidate stays; the
            // setting is considered before the files.
            if (!newest || at > newestAt) {
                newestAt = at;
                newest = std::move(update);
            }
        } catch (const FormatError&) {
            // Not verifiable: not a receipt that may be re-applied.
        }
    };
    if (stored) consider(*stored);
    for (const fs::path& file : files) {
        std::string text;
        try {
            text = readTextFile(file);
        } catch (const std::exception&) {
            continue;
        }
        consider(text);
    }
    return newest;
}

}  // namespace vantero
