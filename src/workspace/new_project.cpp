/*
 * Builds project documents for a chosen plant kind and checks the wizard's answers before they
 * reach one. collectWizardAnswers turns the dialog state into an answers object, checkAnswer
 * judges one field of it, and buildProjectFromWizard writes the checked answers into the kind's
 * template. The dialog's per-field refusals go through the same checkAnswer as the build, so both
 * apply the same limits. Errors travel as FormatError and end up as a sentence in the wizard
 * state.
 */
#include "workspace/new_project.hpp"

#include <cmath>

#include "consumption/german_number_input.hpp"
#include "consumption/ggv_section.hpp"
#include "document/trim_text.hpp"
#include "forms/date_entry.hpp"

namespace vantero {

namespace {

std::string installationTypeOf(std::string_view kind) {
    if (kind == "ground") return "ground";
    if (kind == "balcony") return "balcony";
    return "rooftop";
}

// Replaces a missing or non-object member by an empty object, so callers can write keys into it
// without checking first.
Json& objectAt(Json& parent, const char* key) {
    Json& child = parent[key];
    if (!child.is_object()) child = Json::object();
    return child;
}

void setBalconyDefaults(Json& project) {
    Json& system = objectAt(project, "system");
    system["installationType"] = "balcony";
    system["phases"] = 1;
    system["inverterKw"] = 0.8;
    Json& economics = objectAt(project, "economics");
    economics["unpaidExport"] = true;
    economics["fullFeedIn"] = false;
}

Json quickStartOf(std::string_view kind) {
    Json quickStart = Json::object();
    quickStart["type"] = std::string(kind);
    return quickStart;
}

// €/kWh to ct/kWh without the binary noise of the product (0,29 € is
// 29 ct, not 28.999999999999996).
double centsOf(double euros) { return std::round(euros * 100.0 * 1e9) / 1e9; }

// Unreadable text becomes null rather than 0, because 0 is a permitted answer for a ground plant.
Json germanNumberOrNull(const std::string& text) {
    const std::optional<double> value = parseGermanNumber(text);
    return value ? Json(*value) : Json(nullptr);
}

// The fields of the second step in the order of their checks.
constexpr const char* kAnswerFields[] = {"name", "annualKwh", "electricityPrice", "month"};

// The check of one answer; throws its sentence.
void checkAnswer(const Json& answers, std::string_view field, bool ground) {
    const Json& answer = jsonAt(answers, std::string(field));
    if (field == "name") {
        requireTextMaxLength(answer, "Projektname", 160);
    } else if (field == "annualKwh") {
        // A ground plant may answer 0, which collectWizardAnswers itself supplies under full
        // feed-in. The other kinds need at least 1 kWh here and 0.001 €/kWh for the price.
        requireNumberInRange(answer, "Jahresverbrauch", Json(ground ? 0.0 : 1.0), Json(10000000.0));
    } else if (field == "electricityPrice") {
        requireNumberInRange(answer, "Strompreis", Json(ground ? 0.0 : 0.001), Json(5.0));
    } else if (field == "month") {
        // Read as every month field reads; collectWizardAnswers kept a text it could not read.
        const DateEntry month = readDateEntry(answer.is_string() ? answer.get<std::string>() : std::string(),
                                              DateKind::Month);
        if (month.iso.empty()) {
            throw FormatError("Inbetriebnahmemonat: " +
                              (month.refusal.empty() ? dateEntryFormSentence(DateKind::Month) : month.refusal));
        }
        // The month is checked as the first day it will be stored as: 2025-03 becomes 2025-03-01.
        requireIsoDate(Json(month.iso + "-01"), "Inbetriebnahmemonat");
    }
}

}  // namespace

const PlantKindLabel* findPlantKind(std::string_view key) {
    for (const PlantKindLabel& kind : kPlantKindLabels) {
        if (key == kind.key) return &kind;
    }
    return nullptr;
}

Json projectTemplateForKind(const ProjectDocumentService& service, std::string_view kind) {
    // Must come first: installationTypeOf would quietly turn an unknown kind into a rooftop plant,
    // and the label lookup below relies on a match.
    requireCondition(findPlantKind(kind) != nullptr, kChoosePlantKind);
    Json project = service.createProjectDocument(installationTypeOf(kind));
    if (kind == "ground" || kind == "business") {
        objectAt(project, "consumption")["profile"] = "g0";
        objectAt(project, "economics")["priceBasis"] = "net";
    }
    if (kind == "balcony") {
        setBalconyDefaults(project);
        project["system"]["feedInLimit"] = false;
    }
    if (kind == "multifamily") project["ggv"] = defaultGgvSection(project);
    // The template's title names a home; another kind is titled by its own label.
    if (kind != "home") objectAt(project, "meta")["title"] = findPlantKind(kind)->label;
    project["quickStart"] = quickStartOf(kind);
    return service.openProjectDocument(project);
}

// Checks everything before creating anything, in the order of kAnswerFields, so the first broken
// answer decides the sentence. The template is then filled and opened again with the answers in
// it.
Json buildProjectFromWizard(const ProjectDocumentService& service, const Json& answers) {
    const Json& type = jsonAt(answers, "type");
    // A type that is missing or no text becomes the empty key, which the next line refuses like an
    // unknown kind.
    const std::string kind = type.is_string() ? type.get<std::string>() : std::string();
    requireCondition(findPlantKind(kind) != nullptr, kChoosePlantKind);
    const bool ground = kind == "ground";
    for (const char* field : kAnswerFields) checkAnswer(answers, field, ground);
    const Json& name = jsonAt(answers, "name");
    const Json& annualKwh = jsonAt(answers, "annualKwh");
    const Json& price = jsonAt(answers, "electricityPrice");
    // The month check above passed, so the month is a text.
    const std::string date = jsonAt(answers, "month").get<std::string>() + "-01";

    Json project = projectTemplateForKind(service, kind);
    objectAt(project, "meta")["customerName"] = std::string(trimWhitespace(name.get_ref<const std::string&>()));
    objectAt(project, "consumption")["annualKwh"] = annualKwh;
    Json& economics = objectAt(project, "economics");
    // The answer is in €/kWh, the project holds ct/kWh: 0.325 becomes 32.5.
    economics["electricityPrice"] = centsOf(readNumber(price));
    objectAt(project, "system")["commissioningDate"] = date;
    if (ground) {
        const bool fullFeedIn = jsonAt(answers, "fullFeedIn").is_boolean() && jsonAt(answers, "fullFeedIn").get<bool>();
        economics["fullFeedIn"] = fullFeedIn;
        // Full feed-in overrides whatever consumption and price the answers carried. The flag is
        // read for ground plants only.
        if (fullFeedIn) {
            project["consumption"]["annualKwh"] = 0;
            economics["electricityPrice"] = 0;
        }
    }
    if (kind == "balcony") setBalconyDefaults(project);
    // Made anew from the project that now holds the answers; the template's section was derived
    // before they were written.
    if (kind == "multifamily") project["ggv"] = defaultGgvSection(project);
    project["quickStart"] = quickStartOf(kind);
    return service.openProjectDocument(project);
}

bool wizardAsksConsumptionAndPrice(const NewProjectWizardState& state) {
    return !(state.kind == "ground" && state.fullFeedIn);
}

std::string wizardConsumptionLabel(std::string_view kind) {
    return kind == "multifamily" ? "Gesamtverbrauch des Gebäudes, auch geschätzt (kWh/Jahr)"
                                 : "Jahresverbrauch laut Stromrechnung (kWh)";
}

std::string wizardPriceLabel(std::string_view kind) {
    // The same two kinds get priceBasis "net" in projectTemplateForKind; the label and the
    // template must agree on it.
    const bool net = kind == "business" || kind == "ground";
    return std::string("Strompreis (") + (net ? "netto" : "brutto") + ", €/kWh)";
}

Json collectWizardAnswers(const NewProjectWizardState& state) {
    const bool ground = state.kind == "ground";
    const bool asked = wizardAsksConsumptionAndPrice(state);
    Json answers = Json::object();
    answers["type"] = state.kind;
    answers["name"] = state.name;
    // Fields that are not asked answer 0, which passes the ground limits in checkAnswer, so text
    // left over in a hidden field cannot block the wizard.
    answers["annualKwh"] = asked ? germanNumberOrNull(state.consumption) : Json(0);
    answers["electricityPrice"] = asked ? germanNumberOrNull(state.price) : Json(0);
    // The month in its stored JJJJ-MM, typed either way; any other text as
    // typed, for the check to refuse.
    const DateEntry month = readDateEntry(state.month, DateKind::Month);
    answers["month"] = month.iso.empty() ? std::string(trimWhitespace(state.month)) : month.iso;
    // The state's flag starts as true for every kind, so it counts only together with ground.
    answers["fullFeedIn"] = ground && state.fullFeedIn;
    return answers;
}

// Looks at the typed number text first, because collectWizardAnswers reduces unreadable text to
// null and the explanation would have nothing left to quote. Blank text skips that step and is
// judged by checkAnswer like any other answer.
std::string wizardFieldRefusal(const NewProjectWizardState& state, std::string_view field) {
    if (wizardAsksConsumptionAndPrice(state) && (field == "annualKwh" || field == "electricityPrice")) {
        // A typed text that is no number gets its own explanation, not the
        // range of an empty field.
        const std::string& text = field == "annualKwh" ? state.consumption : state.price;
        if (!isBlankText(text) && !parseGermanNumber(text)) {
            return std::string(field == "annualKwh" ? "Jahresverbrauch: " : "Strompreis: ") + numberFieldHint(text);
        }
    }
    try {
        checkAnswer(collectWizardAnswers(state), field, state.kind == "ground");
        return {};
    } catch (const FormatError& error) {
        return error.what();
    }
}

// Asks the fields one by one so that the error can be tied to the first refused one; a blank
// price, for instance, leaves errorField at "electricityPrice". With an unknown kind the loop is
// skipped and buildProjectFromWizard refuses, which leaves errorField empty as an error of the
// whole dialog.
std::optional<Json> finishNewProjectWizard(const ProjectDocumentService& service, NewProjectWizardState& state) {
    state.errorField.clear();
    if (findPlantKind(state.kind) != nullptr) {
        for (const char* field : kAnswerFields) {
            state.error = wizardFieldRefusal(state, field);
            if (!state.error.empty()) {
                state.errorField = field;
                return std::nullopt;
            }
        }
    }
    try {
        // The build repeats the field checks, since it also takes answers that did not come
        // through this state.
        Json project = buildProjectFromWizard(service, collectWizardAnswers(state));
        state.error.clear();
        return project;
    } catch (const FormatError& error) {
        state.error = error.what();
        return std::nullopt;
    }
}

// Rechecks only the field already marked, so editing never raises an error at another field.
// Errors without a field stay until the next finish attempt.
void settleWizardError(NewProjectWizardState& state) {
    if (state.error.empty() || state.errorField.empty()) return;
    state.error = wizardFieldRefusal(state, state.errorField);
    if (state.error.empty()) state.errorField.clear();
}

}  // namespace vantero
