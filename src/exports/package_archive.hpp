#pragma once
// Reading ZIP archives that the program wrote (hand-over and plan
// packages): one entry by name, or every entry in turn with its SHA-256.
// Entry sizes are capped before anything is allocated.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantero {

inline constexpr const char* kInvalidPackagePath = "Ungültiger Paketpfad.";
// Larger than any member a package holds (attachments stop at 25 MiB).
inline constexpr std::uint64_t kMaxArchiveEntryBytes = 64ull * 1024 * 1024;

// True for a relative "/" path without "..", "\" or a leading "/".
bool isSafePackagePath(std::string_view path);

// The uncompressed bytes of the entry `name`; nullopt when the archive has
// no such entry or it is a folder. A name that could leave its folder
// fails with "Ungültiger Paketpfad.", an entry above maxBytes with
// "Paketeintrag ist zu groß: <name>", bytes that are no ZIP archive with
// "Paket ist kein gültiges ZIP-Archiv.".
std::optional<std::string> readArchiveEntry(std::string_view archive, std::string_view name,
                                            std::uint64_t maxBytes = kMaxArchiveEntryBytes);

// One entry as the archive holds it, streamed: its name, uncompressed size
// and lower-case hex SHA-256.
struct ArchiveEntryDigest {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;
};
// Calls visit for every entry of the archive file in stored order, reading
// each in small pieces (nothing of an entry is held whole).
void digestArchiveEntries(const std::filesystem::path& archive,
                          const std::function<void(const ArchiveEntryDigest&)>& visit);

}  // namespace vantero
