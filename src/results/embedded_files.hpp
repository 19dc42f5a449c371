#pragma once
// The attachment contents a project document carries under `embeddedFiles`
// (a project transfer): SHA-256 key to standard Base64 text.
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kEmbeddedFilesMax = 50;
inline constexpr std::size_t kEmbeddedFileBase64Max = 34952537;
inline constexpr std::size_t kEmbeddedFilesTotalMax = 104857600;

// SHA-256 text to file bytes, in the order of `embeddedFiles`.
using EmbeddedFileMap = std::vector<std::pair<std::string, std::string>>;

// The list handoff.attachments, empty when it is missing.
Json readHandoffAttachments(const Json& project);

// Checks `embeddedFiles` against the hand-over attachments and returns the
// decoded files; the first broken rule throws a FormatError.
EmbeddedFileMap validateEmbeddedFiles(const Json& project);

}  // namespace vantero
