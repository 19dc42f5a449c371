#pragma once
// The documents a planning leaves in its CRM project folder: upload entries
// under fixed, hash-built names, the data-sheet text and files, the whole
// set of one preparation, and the upload that re-checks every entry before
// anything is sent.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

class JsonApiClient;

inline constexpr std::size_t kCrmMaxFileBytes = 6000000;
inline constexpr const char* kCrmFileNameRefused = "Ungültiger CRM-Dateiname.";
inline constexpr const char* kCrmFileTooLargeSuffix = ": CRM unterstützt höchstens 6 MB je Datei.";
inline constexpr const char* kCrmDatasheetsNotCurrent = "Produktdatenblätter vor dem Export aktualisieren.";
inline constexpr const char* kCrmDatasheetMissing = "Ein zugeordnetes Datenblatt fehlt in der Planung.";
inline constexpr const char* kCrmCustomerChanged =
    "Der Kunde dieser Projektmappe wurde geändert. Zuordnung erneut prüfen.";
inline constexpr const char* kCrmUploadFileChanged = "Übergabedatei wurde verändert.";

// True for "^[A-Za-z0-9_.-]+\.(?:pdf|txt|csv)$" (extensions lower case only).
bool isCrmFileName(std::string_view name);

// {name, content (standard Base64), sha256, size}. The name is checked
// first, then the size (1 to 6,000,000 bytes), both before any encoding.
Json buildCrmUploadEntry(std::string_view name, std::string_view bytes);

// The text document on the data sheets of the selection (null: none).
std::string describeDatasheetsText(const Json& selection);

struct CrmDatasheetDocument {
    std::string attachmentId;
    std::string fileName;  // "Datenblatt-<sha256>.pdf"
};
// The hand-over attachments bound to an attached product of the current
// data-sheet selection, in attachment order.
std::vector<CrmDatasheetDocument> listDatasheetDocuments(const Json& project, const Json& catalog);

struct CrmFile {
    std::string name;
    std::string bytes;
    // The digest the bytes were verified against; empty when not known.
    std::string sha256;
};
// Each attached data-sheet PDF once per content, read and checked (also the
// duplicates that are skipped).
std::vector<CrmFile> collectDatasheetFiles(const Json& project, const Json& catalog);

// "Vantero-" and the first 12 hex digits of the SHA-256 of the canonical
// JSON of {project, version}.
std::string crmDocumentStem(const Json& project, std::string_view applicationVersion);

// What one preparation builds from: the frozen project and catalog, the
// material list CSV and the report PDF already made.
struct CrmDocumentInputs {
    Json project;
    Json catalog;
    std::string materialCsv;
    std::string reportPdf;
    std::string applicationVersion;
};
// The data-sheet files of the frozen copies (collectDatasheetFiles).
std::vector<CrmFile> collectCrmDatasheets(const CrmDocumentInputs& inputs);
// The upload entries in their fixed order: Planung, Produkte, Bericht,
// Datenblaetter, then the data-sheet files; the first refused entry throws.
Json buildCrmDocumentEntries(const CrmDocumentInputs& inputs, const std::vector<CrmFile>& datasheets);

// Re-checks the folder's customer and every entry (Base64, name, size,
// SHA-256) before anything is sent, then POST "/api/projects/file/add"
// {projectId, name, content} per entry in order; the first failing request
// ends it. Blocks: run it where the client's calls run.
Json uploadCrmFiles(JsonApiClient& client, const Json& projectId, const Json& customerId, const Json& entries);

}  // namespace vantero
