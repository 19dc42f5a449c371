/*
 * Turns a survey with its originals into one JSON record and back. The record holds the document,
 * its hash and the originals as Base64 keyed by SHA-256, so an original used twice travels once.
 * Both directions validate the document first, because the later steps read its media entries
 * without testing their types. Either direction yields a complete result or throws.
 */
#include "site_survey/survey_transfer.hpp"

#include <set>

#include "document/base64.hpp"
#include "site_survey/survey_document.hpp"

namespace vantero {
namespace {

// Returns a reference, hence the static empty string for values that are not text.
const std::string& textOf(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

std::size_t mediaSize(const Json& entry) { return entry["size"].get<std::size_t>(); }

// Each started group of three bytes becomes four characters, padding included: 4 bytes give (4 +
// 2) / 3 * 4 = 8, and 0 bytes give 0.
std::size_t base64Length(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

[[noreturn]] void damaged(const Json& entry) {
    throw FormatError("Originaldatei beschädigt: " + textOf(jsonAt(entry, "name")));
}

}  // namespace

void requireSurveyOriginals(const Json& survey, const SurveyFiles& files) {
    validateSurveyDocument(survey);
    // Keyed by hash and size together: a second entry with the same hash but another size is not
    // skipped and fails the size test.
    std::set<std::pair<std::string, std::size_t>> verified;
    for (const Json& entry : survey["media"]) {
        const std::string& hash = entry["sha256"].get_ref<const std::string&>();
        const std::size_t size = mediaSize(entry);
        if (verified.count({hash, size}) > 0) continue;
        const auto it = files.find(hash);
        if (it == files.end() || it->second.size() != size || sha256Hex(it->second) != hash) {
            throw FormatError("Originaldatei fehlt oder ist beschädigt: " + textOf(jsonAt(entry, "name")));
        }
        verified.insert({hash, size});
    }
}

Json buildSurveyTransfer(const Json& survey, const SurveyFiles& files) {
    requireSurveyOriginals(survey, files);
    Json encoded = Json::object();
    for (const Json& entry : survey["media"]) {
        const std::string& hash = entry["sha256"].get_ref<const std::string&>();
        // at cannot miss, since requireSurveyOriginals has already found every media hash in
        // files.
        if (!encoded.contains(hash)) encoded[hash] = encodeBase64(files.at(hash));
    }
    // Assigned one by one: an initializer list would copy the Base64 texts.
    Json record = Json::object();
    record["kind"] = "vantero.site-survey-transfer";
    record["formatVersion"] = 1;
    record["survey"] = deepCopyJson(survey);
    record["sha256"] = surveyDocumentHash(survey);
    record["files"] = std::move(encoded);
    return record;
}

SurveyTransferContent readSurveyTransfer(std::string_view text) {
    // Bytes never undercount UTF-16 units, so only a long text is counted.
    requireCondition(text.size() <= kMaxSurveyTransferChars || utf16Length(text) <= kMaxSurveyTransferChars,
                     "Aufnahmedatei ist zu groß.");
    Json record = parseJson(text);
    checkImportedJson(record);
    requireCondition(record.is_object() && textIs(jsonAt(record, "kind"), "vantero.site-survey-transfer") &&
                         numberIs(jsonAt(record, "formatVersion"), 1),
                     "Keine Vor-Ort-Übergabedatei.");
    const Json& survey = jsonAt(record, "survey");
    validateSurveyDocument(survey);
    // A checksum that is not text reads as empty and so fails the comparison.
    requireCondition(surveyDocumentHash(survey) == textOf(jsonAt(record, "sha256")), "Aufnahme-Prüfsumme stimmt nicht.");
    requireCondition(jsonAt(record, "files").is_object() && record["files"].size() <= 40, "Dateiliste ungültig.");

    // Not const, so that each Base64 text can be released once it is decoded.
    Json& files = record["files"];
    const std::size_t fileEntries = files.size();
    SurveyFiles out;
    for (const Json& entry : survey["media"]) {
        const std::string& hash = entry["sha256"].get_ref<const std::string&>();
        const std::size_t size = mediaSize(entry);
        // A repeated original was decoded and verified at its first entry; only the size this
        // entry claims is left to check.
        if (const auto known = out.find(hash); known != out.end()) {
            if (known->second.size() != size) damaged(entry);
            continue;
        }
        const auto slot = files.find(hash);
        requireCondition(slot != files.end() && slot->is_string(), "Originaldatei fehlt.");
        std::string& base64 = slot->get_ref<std::string&>();
        // A wrong length is refused before anything is decoded.
        if (base64.size() != base64Length(size)) damaged(entry);
        std::optional<std::string> bytes = decodeBase64Strict(base64);
        if (!bytes || bytes->size() != size || sha256Hex(*bytes) != hash) damaged(entry);
        // Swapping with a temporary frees the buffer at once, where clear() may keep its capacity.
        // This way text and bytes of all the originals are not held together.
        std::string().swap(base64);  // the decoded bytes replace the text
        out.emplace(hash, std::move(*bytes));
    }
    // out holds only hashes found in files, so equal counts mean each file belongs to a media
    // entry. Three files for two distinct hashes give 2 against 3 and are refused.
    requireCondition(out.size() == fileEntries, "Nicht zugeordnete Dateien in der Übergabe.");
    return SurveyTransferContent{std::move(record["survey"]), std::move(out)};
}

}  // namespace vantero
