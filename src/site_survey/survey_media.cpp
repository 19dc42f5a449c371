/*
 * Brings an original file into a survey. The helpers work out the photo type, the shown name and
 * the section a photo belongs to, and addSurveyMedia turns such values and the bytes into a media
 * record. It adds the record to a copy of the session's document, validates the copy, makes it the
 * working document and only then queues the save. Record and file are tied together by the SHA-256
 * of the bytes.
 */
#include "site_survey/survey_media.hpp"

#include <algorithm>
#include <cctype>

#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "site_survey/survey_document.hpp"

namespace vantero {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool endsWith(const std::string& text, std::string_view tail) {
    // The length test comes first, as the unsigned subtraction would wrap around for a text
    // shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

unsigned char byteAt(std::string_view bytes, std::size_t k) { return static_cast<unsigned char>(bytes[k]); }

const std::string& textOrEmpty(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

}  // namespace

std::string detectPhotoType(std::string_view name, std::string_view bytes) {
    // The bytes win over the name: a file called "dach.heic" that starts with FF D8 is a JPEG
    // here.
    if (bytes.size() >= 3 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8) return "image/jpeg";
    if (bytes.size() >= 8 && byteAt(bytes, 0) == 0x89 && byteAt(bytes, 1) == 0x50 && byteAt(bytes, 2) == 0x4E) {
        return "image/png";
    }
    // Reached when the bytes are neither JPEG nor PNG; the ending then decides, in upper or lower
    // case, and ".heif" is reported as "image/heic" too.
    const std::string lower = lowerAscii(name);
    if (endsWith(lower, ".webp")) return "image/webp";
    if (endsWith(lower, ".heic") || endsWith(lower, ".heif")) return "image/heic";
    throw FormatError(kPhotoTypeRefused);
}

std::string surveyMediaName(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    // "C:\Bilder\dach.jpg" gives "dach.jpg"; a path without a separator is returned whole, and one
    // that ends in a separator gives an empty name.
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string voiceNoteFileName() {
    // The clock counts microseconds; dividing by 1000 gives whole milliseconds.
    return "Sprachnotiz-" + std::to_string(activeClock().nowMicros() / 1000) + ".wav";
}

Json newSurveyMediaRecord(std::string_view bytes, const std::string& name, const std::string& mime,
                          const std::string& section, const std::string& roofId, const std::string& motif) {
    // The id is new on each call while the hash depends on the content, so adding the same file
    // twice gives two records with one sha256.
    return Json::object({{"id", newSurveyId()},
                         {"sha256", sha256Hex(bytes)},
                         {"size", static_cast<std::uint64_t>(bytes.size())},
                         {"name", name},
                         {"mime", mime},
                         {"section", section},
                         {"roofId", roofId},
                         {"motif", motif},
                         {"caption", ""},
                         {"addedAt", utcNowIso()},
                         {"annotations", Json::array()}});
}

void addSurveyMedia(SurveySession& session, std::string bytes, const std::string& name, const std::string& mime,
                    const std::string& section, const std::string& roofId, const std::string& motif,
                    SurveyDone done) {
    Json record = newSurveyMediaRecord(bytes, name, mime, section, roofId, motif);
    // Copied out now because the record is moved into the document below, while the hash is still
    // needed as the key of the file.
    const std::string hash = record["sha256"].get<std::string>();
    Json copy = deepCopyJson(session.document());
    if (!copy["media"].is_array()) copy["media"] = Json::array();
    copy["media"].push_back(std::move(record));
    // Must come before the assignment below: a throw here leaves the session's document unchanged
    // and queues nothing.
    validateSurveyDocument(copy);
    session.document() = std::move(copy);
    SurveyFiles files;
    files.emplace(hash, std::move(bytes));
    queueSurveySave(session, false, std::move(files), std::move(done));
}

std::vector<Json> photoMotifCandidates(const SurveyTemplate& surveyTemplate, const std::string& pageId) {
    std::vector<Json> out;
    for (const Json& motif : templatePhotoMotifs(surveyTemplate)) {
        if (pageId == "media" || textOrEmpty(jsonAt(motif, "section")) == pageId) out.push_back(motif);
    }
    return out;
}

std::string photoTargetSection(const SurveyTemplate& surveyTemplate, const std::string& motif,
                               const std::string& pageId) {
    // Without this return, an empty motif would match a template entry that has no id.
    if (motif.empty()) return pageId;
    for (const Json& entry : templatePhotoMotifs(surveyTemplate)) {
        // The motif's own section goes before the page, so a photo taken on the page "media" is
        // still filed under the section its motif belongs to.
        if (textOrEmpty(jsonAt(entry, "id")) == motif) return textOrEmpty(jsonAt(entry, "section"));
    }
    return pageId;
}

}  // namespace vantero
