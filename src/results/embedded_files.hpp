#pragma once
// The file contents a project carries embedded under `embeddedFiles`
// (SHA-256 key → standard Base64), each tied to a hand-over attachment.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct EmbeddedFile {
    std::string sha256;  // the key: lower-case hex SHA-256 of bytes
    std::string bytes;

    bool operator==(const EmbeddedFile&) const = default;
};

// The list handoff.attachments, or an empty list when it is missing.
Json readHandoffAttachments(const Json& project);

// Checks embeddedFiles against the hand-over attachments and returns the
// decoded files in the order of embeddedFiles. Each file is decoded once and
// hashed once. Throws a FormatError at the first broken rule.
std::vector<EmbeddedFile> validateEmbeddedFiles(const Json& project);

inline constexpr std::size_t kMaxEmbeddedFiles = 50;
inline constexpr std::size_t kMaxEmbeddedBase64Chars = 34952537;
inline constexpr std::size_t kMaxEmbeddedTotalBytes = 104857600;

}  // namespace vantero
