// The sub-records of the electrician plan: backup concept, network studies,
// metering advisor answers and the meter cabinet assessment.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/field_labels.hpp"
#include "electrician_plan/backup_concept.hpp"
#include "electrician_plan/electrician_plan.hpp"

namespace vantero {

namespace {

// Tests the type before taking the string, which lets the validators below pass in missing or
// mistyped fields and get false.
bool isOneOf(const Json& value, const std::vector<std::string_view>& allowed) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

}  // namespace

// A plan without a backup concept is valid. Once a record exists, it needs version 1 and one of
// the listed topologies, and each text of kBackupConceptTexts is held to 1500.
void validateBackupConceptRecord(const Json& record) {
    if (record.is_null()) return;
    requireCondition(record.is_object() && numberIs(jsonAt(record, "version"), 1) &&
                         isOneOf(jsonAt(record, "topology"), {"unknown", "dedicated", "transfer"}),
                     "Ersatzstromkonzept ungültig.");
    requireNumberInRange(jsonAt(record, "inverter"), "Ersatzstrom-Wechselrichter", Json(0.0), Json(1000.0), true);
    for (const BackupConceptText& text : kBackupConceptTexts) {
        requireTextMaxLength(jsonAt(record, text.key), text.label, 1500);
    }
}

void validateStudiesRecord(const Json& record) {
    if (record.is_null()) return;
    requireCondition(record.is_object() && numberIs(jsonAt(record, "version"), 1), "Elektrische Studien ungültig.");
    // The three parts must be objects before their fields are read below. Of "fault" nothing more
    // than that is checked here.
    for (const char* key : {"fault", "protection", "network"}) {
        requireCondition(jsonAt(record, key).is_object(), "Studie " + refusalFieldName(key) + " fehlt.");
    }
    const Json& network = jsonAt(record, "network");
    const Json& protection = jsonAt(record, "protection");
    requireTextMaxLength(jsonAt(record, "source"), "Studienquelle", 1500);
    requireTextMaxLength(jsonAt(network, "source"), "Netzmodellquelle", 1500);
    const Json& inputStamp = jsonAt(network, "inputStamp");
    // A network study without inputStamp is treated as having an empty one and passes.
    requireTextMaxLength(inputStamp.is_null() ? Json(std::string()) : inputStamp, "Zuordnungsstand", 100);
    const Json& branches = jsonAt(network, "branches");
    // Only the number of branches is limited; the entries themselves are not examined here. The
    // same goes for the curve points below, where an empty curve passes.
    requireCondition(branches.is_array() && branches.size() <= 500, "Netzstudie auf 500 Knoten begrenzt.");
    for (const char* key : {"downstream", "upstream"}) {
        const Json& curve = jsonAt(protection, key);
        requireCondition(curve.is_array() && curve.size() <= 1000, "Kennlinie auf 1.000 Punkte begrenzt.");
    }
    for (const char* key : {"source", "downstreamName", "upstreamName"}) {
        requireTextMaxLength(jsonAt(protection, key), key, 1500);
    }
}

// Answers may be incomplete: {"gridCharging": "yes"} passes with the other three missing, while
// "maybe" is refused under that question's field name. Keys outside the table are not looked at.
void validateMeteringAdvisorRecord(const Json& record) {
    if (record.is_null()) return;
    requireCondition(record.is_object(), "Angaben zur Messkonzeptauswahl ungültig.");
    struct Question {
        const char* key;
        std::vector<std::string_view> answers;
    };
    // These keys and answers mirror the options in meteringAdvisorQuestions. An option added only
    // there would be refused as soon as answerMeteringQuestion stores it.
    static const Question questions[] = {
        {"separateConsumer", {"unknown", "none", "with_pv", "without_pv"}},
        {"otherGenerators", {"unknown", "no", "yes"}},
        {"gridCharging", {"unknown", "no", "yes"}},
        {"storageExport", {"unknown", "no", "yes"}},
    };
    for (const Question& question : questions) {
        const Json& answer = jsonAt(record, question.key);
        requireCondition(answer.is_null() || isOneOf(answer, question.answers),
                         "Messkonzeptauswahl: " + refusalFieldName(question.key) + " ungültig.");
    }
}

void validateCabinetAssessmentRecord(const Json& record) {
    if (record.is_null()) return;
    requireCondition(record.is_object() &&
                         isOneOf(jsonAt(record, "status"), {"unknown", "adequate", "retrofit", "replace"}),
                     "Zählerschrankbewertung ungültig.");
    const Json& reasons = jsonAt(record, "reasons");
    // More than six entries fail before the loop starts, and the loop ends at the first bad entry
    // because reasonsOk is part of its condition. An empty list passes.
    bool reasonsOk = reasons.is_array() && reasons.size() <= 6;
    std::set<std::string> seen;
    for (std::size_t i = 0; reasonsOk && i < reasons.size(); ++i) {
        // isOneOf has to stand first: it rules out values that are not strings before get reads
        // one. insert then catches repeats, so ["load", "space"] passes and ["load", "load"] does
        // not.
        reasonsOk = isOneOf(reasons[i], {"load", "space", "protection", "condition", "metering", "other"}) &&
                    seen.insert(reasons[i].get<std::string>()).second;
    }
    requireCondition(reasonsOk, "Schrankbefunde ungültig.");
    for (const char* key : {"findings", "measures", "replacementReason", "source", "reviewer", "date"}) {
        requireTextMaxLength(jsonAt(record, key), std::string("cabinetAssessment.") + key, 2000);
    }
    requireTextMaxLength(jsonAt(record, "stamp"), "cabinetAssessment.stamp", 64);
}

// Starts from defaults that fit validateBackupConceptRecord: version 1, a listed topology and
// inverter 0. A stored {"topology": "transfer"} therefore comes back with inverter 0 and empty
// texts, and a stored value that is not an object gives the plain defaults.
Json readBackupConcept(const Json& project) {
    Json backup = Json::object({{"version", 1}, {"topology", "unknown"}, {"inverter", 0}});
    for (const BackupConceptText& text : kBackupConceptTexts) backup[text.key] = std::string();
    const Json& stored = jsonAt(jsonAt(project, "electricalDesign"), "backup");
    if (stored.is_object()) {
        assignEntries(backup, stored);
    }
    return backup;
}

}  // namespace vantero
