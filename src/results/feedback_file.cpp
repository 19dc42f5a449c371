/*
 * Carries dossier comments between two copies of a project as a small JSON file. Export stamps the
 * file with the planning state, and import accepts it only if project number and freshly computed
 * stamp still agree. The merge then works by comment id on a copy of the dossier, so a refused
 * import leaves the caller's dossier as it was. The object labels are built separately from the
 * project's own lists.
 */
#include "results/feedback_file.hpp"

#include <unordered_map>

#include "document/format_error.hpp"
#include "results/planning_stamp.hpp"
#include "results/project_dossier.hpp"

namespace vantero {
namespace {

// Gives a text without quotation marks, null as nothing and other values as JSON, so the number 7
// becomes "7".
std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    std::string out;
    appendJson(out, value);
    return out;
}

// Entries that aren't objects are skipped. With nameWhenNoId the name takes the place of a missing
// id: a roof named Süd becomes "Fläche Süd: Süd".
void addLabels(std::vector<std::string>& labels, const Json& list, const char* prefix, bool nameWhenNoId) {
    if (!list.is_array()) return;
    for (const Json& entry : list) {
        if (!entry.is_object()) continue;
        const Json& id = jsonAt(entry, "id");
        const std::string name = textOf(jsonAt(entry, "name"));
        const std::string key = (id.is_null() && nameWhenNoId) ? name : textOf(id);
        labels.push_back(std::string(prefix) + key + ": " + name);
    }
}

}  // namespace

Json buildFeedbackFile(const Json& project, const Json& dossier) {
    return Json::object({{"kind", "vantero.feedback"},
                         {"version", 1},
                         {"projectNo", Json(jsonAt(jsonAt(project, "meta"), "projectNo"))},
                         {"baseStamp", computePlanningStamp(project)},
                         {"comments", Json(jsonAt(dossier, "comments"))}});
}

Json importFeedbackFile(const Json& project, const Json& dossier, const Json& file) {
    requireCondition(file.is_object() && textIs(jsonAt(file, "kind"), "vantero.feedback") &&
                         numberIs(jsonAt(file, "version"), 1),
                     "Keine Vantero-Rückmeldedatei.");
    const Json& baseStamp = jsonAt(file, "baseStamp");
    // The stamp is computed again from the open project, so planning changes that alter it since
    // the export make the file unusable here.
    requireCondition(jsonEquals(jsonAt(file, "projectNo"), jsonAt(jsonAt(project, "meta"), "projectNo")) &&
                         textIs(baseStamp, computePlanningStamp(project)),
                     "Rückmeldung gehört zu einem anderen Projekt oder Planstand. Zuerst die zugehörige Revision "
                     "öffnen.");
    const Json& comments = jsonAt(file, "comments");
    // The incoming comments are checked alone in a default dossier first, so a broken file fails
    // before the merge reads any ids.
    Json alone = defaultProjectDossier();
    alone["comments"] = comments;
    validateProjectDossier(alone);

    Json merged = deepCopyJson(dossier);
    if (!merged["comments"].is_array()) merged["comments"] = Json::array();
    // Canonical JSON makes the comparison independent of the order in which keys were stored.
    std::unordered_map<std::string, std::string> known;  // id → canonical JSON
    for (const Json& comment : merged["comments"]) {
        if (comment.is_object() && jsonAt(comment, "id").is_string()) {
            known.emplace(jsonAt(comment, "id").get<std::string>(), canonicalJson(comment));
        }
    }
    // An unknown id is appended, an identical comment is skipped and a different one under the
    // same id stops the import. Importing the same file twice therefore adds nothing the second
    // time. Added comments join the index, so the rule also holds for repeats within the file.
    for (const Json& comment : comments) {
        const std::string id = jsonAt(comment, "id").get<std::string>();
        const auto found = known.find(id);
        if (found == known.end()) {
            known.emplace(id, canonicalJson(comment));
            merged["comments"].push_back(deepCopyJson(comment));
        } else if (found->second != canonicalJson(comment)) {
            throw FormatError("Kommentar " + id + " wurde auf beiden Seiten geändert; Konflikt vor Import auflösen.");
        }
    }
    // Two lists that pass alone need not pass together, so the result is checked once more.
    validateProjectDossier(merged);
    return merged;
}

// The two fixed labels come first, then roofs, cables, stations and inverter groups in stored
// order. Only roofs fall back to their name, so a cable without an id keeps an empty place before
// the colon.
std::vector<std::string> listDossierObjectLabels(const Json& project) {
    std::vector<std::string> labels = {"Projekt", "Netzanschluss"};
    addLabels(labels, jsonAt(jsonAt(project, "planner"), "roofs"), "Fläche ", true);
    addLabels(labels, jsonAt(jsonAt(project, "electricalDesign"), "cables"), "Leitung ", false);
    addLabels(labels, jsonAt(jsonAt(project, "groundPark"), "stations"), "Station ", false);
    addLabels(labels, jsonAt(jsonAt(project, "groundPark"), "blocks"), "WR-Gruppe ", false);
    return labels;
}

}  // namespace vantero
