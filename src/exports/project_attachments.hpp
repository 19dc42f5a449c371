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
inline constexpr const char* kAttachmentWithoutPath = "Projektunterlage hat keinen lokalen Pfad.";
inline constexpr const char* kAttachmentEmpty = "Projektunterlage ist leer.";
inline constexpr const char* kAttachmentTooLarge = "Projektunterlage darf höchstens 25 MB groß sein.";
// The type group of the file dialog that picks an attachment.
inline constexpr const char* kAttachmentTypeLabel = "Projektunterlage";
inline constexpr const char* kAttachmentExtensions[] = {"pdf", "png", "jpg", "jpeg", "webp", "doc", "docx",
                                                        "xls", "xlsx", "csv", "json", "xml", "txt"};

// The new record {name, path, size, sha256, addedAt} of a picked file: 1 to
// 26,214,400 bytes, its name the last segment after "/" or "\".
Json readPickedAttachmentFile(const std::filesystem::path& path);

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
// An existing file of that name is kept when its content matches, else
// replaced by the transferred bytes.
Json importTransferAttachments(std::string_view text, const ProjectDocumentService& service,
                               const std::filesystem::path& companyFolder);
// The same for the file's value, already parsed.
Json importTransferAttachmentsFromValue(Json value, const ProjectDocumentService& service,
                                        const std::filesystem::path& companyFolder);

}  // namespace vantero
