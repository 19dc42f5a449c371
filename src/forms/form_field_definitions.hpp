#pragma once
// The field definitions of assets/form_fields.json and the rules that the
// definition-driven fields follow: value conversion by type, drop-down
// choices, visibility and the advanced group. Pure functions over the
// project document; the screens build their controls from these.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

enum class FormFieldType { Bool, Text, Date, Month, Number, Int, Pct, Scaled };

struct FormFieldDefinition {
    std::string path;
    FormFieldType type = FormFieldType::Number;
    std::string unit;
    std::string label;
    std::string help;  // empty for none
};

// One element of the asset; throws a FormatError for an element without a
// text path. Unknown types read as "number".
FormFieldDefinition readFormFieldDefinition(const Json& element);
// The asset's list in order.
std::vector<FormFieldDefinition> readFormFieldDefinitions(const Json& list);
// The definition of path in the list, or nothing.
std::optional<FormFieldDefinition> findFormFieldDefinition(const std::vector<FormFieldDefinition>& list,
                                                           std::string_view path);

// True for the types shown in a number field.
bool isNumberFieldType(FormFieldType type);
// The label a control shows: label + " (unit)"; "date" and "month" add their
// input pattern instead.
std::string formFieldLabel(const FormFieldDefinition& definition);

// The value a control shows for the stored value (pct ×100, scaled ×1000,
// month cut to JJJJ-MM); null stays null in number fields.
Json shownFormFieldValue(const FormFieldDefinition& definition, const Json& stored);
// The factor from the stored to the shown number: 100 for pct, 1000 for
// scaled, else 1.
double formFieldShownScale(FormFieldType type);
// The value written for what the control reports (a number, a text or null
// for an emptied number field). A German date is written in its ISO form;
// any other date text as typed, for the validation to refuse. A month field
// writes the first of the month it reads.
Json writtenFormFieldValue(const FormFieldDefinition& definition, const Json& entered);

// A date typed the German way (T.M.JJJJ or TT.MM.JJJJ) in the document's
// form JJJJ-MM-TT; nothing for any other text.
std::optional<std::string> isoDateFromGermanText(std::string_view text);
// A month typed as JJJJ-MM, as M.JJJJ or MM.JJJJ, or by its German name
// ("März 2027") in the form JJJJ-MM; nothing for any other text, a date
// with its day included.
std::optional<std::string> isoMonthFromText(std::string_view text);
// The sentence that refuses a written value before any section rule sees
// it: the text of a month field that names no month (its rule would only
// ask for a date). Empty otherwise.
std::string formFieldEntryRefusal(const FormFieldDefinition& definition, const Json& written);

// Drop-down entries (stored value, German label) in order, or nothing.
std::optional<std::vector<std::pair<Json, std::string>>> fieldOptionsFor(const Json& project,
                                                                         const Json& referenceData,
                                                                         std::string_view path);

bool isFormFieldShown(const Json& project, std::string_view path);
// The switch whose tick shows or hides the field at path (its block's
// "enabled", the manual tariff's tick, the unpaid export's tick), empty for
// a field no tick governs. The form shows such a field below the row of
// its switch.
std::string formFieldRevealingSwitch(std::string_view path);
bool isAdvancedFormField(const Json& project, const FormFieldDefinition& definition);

// Whether the site planner maintains the value, so the field is read-only.
bool isPlannerMaintainedField(const Json& project, std::string_view path);
// The installation type drop-down is fixed once the planner holds a roof.
bool isInstallationTypeLocked(const Json& project);
// The owner's error of a field that is written anyway: the storage capacity
// and power hints of an enabled battery; empty otherwise.
std::string formFieldHint(const Json& project, std::string_view path);

// The four paths that only the connection card shows.
bool isConnectionCardPath(std::string_view path);

// The definitions of one section card: main area and advanced group, in
// asset order.
struct DefinitionSectionFields {
    std::vector<FormFieldDefinition> main;
    std::vector<FormFieldDefinition> advanced;
};
DefinitionSectionFields selectDefinitionSectionFields(const std::vector<FormFieldDefinition>& list,
                                                      const Json& project, std::string_view prefix);

// Surface and scenario fields that the form declares in code.
std::vector<FormFieldDefinition> surfaceFieldDefinitions(int index);
std::vector<FormFieldDefinition> scenarioFieldDefinitions(int index);

}  // namespace vantero
