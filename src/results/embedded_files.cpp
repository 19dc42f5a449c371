#include "results/embedded_files.hpp"

#include <set>

#include "document/base64.hpp"

namespace vantero {

namespace {

std::string attachmentName(const Json& attachment) {
    const Json& name = jsonAt(attachment, "name");
    return name.is_string() ? name.get<std::string>() : std::string("Projektunterlage");
}

}  // namespace

Json readHandoffAttachments(const Json& project) {
    const Json& list = jsonAt(jsonAt(project, "handoff"), "attachments");
    return list.is_array() ? list : Json::array();
}

EmbeddedFileMap validateEmbeddedFiles(const Json& project) {
    const Json& embedded = jsonAt(project, "embeddedFiles");
    static const Json kNoFiles = Json::object();
    const Json& files = embedded.is_null() ? kNoFiles : embedded;
    requireCondition(files.is_object() && files.size() <= kEmbeddedFilesMax, "Projektdateien ungültig.");

    const Json attachments = readHandoffAttachments(project);
    std::set<std::string> known;
    for (const Json& attachment : attachments) {
        const Json& sha = jsonAt(attachment, "sha256");
        if (sha.is_string()) known.insert(sha.get<std::string>());
    }

    EmbeddedFileMap result;
    std::size_t total = 0;
    for (const auto& [key, value] : files.items()) {
        requireCondition(known.count(key) > 0, "Nicht zugeordnete Projektdatei.");
        requireCondition(value.is_string() && value.get_ref<const std::string&>().size() <= kEmbeddedFileBase64Max,
                         "Projektunterlage überschreitet 25 MB.");
        std::optional<std::string> bytes = decodeBase64Strict(value.get_ref<const std::string&>());
        requireCondition(bytes.has_value(), "Projektunterlage ist nicht gültig Base64-kodiert.");
        total += bytes->size();
        requireCondition(!bytes->empty() && total <= kEmbeddedFilesTotalMax,
                         "Projektunterlagen dürfen zusammen höchstens 100 MB umfassen.");
        requireCondition(sha256Hex(*bytes) == key, "Prüfsumme einer Projektunterlage stimmt nicht.");
        result.emplace_back(key, std::move(*bytes));
    }

    for (const Json& attachment : attachments) {
        const Json& sha = jsonAt(attachment, "sha256");
        const std::string* content = nullptr;
        if (sha.is_string()) {
            for (const auto& [key, bytes] : result) {
                if (key == sha.get_ref<const std::string&>()) {
                    content = &bytes;
                    break;
                }
            }
        }
        requireCondition(content != nullptr, attachmentName(attachment) + ": Dateiinhalt fehlt im Transfer.");
        requireCondition(numberIs(jsonAt(attachment, "size"), static_cast<double>(content->size())),
                         attachmentName(attachment) + ": Dateigröße stimmt nicht.");
    }
    return result;
}

}  // namespace vantero
