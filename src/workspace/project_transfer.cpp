/*
 * Packs a project with its attachment files into one checksummed JSON document and reads such a
 * document, or a plain project, back. On the way out the files are validated and embedded, the
 * packed project is fingerprinted, and the wrapper is built around it. On the way in the text
 * passes the size limit, the parser, the import guard and the format and checksum checks before
 * the service opens the project, which is then packed again.
 */
#include "workspace/project_transfer.hpp"

#include "document/base64.hpp"
#include "document/json_object_builder.hpp"

#ifndef VANTERO_APP_VERSION
#define VANTERO_APP_VERSION "0.0.0+0"
#endif

namespace vantero {

namespace {

constexpr const char* kTooLarge = "Projekttransfer überschreitet 192 MB.";

}  // namespace

Json packTransferProject(const Json& project, const std::vector<EmbeddedFile>& files, std::size_t maxBytes) {
    requireCondition(project.is_object(), "Projektdatei erwartet.");
    // A deep copy; the old embedded files are replaced, so they are not copied.
    Json packed = objectWithout(project, {"embeddedFiles"});
    Json embedded = Json::object();
    JsonObjectBuilder bySha(embedded);
    for (const auto& file : files) bySha[file.sha256] = encodeBase64(file.bytes);
    packed["embeddedFiles"] = std::move(embedded);

    if (packed.contains("handoff") && packed["handoff"].is_object()) {
        Json& handoff = packed["handoff"];
        if (handoff.contains("attachments") && handoff["attachments"].is_array()) {
            for (Json& attachment : handoff["attachments"]) {
                if (!attachment.is_object()) continue;
                // A hash that is not a string is written as its JSON text, so 12 gives
                // "embedded:12".
                const Json& sha = jsonAt(attachment, "sha256");
                std::string shaText = sha.is_string() ? sha.get<std::string>() : writeJson(sha);
                attachment["path"] = "embedded:" + shaText;
            }
        }
    }
    validateEmbeddedFiles(packed);
    // The limit counts the text after Base64, which turns 3 bytes into 4 characters: 192 MiB of
    // text leaves room for less than 144 MiB of attachments.
    requireCondition(writeJson(packed).size() <= maxBytes, kTooLarge);
    return packed;
}

Json buildProjectTransfer(const Json& project, std::size_t maxBytes) {
    const std::vector<EmbeddedFile> files = validateEmbeddedFiles(project);
    Json packed = packTransferProject(project, files, maxBytes);
    // Must be taken before packed is moved into the transfer below, and after packing, because the
    // reader computes it over the packed form.
    const std::string sha = fingerprint(packed);
    Json transfer = Json::object();
    transfer["kind"] = kProjectTransferKind;
    transfer["formatVersion"] = 1;
    transfer["applicationVersion"] = VANTERO_APP_VERSION;
    transfer["project"] = std::move(packed);
    transfer["projectSha256"] = sha;
    // The indented file is larger than the plain project: refuse here what
    // the import would refuse later.
    projectTransferText(transfer, maxBytes);
    return transfer;
}

std::string projectTransferText(const Json& transfer, std::size_t maxBytes) {
    std::string text = writeJsonIndented(transfer);
    requireCondition(text.size() <= maxBytes, kTooLarge);
    return text;
}

void checkImportedProjectFile(const Json& value) {
    const bool transfer = value.is_object() && textIs(jsonAt(value, "kind"), kProjectTransferKind);
    // Starting one level lower offsets the wrapper, so the project inside a transfer begins at 0
    // as a plain one does.
    checkImportedJson(value, transfer ? -1 : 0);
}

Json readProjectTransferEnvelope(std::string_view text, std::size_t maxBytes) {
    // Checked before parsing, so an oversized text is refused without building its JSON tree.
    requireCondition(text.size() <= maxBytes, kTooLarge);
    return readProjectTransferEnvelopeValue(parseJson(text));
}

Json readProjectTransferEnvelopeValue(Json value) {
    requireCondition(value.is_object(), "Projektdatei erwartet.");
    checkImportedProjectFile(value);
    // A plain project file has no wrapper, so it skips the format and checksum checks.
    if (!textIs(jsonAt(value, "kind"), kProjectTransferKind)) return value;
    requireCondition(numberIs(jsonAt(value, "formatVersion"), 1) && jsonAt(value, "project").is_object(),
                     "Transferformat wird nicht unterstützt.");
    Json project = std::move(value["project"]);
    // Only the project was moved out of value, so the stored checksum can still be read from it.
    requireCondition(textIs(jsonAt(value, "projectSha256"), fingerprint(project)), "Projektprüfsumme stimmt nicht.");
    return project;
}

Json readProjectTransfer(std::string_view text, const ProjectDocumentService& service) {
    const Json project = readProjectTransferEnvelope(text);
    const Json opened = service.openProjectDocument(project);
    // The files are taken from the opened document, not from the raw envelope, so they belong to
    // the project that is packed.
    const std::vector<EmbeddedFile> files = validateEmbeddedFiles(opened);
    return packTransferProject(opened, files);
}

}  // namespace vantero
