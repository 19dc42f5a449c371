#pragma once
// Attachment files of the hand-over: read back only when they are still the
// files that were assigned, embedded into transfer files and unpacked on
// import into the company's content-addressed attachment folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "document/project_document.hpp"
#include "exports/handoff_section.hpp"

namespace vantero {

inline constexpr const char* kProjectAttachmentsFolder = "project-attachments";
inline constexpr const char* kDamagedStoredAttachment = "Vorhandene Projektunterlage ist beschädigt.";

// The bytes of the attachment's file at `path`; fails when the file is
// missing, its size differs from `size` (or exceeds 25 MiB) or its SHA-256
// from `sha256`.
std::string readVerifiedAttachment(const Json& attachment);

// The transfer document of the project with every attachment file embedded
// once per content.
Json buildProjectTransferWithAttachments(const Json& project);

// Reads a transfer file (or a project file with `embeddedFiles`), stores its
// files in <companyFolder>/project-attachments under their SHA-256, points
// the attachments there and returns the project without `embeddedFiles`.
// An existing file of that name is kept, but only when its content matches.
Json importTransferAttachments(std::string_view text, const ProjectDocumentService& service,
                               const std::filesystem::path& companyFolder);
// The same for the file's value, already parsed.
Json importTransferAttachmentsFromValue(Json value, const ProjectDocumentService& service,
                                        const std::filesystem::path& companyFolder);

}  // namespace vantero
