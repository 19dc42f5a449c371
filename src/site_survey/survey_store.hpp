#pragma once
// The survey store of one company:
// <support>/vorort/<sha256(store key)>/aufnahmen.sqlite3 with the tables
// records (one row per survey) and files (one row per distinct original,
// by SHA-256). Plain synchronous calls on one connection; the program runs
// them on the store's own worker thread (survey_store_worker.hpp).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"

struct sqlite3;

namespace vantero {

// SHA-256 text → file bytes.
using SurveyFiles = std::map<std::string, std::string>;

struct StoredSurvey {
    StoredSurvey() = default;
    explicit StoredSurvey(Json document_, std::int64_t localRevision_ = 0, std::int64_t remoteRevision_ = 0,
                          std::string syncedHash_ = "")
        : document(std::move(document_)),
          localRevision(localRevision_),
          remoteRevision(remoteRevision_),
          syncedHash(std::move(syncedHash_)) {}

    Json document = Json::object();
    // Revision of the stored row; 0 for a survey never stored.
    std::int64_t localRevision = 0;
    // Carried through every save unchanged.
    std::int64_t remoteRevision = 0;
    std::string syncedHash;
};

// One open connection. Move-only; closes when destroyed.
class SurveyStore {
public:
    SurveyStore() = default;
    explicit SurveyStore(sqlite3* db) : db_(db) {}
    ~SurveyStore();
    SurveyStore(SurveyStore&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    SurveyStore& operator=(SurveyStore&& other) noexcept;
    SurveyStore(const SurveyStore&) = delete;
    SurveyStore& operator=(const SurveyStore&) = delete;
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* connection() const { return db_; }

private:
    friend void closeSurveyStore(SurveyStore& store);
    sqlite3* db_ = nullptr;
};

void closeSurveyStore(SurveyStore& store);

inline constexpr const char* kSurveyRevisionConflict =
    "Die Aufnahme wurde in einem anderen Fenster geändert. Lokalen Entwurf sichern und die Aufnahme neu öffnen.";
inline constexpr const char* kSurveyFileMissing = "Originaldatei fehlt im lokalen Speicher.";
inline constexpr const char* kSurveyFileDamaged = "Originaldatei ist beschädigt.";
inline constexpr const char* kStoredSurveyDamaged = "Gespeicherte Aufnahme ist beschädigt.";

// "planning:" + company id.
std::string surveyStoreKey(const std::string& companyId);
// <support>/vorort/<lower-case hex SHA-256 of the key's UTF-8 bytes>.
std::filesystem::path surveyStoreFolder(const std::filesystem::path& supportFolder, const std::string& storeKey);

// Creates the folder with its parents, opens (or creates) the database,
// applies WAL, synchronous=FULL, a 5000 ms busy time-out and the schema.
// Errors of the file system and of SQLite pass on unchanged.
SurveyStore openSurveyStore(const std::string& storeKey, const std::filesystem::path& supportFolder);
SurveyStore openSurveyStore(const std::string& storeKey);

// Newest first by first storing; a row that does not decode fails the
// whole listing with kStoredSurveyDamaged.
std::vector<StoredSurvey> listSurveys(SurveyStore& store);
std::optional<StoredSurvey> readStoredSurvey(SurveyStore& store, const std::string& surveyId);
// The original with that hash, verified against it.
std::string readSurveyFile(SurveyStore& store, const std::string& hash);

// Validates the document, then in one BEGIN IMMEDIATE transaction checks
// the revision, stores the new files and the record with localRevision + 1.
// Any failure rolls back: nothing of this save remains.
StoredSurvey saveSurvey(SurveyStore& store, const StoredSurvey& stored, const SurveyFiles& files = {});

// The JSON form {document, localRevision, remoteRevision, syncedHash};
// another shape fails with kStoredSurveyDamaged.
StoredSurvey storedSurveyFromJson(Json object);
Json storedSurveyToJson(const StoredSurvey& stored);

}  // namespace vantero
