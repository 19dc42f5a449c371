/*
 * Builds empty survey documents, checks documents against the rules of schema version 1, and
 * derives a title and a hash from them. validateSurveyDocument goes from kind and version through
 * the parts to the total size and stops at the first broken rule, which requireCondition reports.
 * Roof sheets come before media because the ids gathered there decide which sheets a file may
 * name. The field, sketch and text checks serve several parts and can also be called alone.
 */
#include "site_survey/survey_document.hpp"

#include <cmath>
#include <unordered_set>

#include <sodium.h>

#include "document/blank_text.hpp"
#include "document/clock.hpp"
#include "document/iso_date_time.hpp"

namespace vantero {
namespace {

constexpr const char* kTextError = "Aufnahmetext ungültig oder zu lang.";

const std::string& textOf(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

// Letters a-z and A-Z, digits, "_" and "-"; 1 to 100 characters.
bool isSurveyId(const Json& value) {
    if (!value.is_string()) return false;
    const auto& t = value.get_ref<const std::string&>();
    // Bytes equal characters here, since the loop below lets only ASCII through.
    if (t.empty() || t.size() > 100) return false;
    for (const char c : t) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

bool isOneOf(const Json& value, std::initializer_list<const char*> allowed) {
    for (const char* option : allowed) {
        if (textIs(value, option)) return true;
    }
    return false;
}


void validateTimestamp(const Json& value) {
    // Comes first so that the date parser gets a real string of at most 40 UTF-16 units.
    validateSurveyText(value, 40);
    requireCondition(isIsoDateTime(textOf(value), true), "Aufnahmezeitpunkt ungültig.");
}

// Fills roofIds along the way; validateMedia needs the complete set.
void validateRoofs(const Json& roofs, std::unordered_set<std::string>& roofIds) {
    requireCondition(roofs.is_array() && roofs.size() <= 30, "Höchstens 30 Dachblätter je Aufnahme.");
    for (const Json& roof : roofs) {
        const Json& id = jsonAt(roof, "id");
        // insert returns false for an id already in the set, so a second sheet with the same id
        // fails here. The order of the conditions keeps malformed ids out of the set.
        requireCondition(roof.is_object() && isSurveyId(id) && roofIds.insert(textOf(id)).second,
                         "Dachblatt-Kennung ungültig.");
        validateSurveyFields(jsonAt(roof, "answers"));
    }
}

void validateMedia(const Json& media, const std::unordered_set<std::string>& roofIds) {
    requireCondition(media.is_array() && media.size() <= 40, "Höchstens 40 Originaldateien je Aufnahme.");
    std::unordered_set<std::string> ids;
    std::int64_t total = 0;
    for (const Json& entry : media) {
        const Json& id = jsonAt(entry, "id");
        requireCondition(entry.is_object() && isSurveyId(id) && ids.insert(textOf(id)).second,
                         "Dateikennung ungültig.");
        requireCondition(isLowerHex64(jsonAt(entry, "sha256")), "Dateiprüfsumme fehlt.");
        const Json& size = jsonAt(entry, "size");
        // 20971520 is 20 × 1024 × 1024. An empty file is refused, as is a size written as a
        // fraction.
        requireCondition(size.is_number_integer() && readNumber(size) > 0 && readNumber(size) <= 20971520,
                         "Eine Datei darf höchstens 20 MB groß sein.");
        for (const char* key : {"name", "mime", "section", "roofId", "motif", "caption", "addedAt"}) {
            // Each key must hold a string, "" where there is nothing to say. The string_view makes
            // the comparison one of text rather than of pointers.
            validateSurveyText(jsonAt(entry, key), std::string_view(key) == "caption" ? 4000 : 300);
        }
        requireCondition(isOneOf(jsonAt(entry, "mime"), {"image/jpeg", "image/png", "image/webp", "image/heic",
                                                         "application/pdf", "audio/wav"}),
                         "Nicht unterstütztes Dateiformat.");
        const std::string& roofId = textOf(jsonAt(entry, "roofId"));
        // An empty roofId ties the file to no sheet; any other must be the id of a sheet in this
        // document.
        requireCondition(roofId.empty() || roofIds.count(roofId) > 0, "Datei verweist auf unbekanntes Dachblatt.");
        const Json& annotations = jsonAt(entry, "annotations");
        // Annotations may be absent and then pass as an empty sketch; any other value that is not
        // an array fails.
        validateSurveySketch(annotations.is_null() ? Json::array() : annotations);
        total += static_cast<std::int64_t>(readNumber(size));
    }
    // 78643200 is 75 × 1024 × 1024. Three files of the greatest size come to 62914560 and fit;
    // four come to 83886080 and fail, though each passes alone.
    requireCondition(total <= 78643200, "Dateien dürfen zusammen höchstens 75 MB umfassen.");
}

void validateTeam(const Json& team) {
    requireCondition(team.is_object(), "Teamangaben ungültig.");
    validateSurveyText(jsonAt(team, "assignee"), 200);
    validateSurveyText(jsonAt(team, "appointment"), 100);
    const Json& notes = jsonAt(team, "officeNotes");
    requireCondition(notes.is_array() && notes.size() <= 300, "Zu viele Bürorückfragen.");
    for (const Json& note : notes) {
        requireCondition(note.is_object(), "Bürorückfrage ungültig.");
        for (const char* key : {"id", "field", "roofId", "text", "author", "date"}) {
            validateSurveyText(jsonAt(note, key), std::string_view(key) == "text" ? 4000 : 200);
        }
        // Must be a real boolean, because the completion check compares it with true and would
        // take "true" as text for unresolved.
        requireCondition(jsonAt(note, "resolved").is_boolean(), "Rückfragestatus ungültig.");
    }
}

}  // namespace

std::string newSurveyId() {
    // sodium_init must have succeeded before random bytes are drawn. Calling it again is harmless:
    // it then returns 1, and only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("Zufallsquelle nicht verfügbar.");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    static constexpr char hex[] = "0123456789abcdef";
    std::string id(32, '0');
    for (std::size_t k = 0; k < sizeof bytes; ++k) {
        // Each byte gives two digits, the high half first: 0x3f becomes "3f". The result meets the
        // id rule of isSurveyId.
        id[2 * k] = hex[bytes[k] >> 4];
        id[2 * k + 1] = hex[bytes[k] & 0xF];
    }
    return id;
}

Json newSurveyDocument(const std::string& catalogVersion) {
    const std::string createdAt = utcNowIso();
    const std::string updatedAt = utcNowIso();
    // Holds every member that validateSurveyDocument asks for, with empty texts instead of missing
    // ones; dropping one here would make new surveys fail that check.
    return Json::object({{"kind", "vantero.site-survey"},
                         {"schemaVersion", 1},
                         {"id", newSurveyId()},
                         {"catalogVersion", catalogVersion},
                         {"companyId", ""},
                         {"createdAt", createdAt},
                         {"updatedAt", updatedAt},
                         {"status", "draft"},
                         {"answers", Json::object()},
                         {"roofs", Json::array()},
                         {"media", Json::array()},
                         {"sketches", Json::object()},
                         {"exceptions", Json::object()},
                         {"team", Json::object({{"assignee", ""}, {"appointment", ""}, {"officeNotes", Json::array()}})}});
}

void validateSurveyText(const Json& value, std::size_t maxLength) {
    // The type test must come first, since get_ref throws its own error on a value that is not a
    // string. The limit counts UTF-16 units, not bytes.
    requireCondition(value.is_string() && utf16Length(value.get_ref<const std::string&>()) <= maxLength, kTextError);
}

void validateSurveyFields(const Json& value) {
    requireCondition(value.is_object() && value.size() <= 300, "Aufnahmefelder ungültig.");
    for (const auto& [key, answer] : value.items()) {
        // Field keys follow the same rule as ids; the key is wrapped in a Json because isSurveyId
        // takes one.
        requireCondition(isSurveyId(Json(key)) && answer.is_object(), "Aufnahmefeld ungültig.");
        validateSurveyText(jsonAt(answer, "value"), 6000);
        validateSurveyText(jsonAt(answer, "note"), 2000);
        // Both must be present, so an answer whose source is not known has to say "unknown".
        requireCondition(isOneOf(jsonAt(answer, "status"), {"recorded", "open", "inaccessible", "notApplicable"}) &&
                             isOneOf(jsonAt(answer, "source"),
                                     {"measured", "document", "image", "customer", "observed", "unknown"}),
                         "Quelle oder Status ungültig.");
    }
}

void validateSurveySketch(const Json& value) {
    requireCondition(value.is_array() && value.size() <= 200, "Zu viele Skizzenlinien.");
    for (const Json& line : value) {
        const Json& points = jsonAt(line, "points");
        // A line with an empty list of points passes; only the upper bound is checked.
        requireCondition(line.is_object() && isOneOf(jsonAt(line, "tool"), {"line", "arrow"}) && points.is_array() &&
                             points.size() <= 2000,
                         "Skizzenlinie ungültig.");
        for (const Json& point : points) {
            // The length is settled before point[k] is read, and the loop stops at the first bad
            // coordinate. Both run from 0 to 1 inclusive: [0.5, 1] passes, [0.5, 1.2] does not.
            bool ok = point.is_array() && point.size() == 2;
            for (std::size_t k = 0; ok && k < 2; ++k) {
                const double v = readNumber(point[k], NAN);
                ok = point[k].is_number() && std::isfinite(v) && v >= 0 && v <= 1;
            }
            requireCondition(ok, "Skizzenpunkt ungültig.");
        }
    }
}

void validateSurveyDocument(const Json& value) {
    // Checked before everything else, so a document of another kind or version is refused as
    // unsupported and not for some detail inside it.
    requireCondition(value.is_object() && textIs(jsonAt(value, "kind"), "vantero.site-survey") &&
                         numberIs(jsonAt(value, "schemaVersion"), 1),
                     "Keine unterstützte Vor-Ort-Aufnahme.");
    // Surveys arrive from transfer files and other stores.
    checkImportedJson(value);
    validateSurveyText(jsonAt(value, "id"), 100);
    requireCondition(isSurveyId(jsonAt(value, "id")), "Aufnahmekennung ungültig.");
    validateSurveyText(jsonAt(value, "catalogVersion"), 40);
    validateSurveyText(jsonAt(value, "companyId"), 100);
    validateTimestamp(jsonAt(value, "createdAt"));
    validateTimestamp(jsonAt(value, "updatedAt"));
    requireCondition(isOneOf(jsonAt(value, "status"), {"draft", "ready", "office", "returned"}),
                     "Aufnahmestatus ungültig.");
    validateSurveyFields(jsonAt(value, "answers"));
    std::unordered_set<std::string> roofIds;
    validateRoofs(jsonAt(value, "roofs"), roofIds);
    validateMedia(jsonAt(value, "media"), roofIds);

    const Json& sketches = jsonAt(value, "sketches");
    requireCondition(sketches.is_object() && sketches.size() <= 100, "Skizzen ungültig.");
    for (const auto& [key, lines] : sketches.items()) validateSurveySketch(lines);

    const Json& exceptions = jsonAt(value, "exceptions");
    requireCondition(exceptions.is_object() && exceptions.size() <= 300, "Offene Punkte ungültig.");
    for (const auto& [key, entry] : exceptions.items()) {
        requireCondition(entry.is_object(), "Offener Punkt ungültig.");
        for (const char* field : {"reason", "owner", "due"}) validateSurveyText(jsonAt(entry, field), 2000);
    }
    validateTeam(jsonAt(value, "team"));
    // Parts within their own limits can still be too much together: 300 answers with a full value
    // and note hold 300 × 8000 = 2400000 units, above the 2097152 bytes allowed.
    requireCondition(writeJson(value).size() <= kMaxSurveyDocumentBytes, "Aufnahmedaten sind zu umfangreich.");
}

std::string surveyTitle(const Json& document) {
    const Json& answer = jsonAt(jsonAt(document, "answers"), "p01_projekt");
    const Json& value = jsonAt(answer, "value");
    // A value that is no text appears as its JSON, so the number 12 gives "12"; a null or missing
    // one leads to the default title.
    std::string title = value.is_string() ? value.get<std::string>() : value.is_null() ? "" : writeJson(value);
    return title.empty() ? "Neue Besichtigung" : title;
}

std::string surveyDocumentHash(const Json& document) { return fingerprint(document); }

}  // namespace vantero
