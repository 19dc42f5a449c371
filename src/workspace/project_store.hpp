#pragma once
// The local SQLite store of one company: projects, their versions, the
// settings, the product catalog and the search index over the projects.
// One connection per thread; a store is used only on the thread that
// opened it.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

struct sqlite3;

namespace vantero {

inline constexpr int kProjectStoreVersion = 3;
inline constexpr int kCatalogCapacity = 5000;
inline constexpr int kProjectStoreBusyTimeoutMs = 3000;
// The error text of the products trigger; the catalog writers recognise it.
inline constexpr const char* kCatalogCapacityError = "catalog_capacity";
inline constexpr const char* kInMemoryStorePath = ":memory:";

// A store that is refused as a whole (newer format, damaged file).
class ProjectStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ProjectStore {
public:
    ProjectStore() = default;
    ~ProjectStore();
    ProjectStore(const ProjectStore&) = delete;
    ProjectStore& operator=(const ProjectStore&) = delete;
    ProjectStore(ProjectStore&& other) noexcept;
    ProjectStore& operator=(ProjectStore&& other) noexcept;

    // The path the store was opened with, ":memory:" for one held in memory.
    const std::string& path() const { return path_; }
    bool isOpen() const { return db_ != nullptr; }
    // The open connection. Refuses a closed store and a call from a thread
    // other than the one that opened it.
    sqlite3* connection() const;

private:
    friend ProjectStore openProjectStore(const std::string& path, bool createSchema);
    friend void closeProjectStore(ProjectStore& store);

    std::string path_;
    sqlite3* db_ = nullptr;
    std::thread::id owner_;
};

// Opens the file (created when missing) and brings its schema to version 3.
// With createSchema false only the version is checked and nothing is
// created. A newer file is refused with "Datenbank stammt aus einer neueren
// Version." and a damaged one with "Datenbank ist beschädigt und kann nicht
// geöffnet werden."; both are left unchanged.
ProjectStore openProjectStore(const std::string& path, bool createSchema = true);

// Closing twice does nothing; SQLite's error on closing passes on.
void closeProjectStore(ProjectStore& store);

std::optional<std::string> readSetting(const ProjectStore& store, std::string_view key);
// Writes only when the value differs from the stored one.
void writeSetting(const ProjectStore& store, std::string_view key, std::string_view value);
void deleteSetting(const ProjectStore& store, std::string_view key);

// The SELECT that derives a project_index row from a projects row named by
// rowAlias: "new" inside the triggers, "projects" for the back-fill.
std::string projectIndexSelectSql(std::string_view rowAlias);

// The first value of "PRAGMA integrity_check" ("ok" for a sound file).
std::string integrityCheck(const ProjectStore& store);

}  // namespace vantero
