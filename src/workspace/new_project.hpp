#pragma once
// New projects of a chosen plant kind: the kinds, their templates, the two
// steps of the wizard as plain state and turning its answers into a
// project document.
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "document/project_document.hpp"

namespace vantero {

struct PlantKindLabel {
    const char* key;
    const char* label;
    const char* subtitle;
    const char* icon;  // what the icon shows
};

inline constexpr PlantKindLabel kPlantKindLabels[] = {
    {"home", "Dachanlage · Einfamilienhaus", "Haushaltsprofil · Bruttopreise", "house"},
    {"business", "Dachanlage · Gewerbe", "Gewerbeprofil · Nettopreise", "office-building"},
    {"multifamily", "Dachanlage · Mehrfamilienhaus / GGV", "Gesamtverbrauch oder Einzelwerte · GGV-Vorplanung",
     "office-building"},
    {"ground", "Freiflächenanlage", "Grundstück, Ausschlussflächen und Wege · Nettopreise", "landscape"},
    {"balcony", "Balkonkraftwerk", "Haushaltsprofil · 0,8 kW AC · unvergüteter Überschuss", "balcony"},
};

inline constexpr const char* kChoosePlantKind = "Bitte eine Anlagenart wählen.";

// The label entry of a kind key, or null for an unknown key.
const PlantKindLabel* findPlantKind(std::string_view key);

// The template document of a kind, opened.
Json projectTemplateForKind(const ProjectDocumentService& service, std::string_view kind);

// answers {type, name, annualKwh, electricityPrice (€/kWh), month
// "YYYY-MM", fullFeedIn} → the opened project document; the first broken
// check fails with its German sentence.
Json buildProjectFromWizard(const ProjectDocumentService& service, const Json& answers);

// What the dialog holds between its two steps.
struct NewProjectWizardState {
    int step = 0;
    std::string kind = "home";
    std::string error;
    // The answer key whose field the error stands at ("name", "annualKwh",
    // "electricityPrice", "month"); empty for an error of the whole dialog.
    std::string errorField;
    bool fullFeedIn = true;  // ground only
    std::string name;
    std::string consumption;
    std::string price;
    std::string month;
};

// Consumption and price are asked unless a ground park feeds in everything.
bool wizardAsksConsumptionAndPrice(const NewProjectWizardState& state);
std::string wizardConsumptionLabel(std::string_view kind);
std::string wizardPriceLabel(std::string_view kind);

// The answers of the second step, numbers read in German notation (null
// where a text is no number).
Json collectWizardAnswers(const NewProjectWizardState& state);

// The sentence refusing the answer of one field (an answer key as in
// errorField), empty when it passes. A number text that does not read is
// explained as such, an ambiguous point with both readings.
std::string wizardFieldRefusal(const NewProjectWizardState& state, std::string_view field);

// "Planung beginnen": the document, or nothing with the sentence in
// state.error and its field in state.errorField (the dialog stays on the
// second step).
std::optional<Json> finishNewProjectWizard(const ProjectDocumentService& service, NewProjectWizardState& state);

// After an edit: an error whose field now passes goes; one that still
// refuses follows the field's text.
void settleWizardError(NewProjectWizardState& state);

}  // namespace vantero
