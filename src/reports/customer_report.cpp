/*
 * Puts the customer report together and returns it as PDF bytes. One entry point creates the
 * build, a dispatcher picks the compact report, the shared-supply order or the standard order, and
 * each order is a plain list of calls that append page groups. The page groups share one
 * ReportContext through the build, so they read the same project, result and section counter. The
 * sequence of calls is the sequence of the report, and a page group is moved by moving its call.
 * The cover is built as a list of blocks first and handed to the build in a separate step.
 */
#include "reports/customer_report.hpp"

#include <utility>

#include "document/planning_workflow.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/ground_park.hpp"
#include "parks/park_report_section.hpp"
#include "reports/economics_pages.hpp"
#include "reports/evidence_pages.hpp"
#include "reports/ggv_pages.hpp"
#include "reports/inverter_sizing_pages.hpp"
#include "reports/meter_cabinet_pages.hpp"
#include "reports/model_pages.hpp"
#include "reports/plant_pages.hpp"
#include "reports/reading_guide.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_pieces.hpp"
#include "reports/report_theme.hpp"
#include "reports/short_report.hpp"
#include "reports/site_pages.hpp"
#include "reports/uncertainty_pages.hpp"

namespace vantero {

namespace {

// Anything but a string gives an empty text. A postcode stored as the number 12345 would therefore
// vanish from the cover rather than be converted.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

BlockPtr bodyText(ReportContext& context, const std::string& text) { return reportParagraph(context, text); }

// Goes through the keys in their printed order and puts the separator in only when something
// already stands before it. With just name and city filled the line reads "name · city", and with
// nothing filled it is empty.
std::string installerLine(const Json& installer) {
    std::string out;
    for (const char* key : {"name", "contact", "phone", "email", "web", "street", "city"}) {
        const std::string value = textOf(jsonAt(installer, key));
        if (value.empty()) continue;
        if (!out.empty()) out += " · ";
        out += value;
    }
    return out;
}

// Takes the logo for the cover and the weather source for the scenario comparison. The unary plus
// below turns the empty lambda into a plain function pointer, the same type as the address in the
// other branch.
void addStandardOrder(ReportBuild& build, BlockPtr logo, const std::string& weatherSource) {
    ReportContext& context = build.context();
    const Json& project = context.project();
    addReportCover(build, std::move(logo));
    addPlantAndConsumptionSection(build);
    addSiteAndLayoutPages(build);
    // A ground plant feeds the grid through its own connection; there is no
    // meter cabinet of a building to assess.
    addInverterSizingSection(build, isGroundProject(project) ? +[](ReportBuild&) {} : &addMeterCabinetSection);
    addAnnualEnergySection(build);
    addUncertaintyAndCalculationBasisPages(build);
    addYieldAuditSections(build);
    addConnectionAndPhaseSection(build);
    // Read once and used twice: the economics section here and the payment overview further down
    // appear together or not at all. Open prices bring the open-prices page in their place.
    const bool prices = areReportPricesAvailable(context);
    if (prices)
        addEconomicsSection(build);
    else
        addOpenPricesSection(build);
    addScenarioComparisonSection(build, weatherSource);
    // Asks for a ground park, a different check from isGroundProject above. It does not depend on
    // the prices flag, so the park pages are added while prices are open too.
    if (isGroundParkProject(project))
        build.addReportPages(buildParkInfrastructureReportSection(project, context, &context.firstYearTotals(),
                                                                  &context.mainEconomics()));
    addBifacialSection(build);
    addSiteDataAndShadingSection(build);
    if (prices) addPaymentOverviewSection(build);
    addProductsAndCostsSection(build);
    addMountingExchangeSection(build);
}

// Has no price branch: neither economics nor payment overview is added in this order, whatever the
// state of the prices. The meter cabinet section is passed on without the ground check of the
// standard order.
void addSharedSupplyOrder(ReportBuild& build) {
    addGgvSupplySection(build);
    addGgvOperatorSection(build);
    addGgvImplementationSection(build);
    addSiteAndLayoutPages(build);
    addInverterSizingSection(build, addMeterCabinetSection);
    addYieldAuditSections(build);
    addUncertaintyAndCalculationBasisPages(build);
    addMountingExchangeSection(build);
}

}  // namespace

// Only returns the blocks, top to bottom, and adds nothing to a build; addReportCover does that.
std::vector<BlockPtr> reportCoverBlocks(ReportContext& context, BlockPtr logo) {
    const Json& project = context.project();
    const Json& meta = jsonAt(project, "meta");
    const Json& totals = context.firstYearTotals();
    const bool hypothetical = isHypotheticalPlanning(project);
    std::vector<BlockPtr> blocks{spacerBlock(8)};
    // The logo may be null. The spacers before and after it stay, so the title just moves up.
    if (logo) blocks.push_back(columnBlock({std::move(logo)}, HAlign::Right));
    blocks.push_back(spacerBlock(14));
    blocks.push_back(textBlock("VANTERO", 12, true, kTeal));
    blocks.push_back(reportSectionHeading(context, "Ihre Energie.\nIhre Möglichkeiten."));
    blocks.push_back(bodyText(context, hypothetical ? "HYPOTHETISCHE SENSITIVITÄT" : "KUNDENBERICHT"));
    if (hypothetical)
        blocks.push_back(reportNoteBox(context, "Separate Untersuchung mit angenommenen Anlagendaten. Keine "
                                                "Kundenempfehlung; für eine Kundenplanung zuerst das tatsächliche "
                                                "Dach prüfen."));
    // Full feed-in sells everything: no self-consumption, no autarky.
    const bool feedsAll = feedsAllGeneration(project);
    blocks.push_back(bodyText(context, feedsAll ? "Photovoltaik, Netzeinspeisung und Wirtschaftlichkeit"
                                                : "Photovoltaik, Eigenverbrauch und Wirtschaftlichkeit"));
    // The check has to stay ahead of project["variant"], because indexing a const Json by key
    // needs the key to exist.
    if (isPresent(project, "variant"))
        blocks.push_back(bodyText(context, "Konfiguration: " + textOf(jsonAt(project["variant"], "name"))));
    if (isPresent(project, "catalogDraft"))
        blocks.push_back(reportNoteBox(context, "Kostenstand: Bisheriger Kostenansatz. Der gespeicherte "
                                                "Produktentwurf wurde noch nicht übernommen."));
    blocks.push_back(spacerBlock(22));
    blocks.push_back(textBlock(textOf(jsonAt(meta, "customerName")), 19, true, kDarkBlueGrey));
    // The line break is put in even when the street is blank, which leaves an empty first line
    // above the city.
    blocks.push_back(bodyText(context, textOf(jsonAt(meta, "customerStreet")) + "\n" +
                                           textOf(jsonAt(meta, "customerCity"))));
    blocks.push_back(spacerBlock(20));
    // The third figure follows feedsAll, like the subtitle above. Both branches spell out the pair
    // type because a conditional expression cannot choose between bare braced lists.
    blocks.push_back(reportKeyFigureRow(
        context, {{formatReportNumber(jsonAt(context.result, "kwp"), 2) + " kWp", "Geplante PV-Leistung"},
                  {formatReportNumber(jsonAt(totals, "pv")) + " kWh", "PV-Erzeugung im 1. Jahr"},
                  feedsAll ? std::pair<std::string, std::string>{formatReportNumber(jsonAt(totals, "feed")) + " kWh",
                                                                 "Einspeisung im 1. Jahr"}
                           : std::pair<std::string, std::string>{formatReportPercent(jsonAt(totals, "autarky")),
                                                                 "Autarkie im 1. Jahr"}}));
    blocks.push_back(spacerBlock(22));
    blocks.push_back(reportNoteBox(
        context, "Diese Berechnung zeigt eine modellbasierte Planung mit drei Szenarien. Sie ist keine "
                 "Ertragsgarantie und ersetzt keine technische Ausführungsplanung, Statik oder Prüfung der Flächen- "
                 "und Netzbedingungen."));
    blocks.push_back(columnBlock({textBlock("Für Sie erstellt von", 12, true, kDarkBlueGrey), spacerBlock(6),
                                  bodyText(context, installerLine(jsonAt(project, "installer")))},
                                 HAlign::Left));
    return blocks;
}

void addReportCover(ReportBuild& build, BlockPtr logo) {
    build.addReportPages(reportCoverBlocks(build.context(), std::move(logo)));
}

// The compact flag that picks the word in the title also picks the pages in
// addCustomerReportPages, so title and content agree.
DocumentInfo customerReportInfo(ReportContext& context) {
    DocumentInfo info;
    info.title = std::string("Vantero · ") + (context.compact ? "Kurzbericht" : "Ausführlicher Bericht") + " · " +
                 textOf(jsonAt(jsonAt(context.project(), "meta"), "customerName"));
    info.creator = "Vantero Native";
    return info;
}

void addCustomerReportPages(ReportBuild& build) {
    ReportContext& context = build.context();
    BlockPtr logo = buildCompanyLogo(context);
    const std::string weatherSource = reportWeatherSourceText(context.project());
    // Returns before the reading guide, which only the two detailed orders get from here.
    if (context.compact) {
        addShortCustomerReport(build, std::move(logo));
        return;
    }
    // detailedReportContentsOf makes the same test on the result before it looks at prices. Change
    // both together, or the chooser promises pages the report does not build.
    if (isPresent(context.result, "ggv"))
        addSharedSupplyOrder(build);
    else
        addStandardOrder(build, std::move(logo), weatherSource);
    addReadingGuidePage(build);
}

std::string buildCustomerReportDocument(ReportContext& context) {
    // Has to come before the first page group, so that a context used for an earlier report does
    // not carry its count into this one.
    context.sectionCounter = 0;
    ReportBuild build(context, customerReportInfo(context));
    addCustomerReportPages(build);
    return savePdfDocument(build.document());
}

}  // namespace vantero
