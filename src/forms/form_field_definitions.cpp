/*
 * Turns field definitions read from JSON into what a control shows, converts what the control
 * reports back into the stored value, and decides from the project document which fields appear
 * and with which choices. A stored value goes out through shownFormFieldValue and comes back
 * through writtenFormFieldValue, whose factors for percentages and scaled numbers cancel out.
 * selectDefinitionSectionFields joins the visibility and advanced rules into the two lists of a
 * card. Nothing is remembered between calls, so a changed project takes effect only when the
 * caller asks again.
 */
#include "forms/form_field_definitions.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "forms/date_entry.hpp"
#include "forms/field_refusal.hpp"
#include "engine/energy/ground_park.hpp"

namespace vantero {

namespace {

// substr cuts the count to the text's length, so a text shorter than the prefix simply compares
// unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The size test has to come first: the subtraction is unsigned and would wrap for a text shorter
// than the suffix, and substr would then throw.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Only a JSON boolean can count as ticked; a stored 1 or the text "true" reads as off.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

bool isTrueAt(const Json& project, std::string_view path) { return isTrue(readValueAtPath(project, path)); }

// Anything but a text becomes empty, so optional entries such as unit or help need no check of
// their own.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The comparison is exact, case included: "Pct" would fall through to Number and be shown without
// its factor of 100.
FormFieldType typeFromText(const std::string& text) {
    if (text == "bool") return FormFieldType::Bool;
    if (text == "text") return FormFieldType::Text;
    if (text == "date") return FormFieldType::Date;
    if (text == "month") return FormFieldType::Month;
    if (text == "int") return FormFieldType::Int;
    if (text == "pct") return FormFieldType::Pct;
    if (text == "scaled") return FormFieldType::Scaled;
    return FormFieldType::Number;
}

// A stored fraction times 100 carries binary noise (0.035 × 100 =
// 3.5000000000000004); twelve significant digits hide it without touching
// any value a user can type.
double withoutScalingNoise(double value) {
    // Zero and non-finite values need no rounding and go back unchanged.
    if (!std::isfinite(value) || value == 0.0) return value;
    char buffer[40];
    // The longest result, such as -1.23456789012e+308, takes 19 characters and fits the buffer.
    // snprintf and strtod follow the same C locale, so a decimal comma written here is also read
    // back.
    std::snprintf(buffer, sizeof buffer, "%.12g", value);
    return std::strtod(buffer, nullptr);
}

// Null stays null so that an empty field does not show 0. A factor of 1 skips the rounding, which
// keeps numbers with more than twelve digits intact. The result is a real even for a stored
// integer: 5 comes out as 5.0.
Json scaledNumber(const Json& stored, double factor) {
    if (stored.is_null()) return Json();
    const double value = readNumber(stored);
    if (factor == 1.0) return value;
    return withoutScalingNoise(value * factor);
}

// Divides the entry by the factor it was shown with; anything but a number becomes null. With
// whole set, 5.0 is stored as the integer 5, while 2.5 stays a real and is not rounded. The limit
// of 9.0e15 lies just below 2^53, up to which a double holds each integer exactly, and keeps the
// cast within int64.
Json numberOrNull(const Json& entered, double divisor, bool whole) {
    if (!entered.is_number()) return Json();
    const double value = readNumber(entered) / divisor;
    if (whole && std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

bool isLatOrLon(std::string_view path) { return path == "location.lat" || path == "location.lon"; }

}  // namespace

FormFieldDefinition readFormFieldDefinition(const Json& element) {
    // The path is fetched before the element is known to be an object, so this relies on jsonAt
    // accepting other values. In the condition below, is_string has to stand before get_ref, which
    // needs a text.
    const Json& path = jsonAt(element, "path");
    requireCondition(element.is_object() && path.is_string() && !path.get_ref<const std::string&>().empty(),
                     "Felddefinition ohne Pfad.");
    FormFieldDefinition definition;
    definition.path = path.get<std::string>();
    // A type that is not a text turns into an empty one here and so reads as Number.
    definition.type = typeFromText(textOf(jsonAt(element, "type")));
    definition.unit = textOf(jsonAt(element, "unit"));
    definition.label = textOf(jsonAt(element, "label"));
    definition.help = textOf(jsonAt(element, "help"));
    return definition;
}

// Anything but an array gives an empty list. One element without a path fails the whole read,
// since its exception passes through here.
std::vector<FormFieldDefinition> readFormFieldDefinitions(const Json& list) {
    std::vector<FormFieldDefinition> definitions;
    if (!list.is_array()) return definitions;
    definitions.reserve(list.size());
    for (const auto& element : list) definitions.push_back(readFormFieldDefinition(element));
    return definitions;
}

// Paths are compared exactly and the first match wins. The result is a copy and stays valid when
// the list changes.
std::optional<FormFieldDefinition> findFormFieldDefinition(const std::vector<FormFieldDefinition>& list,
                                                           std::string_view path) {
    for (const auto& definition : list) {
        if (definition.path == path) return definition;
    }
    return std::nullopt;
}

// Written as an exclusion, so a type added to the enum counts as a number until it is named here.
bool isNumberFieldType(FormFieldType type) {
    return type != FormFieldType::Bool && type != FormFieldType::Text && type != FormFieldType::Date &&
           type != FormFieldType::Month;
}

// Date and month labels ignore the unit. For the others "Leistung" with "kWp" gives "Leistung
// (kWp)"; labelNamesMoney recognises amounts by exactly this ending, "(€)", so the two must change
// together.
std::string formFieldLabel(const FormFieldDefinition& definition) {
    switch (definition.type) {
        case FormFieldType::Date:
            return dateFieldLabel(definition.label, DateKind::Day);
        case FormFieldType::Month:
            return dateFieldLabel(definition.label, DateKind::Month);
        default:
            return definition.unit.empty() ? definition.label : definition.label + " (" + definition.unit + ")";
    }
}

// The same factors stand as literals in shownFormFieldValue and writtenFormFieldValue; a change to
// one must be made in all three.
double formFieldShownScale(FormFieldType type) {
    if (type == FormFieldType::Pct) return 100.0;
    if (type == FormFieldType::Scaled) return 1000.0;
    return 1.0;
}

Json shownFormFieldValue(const FormFieldDefinition& definition, const Json& stored) {
    switch (definition.type) {
        case FormFieldType::Bool:
            return isTrue(stored);
        case FormFieldType::Text:
        case FormFieldType::Date:
            return stored;
        case FormFieldType::Month:
            // "2027-03-01" is shown as "2027-03". A text of fewer than seven characters is passed
            // on whole.
            if (stored.is_string() && utf16Length(stored.get_ref<const std::string&>()) >= 7) {
                return stored.get_ref<const std::string&>().substr(0, 7);
            }
            return stored;
        case FormFieldType::Pct:
            return scaledNumber(stored, 100.0);
        case FormFieldType::Scaled:
            return scaledNumber(stored, 1000.0);
        case FormFieldType::Number:
        case FormFieldType::Int:
            return scaledNumber(stored, 1.0);
    }
    return stored;
}

// Works in two stages: the first switch finishes the types that hold a tick or a text, so the code
// after it deals with number types alone. An emptied text, date or month field is written as an
// empty text, not as null.
Json writtenFormFieldValue(const FormFieldDefinition& definition, const Json& entered) {
    switch (definition.type) {
        case FormFieldType::Bool:
            return isTrue(entered);
        case FormFieldType::Text:
            return entered.is_string() ? entered : Json("");
        case FormFieldType::Date: {
            if (!entered.is_string()) return "";
            const std::string& text = entered.get_ref<const std::string&>();
            // "5.3.2027" becomes "2027-03-05". A date already typed in ISO form is no German date
            // and passes through the next line unchanged.
            if (auto iso = isoDateFromGermanText(text)) return *iso;
            return text;
        }
        case FormFieldType::Month: {
            const std::string text = textOf(entered);
            if (text.empty()) return std::string();
            // "März 2027" is written as "2027-03-01". A text that names no month still gets the
            // ending, as in "13.2027-01"; that is no ISO date, which is how formFieldEntryRefusal
            // recognises it.
            if (auto month = isoMonthFromText(text)) return *month + "-01";
            return text + "-01";
        }
        default:
            break;
    }
    if (entered.is_null()) {
        // Zero is a valid coordinate, so an emptied latitude or longitude stays null instead of
        // moving the site to the equator or the prime meridian.
        if (isLatOrLon(definition.path)) return Json();
        return 0;
    }
    switch (definition.type) {
        case FormFieldType::Pct:
            // An entry of 3.5 is stored as about 0.035. The noise of the binary fraction is left
            // in and removed only when the value is shown.
            return numberOrNull(entered, 100.0, false);
        case FormFieldType::Scaled:
            return numberOrNull(entered, 1000.0, false);
        case FormFieldType::Int:
            return numberOrNull(entered, 1.0, true);
        default:
            return numberOrNull(entered, 1.0, false);
    }
}

// Reads digit by digit into three parts, moving to the next at each dot. "5.3.2027" ends with the
// parts 5, 3, 2027 and the digit counts 1, 1, 4. Blanks around the text are dropped, blanks inside
// refuse it.
std::optional<std::string> isoDateFromGermanText(std::string_view text) {
    const std::string_view t = trimWhitespace(text);
    // day "." month "." year, day and month of one or two digits, year of four
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const char c : t) {
        if (c == '.') {
            if (++part > 2) return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            // Counting before adding stops an overlong part early, so the int cannot overflow
            // however long the text is.
            if (++digits[part] > (part == 2 ? 4 : 2)) return std::nullopt;
            parts[part] = parts[part] * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    // Needed for unfinished input: "5.3." has both dots but no year digits, and "5.3.27" has only
    // two.
    if (part != 2 || digits[0] == 0 || digits[1] == 0 || digits[2] != 4) return std::nullopt;
    char iso[11];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", parts[2], parts[1], parts[0]);
    // The checks above know only the shape, not the calendar: "31.2.2027" arrives here as
    // "2027-02-31", and this is the one place left to refuse it.
    if (!isIsoDate(iso)) return std::nullopt;
    return std::string(iso);
}

// The first separator that fits picks the way of reading; each branch only fills yearText and
// month, and the check at the end judges them all. A full date fails there: "5.3.2027" splits at
// its first dot and leaves "3.2027" as the year, while "2027-03-01" fits no branch and leaves the
// year empty.
std::optional<std::string> isoMonthFromText(std::string_view text) {
    static constexpr std::string_view kNames[] = {"januar", "februar", "märz",     "april",   "mai",      "juni",
                                                  "juli",   "august",  "september", "oktober", "november", "dezember"};
    const std::string_view t = trimWhitespace(text);
    const auto digitsOnly = [](std::string_view part) {
        if (part.empty()) return false;
        for (const char c : part) {
            if (c < '0' || c > '9') return false;
        }
        return true;
    };
    // Has no guard against overflow or other characters; both callers pass one or two characters
    // that digitsOnly has accepted.
    const auto number = [](std::string_view part) {
        int value = 0;
        for (const char c : part) value = value * 10 + (c - '0');
        return value;
    };
    std::string_view yearText;
    int month = 0;
    if (const auto dash = t.find('-'); dash == 4 && t.size() == 7) {
        // JJJJ-MM
        yearText = t.substr(0, 4);
        const std::string_view m = t.substr(5);
        if (!digitsOnly(m)) return std::nullopt;
        month = number(m);
    } else if (const auto dot = t.find('.'); dot != std::string_view::npos) {
        // M.JJJJ or MM.JJJJ
        const std::string_view m = t.substr(0, dot);
        yearText = t.substr(dot + 1);
        if (m.size() > 2 || !digitsOnly(m)) return std::nullopt;
        month = number(m);
    } else if (const auto blank = t.rfind(' '); blank != std::string_view::npos) {
        // "März 2027", any case
        // Lower case for ASCII and the one umlaut of the names (Ä is C3 84, ä is C3 A4).
        std::string name(trimWhitespace(t.substr(0, blank)));
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
            if (name[i] == '\xC3' && i + 1 < name.size() && name[i + 1] == '\x84') name[i + 1] = '\xA4';
        }
        yearText = t.substr(blank + 1);
        // An unknown name leaves month at 0, which the range check below refuses.
        for (int i = 0; i < 12; ++i) {
            if (name == kNames[i]) month = i + 1;
        }
    }
    if (yearText.size() != 4 || !digitsOnly(yearText) || month < 1 || month > 12) return std::nullopt;
    return std::string(yearText) + (month < 10 ? "-0" : "-") + std::to_string(month);
}

// Expects the value from writtenFormFieldValue, not the typed text: "2027-03" alone is no full
// date and would be refused, although it names a month.
std::string formFieldEntryRefusal(const FormFieldDefinition& definition, const Json& written) {
    if (definition.type != FormFieldType::Month || !written.is_string()) return {};
    const std::string& text = written.get_ref<const std::string&>();
    if (text.empty() || isIsoDate(text)) return {};
    return refusalLabel(definition.label) + ": " + dateEntryFormSentence(DateKind::Month);
}

// Nothing means that the path has no drop-down. An empty list means a drop-down without entries,
// as for the charging mode when the reference data holds no windows. Numeric choices such as
// phases and horizon are held as integers, the others as texts.
std::optional<std::vector<std::pair<Json, std::string>>> fieldOptionsFor(const Json& project,
                                                                         const Json& referenceData,
                                                                         std::string_view path) {
    using Entries = std::vector<std::pair<Json, std::string>>;
    if (path == "system.installationType") {
        Entries entries{{"rooftop", "Dachanlage"}, {"balcony", "Balkonkraftwerk"}};
        // A ground project keeps its type; it shows as the wizard names it.
        if (isGroundProject(project)) entries.emplace_back("ground", "Freiflächenanlage");
        return entries;
    }
    if (path == "system.phases") return Entries{{1, "Einphasig"}, {3, "Dreiphasig"}};
    if (path == "battery.coupling") {
        return Entries{{"ac", "AC · eigener Speicherwechselrichter"}, {"dc", "DC · gemeinsame AC-Grenze"}};
    }
    if (path == "system.balconyConnection") {
        return Entries{{"unknown", "Noch zu prüfen"},
                       {"household", "Haushaltsstecker"},
                       {"energy", "Spezieller Energiestecker"},
                       {"fixed", "Festanschluss"}};
    }
    if (path == "consumption.profile") {
        Entries entries;
        const Json& names = jsonAt(referenceData, "profileNames");
        if (names.is_object()) {
            for (const auto& [key, text] : names.items()) entries.emplace_back(key, textOf(text));
        }
        // Measured consumption can be chosen only while the project holds measured data.
        if (!readValueAtPath(project, "consumption.measured").is_null()) {
            entries.emplace_back("measured", "Gemessener Gesamtverbrauch (CSV)");
        }
        return entries;
    }
    if (path == "consumption.ev.mode") {
        Entries entries;
        const Json& windows = jsonAt(referenceData, "evChargingWindows");
        if (windows.is_object()) {
            for (const auto& [key, window] : windows.items()) entries.emplace_back(key, textOf(jsonAt(window, "label")));
        }
        return entries;
    }
    if (path == "economics.horizon") return Entries{{20, "20 Jahre"}, {25, "25 Jahre"}, {30, "30 Jahre"}};
    if (path == "economics.priceBasis") return Entries{{"gross", "Brutto"}, {"net", "Netto"}};
    return std::nullopt;
}

// The first rule that matches decides, so the order counts: reasons to hide a field stand before
// the rules that answer with a switch. A path that no rule names is shown.
bool isFormFieldShown(const Json& project, std::string_view path) {
    const bool park = isGroundParkProject(project);
    // A park's own grid draw is priced with its park costs, and it uses nothing it generates, so the
    // retail electricity price prices nothing on a park.
    if (park && (path == "system.inverterKw" || path == "economics.electricityPrice" || path == "economics.manualTariffEnabled" ||
                 path == "economics.feedInTariffManual" || path == "economics.unpaidExport" ||
                 path == "economics.postEegValue")) {
        return false;
    }
    // A park's contract prices every fed-in kWh, so the scenarios' unpaid share prices nothing there.
    if (park && startsWith(path, "scenarios.") && endsWith(path, ".negPriceShare")) return false;
    // Unlike the block rule further down, this makes no exception for paths ending in "enabled":
    // with a measured profile the heat pump and car switches disappear too.
    if (textIs(readValueAtPath(project, "consumption.profile"), "measured") &&
        (startsWith(path, "consumption.heatPump.") || startsWith(path, "consumption.ev."))) {
        return false;
    }
    if (path == "system.balconyConnection" || path == "system.maxInverterKva") {
        return textIs(readValueAtPath(project, "system.installationType"), "balcony");
    }
    // Has to stand before the manual tariff rule, which would otherwise show the tariff while its
    // tick is still stored as true. Parks are exempt, so a stored unpaid export does not hide
    // their full feed-in field.
    if (!park && isTrueAt(project, "economics.unpaidExport") &&
        (path == "economics.manualTariffEnabled" || path == "economics.feedInTariffManual" ||
         path == "economics.postEegValue" || path == "economics.fullFeedIn")) {
        return false;
    }
    const struct {
        std::string_view prefix;
        std::string_view switchPath;
    } blocks[] = {{"phaseComparison.", "phaseComparison.enabled"},
                  {"consumption.heatPump.", "consumption.heatPump.enabled"},
                  {"consumption.ev.", "consumption.ev.enabled"},
                  {"battery.", "battery.enabled"}};
    for (const auto& block : blocks) {
        // The switch itself is left out, or a block turned off could never be turned on again.
        if (startsWith(path, block.prefix) && !endsWith(path, "enabled")) return isTrueAt(project, block.switchPath);
    }
    // These battery costs sit under "economics." and escape the prefix table, so they need their
    // own rule.
    if (path == "economics.investBattery" || path == "economics.batteryReplaceCost" ||
        path == "economics.batteryReplaceYear") {
        return isTrueAt(project, "battery.enabled");
    }
    if (path == "economics.feedInTariffManual") return isTrueAt(project, "economics.manualTariffEnabled");
    return true;
}

// Goes by the path alone, whatever the switches currently say. Only the nearest switch is named:
// feedInTariffManual leads to manualTariffEnabled, which in turn leads to unpaidExport. The
// prefixes repeat those of isFormFieldShown and must be kept in step.
std::string formFieldRevealingSwitch(std::string_view path) {
    static constexpr std::string_view blocks[] = {"phaseComparison.", "consumption.heatPump.", "consumption.ev.",
                                                  "battery."};
    for (const auto prefix : blocks) {
        if (startsWith(path, prefix) && !endsWith(path, "enabled")) return std::string(prefix) + "enabled";
    }
    if (path == "economics.feedInTariffManual") return "economics.manualTariffEnabled";
    if (path == "economics.manualTariffEnabled" || path == "economics.postEegValue" ||
        path == "economics.fullFeedIn") {
        return "economics.unpaidExport";
    }
    return {};
}

bool isAdvancedFormField(const Json& project, const FormFieldDefinition& definition) {
    static const std::string_view advanced[] = {
        "system.losses",           "system.degradation",          "system.specificYieldOverride",
        "system.feedInLimit",      "economics.opexInflation",     "economics.discountRate",
        "economics.eegYears",      "economics.postEegValue",      "economics.loanShare",
        "economics.loanRate",      "economics.loanYears",         "economics.inverterYear",
        "economics.inverterCost",  "economics.batteryReplaceYear", "economics.batteryReplaceCost",
        "economics.manualTariffEnabled", "economics.feedInTariffManual"};
    const std::string_view path = definition.path;
    // Both tariff paths are also in the table above, so this exception must come before the
    // search; it puts them in the main area of a ground project.
    if ((path == "economics.manualTariffEnabled" || path == "economics.feedInTariffManual") &&
        isGroundProject(project)) {
        return false;
    }
    for (const auto a : advanced) {
        if (a == path) return true;
    }
    return false;
}

bool isPlannerMaintainedField(const Json& project, std::string_view path) {
    if (!isPresent(project, "planner")) return false;
    return path == "system.moduleCount" || path == "system.modulePowerWp" || isLatOrLon(path);
}

// An empty roof list leaves the type open, so removing the last roof unlocks it again.
bool isInstallationTypeLocked(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    return roofs.is_array() && !roofs.empty();
}

// Speaks up only while the battery is enabled. Both limits are inclusive: a power of 0.01 kW
// passes, 0.009 does not, and a value that is no number gets the hint as well.
std::string formFieldHint(const Json& project, std::string_view path) {
    if ((path != "battery.usableKwh" && path != "battery.powerKw") || !isTrueAt(project, "battery.enabled")) return {};
    const Json stored = readValueAtPath(project, path);
    const double value = readNumber(stored, -1.0);
    if (path == "battery.powerKw") {
        // 0 kW is a stored default, not a storage: it would never charge.
        if (!stored.is_number() || value < 0.01 || value > 10000.0) {
            return "Lade-/Entladeleistung von 0,01 bis 10.000 kW eingeben.";
        }
        return {};
    }
    if (stored.is_null() || !stored.is_number() || value < 0.1 || value > 10000.0) {
        return "Nutzbare Kapazität von 0,1 bis 10.000 kWh eingeben.";
    }
    return {};
}

bool isConnectionCardPath(std::string_view path) {
    return path == "system.installationType" || path == "system.phases" || path == "system.balconyConnection" ||
           path == "system.maxInverterKva";
}

// The prefix is compared as plain text, so it should end in a dot to keep to one section. Hidden
// fields are in neither list, which means the selection has to be made again after a switch
// changes. The definitions are copies in the order of the list.
DefinitionSectionFields selectDefinitionSectionFields(const std::vector<FormFieldDefinition>& list,
                                                      const Json& project, std::string_view prefix) {
    DefinitionSectionFields fields;
    for (const auto& definition : list) {
        if (!startsWith(definition.path, prefix) || isConnectionCardPath(definition.path)) continue;
        if (!isFormFieldShown(project, definition.path)) continue;
        (isAdvancedFormField(project, definition) ? fields.advanced : fields.main).push_back(definition);
    }
    return fields;
}

// Paths count from 0 and labels from 1: index 0 gives "system.surfaces.0.name" with the label
// "Dachfläche 1". The index is fixed in each path, so the definitions must be rebuilt when
// surfaces move or go.
std::vector<FormFieldDefinition> surfaceFieldDefinitions(int index) {
    const std::string base = "system.surfaces." + std::to_string(index) + ".";
    return {
        {base + "name", FormFieldType::Text, "", "Dachfläche " + std::to_string(index + 1), ""},
        {base + "kwp", FormFieldType::Number, "kWp", "Leistung", ""},
        {base + "tilt", FormFieldType::Number, "°", "Neigung", ""},
        {base + "azimuth", FormFieldType::Number, "°", "Ausrichtung (Süd 0 / Ost −90 / West 90)", ""},
    };
}

// All three are stored as fractions, so a yield factor of 0.95 shows as 95. The labels do not
// carry the scenario's number. isFormFieldShown recognises the last field by the ending
// ".negPriceShare" to hide it on parks, so a new name must be changed there too.
std::vector<FormFieldDefinition> scenarioFieldDefinitions(int index) {
    const std::string base = "scenarios." + std::to_string(index) + ".";
    return {
        {base + "priceIncrease", FormFieldType::Pct, "%", "Strompreissteigerung", ""},
        {base + "yieldFactor", FormFieldType::Pct, "%", "Ertragsfaktor", ""},
        {base + "negPriceShare", FormFieldType::Pct, "%", "Unvergütete Einspeisung", ""},
    };
}

}  // namespace vantero
