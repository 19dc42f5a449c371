/*
 * Creates, checks and evaluates the dossier record of a project. Validation walks the areas in
 * kAreas and passes their entries to one checker, which tests the shared fields first and then
 * those the entry's area adds. A new entry takes its id and date from a single clock reading and
 * its stamp from the project as it stands. The functions return or judge records and leave storing
 * them to the caller.
 */
#include "results/project_dossier.hpp"

#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "document/blank_text.hpp"
#include "document/clock.hpp"
#include "document/trim_text.hpp"
#include "results/planning_stamp.hpp"

namespace vantero {
namespace {

// The empty dossier and the validation both loop over this list. An area added here is created and
// also required, so stored dossiers without its array would then be refused.
constexpr const char* kAreas[] = {"comments", "measurements", "milestones", "commissioning"};


// Missing (or null) counts as the empty text.
const Json& orEmptyText(const Json& value) {
    // Static because the function returns a reference; a local value would be gone by the time the
    // caller reads it.
    static const Json empty = "";
    return value.is_null() ? empty : value;
}

// A value that is not a string gives the empty text, so missing and blank fields fail the same
// non-empty test below.
std::string trimmedTextOf(const Json& value) {
    return value.is_string() ? std::string(trimWhitespace(value.get_ref<const std::string&>())) : std::string();
}

// The shared fields are checked for each area; milestones have no branch of their own and need
// nothing more. The caller owns seenIds, and this call adds the entry's id to it.
void validateEntry(const Json& entry, std::string_view area, std::unordered_set<std::string>& seenIds) {
    requireCondition(entry.is_object(), "Akteneintrag ungültig.");
    for (const char* key : {"id", "date", "stamp"}) requireTextMaxLength(jsonAt(entry, key), key, 120);
    // Taking the id by reference needs a string, so the text check above has to come first.
    const auto& id = jsonAt(entry, "id").get_ref<const std::string&>();
    // insert reports false for an id already in the set, so the second of two equal ids is
    // refused.
    requireCondition(!id.empty() && seenIds.insert(id).second, "Akteneinträge benötigen eindeutige Kennungen.");
    // Only the form of the stamp is tested, not whether it fits the present project, so entries
    // from an earlier planning state stay valid.
    requireCondition(isLowerHex64(jsonAt(entry, "stamp")), "Planstand des Akteneintrags fehlt.");
    requireTextMaxLength(orEmptyText(jsonAt(entry, "object")), "Objektbezug", 300);
    requireTextMaxLength(orEmptyText(jsonAt(entry, "text")), "Notiz", 4000);
    requireTextMaxLength(orEmptyText(jsonAt(entry, "source")), "Quelle", 1500);

    if (area == "comments") {
        const Json& status = jsonAt(entry, "status");
        requireCondition(textIs(status, "open") || textIs(status, "resolved"), "Kommentarstatus ungültig.");
    } else if (area == "measurements") {
        requireNumberInRange(jsonAt(entry, "measured"), "Vermessenes Maß m", Json(0.001), Json(100000.0));
        // The lower bound of 0.001 keeps a validated entry from dividing by zero in
        // evaluateDossierMeasurement. A tolerance of 0 is allowed and demands an exact match.
        requireNumberInRange(jsonAt(entry, "planned"), "Planmaß m", Json(0.001), Json(100000.0));
        requireNumberInRange(jsonAt(entry, "tolerance"), "Zulässige Abweichung m", Json(0.0), Json(10000.0));
        requireCondition(!trimmedTextOf(jsonAt(entry, "source")).empty() &&
                             !trimmedTextOf(jsonAt(entry, "plane")).empty(),
                         "Maßquelle und gemeinsame Bezugsebene angeben.");
    } else if (area == "commissioning") {
        const Json& passed = jsonAt(entry, "passed");
        requireCondition(passed.is_boolean(), "Prüfstatus fehlt.");
        // A check that has not passed may be stored without a source.
        if (passed.get<bool>()) {
            requireCondition(!trimmedTextOf(jsonAt(entry, "source")).empty(),
                             "Bestandene Inbetriebnahmeprüfung benötigt Prüfer und Nachweis.");
        }
    }
}

// Local date and time with fractional seconds and no zone, microseconds
// only when they are not zero.
std::string localDateTimeText(std::int64_t micros) {
    const std::int64_t local = micros + std::int64_t{activeClock().localOffsetSeconds(micros)} * 1000000;
    std::int64_t seconds = local / 1000000;
    std::int64_t fraction = local % 1000000;
    // Integer division truncates towards zero, so a negative time leaves a negative remainder. A
    // local value of -1 gives 0 seconds and fraction -1, which becomes -1 seconds and 999999. The
    // days below borrow in the same way.
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", year, month, day,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60),
                  static_cast<int>(fraction / 1000));
    std::string text = buf;
    // A fraction of 250000 ends in ".250", one of 250007 in ".250007".
    if (fraction % 1000 != 0) {
        std::snprintf(buf, sizeof buf, "%03d", static_cast<int>(fraction % 1000));
        text += buf;
    }
    return text;
}

}  // namespace

Json defaultProjectDossier() {
    Json dossier = Json::object({{"version", 1}});
    for (const char* area : kAreas) dossier[area] = Json::array();
    return dossier;
}

void validateProjectDossier(const Json& dossier) {
    if (dossier.is_null()) return;
    requireCondition(dossier.is_object() && numberIs(jsonAt(dossier, "version"), 1), "Projektakte ungültig.");
    for (const char* area : kAreas) {
        const Json& entries = jsonAt(dossier, area);
        requireCondition(entries.is_array() && entries.size() <= 300, "Höchstens 300 Einträge je Aktenbereich.");
        // A fresh set for each area: ids are unique within an area, but two areas may use the same
        // one.
        std::unordered_set<std::string> seenIds;
        for (const Json& entry : entries) validateEntry(entry, area, seenIds);
    }
}

Json createDossierEntry(const Json& project) {
    const std::int64_t now = activeClock().nowMicros();
    // The stamp leaves analysisWorkspace out, so storing the entry there does not change the stamp
    // it carries.
    return Json::object({{"id", std::to_string(now)},
                         {"date", localDateTimeText(now)},
                         {"stamp", computePlanningStamp(project)},
                         {"object", "Projekt"},
                         {"text", ""},
                         {"source", ""}});
}

Json evaluateDossierMeasurement(const Json& entry) {
    const double measured = readNumber(jsonAt(entry, "measured"));
    const double planned = readNumber(jsonAt(entry, "planned"));
    const double tolerance = readNumber(jsonAt(entry, "tolerance"));
    // Measured 10.2, planned 10.0 and tolerance 0.25 give a difference of about 0.2, a relative
    // deviation of about 0.02 and a pass. The sign is kept in the result, while the test uses the
    // magnitude.
    const double difference = measured - planned;
    // A NaN comparison is false, so an undefined comparison never passes.
    const bool passed = std::fabs(difference) <= tolerance;
    return Json::object({{"difference", difference}, {"relative", measured / planned - 1.0}, {"passed", passed}});
}

}  // namespace vantero
