/*
 * Keeps surveys as JSON text and their originals as blobs in one SQLite database per store key.
 * Opening creates the folder, applies the settings and the schema, and hands the connection to a
 * SurveyStore, which every later call goes through. A save is one transaction that compares
 * revisions, adds files and writes the record, and the record it returns carries the revision the
 * next save must present. Originals are checked against their SHA-256 both when written and when
 * read back. Records pass through storedSurveyToJson on the way in and storedSurveyFromJson on the
 * way out.
 */
#include "site_survey/survey_store.hpp"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "site_survey/survey_document.hpp"
#include "site_survey/survey_errors.hpp"
#include "workspace/active_company.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {
namespace {

// busy_timeout comes last, so the statements before it run without SQLite's own waiting; the retry
// around this call covers them.
constexpr const char* kSettings = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=5000;";

// A closed or moved-from store holds a null connection; it is stopped here before a statement is
// prepared on it.
sqlite3* requireOpen(const SurveyStore& store) {
    if (!store.isOpen()) throw std::logic_error("survey store is closed");
    return store.connection();
}

// Text that does not parse gets the same message as JSON of the wrong shape, so callers see one
// kind of damage.
StoredSurvey decodeRow(const std::string& text) {
    Json value;
    try {
        value = parseJson(text);
    } catch (const FormatError&) {
        throw FormatError(kStoredSurveyDamaged);
    }
    return storedSurveyFromJson(std::move(value));
}

// A file row for hash: absent, present with matching bytes, or present
// with bytes that no longer match it.
enum class FileRow { Missing, Good, Damaged };

// Hashes the stored blob again on each call, so a save reads back every original it is handed that
// already has a row.
FileRow fileRow(sqlite3* db, const std::string& hash) {
    Statement select(db, "SELECT value FROM files WHERE hash=?");
    select.bind(1, hash);
    if (!select.step()) return FileRow::Missing;
    return sha256Hex(select.blobView(0)) == hash ? FileRow::Good : FileRow::Damaged;
}

// Runs step again from its start, so step must be repeatable. Errors other than busy or locked
// pass at once. The deadline is looked at only after a failure: step runs at least once, and a
// wait inside it can carry the total past 5000 ms.
template <class Step>
void retryWhileBusy(Step&& step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    while (true) {
        try {
            step();
            return;
        } catch (const SqliteError& error) {
            if ((error.code() != SQLITE_BUSY && error.code() != SQLITE_LOCKED) ||
                std::chrono::steady_clock::now() >= deadline) {
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

SurveyStore::~SurveyStore() { closeSurveyStore(*this); }

SurveyStore& SurveyStore::operator=(SurveyStore&& other) noexcept {
    // Without this test a self-move would close the very connection it is meant to keep.
    if (this != &other) {
        closeSurveyStore(*this);
        db_ = other.db_;
        other.db_ = nullptr;
    }
    return *this;
}

std::string surveyStoreKey(const std::string& companyId) { return "planning:" + companyId; }

std::filesystem::path surveyStoreFolder(const std::filesystem::path& supportFolder, const std::string& storeKey) {
    // The digest gives a folder name of fixed length whatever characters the key holds, such as
    // the colon in "planning:".
    return supportFolder / "vorort" / sha256Hex(storeKey);
}

SurveyStore openSurveyStore(const std::string& storeKey, const std::filesystem::path& supportFolder) {
    const std::filesystem::path folder = surveyStoreFolder(supportFolder, storeKey);
    // The home screen shows these sentences; the platform's own texts are English.
    std::error_code folderError;
    // This overload reports through folderError instead of throwing, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, folderError);
    if (folderError) throw SurveyStateError("Ordner kann nicht angelegt werden: " + folder.generic_string());
    const std::string path = (folder / "aufnahmen.sqlite3").generic_string();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands out a handle even when opening fails. Wrapping it before rc is tested
    // lets the destructor close it when the next line throws.
    SurveyStore store(db);
    if (rc != SQLITE_OK) throw SurveyStateError("Datei kann nicht geöffnet werden: " + path);
    // Switching a new file to WAL escalates a shared lock, which SQLite
    // refuses at once (without the busy handler) while another connection
    // opens the same file; both steps are idempotent, so they are retried
    // within the store's busy time-out.
    retryWhileBusy([&] { execSql(db, kSettings); });
    // Each attempt begins its own transaction, so one that fails midway is rolled back before the
    // next starts.
    retryWhileBusy([&] {
        WriteTransaction schema(db);
        Statement(db, "CREATE TABLE IF NOT EXISTS records(id TEXT PRIMARY KEY,revision INTEGER NOT NULL,value TEXT NOT NULL)")
            .run();
        Statement(db, "CREATE TABLE IF NOT EXISTS files(hash TEXT PRIMARY KEY,value BLOB NOT NULL)").run();
        schema.commit();
    });
    return store;
}

SurveyStore openSurveyStore(const std::string& storeKey) { return openSurveyStore(storeKey, defaultSupportFolder()); }

void closeSurveyStore(SurveyStore& store) {
    // Makes closing repeatable: the destructor may run after an explicit close or a move.
    if (store.db_ == nullptr) return;
    sqlite3_close_v2(store.db_);
    store.db_ = nullptr;
}

std::vector<StoredSurvey> listSurveys(SurveyStore& store) {
    // The upsert in saveSurvey keeps a row's rowid, so saving a survey again does not move it up
    // the list.
    Statement select(requireOpen(store), "SELECT value FROM records ORDER BY rowid DESC");
    std::vector<StoredSurvey> out;
    while (select.step()) out.push_back(decodeRow(select.text(0)));
    return out;
}

std::optional<StoredSurvey> readStoredSurvey(SurveyStore& store, const std::string& surveyId) {
    Statement select(requireOpen(store), "SELECT value FROM records WHERE id=?");
    select.bind(1, surveyId);
    // An unknown id is an empty result, not an error; only a row that fails to decode throws.
    if (!select.step()) return std::nullopt;
    return decodeRow(select.text(0));
}

std::string readSurveyFile(SurveyStore& store, const std::string& hash) {
    Statement select(requireOpen(store), "SELECT value FROM files WHERE hash=?");
    select.bind(1, hash);
    if (!select.step()) throw FormatError(kSurveyFileMissing);
    const std::string_view bytes = select.blobView(0);
    if (sha256Hex(bytes) != hash) throw FormatError(kSurveyFileDamaged);
    // Copied because the view refers to the statement's current row, which ends with this
    // function.
    return std::string(bytes);
}

StoredSurvey saveSurvey(SurveyStore& store, const StoredSurvey& stored, const SurveyFiles& files) {
    sqlite3* db = requireOpen(store);
    validateSurveyDocument(stored.document);
    const std::string& id = stored.document["id"].get_ref<const std::string&>();

    WriteTransaction transaction(db);  // rolls back unless committed
    Statement revision(db, "SELECT revision FROM records WHERE id=?");
    revision.bind(1, id);
    // A survey without a row counts as revision 0, so a first save must carry localRevision 0.
    // Example: two windows open revision 3; the first save stores 4, and the second, still
    // carrying 3, meets 4 and fails with the conflict text.
    const std::int64_t current = revision.step() ? revision.int64(0) : 0;
    requireCondition(current == stored.localRevision, kSurveyRevisionConflict);

    for (const auto& [hash, bytes] : files) {
        // The caller's key is not taken on faith: a wrong one would file the bytes under a hash
        // that readSurveyFile later rejects.
        requireCondition(sha256Hex(bytes) == hash, "Dateiprüfsumme ungültig.");
        const FileRow row = fileRow(db, hash);
        if (row == FileRow::Missing) {
            Statement(db, "INSERT OR IGNORE INTO files VALUES(?,?)").bind(1, hash).bindBlob(2, bytes).run();
        } else if (row == FileRow::Damaged) {
            // The stored copy rotted; these bytes match the hash, so they
            // take its place rather than the save keeping a bad original.
            Statement(db, "UPDATE files SET value=? WHERE hash=?").bindBlob(1, bytes).bind(2, hash).run();
        }
    }
    // Runs after the inserts, so files of this save and of earlier ones both count. Only the row's
    // presence is tested here, not its bytes.
    Statement hasFile(db, "SELECT 1 FROM files WHERE hash=?");
    for (const Json& entry : stored.document["media"]) {
        hasFile.reset();
        hasFile.bind(1, entry["sha256"].get_ref<const std::string&>());
        requireCondition(hasFile.step(), kSurveyFileMissing);
    }

    // remoteRevision and syncedHash are carried over as they were; only the local revision moves
    // on.
    StoredSurvey next{deepCopyJson(stored.document), stored.localRevision + 1, stored.remoteRevision,
                      stored.syncedHash};
    // The revision is stored twice, in its column and inside the JSON, both taken from next. The
    // column lets the conflict check run without decoding the document.
    Statement(db,
              "INSERT INTO records VALUES(?,?,?) ON CONFLICT(id) DO UPDATE SET "
              "revision=excluded.revision,value=excluded.value")
        .bind(1, id)
        .bind(2, next.localRevision)
        .bind(3, writeJson(storedSurveyToJson(next)))
        .run();
    // next is returned only after this succeeds; if it throws, the caller still holds the old
    // revision, which matches the unchanged row.
    transaction.commit();
    return next;
}

StoredSurvey storedSurveyFromJson(Json object) {
    const Json& document = jsonAt(object, "document");
    const Json& local = jsonAt(object, "localRevision");
    const Json& remote = jsonAt(object, "remoteRevision");
    const Json& synced = jsonAt(object, "syncedHash");
    // All four types are tested before any get, and a revision written as 1.0 is refused because
    // it is not an integer.
    requireCondition(document.is_object() && local.is_number_integer() && remote.is_number_integer() &&
                         synced.is_string(),
                     kStoredSurveyDamaged);
    StoredSurvey out{Json(), local.get<std::int64_t>(), remote.get<std::int64_t>(), synced.get<std::string>()};
    // Moved through object because the reference above is const and would force a copy. The other
    // three values have already been copied out.
    out.document = std::move(object["document"]);
    return out;
}

Json storedSurveyToJson(const StoredSurvey& stored) {
    return Json::object({{"document", stored.document},
                         {"localRevision", stored.localRevision},
                         {"remoteRevision", stored.remoteRevision},
                         {"syncedHash", stored.syncedHash}});
}

}  // namespace vantero
