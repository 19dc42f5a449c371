/*
 * Checks a project's optimizer record and throws at the first broken rule. The form stage looks at
 * the record alone and runs for each record that is an object; the design stage follows only in
 * strict mode with the optimizer enabled, and compares the record with the chosen inverter, module
 * and strings. That order matters: the design stage reads the module keys as texts without asking,
 * which the form stage has proven. Both stages pack usual module keys into one number, so
 * duplicates and membership are settled by comparing integers.
 */
#include "engine/electrical/optimizer_settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/field_labels.hpp"
#include "engine/electrical/settings_checks.hpp"

namespace vantero {

using settings::at;
using settings::checkRange;
using settings::kIncompleteDesign;
using settings::present;

namespace {

constexpr const char* kAllModules = "Festspannungs-Systeme benötigen Optimierer an allen Modulen.";

struct NumberRule {
    const char* key;
    double min;
    double max;
    bool whole;
};

// Ranges apply to values that are not null; whether a value must be there at all is decided
// separately by kRequiredLimits, and in strict mode only.
constexpr NumberRule kNumberRules[] = {
    {"inputMinV", 0.0, 2000.0, false},        {"inputMaxV", 1.0, 2000.0, false},
    {"inputMaxI", 0.01, 1000.0, false},       {"inputMaxIsc", 0.01, 1000.0, false},
    {"inputMaxW", 1.0, 10000.0, false},       {"outputMaxV", 1.0, 2000.0, false},
    {"outputMaxI", 0.01, 1000.0, false},      {"efficiency", 0.5, 1.0, false},
    {"minString", 1.0, 200.0, true},          {"maxString", 1.0, 200.0, true},
    {"maxStringW", 1.0, 10000000.0, false},   {"fixedVoltage", 1.0, 2000.0, false},
    {"systemMaxVoltage", 1.0, 1500.0, false}, {"stringIsc", 0.01, 1000.0, false},
    {"unitCost", 0.0, 100000.0, false},       {"accessoryCost", 0.0, 10000000.0, false},
};

constexpr const char* kTextKeys[] = {"manufacturer", "model",       "source",    "compatibilitySource",
                                     "priceSource",  "accessories", "inverterId"};

// Needed in both modes once the design is checked. fixedVoltage is left out because only the
// fixedBus branch needs it, and that branch tests its presence itself.
constexpr const char* kRequiredLimits[] = {"inputMinV", "inputMaxV",  "inputMaxI",  "inputMaxIsc",
                                           "inputMaxW", "outputMaxV", "outputMaxI", "efficiency",
                                           "minString", "maxString",  "maxStringW"};

// A module position packed into one number; only canonical decimal texts
// (no leading zeros) can equal a key formed from the design's numbers.
constexpr std::uint64_t kNoPosition = ~std::uint64_t{0};

// The callers pass numbers below 2^32, so the halves do not overlap, and below 2^31 for the roof,
// so the result cannot equal kNoPosition. Roof 1 with module 2 gives 4294967298.
std::uint64_t packPosition(std::uint64_t roof, std::uint64_t module) { return (roof << 32) | module; }

struct KeyForm {
    bool valid = false;                    // matches ^\d+:\d+$ with ASCII digits
    std::uint64_t position = kNoPosition;  // kNoPosition unless canonical
};

// One scan of a module key: its form and, when canonical, its position.
KeyForm readModuleKey(std::string_view text) {
    KeyForm form;
    std::uint64_t part[2] = {0, 0};
    std::size_t digits[2] = {0, 0};
    bool leadingZero[2] = {false, false};
    int side = 0;
    for (const char c : text) {
        // Only the first colon switches sides; a second one falls through to the last branch and
        // makes the key invalid.
        if (c == ':' && side == 0) {
            side = 1;
        } else if (c >= '0' && c <= '9') {
            // A second digit after a lone 0 marks a leading zero: "07" is marked, "0" is not.
            if (digits[side] == 1 && part[side] == 0) leadingZero[side] = true;
            // Adding up stops after ten digits so the value cannot overflow, while the digit count
            // goes on and later denies such a long number a position.
            if (digits[side] < 10) part[side] = part[side] * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits[side];
        } else {
            return form;
        }
    }
    form.valid = side == 1 && digits[0] > 0 && digits[1] > 0;
    // Nine digits reach at most 999999999, which fits 32 bits; ten could spill into the roof's
    // half. A key such as "007:1" stays valid in form but gets no position.
    if (form.valid && !leadingZero[0] && !leadingZero[1] && digits[0] <= 9 && digits[1] <= 9) {
        form.position = packPosition(part[0], part[1]);
    }
    return form;
}

std::uint64_t positionOfKey(std::string_view key) { return readModuleKey(key).position; }

// Inserts into an open-addressing set of positions; false when already there.
bool insertPosition(std::vector<std::uint64_t>& table, std::uint64_t position) {
    // The mask replaces a division and works only for a table size that is a power of two.
    const std::size_t mask = table.size() - 1;
    std::size_t slot = static_cast<std::size_t>((position * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    // Probes slot by slot until a free one. The table must keep at least one free slot, or this
    // loop would not end for a new position.
    while (table[slot] != kNoPosition) {
        if (table[slot] == position) return false;
        slot = (slot + 1) & mask;
    }
    table[slot] = position;
    return true;
}

// A whole number from 0 to 2^31 − 1 read from the design, else false.
bool readIndex(const Json& value, std::uint64_t& out) {
    if (!value.is_number()) return false;
    const double v = readNumber(value);
    // Written as a negated range so that a not-a-number fails too; the cast below then sees whole
    // values in range. On failure out stays untouched.
    if (!(v >= 0.0 && v <= 2147483647.0) || v != std::trunc(v)) return false;
    out = static_cast<std::uint64_t>(v);
    return true;
}

// The vector must already be sorted, otherwise the binary search can miss a value that is there.
bool contains(const std::vector<std::uint64_t>& sorted, std::uint64_t value) {
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

std::string idText(const Json& id) {
    if (id.is_string()) return id.get<std::string>();
    return id.is_number() ? numberText(id) : writeJson(id);
}

void validateForm(const Json& o) {
    settings::require(numberIs(at(o, "version"), 1) && at(o, "enabled").is_boolean() && at(o, "confirmed").is_boolean(),
                      "Optimiererformat ungültig.");
    const Json& mode = at(o, "mode");
    settings::require(textIs(mode, "buck") || textIs(mode, "fixedBus"), "Optimierermodell ungültig.");
    for (const char* key : kTextKeys) settings::checkText(at(o, key), key, 2000);

    const Json& keys = at(o, "moduleKeys");
    constexpr const char* kKeysInvalid = "Optimierermodule doppelt oder ungültig.";
    // The size limit also bounds the pairwise comparison of non-text keys further down.
    settings::require(keys.is_array() && keys.size() <= 5000, kKeysInvalid);
    // Keys in their usual form compare as packed numbers; any other text
    // can only repeat a text of its own kind.
    std::size_t capacity = 16;
    while (capacity < keys.size() * 2) capacity *= 2;
    // A power of two at least twice the number of keys, so the table is at most half full and
    // probing ends. 3000 keys give 8192 slots.
    std::vector<std::uint64_t> seen(capacity, kNoPosition);
    // The views point into the texts held by the record, which stays unchanged during this check.
    std::vector<std::string_view> otherTexts;
    bool onlyTexts = true;
    bool allKeysValid = true;
    bool unique = true;
    for (const Json& key : keys) {
        if (!key.is_string()) {
            onlyTexts = false;
            continue;
        }
        const std::string_view text = key.get_ref<const std::string&>();
        const KeyForm form = readModuleKey(text);
        // A malformed key is noted here but not refused yet, so a duplicate is reported before an
        // invalid key.
        allKeysValid = allKeysValid && form.valid;
        if (form.position != kNoPosition) {
            unique = unique && insertPosition(seen, form.position);
        } else {
            otherTexts.push_back(text);
        }
    }
    std::sort(otherTexts.begin(), otherTexts.end());
    settings::require(unique && std::adjacent_find(otherTexts.begin(), otherTexts.end()) == otherTexts.end(),
                      kKeysInvalid);
    // Reached only when some key is not a text. The texts were compared above, and arrays and
    // objects are left out of the comparison.
    if (!onlyTexts) {
        // Equal numbers, booleans or nulls are duplicates too.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].is_string() || keys[i].is_structured()) continue;
            for (std::size_t k = i + 1; k < keys.size(); ++k) {
                settings::require(keys[k].is_string() || keys[k].is_structured() || !jsonEquals(keys[i], keys[k]),
                                  kKeysInvalid);
            }
        }
    }
    // From here on each key is a text of the form digits, colon, digits; validateAgainstDesign
    // relies on this when it takes string references.
    settings::require(onlyTexts && allKeysValid, "Modulzuordnung ungültig.");

    for (const NumberRule& rule : kNumberRules) {
        const Json& value = at(o, rule.key);
        if (!value.is_null()) checkRange(value, rule.key, rule.min, rule.max, rule.whole);
    }
}

double number(const Json& object, std::string_view key) { return readNumber(at(object, key)); }

// Runs in two directions: first each string of the design against the limits, then each optimizer
// key against the modules of those strings. It needs a record that has passed validateForm.
void validateAgainstDesign(const Json& project, const Json& o, const ElectricalDesignChecks& checks) {
    const Json& yield = at(at(project, "system"), "electricalYield");
    // Compares with a real true, so a missing flag, a number or a text does not count as enabled.
    settings::require(at(yield, "enabled") == Json(true), "Optimierer benötigen die elektrische Jahresrechnung.");
    settings::require(at(o, "confirmed") == Json(true) && settings::isFilledText(at(o, "source")) &&
                          settings::isFilledText(at(o, "compatibilitySource")) &&
                          settings::isFilledText(at(o, "model")),
                      "Optimierervariante und konkrete Modul-/Wechselrichterkompatibilität mit Quelle prüfen.");
    // Presence comes before any comparison, because the comparisons below work on plain numbers
    // that no longer show whether a value was given.
    for (const char* key : kRequiredLimits) {
        if (!present(o, key)) throw FormatError("Optimierer: " + refusalFieldName(key) + " fehlt.");
    }
    // The voltage window must have some width, while equal lengths are allowed: minString and
    // maxString of 10 fix the string at ten modules.
    settings::require(
        number(o, "inputMaxV") > number(o, "inputMinV") && number(o, "maxString") >= number(o, "minString"),
        "Optimierergrenzen widersprechen sich.");

    const Json& electrical = at(project, "electrical");
    const Json& selected = at(electrical, "selected");
    const Json& inverter = at(selected, "inverter");
    // The record belongs to one inverter. After another inverter is selected the ids differ and
    // the approval no longer holds.
    settings::require(selected.is_object() && jsonEquals(at(inverter, "id"), at(o, "inverterId")),
                      "Optimiererfreigabe gehört nicht zum gewählten Wechselrichter.");
    const Json& keys = at(o, "moduleKeys");
    settings::require(!keys.empty(), "Mindestens ein Modul einem Optimierer zuordnen.");

    const Json& moduleElectrical = at(at(electrical, "module"), "electrical");
    const Json& strings = at(selected, "strings");
    settings::require(moduleElectrical.is_object() && at(moduleElectrical, "wp").is_number() && strings.is_array(),
                      kIncompleteDesign);
    const double wp = number(moduleElectrical, "wp");
    const bool fixedBus = textIs(at(o, "mode"), "fixedBus");
    const Json& inverterElectrical = at(inverter, "electrical");

    std::vector<std::uint64_t> optimized;
    optimized.reserve(keys.size());
    for (const Json& key : keys) {
        const std::uint64_t position = positionOfKey(key.get_ref<const std::string&>());
        // Keys without a position are skipped here and refused by the last loop, since they cannot
        // name a module of the design.
        if (position != kNoPosition) optimized.push_back(position);
    }
    std::sort(optimized.begin(), optimized.end());

    std::vector<std::uint64_t> designPositions;
    for (const Json& string : strings) {
        const Json& indices = at(string, "moduleIndices");
        std::uint64_t roof = 0;
        settings::require(string.is_object() && readIndex(at(string, "roofIndex"), roof) && indices.is_array(),
                          kIncompleteDesign);
        std::size_t withOptimizer = 0;
        for (const Json& index : indices) {
            std::uint64_t module = 0;
            settings::require(readIndex(index, module), kIncompleteDesign);
            const std::uint64_t position = packPosition(roof, module);
            designPositions.push_back(position);
            if (contains(optimized, position)) ++withOptimizer;
        }
        const std::size_t n = indices.size();
        // In buck mode a string without any optimizer is left alone, whereas fixedBus demands them
        // everywhere. An empty string also ends here, so the division by count below has at least
        // one module.
        if (withOptimizer == 0) {
            if (!fixedBus) continue;
            throw FormatError(kAllModules);
        }

        const double count = static_cast<double>(n);
        // Length and power count the whole string, even when only some of its modules carry an
        // optimizer. Twenty modules of 450 W make 9000 W. The negation also refuses a
        // not-a-number.
        if (!(number(o, "minString") <= count && count <= number(o, "maxString") &&
              count * wp <= number(o, "maxStringW"))) {
            throw FormatError("String " + idText(at(string, "id")) +
                              ": belegte Länge oder Leistung des Optimierersystems überschritten.");
        }
        // Without a cold voltage per module the string's value is shared out evenly: 900 V over 20
        // modules gives 45 V each.
        const double vocCold = at(string, "moduleVocCold").is_number() ? number(string, "moduleVocCold")
                                                                       : number(string, "vocCold") / count;
        const double isc = at(string, "moduleIsc").is_number() ? number(string, "moduleIsc") : number(string, "isc");
        // Each optimizer sees a single module, so these limits are compared per module and not
        // with the string's total.
        settings::require(
            vocCold <= number(o, "inputMaxV") && isc <= number(o, "inputMaxIsc") && wp <= number(o, "inputMaxW"),
            "Kalte Leerlaufspannung, Kurzschlussstrom oder Modulleistung überschreiten die Optimierergrenze.");
        // The remaining rules concern the common fixed voltage, so a buck string is finished here.
        if (!fixedBus) continue;

        checks.requireOptimizerStringFit(o, moduleElectrical, inverterElectrical, vocCold, isc);
        // One module without an optimizer is enough to refuse the string in this mode.
        settings::require(withOptimizer == n, kAllModules);
        const double fixedVoltage = number(o, "fixedVoltage");
        // The outputs are in series, so their voltages add up: 20 modules with 60 V each reach
        // 1200 V, which covers a fixed voltage of 750 V.
        settings::require(present(o, "fixedVoltage") && fixedVoltage <= count * number(o, "outputMaxV"),
                          "String kann die erforderliche Festspannung nicht erreichen.");
        const Json& trackers = at(inverterElectrical, "trackers");
        std::uint64_t trackerIndex = 0;
        // The index must be proven smaller than the list before the tracker is read from it.
        settings::require(
            trackers.is_array() && readIndex(at(string, "tracker"), trackerIndex) && trackerIndex < trackers.size(),
            kIncompleteDesign);
        const Json& tracker = trackers[trackerIndex];
        // Both ends of the tracker's range are allowed.
        settings::require(fixedVoltage >= number(tracker, "minV") && fixedVoltage <= number(tracker, "maxV"),
                          "Festspannung liegt außerhalb der freigegebenen Wechselrichtergrenzen.");
    }

    // Sorted only now, after all strings have added their modules, because contains searches by
    // halving.
    std::sort(designPositions.begin(), designPositions.end());
    for (const Json& key : keys) {
        const std::uint64_t position = positionOfKey(key.get_ref<const std::string&>());
        // Catches keys that outlived a change of the layout: their module no longer belongs to any
        // string.
        settings::require(position != kNoPosition && contains(designPositions, position),
                          "Optimiererzuordnung enthält nicht mehr vorhandene Module.");
    }
}

}  // namespace

void validateYieldOptimizerSettings(const Json& project, bool strict) {
    validateYieldOptimizerSettings(project, strict, standardElectricalDesignChecks());
}

void validateYieldOptimizerSettings(const Json& project, bool strict, const ElectricalDesignChecks& checks) {
    // A stored optimizer that is not an object is a broken record, not a missing one.
    const Json& o = at(at(at(project, "system"), "electricalYield"), "optimizer");
    // No record means nothing to check; this must precede the object test, which would refuse a
    // null.
    if (o.is_null()) return;
    if (!o.is_object()) throw FormatError("Optimiererformat ungültig.");
    validateForm(o);
    // Outside strict mode, or when switched off, a well-formed record is enough, so an unfinished
    // design can still be kept.
    if (!strict || at(o, "enabled") != Json(true)) return;
    validateAgainstDesign(project, o, checks);
}

}  // namespace vantero
