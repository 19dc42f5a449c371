#include "workspace/new_project.hpp"

#include <cmath>

#include "consumption/german_number_input.hpp"
#include "consumption/ggv_section.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

std::string installationTypeOf(std::string_view kind) {
    if (kind == "ground") return "ground";
    if (kind == "balcony") return "balcony";
    return "rooftop";
}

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

Json germanNumberOrNull(const std::string& text) {
    const std::optional<double> value = parseGermanNumber(text);
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

const PlantKindLabel* findPlantKind(std::string_view key) {
    for (const PlantKindLabel& kind : kPlantKindLabels) {
        if (key == kind.key) return &kind;
    }
    return nullptr;
}

Json projectTemplateForKind(const ProjectDocumentService& service, std::string_view kind) {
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
    project["quickStart"] = quickStartOf(kind);
    return service.openProjectDocument(project);
}

Json buildProjectFromWizard(const ProjectDocumentService& service, const Json& answers) {
    const Json& type = jsonAt(answers, "type");
    const std::string kind = type.is_string() ? type.get<std::string>() : std::string();
    requireCondition(findPlantKind(kind) != nullptr, kChoosePlantKind);
    const bool ground = kind == "ground";
    const Json& name = jsonAt(answers, "name");
    requireTextMaxLength(name, "Projektname", 160);
    const Json& annualKwh = jsonAt(answers, "annualKwh");
    requireNumberInRange(annualKwh, "Jahresverbrauch", Json(ground ? 0.0 : 1.0), Json(10000000.0));
    const Json& price = jsonAt(answers, "electricityPrice");
    requireNumberInRange(price, "Strompreis", Json(ground ? 0.0 : 0.001), Json(5.0));
    const Json& month = jsonAt(answers, "month");
    const std::string date = month.is_string() ? month.get<std::string>() + "-01" : std::string();
    requireIsoDate(Json(date), "Inbetriebnahmemonat");

    Json project = projectTemplateForKind(service, kind);
    objectAt(project, "meta")["customerName"] = std::string(trimWhitespace(name.get_ref<const std::string&>()));
    objectAt(project, "consumption")["annualKwh"] = annualKwh;
    Json& economics = objectAt(project, "economics");
    economics["electricityPrice"] = centsOf(readNumber(price));
    objectAt(project, "system")["commissioningDate"] = date;
    if (ground) {
        const bool fullFeedIn = jsonAt(answers, "fullFeedIn").is_boolean() && jsonAt(answers, "fullFeedIn").get<bool>();
        economics["fullFeedIn"] = fullFeedIn;
        if (fullFeedIn) {
            project["consumption"]["annualKwh"] = 0;
            economics["electricityPrice"] = 0;
        }
    }
    if (kind == "balcony") setBalconyDefaults(project);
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
    const bool net = kind == "business" || kind == "ground";
    return std::string("Strompreis (") + (net ? "netto" : "brutto") + ", €/kWh)";
}

Json collectWizardAnswers(const NewProjectWizardState& state) {
    const bool ground = state.kind == "ground";
    const bool asked = wizardAsksConsumptionAndPrice(state);
    Json answers = Json::object();
    answers["type"] = state.kind;
    answers["name"] = state.name;
    answers["annualKwh"] = asked ? germanNumberOrNull(state.consumption) : Json(0);
    answers["electricityPrice"] = asked ? germanNumberOrNull(state.price) : Json(0);
    answers["month"] = std::string(trimWhitespace(state.month));
    answers["fullFeedIn"] = ground && state.fullFeedIn;
    return answers;
}

std::optional<Json> finishNewProjectWizard(const ProjectDocumentService& service, NewProjectWizardState& state) {
    try {
        Json project = buildProjectFromWizard(service, collectWizardAnswers(state));
        state.error.clear();
        return project;
    } catch (const FormatError& error) {
        state.error = error.what();
        return std::nullopt;
    }
}

}  // namespace vantero
