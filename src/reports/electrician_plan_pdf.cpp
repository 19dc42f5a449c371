/*
 * Draws the single-line plan into a document the caller opened: first the sheets the profile
 * keeps, then the text sections that belong to it. The checks, the plan model and the unit sheets
 * are finished before the first page is added, so a failure in them leaves no partial plan behind.
 */
#include "reports/electrician_plan_pdf.hpp"

#include "design/electrician_plan_defaults.hpp"
#include "document/format_error.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "engine/energy/ground_park.hpp"
#include "exports/export_worker.hpp"
#include "reports/plan_document.hpp"
#include "single_line/rooftop_sheets.hpp"

namespace vantero {

void buildElectricianPlanPdf(PdfDocument& document, const Json& project, const ExportFonts&,
                             const std::string& profile, const std::string& paper) {
    if ((profile != "full" && profile != "plans" && profile != "overview") || (paper != "auto" && paper != "a3"))
        throw FormatError("Exportauswahl des Schaltplans ungültig.");
    if (!isElectricalDesignEnabled(project)) throw FormatError("Elektrikerplan nicht ausgewählt.");
    validateElectricalDesign(jsonAt(project, "electricalDesign"));
    // The theme's fonts draw every page, the SVG texts included.
    const PlanDocumentBuild build = readPlanDocumentBuild(project, document.theme().defaultColor);
    const bool a3Paper = paper == "a3";
    std::vector<DiagramSheet> unitSheets;
    // An overview shows no unit sheets, so they are not drawn for it and the list stays empty.
    if (profile != "overview") unitSheets = drawUnitOutletSheets(DiagramComposer(build.model));
    throwIfExportCancelled();

    for (std::size_t i = 0; i < build.sheets.size(); ++i) {
        const DiagramSheet& sheet = build.sheets[i];
        if (!keepsSheetForProfile(profile, i, sheet.id())) continue;
        addDiagramPage(document, build.frame, sheet.id(), sheet.title(), sheet.svg(), sheet.width(), sheet.height(),
                       sheet.wide() || a3Paper);
    }
    addPlannedWiringSection(document, build, profile);

    // Numbers the unit pages from one, so index 0 becomes "M1", and repeats that id after the
    // prefix in the title.
    const auto addUnitPages = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < unitSheets.size(); ++i) {
            // Appended, not concatenated: g++ 12 warns falsely on "M" + to_string.
            std::string id = "M";
            id += std::to_string(i + 1);
            addDiagramPage(document, build.frame, id, prefix + id, unitSheets[i].svg(), 1000, 460, a3Paper);
        }
    };
    if (profile == "full") {
        // A ground park ends here without unit pages or rooftop sections. Both branches of "full"
        // return, so the status section at the end is added only for "plans" and "overview".
        if (isGroundParkProject(project)) {
            addParkPlanSections(document, build);
            return;
        }
        addUnitPages("GGV · Miet- und Nutzungsabgänge ");
        addRooftopPlanSections(document, build);
        return;
    }
    if (profile == "plans") addUnitPages("GGV · Nutzungsabgänge ");
    addPlanStatusSection(document, build, profile);
}

}  // namespace vantero
