/*
 * Compares a survey document with its template and collects the points that are still open.
 * evaluateSurvey walks sections, roof sheets, photo motifs and office notes and hands each gap to
 * one Evaluation, which looks in the document's exceptions to see whether it is explained.
 * storeLeaveOpenEntry writes those exceptions under the same issue ids, so changing how an id is
 * built cuts stored entries off from their points. markSurveyReady runs the whole check before it
 * touches the status.
 */
#include "site_survey/survey_completion.hpp"

#include <charconv>
#include <cmath>

#include "document/trim_text.hpp"
#include "site_survey/survey_fields.hpp"

namespace vantero {
namespace {

// A value that is no string reads as empty text; the static gives that case something lasting to
// refer to.
const std::string& textOf(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

bool isBlank(const Json& value) { return trimWhitespace(textOf(value)).empty(); }

// Keeps references to the document's exceptions and to the caller's list, so both must outlive it.
class Evaluation {
public:
    Evaluation(const Json& document, std::vector<CompletionIssue>& out)
        : exceptions_(jsonAt(document, "exceptions")), out_(out) {}

    void add(std::string id, std::string label, const std::string& section, const std::string& roofId,
             bool waivable = true) {
        const Json& entry = jsonAt(exceptions_, id);
        // An entry for a point that cannot be waived has no effect, even with reason and owner
        // filled in. The due text is not asked for.
        const bool explained =
            waivable && entry.is_object() && !isBlank(jsonAt(entry, "reason")) && !isBlank(jsonAt(entry, "owner"));
        out_.push_back(CompletionIssue{std::move(id), std::move(label), section, roofId, explained, true, waivable});
    }

    void checkField(const SurveyFieldSpec& field, const Json& answers, const std::string& section,
                    const std::string& targetId) {
        const Json& answer = jsonAt(answers, field.id);
        const bool present = answer.is_object();
        const std::string value(trimWhitespace(valueText(jsonAt(answer, "value"))));
        const Json& status = jsonAt(answer, "status");
        const bool recorded = textIs(status, "recorded");
        const bool noteBlank = isBlank(jsonAt(answer, "note"));
        const bool explainedNotApplicable = textIs(status, "notApplicable") && !noteBlank;
        // The document's own answers have an empty target, so "p01_projekt" gives "/p01_projekt",
        // while a field "p03_x" on sheet "r1" gives "r1/p03_x".
        const std::string id = targetId + "/" + field.id;

        const bool required = jsonAt(field.fieldOptions, "required") == Json(true);
        // A check passes on its recorded status alone; the other kinds need a value too.
        // "notApplicable" with a note settles a required field.
        if (required && !explainedNotApplicable &&
            (!present || !recorded || (field.kind != "check" && value.empty()))) {
            add(id, field.label, section, targetId);
        } else if (present && !recorded && noteBlank) {
            // Reached by optional fields only: one without an answer is fine, but one with a
            // status other than recorded needs a note.
            add(id, field.label + ": Grund ergänzen", section, targetId);
        }

        // The number checks need a recorded, non-empty value, so a field that already got a point
        // above never gets these as well.
        if (!textIs(jsonAt(field.fieldOptions, "input"), "number") || value.empty() || !recorded) return;
        double number = 0;
        const Json& min = jsonAt(field.fieldOptions, "min");
        const Json& max = jsonAt(field.fieldOptions, "max");
        // The limits are inclusive and count only where the template gives a number: with min 0,
        // "0" passes and "-1" does not. from_chars also reads "inf" and "nan", which isfinite
        // turns away.
        if (!readSurveyDecimal(value, number) || !std::isfinite(number) || (min.is_number() && number < readNumber(min)) ||
            (max.is_number() && number > readNumber(max))) {
            add(id + "/number", field.label + ": Zahlenwert prüfen", section, targetId, false);
        }
        const Json& source = jsonAt(answer, "source");
        // "unknown" is a valid source for the document check, but for a number it counts as
        // missing here.
        if (source.is_null() || textIs(source, "unknown")) {
            add(id + "/source", field.label + ": Quelle ergänzen", section, targetId, false);
        }
    }

private:
    const Json& exceptions_;
    std::vector<CompletionIssue>& out_;
};

bool hasMotifPhoto(const Json& media, const std::string& motif, const std::string& roofId) {
    for (const Json& entry : media) {
        if (textOf(jsonAt(entry, "mime")).rfind("image/", 0) != 0) continue;
        if (textOf(jsonAt(entry, "motif")) != motif) continue;
        // An empty roofId skips this comparison, so a photo from any sheet then counts.
        if (!roofId.empty() && textOf(jsonAt(entry, "roofId")) != roofId) continue;
        return true;
    }
    return false;
}

}  // namespace

bool readSurveyDecimal(std::string text, double& out) {
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    std::string_view digits = text;
    // from_chars takes no "+", but a plain leading sign is a number.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        // Without this, "+-5" would lose its plus sign and be read as -5.
        if (!digits.empty() && digits.front() == '-') return false;
    }
    if (digits.empty()) return false;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, out, std::chars_format::general);
    // The end must be reached, so "12 m" is refused. In that case out already holds 12, so callers
    // must look at the result before using it.
    return ec == std::errc() && ptr == end;
}


std::vector<CompletionIssue> evaluateSurvey(const SurveyTemplate& surveyTemplate, const Json& document) {
    std::vector<CompletionIssue> issues;
    Evaluation evaluation(document, issues);
    const Json& roofs = jsonAt(document, "roofs");
    const Json& ownAnswers = jsonAt(document, "answers");

    for (const Json& section : templateSections(surveyTemplate)) {
        const std::string& sectionId = textOf(jsonAt(section, "id"));
        // Left out of the check, though the section still counts in the positions that number the
        // field prefixes.
        if (sectionId == "usage") continue;
        // The section must be the template's own element, not a copy, because surveySectionFields
        // finds it by address.
        const std::vector<SurveyFieldSpec> fields = surveySectionFields(surveyTemplate, section);
        if (jsonAt(section, "repeatable") == Json(true)) {
            if (!roofs.is_array()) continue;
            for (const Json& roof : roofs) {
                const std::string& roofId = textOf(jsonAt(roof, "id"));
                const Json& answers = jsonAt(roof, "answers");
                for (const SurveyFieldSpec& field : fields) evaluation.checkField(field, answers, sectionId, roofId);
            }
        } else {
            for (const SurveyFieldSpec& field : fields) evaluation.checkField(field, ownAnswers, sectionId, "");
        }
    }

    // One waivable point stands for the answers and photos of all the sheets, since without sheets
    // neither loop has anything to check.
    if (!roofs.is_array() || roofs.empty()) {
        evaluation.add("roofs", "Dachblatt anlegen oder fehlende Aufnahme begründen", "roof", "");
    }

    const Json& media = jsonAt(document, "media");
    for (const Json& motif : templatePhotoMotifs(surveyTemplate)) {
        if (jsonAt(motif, "required") != Json(true)) continue;
        const std::string& motifId = textOf(jsonAt(motif, "id"));
        const std::string& section = textOf(jsonAt(motif, "section"));
        const std::string label = "Foto fehlt: " + textOf(jsonAt(motif, "label"));
        std::vector<std::string> targets;
        // A roof motif is wanted once for each sheet; another motif is wanted once, under a single
        // empty target.
        if (section == "roof") {
            if (roofs.is_array()) {
                for (const Json& roof : roofs) targets.push_back(textOf(jsonAt(roof, "id")));
            }
        } else {
            targets.emplace_back();
        }
        for (const std::string& target : targets) {
            if (media.is_array() && hasMotifPhoto(media, motifId, target)) continue;
            // For sheet "r1" and motif "m1" the id is "photo/r1/m1"; with the empty target it is
            // "photo//m1".
            evaluation.add("photo/" + target + "/" + motifId, label, section, target);
        }
    }

    const Json& notes = jsonAt(jsonAt(document, "team"), "officeNotes");
    if (notes.is_array()) {
        for (const Json& note : notes) {
            // Only a true flag closes a note; a missing one leaves it open.
            if (jsonAt(note, "resolved") == Json(true)) continue;
            evaluation.add("note/" + textOf(jsonAt(note, "id")), "Bürorückfrage: " + textOf(jsonAt(note, "text")),
                           "closing", textOf(jsonAt(note, "roofId")));
        }
    }
    return issues;
}

void markSurveyReady(SurveySession& session, SurveyDone done) {
    for (const CompletionIssue& issue : evaluateSurvey(session.surveyTemplate(), session.document())) {
        requireCondition(!issue.blocking || issue.explained, kSurveyNotComplete);
    }
    // Set after the loop, so an unexplained point throws while the status is still the old one.
    session.document()["status"] = "ready";
    queueSurveySave(session, true, {}, std::move(done));
}

void storeLeaveOpenEntry(SurveySession& session, const std::string& issueId, const Json& entry, SurveyDone done) {
    Json stored = Json::object();
    // A missing or non-text part is stored as "", because validateSurveyDocument requires all
    // three to be texts.
    for (const char* key : {"reason", "owner", "due"}) {
        stored[key] = std::string(trimWhitespace(textOf(jsonAt(entry, key))));
    }
    Json& exceptions = session.document()["exceptions"];
    // Indexing an array, text or number by key would throw, so anything but an object is replaced
    // first.
    if (!exceptions.is_object()) exceptions = Json::object();
    exceptions[issueId] = std::move(stored);
    queueSurveySave(session, false, {}, std::move(done));
}

}  // namespace vantero
