#pragma once
// Small file helpers of the workspace. Errors of the file system pass on
// as std::filesystem::filesystem_error.
#include <filesystem>
#include <string>
#include <string_view>

namespace vantero {

// Writes text in one piece: created or truncated, written, flushed to disk
// and closed.
void writeTextFile(const std::filesystem::path& file, std::string_view text);

// Writes bytes under a temporary name beside the file and renames it into
// place, so a reader never sees half a file (caches).
void writeFileReplacing(const std::filesystem::path& file, std::string_view bytes);

std::string readTextFile(const std::filesystem::path& file);

// The part of a path after its last slash or backslash, whichever system wrote it.
std::string pathBaseName(std::string_view path);

// Lower-case hexadecimal SHA-256 of the file's whole content.
std::string fileSha256(const std::filesystem::path& file);

// True when a company id may name a folder: 1 to 64 letters, digits, "-",
// "_" or ".", not starting with ".".
bool isSafeCompanyId(std::string_view companyId);

// <support folder>/<company id>; an unsafe id is refused with a FormatError.
std::filesystem::path companyDataFolder(const std::filesystem::path& supportFolder, std::string_view companyId);

}  // namespace vantero
