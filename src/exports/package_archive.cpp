/*
 * Reads ZIP archives through libzip, either one entry from bytes in memory or a digest of every
 * entry of a file on disk. Both readers open the archive with consistency checks, pull entries
 * through a 64 KiB buffer and turn libzip failures into FormatError. The two small owner structs
 * release the libzip handles on each way out, including exceptions.
 */
#include "exports/package_archive.hpp"

#include <zip.h>

#include <array>

#include "document/format_error.hpp"
#include "document/sha256_stream.hpp"

namespace vantero {

namespace {

constexpr const char* kNotAZip = "Paket ist kein gültiges ZIP-Archiv.";

// Closes with zip_discard, which drops the handle without writing anything back.
struct Archive {
    zip_t* handle = nullptr;
    ~Archive() {
        if (handle) zip_discard(handle);
    }
};

struct EntryFile {
    zip_file_t* handle = nullptr;
    ~EntryFile() {
        if (handle) zip_fclose(handle);
    }
};

void openFromBytes(Archive& archive, std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It is not copied either, so bytes must outlive
    // the archive opened on it.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw FormatError(kNotAZip);
    }
    archive.handle = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!archive.handle) {
        // A successful open hands the source over to the archive; after a failed one it still
        // belongs to this function and has to be freed here.
        zip_source_free(source);
        throw FormatError(kNotAZip);
    }
}

}  // namespace

// The ".." test looks at the whole text, not at path segments: "docs/plan.pdf" passes, while
// "docs/a..b.pdf" is refused along with "../plan.pdf".
bool isSafePackagePath(std::string_view path) {
    return !path.empty() && path.front() != '/' && path.find("..") == std::string_view::npos &&
           path.find('\\') == std::string_view::npos;
}

std::optional<std::string> readArchiveEntry(std::string_view bytes, std::string_view name, std::uint64_t maxBytes) {
    if (!isSafePackagePath(name)) throw FormatError(kInvalidPackagePath);
    Archive archive;
    openFromBytes(archive, bytes);
    // libzip needs a null-terminated name, which a string_view does not promise. The path check
    // above has ruled out an empty name, so back() is valid below.
    const std::string wanted(name);
    const zip_int64_t index = zip_name_locate(archive.handle, wanted.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0 || wanted.back() == '/') return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip marks in valid which fields it filled in; without the size bit, stat.size must not be
    // used for the limit.
    if (zip_stat_index(archive.handle, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        throw FormatError(kNotAZip);
    const std::string tooLarge = "Paketeintrag ist zu groß: " + wanted;
    // The declared size decides before anything is allocated; the read
    // below still stops at the cap should the header lie.
    if (stat.size > maxBytes) throw FormatError(tooLarge);
    // Declared after archive and therefore destroyed before it, so the entry is closed while its
    // archive is still open.
    EntryFile file;
    file.handle = zip_fopen_index(archive.handle, static_cast<zip_uint64_t>(index), 0);
    if (!file.handle) throw FormatError(kNotAZip);
    std::string content;
    content.reserve(static_cast<std::size_t>(stat.size));
    std::array<char, 65536> buffer{};
    for (;;) {
        const zip_int64_t n = zip_fread(file.handle, buffer.data(), buffer.size());
        if (n < 0) throw FormatError(kNotAZip);
        if (n == 0) break;
        // Tested before appending, so content never grows past maxBytes. With a limit of 100000
        // and full reads of 65536, the second read would make 131072 and fails.
        if (content.size() + static_cast<std::uint64_t>(n) > maxBytes) throw FormatError(tooLarge);
        content.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return content;
}

// Calls visit once an entry has been read to its end, so a damaged later entry throws after
// earlier ones were already reported. Repeated names are reported each time, which lets the caller
// detect duplicates.
void digestArchiveEntries(const std::filesystem::path& path,
                          const std::function<void(const ArchiveEntryDigest&)>& visit) {
    Archive archive;
    int code = 0;
    archive.handle = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive.handle) throw FormatError(kNotAZip);
    const zip_int64_t count = zip_get_num_entries(archive.handle, 0);
    std::array<char, 65536> buffer{};
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive.handle, index, ZIP_FL_ENC_RAW);
        if (!name) throw FormatError(kNotAZip);
        EntryFile file;
        file.handle = zip_fopen_index(archive.handle, index, 0);
        if (!file.handle) throw FormatError(kNotAZip);
        Sha256Stream hash;
        ArchiveEntryDigest digest;
        digest.name = name;
        for (;;) {
            const zip_int64_t n = zip_fread(file.handle, buffer.data(), buffer.size());
            if (n < 0) throw FormatError(kNotAZip);
            if (n == 0) break;
            hash.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
            digest.size += static_cast<std::uint64_t>(n);
        }
        digest.sha256 = hash.finishHex();
        visit(digest);
    }
}

}  // namespace vantero
