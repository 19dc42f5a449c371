/*
 * Moves attachment files between the local disk, the project's records and transfer files. Picking
 * a file records its size and SHA-256, and each later read through readVerifiedAttachment holds
 * the file against that record. Export collects the verified bytes and packs them into the
 * transfer. Import goes the other way: both entry points end in storeEmbeddedFiles, which writes
 * the files under their hash and points the records at them.
 */
#include "exports/project_attachments.hpp"

#include <system_error>
#include <vector>

#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "results/embedded_files.hpp"
#include "workspace/files.hpp"
#include "workspace/project_transfer.hpp"

namespace vantero {

namespace {

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The opened project with its files checked; packing it again for the
// transfer would only be undone here, so the files are stored directly.
Json storeEmbeddedFiles(Json project, const ProjectDocumentService& service, const std::filesystem::path& companyFolder) {
    project = service.openProjectDocument(project);
    // Opening and validating come before the folder is touched, so a project rejected by either
    // leaves no files behind.
    const std::vector<EmbeddedFile> files = validateEmbeddedFiles(project);
    const std::filesystem::path folder = companyFolder / kProjectAttachmentsFolder;
    std::filesystem::create_directories(folder);
    for (const EmbeddedFile& file : files) {
        // The hash is the file name, so equal contents from different projects share one file.
        const std::filesystem::path target = folder / file.sha256;
        std::error_code error;
        // Content-addressed: a file under its own hash is kept as it is. A
        // damaged one is replaced by the transfer's verified bytes, since
        // every attachment pointing at it would fail its next read.
        if (std::filesystem::is_regular_file(target, error) && fileSha256(target) == file.sha256) continue;
        // Under a temporary name first, flushed, then renamed: a broken
        // import leaves no half file.
        writeFileReplacing(target, file.bytes);
    }
    // The paths in the transfer belong to the machine that wrote it. Each one is rebuilt from the
    // record's hash: sha256 "ab12" would become <companyFolder>/project-attachments/ab12.
    if (project.contains("handoff") && project["handoff"].is_object()) {
        Json& handoff = project["handoff"];
        if (handoff.contains("attachments") && handoff["attachments"].is_array()) {
            for (Json& attachment : handoff["attachments"]) {
                if (!attachment.is_object()) continue;
                attachment["path"] = (folder / textOf(jsonAt(attachment, "sha256"))).string();
            }
        }
    }
    // The bytes now lie in the folder; left in, they would be carried along in the project as
    // well.
    project.erase("embeddedFiles");
    return project;
}

}  // namespace

Json readPickedAttachmentFile(const std::filesystem::path& path) {
    requireCondition(!path.empty(), kAttachmentWithoutPath);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw FormatError(kAttachmentWithoutPath);
    // The size decides before the bytes are read.
    requireCondition(size > 0, kAttachmentEmpty);
    // The limit itself is still allowed: 26,214,400 bytes pass, 26,214,401 fail. A double holds
    // sizes of this order exactly.
    requireCondition(static_cast<double>(size) <= kMaxAttachmentBytes, kAttachmentTooLarge);
    const std::string bytes = readTextFile(path);
    // Checked again on what was really read, since the file can change after its size was asked.
    // The record's size and hash both come from these bytes and so agree with each other.
    requireCondition(!bytes.empty(), kAttachmentEmpty);
    requireCondition(static_cast<double>(bytes.size()) <= kMaxAttachmentBytes, kAttachmentTooLarge);
    Json record = Json::object();
    record["name"] = pathBaseName(path.string());
    record["path"] = path.string();
    record["size"] = bytes.size();
    record["sha256"] = sha256Hex(bytes);
    record["addedAt"] = utcNowIso();
    return record;
}

std::string readVerifiedAttachment(const Json& attachment) {
    const std::string name = textOf(jsonAt(attachment, "name"));
    const std::filesystem::path path = textOf(jsonAt(attachment, "path"));
    std::error_code error;
    requireCondition(!path.empty() && std::filesystem::is_regular_file(path, error), name + ": Quelldatei fehlt.");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const Json& recorded = jsonAt(attachment, "size");
    // A record without a numeric size fails like a changed one. With 1000 recorded and 1001 on
    // disk the read ends here, before the content is loaded.
    requireCondition(!error && static_cast<double>(size) <= kMaxAttachmentBytes && recorded.is_number() &&
                         readNumber(recorded) == static_cast<double>(size),
                     name + ": Dateigröße wurde verändert.");
    std::string bytes = readTextFile(path);
    requireCondition(bytes.size() == size, name + ": Dateigröße wurde verändert.");
    // Catches a change that kept the length, which the size checks cannot see.
    requireCondition(textIs(jsonAt(attachment, "sha256"), sha256Hex(bytes)),
                     name + ": Dateiinhalt wurde seit der Zuordnung verändert.");
    return bytes;
}

Json buildProjectTransferWithAttachments(const Json& project) {
    std::vector<EmbeddedFile> files;
    for (const Json& attachment : readHandoffAttachments(project)) {
        // Every attachment is read and verified, even when its content is already collected, so a
        // missing duplicate still fails the transfer. Two records with the same hash give one
        // embedded file.
        std::string bytes = readVerifiedAttachment(attachment);
        const std::string sha = textOf(jsonAt(attachment, "sha256"));
        bool known = false;
        for (const EmbeddedFile& file : files) known = known || file.sha256 == sha;
        if (!known) files.push_back(EmbeddedFile{sha, std::move(bytes)});
    }
    return buildProjectTransfer(packTransferProject(project, files));
}

Json importTransferAttachments(std::string_view text, const ProjectDocumentService& service,
                               const std::filesystem::path& companyFolder) {
    // Measured on the raw text, so an oversized file is refused before the cost of parsing it.
    requireCondition(text.size() <= kProjectTransferMaxBytes, "Projekttransfer überschreitet 192 MB.");
    return storeEmbeddedFiles(readProjectTransferEnvelopeValue(parseJson(text)), service, companyFolder);
}

Json importTransferAttachmentsFromValue(Json value, const ProjectDocumentService& service,
                               const std::filesystem::path& companyFolder) {
    return storeEmbeddedFiles(readProjectTransferEnvelopeValue(std::move(value)), service, companyFolder);
}

}  // namespace vantero
