#pragma once
// A ZIP package written to a file member by member, with the manifest
// entry of every member: deflate level 6, one fixed modification time for
// all entries so that equal inputs give equal bytes. Members from files
// are streamed; the bytes written are hashed on the way and must equal
// the hash the manifest records.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct PackageManifestEntry {
    std::string path;
    std::string mime;
    std::uint64_t size = 0;
    std::string sha256;
    std::optional<std::string> attachmentId;

    // {path, mime, size, sha256[, attachmentId]}.
    Json toJson() const;
};

class PackageZipWriter {
public:
    // mtimeSeconds: the instant (seconds since 1970, UTC) every entry
    // carries; its UTC wall-clock time is what the entries show.
    explicit PackageZipWriter(std::int64_t mtimeSeconds);
    PackageZipWriter(const PackageZipWriter&) = delete;
    PackageZipWriter& operator=(const PackageZipWriter&) = delete;

    // A member of these bytes; a member of the same path is replaced. The
    // path must pass isSafePackagePath, else "Ungültiger Paketpfad.".
    void addPackageEntry(const std::string& path, std::string bytes, const std::string& mime,
                         std::optional<std::string> attachmentId = std::nullopt);
    // As addPackageEntry, kept without compression (PDFs are compressed
    // already).
    void addStoredEntry(const std::string& path, std::string bytes, const std::string& mime);
    // A member read from file when the archive is written; size and sha256
    // are those the file was verified with.
    void addPackageFile(const std::string& path, const std::filesystem::path& file, std::uint64_t size,
                        const std::string& sha256, const std::string& mime,
                        std::optional<std::string> attachmentId = std::nullopt);
    // A member that the manifest does not list (the manifest itself).
    void addUnlistedEntry(const std::string& path, std::string bytes);

    // The manifest entries in the order added.
    const std::vector<PackageManifestEntry>& manifest() const { return manifest_; }

    // Writes the archive to target (created or replaced). Reports
    // "<label> (k von n)" per member through reportExportProgress and stops
    // with BackgroundJobCancelled between members of a cancelled export. A
    // member whose bytes differ from its hash fails with "Prüfsumme im
    // Übergabepaket stimmt nicht: <path>".
    void write(const std::filesystem::path& target, const std::string& label);
    // Writes the archive into a TemporaryPackageFile, checks it with
    // verifyPackageArchive and returns its bytes.
    std::string writeCheckedBytes(const std::string& label);

private:
    struct Member {
        std::string path;
        std::string bytes;
        std::filesystem::path file;
        bool fromFile = false;
        bool stored = false;
        std::uint64_t size = 0;
        std::string sha256;
    };
    static Member bytesMember(const std::string& path, std::string bytes);
    // A member of the same path is replaced, in the archive and the manifest.
    void put(Member member);
    void list(PackageManifestEntry entry);

    std::int64_t mtime_;
    std::deque<Member> members_;
    std::vector<PackageManifestEntry> manifest_;
};

// Checks a written package against its manifest: exactly one entry per
// manifest path plus "manifest.json" (else "Übergabepaket konnte nicht
// vollständig geprüft werden."), and every listed entry with the size and
// SHA-256 of its manifest entry (else "Prüfsumme im Übergabepaket stimmt
// nicht: <entry name>").
void verifyPackageArchive(const std::filesystem::path& archive, const std::vector<PackageManifestEntry>& manifest);

// The whole written package, read into one buffer of its exact size (a
// growing buffer would hold the package twice while it moves).
std::string readPackageFile(const std::filesystem::path& archive);

// A fresh file name in a private folder of the system's temporary folder,
// removed with whatever was written there when the object goes.
class TemporaryPackageFile {
public:
    TemporaryPackageFile();
    ~TemporaryPackageFile();
    TemporaryPackageFile(const TemporaryPackageFile&) = delete;
    TemporaryPackageFile& operator=(const TemporaryPackageFile&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace vantero
