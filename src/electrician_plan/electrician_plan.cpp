/*
 * Checks an electricalDesign record rule by rule and stops at the first broken one by throwing.
 * validateElectricalDesign drives the order: backup concept, format version, the other
 * sub-records, the plan's own fields, then cables and review notes. The helpers only read the
 * record, share no changing state and change nothing, so a caller can validate before it stores.
 * The order of the checks decides which message the user sees when several rules are broken.
 */
#include "electrician_plan/electrician_plan.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "design/cable_segments.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/single_line_settings.hpp"

namespace vantero {

namespace {

// Exact, case-sensitive match. A value that is not a string gives false, so callers refuse it with
// their own message instead of failing on the string access.
bool isOneOf(const Json& value, const std::vector<std::string_view>& allowed) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Anything that is not a string counts as blank, so a missing or null field cannot satisfy the
// approval rule in validateElectricalDesign.
bool isBlankValue(const Json& value) { return !value.is_string() || isBlankText(value.get_ref<const std::string&>()); }

struct CableBound {
    const char* key;
    double min;
    double max;
};

// The numeric limits of one cable. validateCables walks the whole table and uses the key both to
// find the value and as the label in the refusal, so a new numeric field needs only a row here.
constexpr CableBound kCableBounds[] = {
    {"section", 0.1, 2500.0},      {"length", 0.0, 100000.0},  {"allowance", 0.0, 100.0},
    {"voltage", 0.0, 100000.0},    {"current", 0.0, 100000.0}, {"temperature", -40.0, 120.0},
    {"cosPhi", 0.1, 1.0},          {"reactance", 0.0, 10.0},   {"r20OhmKm", 0.0, 1000.0},
    {"dropLimit", 0.01, 20.0},     {"iz", 0.0, 100000.0},      {"in", 0.0, 100000.0},
    {"i2", 0.0, 100000.0},         {"faultKa", 0.0, 200.0},    {"tripSeconds", 0.0, 5.0},
    {"k", 0.0, 300.0},
};

void validateRoute(const Json& route) {
    // Up to 20,000 coordinates per plan: build the label and bounds once.
    static const std::string kLabel = "Trassenkoordinate";
    static const Json kMin(-100000.0);
    static const Json kMax(100000.0);
    // A single point describes no path, so it is refused while an empty route is allowed: 0, 2 and
    // 100 points pass, 1 and 101 do not.
    requireCondition(route.is_array() && route.size() <= 100 && route.size() != 1, "Trasse: leer oder 2 bis 100 Punkte.");
    for (const Json& point : route) {
        requireCondition(point.is_array() && point.size() == 3, "Trassenpunkt benötigt X, Y und Z.");
        for (const Json& coordinate : point) {
            requireNumberInRange(coordinate, kLabel, kMin, kMax);
        }
    }
}

void validateCables(const Json& cables) {
    requireCondition(cables.is_array() && cables.size() <= 200, "Höchstens 200 Leitungen.");
    std::set<std::string> ids;
    for (const Json& cable : cables) {
        requireCondition(cable.is_object(), "Leitung fehlt.");
        validateCableSegments(cable);
        for (const char* key : {"id", "name", "from", "to", "installation", "source"}) {
            requireTextMaxLength(jsonAt(cable, key), std::string("cables.") + key, 600);
        }
        // Takes the string by reference without converting it, so it must stay behind the text
        // check of "id" in the loop above.
        const std::string& id = jsonAt(cable, "id").get_ref<const std::string&>();
        // insert reports false for an id already in the set, so of two cables both called "L1" the
        // second is refused.
        requireCondition(!id.empty() && ids.insert(id).second, "Leitungskennungen müssen eindeutig sein.");
        requireCondition(isOneOf(jsonAt(cable, "circuit"), {"dc", "ac1", "ac3"}) &&
                             isOneOf(jsonAt(cable, "material"), {"cu", "al"}),
                         "Leitungsart ungültig.");
        for (const CableBound& bound : kCableBounds) {
            requireNumberInRange(jsonAt(cable, bound.key), bound.key, Json(bound.min), Json(bound.max));
        }
        const Json& sign = jsonAt(cable, "reactiveSign");
        // Only the direction is stored here, so 0 is refused just like any other number.
        requireCondition(numberIs(sign, -1) || numberIs(sign, 1), "Blindleistungsrichtung ungültig.");
        validateRoute(jsonAt(cable, "route"));
    }
}

void validateReviews(const Json& reviews) {
    requireCondition(reviews.is_object() && reviews.size() <= 30, "Prüfvermerke ungültig.");
    for (const auto& [key, review] : reviews.items()) {
        requireTextMaxLength(Json(key), "Prüfpunkt", 80);
        requireCondition(review.is_object(), "Prüfvermerk fehlt.");
        for (const char* field : {"stamp", "source", "date"}) {
            requireTextMaxLength(jsonAt(review, field), "Prüfvermerk", 2000);
        }
    }
}

}  // namespace

void validateElectricalDesign(const Json& section) {
    // Runs ahead of the version check, so a broken backup concept is reported first. The guard
    // leaves a section that is not an object to the format message below.
    if (section.is_object()) validateBackupConceptRecord(jsonAt(section, "backup"));
    const Json& version = jsonAt(section, "version");
    requireCondition(section.is_object() && (numberIs(version, 1) || numberIs(version, 2)),
                     "Elektroplanungsformat ungültig.");
    // A version 1 record may lack "enabled"; storeElectricalDesign fills it in when it writes
    // version 2, where it must be a boolean.
    if (!numberIs(version, 1)) {
        requireCondition(jsonAt(section, "enabled").is_boolean(), "Auswahl des optionalen Elektrikerplans fehlt.");
    }
    validateStudiesRecord(jsonAt(section, "studies"));
    validateSingleLineRecord(jsonAt(section, "singleLine"));
    validateMeteringAdvisorRecord(jsonAt(section, "meteringAdvisor"));
    validateCabinetAssessmentRecord(jsonAt(section, "cabinetAssessment"));
    const Json& metering = jsonAt(section, "metering");
    requireCondition(isOneOf(jsonAt(section, "voltageLevel"), {"unknown", "lv", "mv"}), "Anschlussebene unbekannt.");
    requireCondition(isOneOf(metering, {"unknown", "surplus", "full", "cascade", "ggv", "custom"}),
                     "Messkonzept unbekannt.");
    for (const char* key : {"gridOperator", "tabSource", "tabDate", "networkSystem", "meteringReference", "cabinet",
                            "transformer", "protection", "referencePoint"}) {
        requireTextMaxLength(jsonAt(section, key), std::string("electricalDesign.") + key, 2000);
    }
    const Json& approved = jsonAt(section, "meteringApproved");
    requireCondition(approved.is_boolean(), "Messkonzeptstatus ungültig.");
    const Json& stamp = jsonAt(section, "meteringStamp");
    // A missing stamp is checked as empty text, so a plan without one passes.
    requireTextMaxLength(stamp.is_null() ? Json(std::string()) : stamp, "Messkonzeptstand", 64);
    // metering was matched against its list above, so "not unknown" means a concrete concept here.
    // An unapproved plan may leave all three fields open.
    if (isTrue(approved)) {
        requireCondition(!textIs(metering, "unknown") && !isBlankValue(jsonAt(section, "gridOperator")) &&
                             !isBlankValue(jsonAt(section, "meteringReference")),
                         "Messkonzeptfreigabe benötigt Netzbetreiber, Konzept und Nachweis.");
    }
    for (const char* key : {"connectionKw", "exportKw"}) {
        requireNumberInRange(jsonAt(section, key), std::string("electricalDesign.") + key, Json(0.0), Json(1000000.0));
    }
    validateCables(jsonAt(section, "cables"));
    validateReviews(jsonAt(section, "reviews"));
}

}  // namespace vantero
