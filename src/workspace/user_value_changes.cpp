#include "workspace/user_value_changes.hpp"

#include <algorithm>
#include <string_view>

#include "document/field_labels.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"

namespace vantero {
namespace {

// Values that no form field definition names. A scalar is labelled as
// refusals label it (field_labels.hpp); a list or record (the planner's
// areas, the adopted layout, the offer's positions) is named as a whole
// by its own noun, counted where its entries are what the user added.
struct OwnWatchedValue {
    const char* path;
    FormFieldType type;
    const char* unit;
    // Only for a list or record named as a whole.
    const char* wholeNoun;
    bool counted;
};
constexpr OwnWatchedValue kOwnWatchedValues[] = {
    {"electricalDesign.metering", FormFieldType::Text, "", nullptr, false},
    {"electricalDesign.meteringReference", FormFieldType::Text, "", nullptr, false},
    {"electricalDesign.gridOperator", FormFieldType::Text, "", nullptr, false},
    {"browserWorkflow.source", FormFieldType::Text, "", nullptr, false},
    {"browserWorkflow.sourceDate", FormFieldType::Date, "", nullptr, false},
    {"browserWorkflow.method", FormFieldType::Text, "", nullptr, false},
    {"browserWorkflow.notes", FormFieldType::Text, "", nullptr, false},
    {"planner.roofs", FormFieldType::Text, "", "Im Dachplaner erfasste Flächen", false},
    {"roof", FormFieldType::Text, "", "Übernommene Dachbelegung", false},
    {"planner.margin", FormFieldType::Number, "m", nullptr, false},
    {"planner.gap", FormFieldType::Number, "m", nullptr, false},
    {"consumption.timeline.enabled", FormFieldType::Bool, "", nullptr, false},
    {"consumption.timeline.thermal.enabled", FormFieldType::Bool, "", nullptr, false},
    {"offerItems", FormFieldType::Text, "", "Angebotspositionen", true},
    {"electrical", FormFieldType::Text, "", "Übernommene Verschaltung", false},
    {"batterySelection", FormFieldType::Text, "", "Speicherauswahl", false},
    {"location.weather", FormFieldType::Text, "", "Wetterdaten", false},
};

bool countedWholeValue(const std::string& path) {
    return std::any_of(std::begin(kOwnWatchedValues), std::end(kOwnWatchedValues),
                       [&path](const OwnWatchedValue& own) { return own.counted && path == own.path; });
}

// A switch reads as the thing it switches: "Batteriespeicher ausgeschaltet".
struct SwitchNoun {
    const char* path;
    const char* noun;
};
constexpr SwitchNoun kSwitchNouns[] = {
    {"battery.enabled", "Batteriespeicher"},
    {"consumption.ev.enabled", "E-Auto"},
    {"consumption.heatPump.enabled", "Wärmepumpe"},
    {"phaseComparison.enabled", "Vergleich ein- und dreiphasig"},
    {"system.feedInLimit", "Einspeisebegrenzung auf 60 %"},
    {"economics.fullFeedIn", "Volleinspeisung"},
    {"economics.unpaidExport", "Unvergütete Überschusseinspeisung"},
    {"economics.manualTariffEnabled", "Manuelle Einspeisevergütung"},
};

// Choices whose options no definition gives.
struct OwnChoice {
    const char* path;
    const char* value;
    const char* label;
};
constexpr OwnChoice kOwnChoices[] = {
    {"browserWorkflow.method", "measured", "Vermessen / Aufmaß"},
    {"browserWorkflow.method", "imagery", "Aus Luftbildern abgeleitet"},
    {"browserWorkflow.method", "lod2", "Vereinfachte LoD2-Geometrie"},
    {"electricalDesign.metering", "unknown", "Messkonzept noch offen"},
};

// Longer texts are named without their values.
constexpr std::size_t kShortTextUnits = 40;

bool sameUserValue(const Json& a, const Json& b) {
    // A switch not yet stored reads as off.
    if ((a.is_null() && b == Json(false)) || (b.is_null() && a == Json(false))) return true;
    if (a.is_null() || b.is_null()) {
        // An empty text and a missing one read the same on screen.
        const auto blank = [](const Json& v) {
            return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty()) ||
                   (v.is_array() && v.empty());
        };
        return blank(a) && blank(b);
    }
    return jsonEquals(a, b);
}

bool isSwitchedOnValue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

std::string switchedValueText(const FormFieldDefinition& value, bool on) {
    const char* state = on ? " eingeschaltet" : " ausgeschaltet";
    for (const SwitchNoun& s : kSwitchNouns) {
        if (value.path == s.path) return s.noun + std::string(state);
    }
    return "„" + value.label + "“" + state;
}

std::string userChoiceLabel(const std::string& path, const Json& stored, const Json& project, const Json& referenceData) {
    for (const OwnChoice& c : kOwnChoices) {
        if (path == c.path && textIs(stored, c.value)) return c.label;
    }
    if (const auto options = fieldOptionsFor(project, referenceData, path)) {
        for (const auto& [option, label] : *options) {
            if (jsonEquals(option, stored)) return label;
        }
    }
    return {};
}

// Decimals of a figure in a change notice, unless more are needed to tell
// the two figures apart.
int shownDecimals(const FormFieldDefinition& value) { return value.type == FormFieldType::Int ? 0 : 2; }

// Beyond this a difference is no longer one a person typed.
constexpr int kMostShownDecimals = 9;

std::string shownFigure(const FormFieldDefinition& value, const Json& stored, int decimals) {
    std::string text = formatGermanNumberUpTo(shownFormFieldValue(value, stored), decimals);
    if (!value.unit.empty()) text += " " + value.unit;
    return text;
}

// The value as a person reads it; empty when it is too long to name.
std::string shownUserValue(const FormFieldDefinition& value, const Json& stored, const Json& project,
                       const Json& referenceData) {
    if (stored.is_null() || (stored.is_string() && stored.get_ref<const std::string&>().empty())) return "leer";
    if (stored.is_number()) return shownFigure(value, stored, shownDecimals(value));
    if (stored.is_string()) {
        const std::string& text = stored.get_ref<const std::string&>();
        if (std::string label = userChoiceLabel(value.path, stored, project, referenceData); !label.empty()) return label;
        if (value.type == FormFieldType::Date) return germanDateText(text);
        if (value.type == FormFieldType::Month && text.size() >= 7) {
            return text.substr(5, 2) + "." + text.substr(0, 4);
        }
        if (utf16Length(text) > kShortTextUnits) return {};
        return "„" + text + "“";
    }
    return {};
}

std::string userValueChangeText(const FormFieldDefinition& value, const Json& was, const Json& now, const Json& before,
                       const Json& after, const Json& referenceData) {
    if (value.type == FormFieldType::Bool || was.is_boolean() || now.is_boolean()) {
        return switchedValueText(value, isSwitchedOnValue(now));
    }
    // Drawn areas and an adopted layout are named as a whole.
    if (was.is_array() || was.is_object() || now.is_array() || now.is_object()) {
        const bool gone = now.is_null() || (now.is_array() && now.empty());
        std::string text = value.label + (gone ? " entfernt" : " geändert");
        if (gone && was.is_array() && countedWholeValue(value.path)) text += " (" + std::to_string(was.size()) + ")";
        return text;
    }
    std::string from = shownUserValue(value, was, before, referenceData);
    std::string to = shownUserValue(value, now, after, referenceData);
    // Two figures that print the same at the field's precision (a new site
    // a few metres off) are shown with the decimals that tell them apart.
    if (from == to && was.is_number() && now.is_number()) {
        for (int decimals = shownDecimals(value) + 1; from == to && decimals <= kMostShownDecimals; ++decimals) {
            from = shownFigure(value, was, decimals);
            to = shownFigure(value, now, decimals);
        }
    }
    if (from.empty() || to.empty() || from == to) return value.label + " geändert";
    return value.label + " " + from + " → " + to;
}

}  // namespace

std::vector<FormFieldDefinition> watchedUserValues(const std::vector<FormFieldDefinition>& definitions) {
    std::vector<FormFieldDefinition> watched;
    const auto known = [&watched](std::string_view path) {
        return std::any_of(watched.begin(), watched.end(), [path](const FormFieldDefinition& d) { return d.path == path; });
    };
    // One field is named the same in a refusal and in a change notice.
    for (const FormFieldDefinition& d : definitions) {
        if (known(d.path)) continue;
        watched.push_back(d);
        if (const std::string_view label = documentFieldLabel(d.path); !label.empty()) watched.back().label = label;
    }
    for (const OwnWatchedValue& own : kOwnWatchedValues) {
        if (known(own.path)) continue;
        FormFieldDefinition d;
        d.path = own.path;
        d.type = own.type;
        d.unit = own.unit;
        d.label = own.wholeNoun ? std::string(own.wholeNoun) : std::string(documentFieldLabel(own.path));
        watched.push_back(std::move(d));
    }
    return watched;
}

std::vector<UserValueChange> changedUserValues(const Json& before, const Json& after,
                                               const std::vector<std::string>& targets,
                                               const std::vector<FormFieldDefinition>& watched,
                                               const Json& referenceData) {
    std::vector<UserValueChange> changes;
    // Sections named as removed: their single values go with them unsaid.
    std::vector<std::string> removed;
    for (const FormFieldDefinition& value : watched) {
        if (isInsideEditTargets(value.path, targets)) continue;
        const Json was = readValueAtPath(before, value.path);
        const Json now = readValueAtPath(after, value.path);
        if (sameUserValue(was, now)) continue;
        const std::string section = value.path.substr(0, value.path.find('.'));
        if (std::find(removed.begin(), removed.end(), section) != removed.end() &&
            jsonAt(after, section).is_null()) {
            continue;
        }
        changes.push_back({value.path, userValueChangeText(value, was, now, before, after, referenceData)});
        if (jsonAt(after, section).is_null()) removed.push_back(section);
    }
    return changes;
}

std::string userValueChangesSentence(const std::vector<UserValueChange>& changes) {
    if (changes.empty()) return {};
    std::string text = "Ebenfalls geändert: ";
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (i > 0) text += i + 1 == changes.size() ? " und " : ", ";
        text += changes[i].text;
    }
    return text + ".";
}

}  // namespace vantero
