/*
 * Checks in both directions that a project's embedded files and its hand-over attachments belong
 * together, and returns the decoded bytes. The first loop goes from file to attachment and tests
 * cheap properties before costly ones; the second goes from attachment to file. Both directions
 * are needed, as one finds stray contents and the other finds missing ones.
 */
#include "results/embedded_files.hpp"

#include "document/base64.hpp"
#include "document/trim_text.hpp"

namespace vantero {
namespace {

// Returns a reference into the project, or to a static empty list that outlives the call. The
// result must not be used after the project is gone.
const Json& attachmentsOf(const Json& project) {
    static const Json empty = Json::array();
    const Json& attachments = jsonAt(jsonAt(project, "handoff"), "attachments");
    return attachments.is_array() ? attachments : empty;
}

}  // namespace

Json readHandoffAttachments(const Json& project) { return attachmentsOf(project); }

std::vector<EmbeddedFile> validateEmbeddedFiles(const Json& project) {
    static const Json noFiles = Json::object();
    // A missing entry counts as no files, while another type than an object fails. A project that
    // lists attachments but carries no files still throws in the second loop.
    const Json& stored = jsonAt(project, "embeddedFiles");
    const Json& files = stored.is_null() ? noFiles : stored;
    requireCondition(files.is_object() && files.size() <= kMaxEmbeddedFiles, "Projektdateien ungültig.");

    const Json& attachments = attachmentsOf(project);
    const auto isAttached = [&](const std::string& key) {
        for (const Json& attachment : attachments) {
            if (textIs(jsonAt(attachment, "sha256"), key)) return true;
        }
        return false;
    };

    std::vector<EmbeddedFile> result;
    result.reserve(files.size());
    std::size_t total = 0;
    for (const auto& [key, value] : files.items()) {
        requireCondition(isAttached(key), "Nicht zugeordnete Projektdatei.");
        // The length is checked before anything is decoded.
        requireCondition(value.is_string() && (value.get_ref<const std::string&>().size() <= kMaxEmbeddedBase64Chars ||
                                                utf16Length(value.get_ref<const std::string&>()) <=
                                                    kMaxEmbeddedBase64Chars),
                         "Projektunterlage überschreitet 25 MB.");
        std::optional<std::string> bytes = decodeBase64Strict(value.get_ref<const std::string&>());
        requireCondition(bytes.has_value(), "Projektunterlage ist nicht gültig Base64-kodiert.");
        // The total is tested after each file, so decoding stops at the first one that exceeds the
        // limit. An empty file fails with the same message.
        total += bytes->size();
        requireCondition(!bytes->empty() && total <= kMaxEmbeddedTotalBytes,
                         "Projektunterlagen dürfen zusammen höchstens 100 MB umfassen.");
        // Ties the content to its key; the comparison is exact, so a key in upper-case hex fails.
        requireCondition(sha256Hex(*bytes) == key, "Prüfsumme einer Projektunterlage stimmt nicht.");
        result.push_back({key, std::move(*bytes)});
    }

    // Two attachments with the same checksum may share one file, but each must state its exact
    // byte count.
    for (const Json& attachment : attachments) {
        const Json& sha = jsonAt(attachment, "sha256");
        const EmbeddedFile* found = nullptr;
        for (const EmbeddedFile& file : result) {
            if (textIs(sha, file.sha256)) {
                found = &file;
                break;
            }
        }
        const std::string name = valueText(jsonAt(attachment, "name"));
        requireCondition(found != nullptr, name + ": Dateiinhalt fehlt im Transfer.");
        requireCondition(numberIs(jsonAt(attachment, "size"), static_cast<double>(found->bytes.size())),
                         name + ": Dateigröße stimmt nicht.");
    }
    return result;
}

}  // namespace vantero
