/*
 * Collects package members and their manifest records, writes them as a ZIP archive and proves the
 * result against the manifest. The add methods check the path and record size and SHA-256; write
 * registers a callback source per member, and libzip pulls the data through readMember when the
 * archive is closed. writeCheckedBytes goes further: it writes to a private temporary file,
 * rereads that archive entry by entry and returns its bytes once everything matches. For that
 * check the caller must have added manifest.json as an unlisted entry.
 */
#include "exports/package_zip_writer.hpp"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "document/format_error.hpp"
#include "document/json.hpp"
#include "document/sha256_stream.hpp"
#include "exports/export_worker.hpp"
#include "exports/package_archive.hpp"

namespace vantero {

namespace {

constexpr const char* kNotVerified = "Übergabepaket konnte nicht vollständig geprüft werden.";
constexpr const char* kManifestName = "manifest.json";

std::string checksumMessage(const std::string& name) { return "Prüfsumme im Übergabepaket stimmt nicht: " + name; }

// ZIP entries hold a wall-clock time that libzip takes from localtime();
// the instant whose local time reads as the UTC time of `seconds` makes
// the entries show UTC on every machine.
std::time_t localInstantShowingUtc(std::int64_t seconds) {
    const std::time_t utc = static_cast<std::time_t>(seconds);
    std::tm fields{};
    gmtime_r(&utc, &fields);
    // gmtime_r sets this to 0, which would make mktime read a summer date as standard time. With
    // -1 it works out daylight saving itself. Example for a zone one hour ahead: 12:00 UTC becomes
    // the instant 11:00 UTC, which localtime() shows as 12:00.
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

// What libzip reads one member through: the bytes (in memory or streamed
// from the file), hashed on the way, with progress and cancellation at
// the start of each member.
struct MemberReader {
    // Exactly one of bytes and file is set by write. Both point into the writer's members, which
    // must stay unchanged until the archive is closed.
    const std::string* bytes = nullptr;
    const std::filesystem::path* file = nullptr;
    std::uint64_t size = 0;
    // The expected checksum, as recorded when the member was added; digest below holds the one
    // computed while reading.
    std::string sha256;
    std::string path;
    std::time_t mtime = 0;
    std::string progressLabel;

    std::FILE* stream = nullptr;
    std::uint64_t offset = 0;
    std::optional<Sha256Stream> digest;
    zip_error_t error{};
    // Shared by the readers of one write call and pointing at a local variable there.
    std::exception_ptr* failure = nullptr;
};

// Exceptions must not travel through libzip's C code, so they are parked here and rethrown by
// write. The first one is kept, as later ones may be mere consequences; libzip itself just sees a
// cancelled operation.
void fail(MemberReader& r, std::exception_ptr error) {
    if (!*r.failure) *r.failure = std::move(error);
    zip_error_set(&r.error, ZIP_ER_CANCELLED, 0);
}

// Answers libzip's source commands for one member. A return of -1 means failure, and libzip then
// fetches the details with ZIP_SOURCE_ERROR.
zip_int64_t readMember(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& r = *static_cast<MemberReader*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        try {
            throwIfExportCancelled();
            reportExportProgress(r.progressLabel);
        } catch (...) {
            fail(r, std::current_exception());
            return -1;
        }
        // Position and digest start afresh on each open, so a repeated pass would not continue a
        // half-finished hash.
        r.offset = 0;
        r.digest.emplace();
        if (r.file) {
            r.stream = std::fopen(r.file->c_str(), "rb");
            if (!r.stream) {
                fail(r, std::make_exception_ptr(FormatError(checksumMessage(r.path))));
                return -1;
            }
        }
        return 0;
    case ZIP_SOURCE_READ: {
        // Reads stop at the recorded size, and 0 tells libzip that the data has ended. A file that
        // has become shorter fails in fread below.
        const std::uint64_t n = std::min<std::uint64_t>(length, r.size - r.offset);
        if (n > 0) {
            if (r.stream) {
                if (std::fread(data, 1, static_cast<std::size_t>(n), r.stream) != n) {
                    fail(r, std::make_exception_ptr(FormatError(checksumMessage(r.path))));
                    return -1;
                }
            } else {
                std::memcpy(data, r.bytes->data() + r.offset, static_cast<std::size_t>(n));
            }
            r.digest->update(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(n)));
            r.offset += n;
        }
        if (n == 0 || r.offset == r.size) {
            // The last piece: what went into the archive must be what the
            // manifest lists (a file edited since its check is caught here).
            if (r.offset == r.size && n > 0) {
                // The n > 0 condition makes this run once per pass. For a size of 100000 read in
                // pieces of 65536, the calls return 65536, 34464 and 0: the second compares, and
                // the third does not finish the digest again.
                if (r.digest->finishHex() != r.sha256) {
                    fail(r, std::make_exception_ptr(FormatError(checksumMessage(r.path))));
                    return -1;
                }
            }
        }
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        // Resetting the pointer keeps a stale stream from being closed twice. Members held in
        // memory never have one.
        if (r.stream) std::fclose(r.stream);
        r.stream = nullptr;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = r.size;
        stat->mtime = r.mtime;
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&r.error, data, length);
    case ZIP_SOURCE_FREE:
        // The reader belongs to the deque in write, so libzip has nothing to release.
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list ends with -1. Seeking is not offered, so libzip has to read a member from front
        // to back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&r.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace

Json PackageManifestEntry::toJson() const {
    Json entry = Json::object();
    entry["path"] = path;
    entry["mime"] = mime;
    entry["size"] = size;
    entry["sha256"] = sha256;
    // The key is left out, not written as null, when the entry is no attachment.
    if (attachmentId) entry["attachmentId"] = *attachmentId;
    return entry;
}

PackageZipWriter::PackageZipWriter(std::int64_t mtimeSeconds) : mtime_(mtimeSeconds) {}

// A repeated path replaces the earlier member in its old position, so paths stay unique and the
// archive order is that of first addition. list does the same for the manifest records.
void PackageZipWriter::put(Member member) {
    for (Member& existing : members_) {
        if (existing.path == member.path) {
            existing = std::move(member);
            return;
        }
    }
    members_.push_back(std::move(member));
}

PackageZipWriter::Member PackageZipWriter::bytesMember(const std::string& path, std::string bytes) {
    requireCondition(isSafePackagePath(path), kInvalidPackagePath);
    Member member;
    member.path = path;
    // Size and hash have to be taken before bytes is moved away below.
    member.size = bytes.size();
    member.sha256 = sha256Hex(bytes);
    member.bytes = std::move(bytes);
    return member;
}

void PackageZipWriter::list(PackageManifestEntry entry) {
    for (PackageManifestEntry& existing : manifest_) {
        if (existing.path == entry.path) {
            existing = std::move(entry);
            return;
        }
    }
    manifest_.push_back(std::move(entry));
}

void PackageZipWriter::addPackageEntry(const std::string& path, std::string bytes, const std::string& mime,
                                       std::optional<std::string> attachmentId) {
    Member member = bytesMember(path, std::move(bytes));
    // The record copies size and checksum from member, so it must be made before put moves the
    // member.
    list(PackageManifestEntry{path, mime, member.size, member.sha256, std::move(attachmentId)});
    put(std::move(member));
}

void PackageZipWriter::addStoredEntry(const std::string& path, std::string bytes, const std::string& mime) {
    Member member = bytesMember(path, std::move(bytes));
    member.stored = true;
    list(PackageManifestEntry{path, mime, member.size, member.sha256, std::nullopt});
    put(std::move(member));
}

// The file is not opened here; size and checksum are the caller's word. They are put to the test
// when write reads the file, so it has to stay in place and unchanged until then.
void PackageZipWriter::addPackageFile(const std::string& path, const std::filesystem::path& file, std::uint64_t size,
                                      const std::string& sha256, const std::string& mime,
                                      std::optional<std::string> attachmentId) {
    requireCondition(isSafePackagePath(path), kInvalidPackagePath);
    Member member;
    member.path = path;
    member.file = file;
    member.fromFile = true;
    member.size = size;
    member.sha256 = sha256;
    list(PackageManifestEntry{path, mime, size, sha256, std::move(attachmentId)});
    put(std::move(member));
}

// Meant for manifest.json, which verifyPackageArchive expects in the archive but not among the
// listed entries. Using an already listed path swaps the bytes but keeps the old record, and the
// check then fails if they differ.
void PackageZipWriter::addUnlistedEntry(const std::string& path, std::string bytes) {
    put(bytesMember(path, std::move(bytes)));
}

void PackageZipWriter::write(const std::filesystem::path& target, const std::string& label) {
    int code = 0;
    // ZIP_TRUNCATE drops whatever an existing target file held.
    zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw std::runtime_error("ZIP-Paket konnte nicht angelegt werden.");
    std::exception_ptr failure;
    // libzip keeps the address of each reader until the archive is closed or discarded. A deque
    // does not move its elements on emplace_back, whereas a growing vector would leave those
    // addresses dangling.
    std::deque<MemberReader> readers;
    const std::time_t mtime = localInstantShowingUtc(mtime_);
    const std::size_t count = members_.size();
    // Gives up the archive without writing it, then prefers the parked exception, such as a
    // cancellation or a checksum mismatch, over the general message.
    auto abandon = [&](const std::string& message) {
        zip_discard(archive);
        if (failure) std::rethrow_exception(failure);
        throw std::runtime_error(message);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Member& member = members_[i];
        MemberReader& reader = readers.emplace_back();
        reader.bytes = member.fromFile ? nullptr : &member.bytes;
        reader.file = member.fromFile ? &member.file : nullptr;
        reader.size = member.size;
        reader.sha256 = member.sha256;
        reader.path = member.path;
        reader.mtime = mtime;
        reader.progressLabel = label + " (" + std::to_string(i + 1) + " von " + std::to_string(count) + ")";
        reader.failure = &failure;
        zip_error_init(&reader.error);
        zip_source_t* source = zip_source_function(archive, readMember, &reader);
        if (!source) abandon("ZIP-Paket konnte nicht geschrieben werden.");
        const zip_int64_t index = zip_file_add(archive, member.path.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source on success alone, so after a failure it is freed
            // here.
            zip_source_free(source);
            abandon("ZIP-Paket konnte nicht geschrieben werden.");
        }
        const auto at = static_cast<zip_uint64_t>(index);
        const bool deflate = !member.stored;
        if (zip_set_file_compression(archive, at, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, deflate ? 6 : 0) != 0 ||
            zip_file_set_mtime(archive, at, mtime, 0) != 0)
            abandon("ZIP-Paket konnte nicht geschrieben werden.");
    }
    // Here the members are actually read, compressed and written, so progress, cancellation and
    // checksum errors arise inside this call. After a failed close the handle is still open, which
    // is why abandon must discard it.
    if (zip_close(archive) != 0) {
        for (MemberReader& reader : readers) zip_error_fini(&reader.error);
        abandon("ZIP-Paket konnte nicht geschrieben werden.");
    }
    for (MemberReader& reader : readers) zip_error_fini(&reader.error);
    if (failure) std::rethrow_exception(failure);
}

// The temporary file is created first, so its folder is removed again whether the bytes are
// returned or a step throws.
std::string PackageZipWriter::writeCheckedBytes(const std::string& label) {
    const TemporaryPackageFile file;
    write(file.path(), label);
    verifyPackageArchive(file.path(), manifest_);
    return readPackageFile(file.path());
}

// Works in two stages: first the set of names must be right, then size and checksum of each listed
// entry. A wrong set gives the general message, a wrong content names the entry.
void verifyPackageArchive(const std::filesystem::path& archive, const std::vector<PackageManifestEntry>& manifest) {
    std::map<std::string, const PackageManifestEntry*> byPath;
    for (const PackageManifestEntry& entry : manifest) byPath.emplace(entry.path, &entry);
    std::vector<ArchiveEntryDigest> entries;
    digestArchiveEntries(archive, [&](const ArchiveEntryDigest& digest) { entries.push_back(digest); });
    std::set<std::string> names;
    for (const ArchiveEntryDigest& entry : entries) {
        const bool known = entry.name == kManifestName || byPath.count(entry.name) > 0;
        // insert reports false for a name already seen, so duplicate entries are refused as well
        // as unknown ones.
        requireCondition(known && names.insert(entry.name).second, kNotVerified);
    }
    // Unknown and repeated names are already excluded, so the count alone proves that nothing is
    // absent: three listed paths require four names, the fourth being manifest.json.
    requireCondition(names.size() == byPath.size() + 1 && names.count(kManifestName) == 1 &&
                         byPath.count(kManifestName) == 0,
                     kNotVerified);
    for (const ArchiveEntryDigest& entry : entries) {
        if (entry.name == kManifestName) continue;
        const PackageManifestEntry& listed = *byPath.at(entry.name);
        requireCondition(entry.size == listed.size && entry.sha256 == listed.sha256, checksumMessage(entry.name));
    }
}

std::string readPackageFile(const std::filesystem::path& archive) {
    const std::uintmax_t size = std::filesystem::file_size(archive);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::FILE* stream = std::fopen(archive.c_str(), "rb");
    if (!stream) throw std::runtime_error("ZIP-Paket konnte nicht gelesen werden.");
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), stream);
    std::fclose(stream);
    // A short read means the file shrank after its size was taken, and the zero bytes left at the
    // end must not be passed on.
    if (read != bytes.size()) throw std::runtime_error("ZIP-Paket konnte nicht gelesen werden.");
    return bytes;
}

TemporaryPackageFile::TemporaryPackageFile() {
    // A folder of its own (mode 0700): nobody else can swap the archive
    // between the check and the read.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantero-paket-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern itself, so the real folder name is known
    // just after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("ZIP-Paket konnte nicht angelegt werden.");
    folder_ = pattern;
    path_ = folder_ / "paket.zip";
}

TemporaryPackageFile::~TemporaryPackageFile() {
    // With an error code, remove_all reports failures without throwing, which matters because this
    // destructor may run while another exception is on its way.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace vantero
