/*
 * Checks the electrical values of modules and inverters, with their trackers and backup data. The
 * two validate functions go through a whole record and stop at the first broken rule; the two
 * refusal functions judge one field and return the sentence, or an empty string when nothing is
 * wrong. Both ways read the same tables of ranges and pair rules, so a changed table entry changes
 * both. A block that is confirmed, or that the caller requires to be, is checked strictly, while a
 * draft may leave number values out.
 */
#include "catalog/electrical_product_data.hpp"

#include <span>
#include <string_view>

#include "document/clock.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// The key also serves as the name handed to the range check. integer asks for a whole number.
struct ValueRule {
    const char* key;
    double min;
    double max;
    bool integer = false;
};

// Both voltage coefficients must be below zero, since module voltage falls as temperature rises,
// while the current coefficient may not be negative. maxReverseCurrent starts at 0 because the
// editor's label uses 0 for unknown.
constexpr ValueRule kModuleRules[] = {
    {"wp", 1.0, 2000.0},           {"width", 0.1, 5.0},          {"height", 0.1, 5.0},
    {"voc", 1.0, 200.0},           {"vmp", 1.0, 200.0},          {"isc", 0.1, 100.0},
    {"imp", 0.1, 100.0},           {"maxSeriesFuse", 0.1, 100.0}, {"maxReverseCurrent", 0.0, 100.0},
    {"betaVoc", -2.0, -0.001},     {"betaVmp", -2.0, -0.001},    {"alphaIsc", 0.0, 1.0},
    {"maxSystemVoltage", 1.0, 1500.0},
};

// inputs is a count, so it is the one rule here that asks for a whole number; 2.5 is refused.
constexpr ValueRule kTrackerRules[] = {
    {"minV", 1.0, 1500.0},   {"maxV", 1.0, 1500.0},     {"maxI", 0.1, 1000.0},
    {"maxIsc", 0.1, 1000.0}, {"inputI", 0.1, 1000.0},   {"inputIsc", 0.1, 1000.0},
    {"inputs", 1.0, 16.0, true}, {"maxPvKw", 0.1, 2000.0},
};

// In the order the validator checks them.
constexpr ValueRule kInverterRules[] = {
    {"acKw", 0.1, 1000.0}, {"maxPvKw", 0.1, 2000.0}, {"maxDcVoltage", 1.0, 1500.0}, {"startVoltage", 1.0, 1500.0}};
// Optional in every mode, for the inverter and for each tracker.
constexpr ValueRule kMaxDcKw = {"maxDcKw", 0.1, 2000.0};

// A value rule applies to a present value, and in strict mode to a missing
// one too (which then fails its range check).
void checkValue(const Json& block, const ValueRule& rule, bool strict) {
    if (!strict && !isPresent(block, rule.key)) return;
    requireNumberInRange(jsonAt(block, rule.key), rule.key, Json(rule.min), Json(rule.max), rule.integer);
}

// Optional in every mode: checked only when present.
void checkOptional(const Json& block, const char* key, double min, double max) {
    // For values that even a confirmed data sheet may omit; strict mode makes no difference.
    if (isPresent(block, key)) requireNumberInRange(jsonAt(block, key), key, Json(min), Json(max));
}

// Meant for present values; the pair rules test for presence before they call it.
double number(const Json& block, const char* key) { return readNumber(jsonAt(block, key)); }

// A pair rule can judge only when both sides exist, so a half-filled draft breaks none.
bool both(const Json& values, const char* a, const char* b) { return isPresent(values, a) && isPresent(values, b); }

// The rules between two values, each said at the later of its fields in
// the order the editor shows them (the MPP maximum, not the minimum).
// values is the record the field edits, block the whole `electrical`.
struct PairRule {
    // One of "module", "inverter", "tracker" or "backup"; the lookups compare this text, so a
    // misspelt name would silently switch the rule off.
    std::string_view record;
    std::string_view key;
    const char* sentence;
    // True means the rule is violated. The lambdas capture nothing, which lets them sit in a
    // constant table as plain function pointers.
    bool (*broken)(const Json& values, const Json& block);
};

// The comparisons are written as the negation of the valid case, so a value that is not a number
// counts as broken instead of slipping through. The order matters as well: where a field has two
// rules, the first broken one supplies the sentence.
constexpr PairRule kPairRules[] = {
    {"module", "vmp", "MPP-Spannung muss unter Voc liegen.",
     [](const Json& e, const Json&) { return both(e, "vmp", "voc") && !(number(e, "vmp") < number(e, "voc")); }},
    {"module", "imp", "MPP-Strom darf Isc nicht überschreiten.",
     [](const Json& e, const Json&) { return both(e, "imp", "isc") && !(number(e, "imp") <= number(e, "isc")); }},
    {"module", "imp",
     "Modulleistung passt nicht zu MPP-Spannung × MPP-Strom (höchstens 3 % Rundungsabweichung). Datenblatt prüfen.",
     [](const Json& e, const Json&) {
         if (!both(e, "wp", "vmp") || !isPresent(e, "imp")) return false;
         const double wp = number(e, "wp");
         // For 440 Wp the tolerance is 13.2 W. 34 V × 13 A = 442 W is off by 2 and passes; 34 V ×
         // 12.5 A = 425 W is off by 15 and is refused.
         const double diff = number(e, "vmp") * number(e, "imp") - wp;
         return !((diff < 0 ? -diff : diff) <= 0.03 * wp);
     }},
    {"inverter", "startVoltage", "Startspannung überschreitet die maximale DC-Spannung.",
     [](const Json& e, const Json&) {
         return both(e, "startVoltage", "maxDcVoltage") && !(number(e, "startVoltage") <= number(e, "maxDcVoltage"));
     }},
    {"tracker", "maxV", "MPP-Spannungsbereich ungültig.",
     [](const Json& t, const Json&) { return both(t, "minV", "maxV") && !(number(t, "minV") < number(t, "maxV")); }},
    {"tracker", "maxV", "MPP-Obergrenze überschreitet maximale DC-Spannung.",
     [](const Json& t, const Json& e) {
         // The limit stands on the inverter and not on the tracker, which is why rules get the
         // whole block as a second argument.
         return isPresent(t, "maxV") && isPresent(e, "maxDcVoltage") && !(number(t, "maxV") <= number(e, "maxDcVoltage"));
     }},
    {"backup", "continuousKva", "Inselbetrieb: kVA muss mindestens kW entsprechen.",
     [](const Json& b, const Json&) {
         return both(b, "continuousKw", "continuousKva") && !(number(b, "continuousKw") <= number(b, "continuousKva"));
     }},
    {"backup", "phaseKva", "Inselbetrieb: kVA muss mindestens kW entsprechen.",
     [](const Json& b, const Json&) { return both(b, "phaseKw", "phaseKva") && !(number(b, "phaseKw") <= number(b, "phaseKva")); }},
    {"backup", "peakKva", "Inselbetrieb: kVA muss mindestens kW entsprechen.",
     [](const Json& b, const Json&) { return both(b, "peakKw", "peakKva") && !(number(b, "peakKw") <= number(b, "peakKva")); }},
};

// The record's rules between two values, in the order above.
void checkPairs(std::string_view record, const Json& values, const Json& block) {
    // Runs after the single range checks in each validator, so a value outside its range is
    // reported before any mismatch between two values.
    for (const PairRule& rule : kPairRules) {
        if (rule.record == record) requireCondition(!rule.broken(values, block), rule.sentence);
    }
}

void validateModuleValues(const Json& e, bool strict) {
    for (const ValueRule& rule : kModuleRules) checkValue(e, rule, strict);
    // The module's values lie directly in the block, so it is both record and block.
    checkPairs("module", e, e);
}

void validateInverterValues(const Json& e, bool strict) {
    // Backup data carries its own reviewed flag and decides its own strictness, so strict is not
    // passed on.
    if (isPresent(e, "backup")) validateBackupPowerData(jsonAt(e, "backup"));
    // Taken by index so that the optional DC power can be checked between the second and third
    // rule. Reordering kInverterRules changes which error is reported first.
    checkValue(e, kInverterRules[0], strict);
    checkValue(e, kInverterRules[1], strict);
    checkOptional(e, kMaxDcKw.key, kMaxDcKw.min, kMaxDcKw.max);
    checkValue(e, kInverterRules[2], strict);
    checkValue(e, kInverterRules[3], strict);
    checkPairs("inverter", e, e);
    // Phases, the hybrid flag and the tracker list are required in drafts too.
    const Json& phases = jsonAt(e, "phases");
    requireCondition((numberIs(phases, 1) || numberIs(phases, 3)) && jsonAt(e, "hybrid").is_boolean(),
                     "Phasen / Hybridangabe ungültig.");
    const Json& trackers = jsonAt(e, "trackers");
    // The same upper limit at which the editor stops adding trackers; the two must change
    // together.
    requireCondition(trackers.is_array() && !trackers.empty() && trackers.size() <= 16,
                     "1 bis 16 unabhängige MPP-Tracker erforderlich.");
    for (const Json& tracker : trackers) {
        // Comes first because the checks below look up keys in the tracker.
        requireCondition(tracker.is_object(), "MPP-Tracker ungültig.");
        for (const ValueRule& rule : kTrackerRules) checkValue(tracker, rule, strict);
        checkOptional(tracker, kMaxDcKw.key, kMaxDcKw.min, kMaxDcKw.max);
        checkPairs("tracker", tracker, e);
    }
}

// The lower bound is 0.001 for each entry, so just the maximum is stored. Unlike a ValueRule it
// has a label, which the range check gets as the name of the value.
struct BackupPower {
    const char* key;
    const char* label;
    double max;
};

// These labels match those of the editor's backup fields, so a message names the field the user
// sees.
constexpr BackupPower kBackupPowers[] = {
    {"continuousKw", "Inselbetrieb: Dauerleistung (kW)", 1000.0},
    {"continuousKva", "Inselbetrieb: Dauerscheinleistung (kVA)", 1000.0},
    {"phaseKw", "Inselbetrieb: Dauerleistung je Phase (kW)", 1000.0},
    {"phaseKva", "Inselbetrieb: Dauerscheinleistung je Phase (kVA)", 1000.0},
    {"peakKw", "Inselbetrieb: Spitzenleistung (kW)", 1000.0},
    {"peakKva", "Inselbetrieb: Spitzenscheinleistung (kVA)", 1000.0},
    {"peakSeconds", "Zulässige Spitzendauer (Sekunden)", 3600.0},
    {"peakPhaseKva", "Inselbetrieb: Spitzenscheinleistung je Phase (kVA)", 1000.0},
};

// Null means the key has no range. maxDcKw stands outside the tables because it is optional, so
// records that have it ask for it with withMaxDc.
const ValueRule* ruleOf(std::span<const ValueRule> rules, std::string_view key, bool withMaxDc) {
    for (const ValueRule& rule : rules) {
        if (key == rule.key) return &rule;
    }
    return withMaxDc && key == kMaxDcKw.key ? &kMaxDcKw : nullptr;
}

}  // namespace

// An empty result means accepted, which includes a null value that is not required and a record or
// key without a rule. A wp of 2500 for a module lies above 2000 and gives the text of the range
// check.
std::string datasheetValueRefusal(std::string_view record, std::string_view key, const Json& value, bool required) {
    if (value.is_null() && !required) return {};
    try {
        if (record == "backup") {
            for (const BackupPower& power : kBackupPowers) {
                if (key == power.key) requireNumberInRange(value, power.label, Json(0.001), Json(power.max));
            }
            return {};
        }
        const ValueRule* rule = record == "module"     ? ruleOf(kModuleRules, key, false)
                                : record == "inverter" ? ruleOf(kInverterRules, key, true)
                                : record == "tracker"  ? ruleOf(kTrackerRules, key, true)
                                                       : nullptr;
        if (rule) requireNumberInRange(value, rule->key, Json(rule->min), Json(rule->max), rule->integer);
    } catch (const FormatError& error) {
        // The same check that stops a validator becomes a sentence here, so a field can show it
        // without handling exceptions.
        return error.what();
    }
    return {};
}

std::string datasheetPairRefusal(std::string_view record, std::string_view key, const Json& values,
                                 const Json& block) {
    for (const PairRule& rule : kPairRules) {
        // Reports a rule only at the field it is filed under. A voc lowered below vmp shows up
        // when vmp is asked for, not voc, so a caller has to ask for the partner field too.
        if (rule.record == record && rule.key == key && rule.broken(values, block)) return rule.sentence;
    }
    return {};
}

// Mode, phases and the two flags must be valid even in unreviewed data; source, date and
// continuous power become mandatory through the review.
void validateBackupPowerData(const Json& backup) {
    requireCondition(backup.is_object(), "Inselbetriebsdaten ungültig.");
    const Json& mode = jsonAt(backup, "mode");
    const Json& phases = jsonAt(backup, "phases");
    requireCondition((textIs(mode, "none") || textIs(mode, "emergency") || textIs(mode, "backup")) &&
                         (numberIs(phases, 1) || numberIs(phases, 3)),
                     "Inselbetriebsart / Phasen ungültig.");
    const Json& reviewedValue = jsonAt(backup, "reviewed");
    requireCondition(reviewedValue.is_boolean() && jsonAt(backup, "requiresBattery").is_boolean(),
                     "Prüfstatus der Inselbetriebsdaten fehlt.");
    const bool reviewed = reviewedValue.get<bool>();
    const Json& source = jsonAt(backup, "source");
    requireTextMaxLength(source, "Inselbetrieb: Herstellerquelle", 1500);
    const Json& checkedAt = jsonAt(backup, "checkedAt");
    requireIsoDate(checkedAt, "Inselbetrieb: Prüfdatum", !reviewed);
    if (reviewed) {
        // get_ref needs a string, so the text check of source must stay above.
        requireCondition(!isBlankText(source.get_ref<const std::string&>()),
                         "Herstellerquelle für Inselbetrieb fehlt.");
        // Dates written as year, month and day with fixed width sort as text in time order. Today
        // itself passes.
        requireCondition(checkedAt.get_ref<const std::string&>() <= localTodayIso(),
                         "Prüfdatum liegt in der Zukunft.");
    }
    // Confirmed data with the mode "none" has no power to state, so nothing is demanded then.
    const bool powerRequired = reviewed && !textIs(mode, "none");
    for (const BackupPower& power : kBackupPowers) {
        const std::string_view key = power.key;
        const bool required = powerRequired && (key == "continuousKw" || key == "continuousKva");
        // Skips just the missing optional values. One that is present is checked even in a draft
        // or with the mode "none".
        if (!isPresent(backup, power.key) && !required) continue;
        // Zero is below the lower bound, so an unknown power has to be left out instead of entered
        // as 0.
        requireNumberInRange(jsonAt(backup, power.key), power.label, Json(0.001), Json(power.max));
    }
    // The backup rules ignore their second argument, so an empty value is enough. A new backup
    // rule that reads the block would find nothing in it.
    checkPairs("backup", backup, Json());
}

void validateElectricalProductData(const Json& electrical, const std::string& category,
                                   bool requireReviewed) {
    // The type must equal the category and the category must be one of the two known ones, which
    // lets the branch at the end treat whatever is not a module as an inverter.
    requireCondition(electrical.is_object() && textIs(jsonAt(electrical, "type"), category) &&
                         (category == "module" || category == "inverter"),
                     "Elektrische Produktdaten passen nicht zur Kategorie.");
    checkImportedJson(electrical);
    const Json& source = jsonAt(electrical, "source");
    requireTextMaxLength(source, "Datenblatt / Quelle", 1500);
    const Json& checkedAt = jsonAt(electrical, "checkedAt");
    // In a draft the date is checked for length only; its form counts once the block is strict.
    requireTextMaxLength(checkedAt, "Prüfdatum", 10);
    const Json& reviewed = jsonAt(electrical, "reviewed");
    requireCondition(reviewed.is_boolean(), "Prüfstatus fehlt.");
    // Either side can ask for strictness: the caller, or the block by claiming to be reviewed. A
    // confirmed block is therefore never let through with missing values.
    const bool strict = requireReviewed || reviewed.get<bool>();
    if (strict) {
        // Refuses an unconfirmed block when the caller requires confirmation; with strictness from
        // the block's own flag, just the source can fail here.
        requireCondition(reviewed.get<bool>() && !isBlankText(source.get_ref<const std::string&>()),
                         "Datenblattwerte und Quelle zuerst prüfen und bestätigen.");
        requireIsoDate(checkedAt, "Datenblatt-Prüfdatum");
        requireCondition(checkedAt.get_ref<const std::string&>() <= localTodayIso(),
                         "Datenblatt-Prüfdatum liegt in der Zukunft.");
    }
    if (category == "module") {
        validateModuleValues(electrical, strict);
    } else {
        validateInverterValues(electrical, strict);
    }
}

}  // namespace vantero
