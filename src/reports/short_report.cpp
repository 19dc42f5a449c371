/*
 * Assembles the short report for customers as three groups of blocks: the plant at a glance, the
 * layout, and the next step. The first and last group and the list of open checks read their
 * figures through shortFacts, which chooses between the main scenario and the record of a shared
 * supply, so they rest on the same choice. Missing prices, a missing roof or an unnamed weather
 * source do not stop the report: a note or other wording takes their place and an open check names
 * the gap. addShortCustomerReport hands the groups to the build in reading order.
 */
#include "reports/short_report.hpp"

#include <algorithm>
#include <cmath>

#include "design/backup_power_requirements.hpp"
#include "design/electrical_selection.hpp"
#include "document/figure_text.hpp"
#include "document/joined_parts.hpp"
#include "document/mounting_status.hpp"
#include "document/planning_workflow.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "parks/ground_evidence.hpp"
#include "parks/ground_site_review.hpp"
#include "reports/aerial_layout_svg.hpp"
#include "reports/detailed_report_contents.hpp"
#include "reports/ground_site_rows.hpp"
#include "reports/layout_pages.hpp"
#include "reports/page_texts.hpp"
#include "reports/pdf_images.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_theme.hpp"
#include "reports/site_plan_svg.hpp"

namespace vantero {

namespace {

constexpr Color kGridGrey{0xBD, 0xBD, 0xBD};

// Texts kept only when present and not empty, joined.
std::string kwh(double value) { return formatReportNumber(Json(value)) + " kWh"; }

// The values the three page groups share, read once.
struct ShortFacts {
    // Set when the result holds `ggv`. Solar power, feed-in, demand and economics then come from
    // that record instead of the totals and the main scenario.
    bool shared = false;
    Json economics;  // the record shown: the operator's or the main scenario's
    // Needs confirmed prices and an available record. Without both, a note replaces the cost table
    // and an open check is added.
    bool economicsShown = false;
    // Stays an empty object when the economics are not shown or hold no rows.
    Json firstRow = Json::object();
    bool ground = false;
    // False for ground plants and for full feed-in, where the report sets no consumption against
    // the generation.
    bool selfUseRelevant = false;
    // First-year energies in kWh, except `share`, which is a fraction from 0 to 1 and not a
    // percentage.
    double solar = 0, feed = 0, demand = 0, pv = 0, share = 0;
    std::string weatherSource;
    // Project number and date. It may be empty; the page then speaks of the current saved plan
    // instead.
    std::string planReference;
};

// Collects the facts anew on each call and keeps nothing itself. The context is not const because
// it derives its values on first read, which can throw a FormatError.
ShortFacts shortFacts(ReportContext& context) {
    const Json& project = context.project();
    const Json& totals = context.firstYearTotals();
    const Json& ggv = jsonAt(context.result, "ggv");
    ShortFacts f;
    f.shared = isPresent(context.result, "ggv");
    // A shared supply without a `financial` record does not fall back to the main scenario; its
    // economics then count as not available.
    f.economics = f.shared ? jsonAt(ggv, "financial") : context.mainEconomics();
    f.economicsShown = arePricesConfirmed(project) && isTrueValue(jsonAt(f.economics, "available"));
    if (f.economicsShown) {
        const Json& rows = jsonAt(f.economics, "rows");
        if (rows.is_array() && !rows.empty()) f.firstRow = rows[0];
    }
    f.ground = isGroundProject(project);
    f.selfUseRelevant = !f.ground && !isTrueValue(jsonAt(jsonAt(project, "economics"), "fullFeedIn"));
    f.solar = readNumber(f.shared ? jsonAt(ggv, "allocated") : jsonAt(totals, "selfUse"));
    f.feed = readNumber(f.shared ? jsonAt(ggv, "feed") : jsonAt(totals, "feed"));
    f.demand = readNumber(f.shared ? jsonAt(ggv, "participantDemand") : jsonAt(totals, "load"));
    // The generation is read from the totals even for a shared supply.
    f.pv = readNumber(jsonAt(totals, "pv"));
    // Without demand the share is 0, which also avoids the division. 3000 kWh of solar power
    // against 8000 kWh of demand give 0.375; the clamp holds other ratios within the range that
    // solarShareBar draws.
    f.share = f.demand > 0 ? std::clamp(f.solar / f.demand, 0.0, 1.0) : 0.0;
    const Json& location = jsonAt(project, "location");
    if (isPresent(location, "weather")) {
        const Json& weather = location["weather"];
        f.weatherSource =
            joinedParts({reportCellText(jsonAt(weather, "provider")), reportCellText(jsonAt(weather, "radiationDatabase"))});
    } else {
        // Without a weather record the source of the location stands in. If that is blank too, an
        // open check asks for it.
        f.weatherSource = reportCellText(jsonAt(location, "source"));
    }
    const Json& meta = jsonAt(project, "meta");
    f.planReference =
        joinedParts({reportCellText(jsonAt(meta, "projectNo")), germanDateText(reportCellText(jsonAt(meta, "date")))});
    return f;
}

BlockPtr checkLine(ReportContext& context, const std::string& text) { return reportParagraph(context, text); }

}  // namespace

// Draws one row of up to two coloured boxes, the solar share on the left and the rest in grey. The
// widths are flexible weights, so the bar adapts to the space it is given.
BlockPtr solarShareBar(double share) {
    std::vector<BlockPtr> parts;
    std::vector<ColumnWidth> widths;
    const auto part = [&](double weight, Color color) {
        BlockPtr box = boxBlock(nullptr, {}, color);
        box->height = 15;
        parts.push_back(box);
        // Four decimals of the fraction become whole weights: 0.375 gives 3750 beside 6250. The
        // lower limit of 1 keeps a tiny share such as 0.00002, which would round to 0, from
        // getting no weight.
        widths.push_back(ColumnWidth::flex(std::max(1.0, std::round(weight * 10000.0))));
    };
    // At exactly 0 or 1 one part is left out, because the lower limit above would otherwise still
    // draw a sliver of it.
    if (share > 0) part(share, kTeal);
    if (share < 1) part(1 - share, kGridGrey);
    return rowBlock(std::move(parts), std::move(widths));
}

// The order of the checks matters: the next-step page prints only the first four and counts the
// others. A new check added near the top therefore pushes a later one off the page.
std::vector<std::string> shortReportOpenChecks(ReportContext& context) {
    const Json& project = context.project();
    const ShortFacts f = shortFacts(context);
    std::vector<std::string> checks;
    // Several sources can report the same gap. A text that is already listed is dropped and keeps
    // its first place; texts that differ in a single character count as two.
    const auto add = [&](const std::string& text) {
        if (std::find(checks.begin(), checks.end(), text) == checks.end()) checks.push_back(text);
    };
    for (const std::string& item : roofWorkflowOpenItems(project)) add(item);
    if (!isPresent(project, "roof")) add("Belegung am tatsächlichen Dach oder Grundstück erfassen.");
    if (isBlankText(f.weatherSource)) add("Wetterquelle und Standortzuordnung dokumentieren.");
    if (f.ground) {
        for (const std::string& item : checkGroundSiteEvidence(project)) add(item);
        // Only ground projects are asked for this, and a review made for another state of the site
        // does not settle it.
        if (!isGroundSiteReviewCurrent(project, "grid")) {
            add("Anschlussauskunft für den aktuellen Standort mit dem Netzbetreiber klären.");
        }
    }
    // Ground parks are left out here, while other ground projects still need a confirmed module
    // and wiring selection.
    if (!isGroundParkProject(project) && !isElectricalSelectionCurrent(project)) {
        add("Modulauswahl und Verschaltung mit dem Fachbetrieb bestätigen.");
    }
    if (!f.economicsShown) add("Vollständige Anlagenpreise und gegebenenfalls Gebäudestrompreis bestätigen.");
    if (isPresent(project, "mountingExchange")) {
        // The two mounting checks are independent: an exchange that is both outdated and not
        // reviewed adds two entries.
        if (!isMountingExchangeCurrent(project)) add(mountingExchangeStatusText(project));
        if (!isTrueValue(jsonAt(project["mountingExchange"], "reviewed"))) add("Montageunterlagen und Statik fachlich prüfen.");
    }
    if (f.shared) {
        const Json& open = jsonAt(jsonAt(context.result, "ggv"), "openChecks");
        if (open.is_array())
            for (const Json& text : open) add(reportCellText(text));
    }
    return checks;
}

// The logo may be null and then leaves no gap. The blocks depend on shared supply, ground plant
// and full feed-in, so a change of wording has to fit each of these cases.
std::vector<BlockPtr> shortReportGlanceBlocks(ReportContext& context, BlockPtr logo) {
    const Json& project = context.project();
    const ShortFacts f = shortFacts(context);
    const Json& meta = jsonAt(project, "meta");
    const Json& system = jsonAt(project, "system");
    const Json& battery = jsonAt(project, "battery");
    const Json& ggv = jsonAt(context.result, "ggv");
    std::vector<BlockPtr> blocks;
    if (logo) blocks.push_back(columnBlock({logo}, HAlign::Right));
    // A shared supply wins over a ground plant when both apply.
    blocks.push_back(reportSectionHeading(context, f.shared   ? "Solarstrom für Ihr Gebäude"
                                                   : f.ground ? "Ihre Freiflächenanlage"
                                                              : "Ihre Solaranlage auf einen Blick"));
    // The inner join puts street and city on one line, the outer one sets the name above them.
    blocks.push_back(reportParagraph(
        context, joinedParts({reportCellText(jsonAt(meta, "customerName")),
                              joinedParts({reportCellText(jsonAt(meta, "customerStreet")),
                                           reportCellText(jsonAt(meta, "customerCity"))})},
                             "\n")));
    // Either mark is enough: the flag of this build or the project's own state.
    if (context.demonstration || isHypotheticalPlanning(project)) {
        blocks.push_back(reportNoteBox(context, "Fiktive oder hypothetische Planung · keine Kundenempfehlung für ein "
                                                "geprüftes Gebäude."));
    }
    // The third key figure depends on the plant. Ground plants and full feed-in show the energy
    // fed in, the others the part of the demand met by solar power, with a dash when there is no
    // demand to divide by.
    std::pair<std::string, std::string> third;
    if (f.ground || isTrueValue(jsonAt(jsonAt(project, "economics"), "fullFeedIn"))) {
        third = {kwh(f.feed), "Einspeisung im ersten Jahr"};
    } else {
        third = {f.demand > 0 ? formatReportPercent(Json(f.solar / f.demand)) : std::string("–"),
                 f.shared ? "Bedarf der Teilnehmer aus Sonne" : "Strombedarf aus eigener Sonne"};
    }
    blocks.push_back(reportKeyFigureRow(
        context, {{formatReportNumber(jsonAt(context.result, "kwp"), 2) + " kWp", "Geplante Anlagenleistung"},
                  {kwh(f.pv), "Solarstrom im ersten Jahr"},
                  third}));
    blocks.push_back(reportSubheading("Das ist geplant"));
    std::vector<std::string> plan;
    const Json& count = jsonAt(system, "moduleCount");
    // A count of 0 is worded as still open, so the page does not announce a plant with 0 modules.
    plan.push_back(readNumber(count) > 0 ? formatReportNumber(count) + " Module" : std::string("Modulanzahl noch offen"));
    const Json& inverter = jsonAt(system, "inverterKw");
    // An inverter power that is not above 0 is left out without a remark.
    if (readNumber(inverter) > 0) plan.push_back(formatReportNumber(inverter, 1) + " kW Wechselrichterleistung");
    if (isTrueValue(jsonAt(battery, "enabled"))) {
        plan.push_back(formatReportNumber(jsonAt(battery, "usableKwh"), 1) + " kWh nutzbarer Speicher");
    }
    if (f.shared) {
        plan.push_back(formatReportNumber(jsonAt(ggv, "participants")) + " von " + formatReportNumber(jsonAt(ggv, "units")) +
                       " Einheiten nehmen teil");
    }
    blocks.push_back(reportParagraph(context, joinedParts(plan)));
    // Only `static` is worded as fixed shares; a missing or other value reads as allocation by
    // simultaneous consumption.
    if (f.shared) {
        blocks.push_back(reportParagraph(
            context, std::string("Der Gebäudestrom wird ") +
                         (textIs(jsonAt(ggv, "allocation"), "static") ? "nach festen Anteilen"
                                                                      : "nach dem gleichzeitigen Verbrauch") +
                         " zugeteilt. Für zusätzlichen Strom behalten die Teilnehmer ihren Stromlieferanten."));
    }
    // Without a roof record the power cannot rest on a layout, and the reader must learn this
    // before the costs follow.
    if (!isPresent(project, "roof")) {
        blocks.push_back(reportNoteBox(context, "Eine geprüfte Dach- oder Flächenbelegung liegt noch nicht vor. Die "
                                                "Anlagenleistung beruht auf einer Annahme."));
    }
    blocks.push_back(reportSubheading(f.shared ? "Kosten und Nutzen für den Betreiber" : "Kosten und erwarteter Nutzen"));
    // Amounts in euros appear only inside this branch, so unconfirmed prices cannot reach the page
    // through the table.
    if (f.economicsShown) {
        const Json& economics = jsonAt(project, "economics");
        std::vector<std::vector<ReportCell>> rows;
        rows.push_back({Json(std::string("Gesamtinvestition · ") +
                             (textIs(jsonAt(economics, "priceBasis"), "net") ? "netto" : "brutto")),
                        Json(formatReportEuro(jsonAt(f.economics, "investTotal")))});
        // The same `savings` value means income for the operator of a shared supply and avoided
        // cost for an owner who uses the power. Without own use the row would have no meaning.
        if (f.selfUseRelevant) {
            rows.push_back({Json(f.shared ? "Erlös aus Gebäudestrom im 1. Jahr" : "Vermiedene Stromkosten im 1. Jahr"),
                            Json(formatReportEuro(jsonAt(f.firstRow, "savings")))});
        }
        rows.push_back({Json("Einspeiseerlös im 1. Jahr"), Json(formatReportEuro(jsonAt(f.firstRow, "feedRevenue")))});
        rows.push_back({Json("Laufende Kosten im 1. Jahr"), Json(formatReportEuro(jsonAt(f.firstRow, "opex")))});
        // A payback that is not a number means that none was reached within the horizon, so the
        // horizon is named instead. A value of 11.5 prints as about 11,5 years.
        const Json& payback = jsonAt(f.economics, "paybackYearProject");
        rows.push_back({Json("Wann hat sich die Anlage bezahlt gemacht?"),
                        Json(payback.is_number() ? "Nach etwa " + formatReportNumber(payback, 1) + " Jahren"
                                                 : "Nicht innerhalb von " + reportCellText(jsonAt(economics, "horizon")) +
                                                       " Jahren")});
        ReportTableOptions options;
        options.fontSize = 10;
        // Alignments are set by column index from 0, so this moves the amounts to the right.
        options.alignments[1] = {HAlign::Right, VAlign::Center};
        blocks.push_back(reportTable(context, {Json("Ihre Planung"), Json("Mittlere Prognose")}, rows, options));
        // The payment plan is promised only where the detailed report holds one.
        blocks.push_back(reportParagraph(
            context, detailedReportContentsOf(context.result) == DetailedReportContents::PaymentPlan
                         ? "Diese Dauer wird ohne Kredit berechnet. Finanzierung und spätere Ersatzkäufe stehen im "
                           "Zahlungsplan der ausführlichen Fassung."
                         : "Diese Dauer wird ohne Kredit berechnet."));
    } else {
        blocks.push_back(reportNoteBox(context, "Kosten und Wirtschaftlichkeit sind noch offen. Geldbeträge und "
                                                "Amortisation werden erst nach bestätigten Preisen ausgewiesen."));
    }
    // A plant that sells all it generates has no consumption that could differ.
    blocks.push_back(reportParagraph(context, feedsAllGeneration(project)
                                                  ? "Geschätzte Werte für ein mittleres Szenario. Wetter und Preise "
                                                    "können abweichen. Kein verbindliches Angebot."
                                                  : "Geschätzte Werte für ein mittleres Szenario. Wetter, Verbrauch "
                                                    "und Preise können abweichen. Kein verbindliches Angebot."));
    return blocks;
}

// Returns no blocks when there is neither a roof record nor a roof view, and
// addShortCustomerReport then skips this group.
std::vector<BlockPtr> shortReportLayoutBlocks(ReportContext& context) {
    const Json& project = context.project();
    const std::optional<Json>& plan = reportRoofView(context);
    const bool hasRoof = isPresent(project, "roof");
    if (!hasRoof && !plan) return {};
    const bool ground = isGroundProject(project);
    const Json& surfaces = jsonAt(jsonAt(project, "roof"), "surfaces");
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, ground ? "So wird Ihre Fläche belegt" : "So wird Ihr Dach belegt"));
    // The geographic view is preferred. Without it each saved surface gets its own schematic
    // drawing, and the closing line says that it is no aerial image.
    if (plan) {
        blocks.push_back(buildAerialLayoutSvg(*plan, 470));
        blocks.push_back(reportParagraph(context, reportCellText(jsonAt(*plan, "source"))));
    } else if (surfaces.is_array()) {
        for (const Json& surface : surfaces) {
            blocks.push_back(reportSubheading(reportCellText(jsonAt(surface, "name"))));
            blocks.push_back(imageBlock(readSvgImage(buildSitePlanSvg(surface)), reportTextWidth(), 200));
        }
        blocks.push_back(reportParagraph(context, "Schematische Darstellung der gespeicherten Flächen; kein Luftbild."));
    }
    // A roof view can be present without a roof record; the drawing then stands without this
    // table.
    if (hasRoof) {
        std::vector<std::vector<ReportCell>> rows;
        if (surfaces.is_array()) {
            for (const Json& surface : surfaces) {
                rows.push_back({Json(reportCellText(jsonAt(surface, "name"))), Json(formatReportNumber(jsonAt(surface, "count"))),
                                Json(formatReportNumber(jsonAt(surface, "kwp"), 2) + " kWp")});
            }
        }
        ReportTableOptions options;
        options.fontSize = 8;
        options.alignments[1] = {HAlign::Right, VAlign::Center};
        options.alignments[2] = {HAlign::Right, VAlign::Center};
        blocks.push_back(reportTable(context, {Json("Geplante Fläche"), Json("Module"), Json("Leistung")}, rows, options));
    }
    const Json& workflow = jsonAt(project, "browserWorkflow");
    // The paragraph below reads `source` directly with [], so it relies on this test having found
    // a text there.
    if (!reportCellText(jsonAt(workflow, "source")).empty()) {
        blocks.push_back(reportParagraph(
            context, "Gebäude-/Flächenquelle: " + reportCellText(workflow["source"]) + " · Stand " +
                         germanDateText(reportCellText(jsonAt(workflow, "sourceDate"))) + ". Gebäude " +
                         (isTrueValue(jsonAt(workflow, "buildingChecked")) ? "geprüft" : "noch zu prüfen") +
                         ", Hindernisse " +
                         (isTrueValue(jsonAt(workflow, "obstaclesChecked")) ? "geprüft" : "noch zu prüfen") + "."));
    }
    if (ground) {
        std::string lines;
        for (const auto& [label, value] : groundSiteReportRows(project)) {
            // The break goes in before each row but the first, so the paragraph has no empty line
            // at its end.
            if (!lines.empty()) lines += "\n";
            lines += label + ": " + value;
        }
        blocks.push_back(reportParagraph(context, lines));
    }
    blocks.push_back(reportNoteBox(context, "Die eingezeichneten Module zeigen den gespeicherten Planstand. Aufmaß, "
                                            "Tragfähigkeit, Abstände und Netzanschluss vor der Ausführung bestätigen."));
    return blocks;
}

std::vector<BlockPtr> shortReportNextStepBlocks(ReportContext& context) {
    const Json& project = context.project();
    const ShortFacts f = shortFacts(context);
    const Json& totals = context.firstYearTotals();
    const Json& economics = jsonAt(project, "economics");
    const Json& ggv = jsonAt(context.result, "ggv");
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Ihr nächster Schritt"));
    blocks.push_back(reportSubheading("So nutzen Sie den Solarstrom"));
    // Text and bar compare solar power with consumption, so they need both own use and a demand
    // above 0.
    if (f.selfUseRelevant && f.demand > 0) {
        blocks.push_back(reportParagraph(context, "Von rund " + formatReportNumber(Json(f.demand)) +
                                                      " kWh Strombedarf im ersten Jahr stammen voraussichtlich " +
                                                      formatReportPercent(Json(f.share)) + " aus der Solaranlage."));
        blocks.push_back(solarShareBar(f.share));
        blocks.push_back(spacerBlock(7));
        BlockPtr own = textBlock("Eigene Sonne\n" + kwh(f.solar), 10, true, kTeal);
        // What the sun does not cover comes from the grid: 8000 kWh of demand less 3000 kWh of
        // solar power leave 5000 kWh. The lower limit prevents a negative amount when the solar
        // value exceeds the demand.
        BlockPtr grid = textBlock("Strom aus dem Netz\n" + kwh(std::max(f.demand - f.solar, 0.0)), 10, false, kDarkBlueGrey);
        grid->textAlign = HAlign::Right;
        // A box takes its half's full width, so the right text ends at the margin.
        BlockPtr right = boxBlock(grid);
        right->contentAlign = {HAlign::Right, VAlign::Top};
        blocks.push_back(rowBlock({own, right}, {ColumnWidth::flex(1), ColumnWidth::flex(1)}));
        blocks.push_back(spacerBlock(12));
    }
    // The rows add up to the generation: what is used, fed in, lost in the
    // storage and curtailed (in a shared supply also what no share took).
    std::vector<std::vector<ReportCell>> rows{{Json("Solarstromerzeugung"), Json(kwh(f.pv))}};
    if (f.selfUseRelevant) rows.push_back({Json("Eigene Sonne"), Json(kwh(f.solar))});
    rows.push_back({Json("Einspeisung ins öffentliche Netz"), Json(kwh(f.feed))});
    const double storageLoss = readNumber(jsonAt(totals, "batteryLoss"));
    // Energies are printed without decimals, so a loss below 0.5 kWh would show up as a row with 0
    // kWh. The curtailment below follows the same rule.
    if (storageLoss >= 0.5) rows.push_back({Json("Speicherverluste"), Json(kwh(storageLoss))});
    // A shared supply has a second curtailed amount in its own record, and the row shows the sum
    // of both.
    const double curtailed =
        readNumber(jsonAt(totals, "curtail")) + (f.shared ? readNumber(jsonAt(ggv, "extraCurtail")) : 0.0);
    if (curtailed >= 0.5) rows.push_back({Json("Abregelung an der Einspeisegrenze"), Json(kwh(curtailed))});
    // Charging the storage from the grid makes the total grid import differ from the grid share
    // beside the bar, which is only demand less solar power. The extra row and the paragraph after
    // the table depend on this one flag, so the figure never appears without its explanation.
    const bool gridCharging = f.selfUseRelevant && !f.shared && readNumber(jsonAt(totals, "gridCharge")) > 0.01;
    if (gridCharging) {
        rows.push_back({Json("Netzbezug einschließlich Speicherladung"), Json(kwh(readNumber(jsonAt(totals, "imp"))))});
    }
    ReportTableOptions options;
    options.fontSize = 10;
    options.alignments[1] = {HAlign::Right, VAlign::Center};
    blocks.push_back(reportTable(context, {Json("Erwartet im ersten Jahr"), Json("Energiemenge")}, rows, options));
    if (gridCharging) {
        blocks.push_back(reportParagraph(context, "Die Grafik zeigt die Versorgung der Verbraucher. Netzstrom kann auch "
                                                  "über den Speicher fließen. Der gesamte Netzbezug enthält zusätzlich "
                                                  "die Speicherladung und deren Verluste."));
    }
    // The price is shown only when the record holds one, which also guards the direct read of the
    // key.
    if (f.shared && isPresent(ggv, "localPriceCt")) {
        blocks.push_back(reportParagraph(context, "Gebäudestrompreis: " + formatReportNumber(ggv["localPriceCt"], 2) +
                                                      " ct/kWh. Der Nutzen der einzelnen Teilnehmer hängt von Verbrauch "
                                                      "und Reststromtarif ab; die Einzelwerte stehen im ausführlichen "
                                                      "Bericht."));
    }
    // The list is built once and then decides the heading, the numbered lines, the count of the
    // rest and the closing advice.
    const std::vector<std::string> checks = shortReportOpenChecks(context);
    blocks.push_back(reportSubheading(checks.empty() ? "Mit dem Fachbetrieb abstimmen" : "Vor der Entscheidung noch klären"));
    // The index starts at 0 and the printed number at 1. With six checks, four are listed and the
    // paragraph below speaks of 2 more.
    for (std::size_t i = 0; i < checks.size() && i < 4; ++i) {
        blocks.push_back(checkLine(context, std::to_string(i + 1) + ". " + checks[i]));
    }
    if (checks.size() > 4) {
        blocks.push_back(reportParagraph(context, std::to_string(checks.size() - 4) +
                                                      " weitere Prüfpunkte stehen in der Planungsprüfung und im "
                                                      "ausführlichen Bericht."));
    }
    if (!checks.empty()) {
        blocks.push_back(reportParagraph(context, "Danach: verbindliches Angebot, Netzanschluss und Ausführung mit dem "
                                                  "Fachbetrieb vereinbaren."));
    } else {
        // With nothing left open, three general steps take the place of the checks. The first
        // names the consumption only when the plant does not sell everything it generates.
        blocks.push_back(reportParagraph(context, std::string(feedsAllGeneration(project)
                                                                  ? "1. Belegung gemeinsam bestätigen."
                                                                  : "1. Belegung und Verbrauch gemeinsam bestätigen.") +
                                                      "\n2. Verbindliches Angebot und Netzanschluss klären.\n3. Montage "
                                                      "und Inbetriebnahme vereinbaren."));
    }
    // Any mode other than `none` brings the warning, since the yearly forecast says nothing about
    // supply during a grid failure.
    if (!textIs(jsonAt(readBackupPowerRequirements(project), "mode"), "none")) {
        blocks.push_back(reportNoteBox(context, "Versorgung bei Netzausfall ist gesondert zu prüfen. Zulässige Verbraucher, "
                                                "Speicherreserve und Lastgrenzen mit dem Fachbetrieb festlegen; die "
                                                "Jahresprognose bestätigt keine Ersatzstromleistung."));
    }
    blocks.push_back(reportSubheading("Worauf die Zahlen beruhen"));
    // Each part has a fallback or drops out: the plan reference, the consumption for plants that
    // sell everything, and the weather source. The full stops between the parts belong to the
    // following part, so dropping one leaves no double stop.
    blocks.push_back(reportParagraph(
        context, (f.planReference.empty() ? std::string("Aktueller gespeicherter Planstand")
                                          : "Berechneter Planstand " + f.planReference) +
                     (feedsAllGeneration(project) ? std::string()
                                                  : std::string(". Verbrauch und Betriebszeiten gemäß Ihren "
                                                                "Projekteingaben")) +
                     ". Wetterquelle: " +
                     (isBlankText(f.weatherSource) ? std::string("noch nicht dokumentiert") : f.weatherSource) +
                     ". Betrachtung: " + reportCellText(jsonAt(economics, "horizon")) + " Jahre."));
    blocks.push_back(reportParagraph(context, "kWp beschreibt die Nennleistung der Solarmodule; kWh beschreibt eine "
                                              "erzeugte, verbrauchte oder gespeicherte Strommenge."));
    // Only what the detailed report of this result holds is promised.
    std::vector<std::string> held{"Annahmen"};
    // The order of the entries is the order in the sentence, so the uncertainty has to be added
    // before the evidence.
    if (isPresent(context.result, "uncertainty")) held.push_back("Ertragsunsicherheit");
    held.push_back("Nachweise");
    if (detailedReportContentsOf(context.result) == DetailedReportContents::PaymentPlan) held.push_back("Zahlungsplan");
    std::string promised = held.front();
    // The last entry is joined with "und", the earlier ones with commas: "Annahmen und Nachweise",
    // or "Annahmen, Ertragsunsicherheit, Nachweise und Zahlungsplan". At least two entries are
    // present, so the "und" always appears.
    for (std::size_t i = 1; i < held.size(); ++i) promised += (i + 1 == held.size() ? " und " : ", ") + held[i];
    blocks.push_back(reportParagraph(context, promised + " finden Sie im ausführlichen Bericht. "
                                                         "Beide Fassungen beruhen auf derselben Berechnung."));
    blocks.push_back(reportSubheading("Ihr Ansprechpartner"));
    // The contact is the installer carried by the project, which the context fills with the
    // company profile current at the start of the build.
    const Json& installer = jsonAt(project, "installer");
    blocks.push_back(reportParagraph(context, joinedParts({reportCellText(jsonAt(installer, "name")),
                                                           reportCellText(jsonAt(installer, "phone")),
                                                           reportCellText(jsonAt(installer, "email"))})));
    return blocks;
}

// The groups share the context of the build, so what one of them derives is there for the next.
// The logo is moved into the first group and is not available afterwards.
void addShortCustomerReport(ReportBuild& build, BlockPtr logo) {
    ReportContext& context = build.context();
    build.addReportPages(shortReportGlanceBlocks(context, std::move(logo)));
    std::vector<BlockPtr> layout = shortReportLayoutBlocks(context);
    // An empty layout group is not handed over, so the report goes straight from the glance to the
    // next step.
    if (!layout.empty()) build.addReportPages(layout);
    build.addReportPages(shortReportNextStepBlocks(context));
}

}  // namespace vantero
