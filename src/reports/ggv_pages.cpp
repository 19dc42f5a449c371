/*
 * Turns the stored result under the "ggv" key into the printed blocks of three report sections:
 * supply and allocation, operator and participants, and assumptions and implementation. Each
 * builder reads the project and the result through the shared context, appends headings,
 * paragraphs, tables and notes in print order, and returns the list; the add functions at the end
 * hand such a list to the report build. The builders pass nothing to each other, but they divide
 * one list: the first entry of the notes is printed with the supply, the others with the
 * implementation. Values that are absent or still open mostly become words or a note instead of an
 * amount.
 */
#include "reports/ggv_pages.hpp"

#include <algorithm>

#include "document/joined_parts.hpp"
#include "reports/page_texts.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_pieces.hpp"

namespace vantero {

namespace {

using Rows = std::vector<std::vector<ReportCell>>;

// Shared-supply amounts keep their cents.
std::string ggvEuro(const Json& value) { return formatReportNumber(value, 2) + " €"; }
// Wraps a computed amount in Json so that sums and products go through the same two-decimal
// formatting as stored values.
std::string ggvEuro(double value) { return ggvEuro(Json(value)); }
std::string kwh(const Json& value) { return formatReportNumber(value) + " kWh"; }

// Hands out a reference, not a copy, so what the builders read through it must not be used after
// the context's result has changed or gone.
const Json& ggvOf(ReportContext& context) { return jsonAt(context.result, "ggv"); }

}  // namespace

// Builds the opening pages: customer, key figures and planning scope first, then how the
// consumption was entered and shared out, and the first-year energy balance.
std::vector<BlockPtr> ggvSupplyBlocks(ReportContext& context) {
    const Json& project = context.project();
    const Json& ggv = ggvOf(context);
    const Json& meta = jsonAt(project, "meta");
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Gemeinschaftliche\nGebäudeversorgung"));
    // The presence check has to come first, because the variant is then indexed directly and not
    // through jsonAt.
    if (isPresent(project, "variant")) {
        blocks.push_back(reportParagraph(context, "Konfiguration: " + reportCellText(jsonAt(project["variant"], "name"))));
    }
    if (isPresent(project, "catalogDraft")) {
        blocks.push_back(reportNoteBox(context, "Kostenstand: Bisheriger Kostenansatz. Der gespeicherte Produktentwurf "
                                                "wurde noch nicht übernommen."));
    }
    const auto text = [&](const char* key) { return reportCellText(jsonAt(meta, key)); };
    // The inner joins make one line of name and project number and one of street and city; the
    // outer join puts a line break between the two.
    blocks.push_back(reportParagraph(context, joinedParts({joinedParts({text("customerName"), text("projectNo")}),
                                                           joinedParts({text("customerStreet"), text("customerCity")})},
                                                          "\n")));
    // The installed power comes from the overall result, while the allocated energy and the unit
    // counts come from the shared-supply part. With 6 of 8 units taking part the last figure reads
    // "6 / 8".
    blocks.push_back(reportKeyFigureRow(
        context, {{formatReportNumber(jsonAt(context.result, "kwp"), 2) + " kWp", "PV-Leistung"},
                  {kwh(jsonAt(ggv, "allocated")), "Gebäudestrom im 1. Jahr"},
                  {formatReportNumber(jsonAt(ggv, "participants")) + " / " + formatReportNumber(jsonAt(ggv, "units")),
                   "Teilnehmende Einheiten"}}));
    // The cover opens with the customer and the supply, not with the planning scope.
    blocks.push_back(reportNoteBox(context, describeElectricianPlanSelection(project)));
    blocks.push_back(reportSectionHeading(context, "Verbrauch und Zuteilung"));
    // Each of the three choices tests for one value and gives the second wording to whatever else
    // is stored, so a new input mode, data quality or allocation kind needs its own branch here.
    // Starting from a std::string lets the literals be joined with +.
    blocks.push_back(reportParagraph(
        context,
        std::string("Eingabe: ") +
            (textIs(jsonAt(ggv, "inputMode"), "building")
                 ? "Gesamtverbrauch des Gebäudes; gleiche Verbräuche je Einheit angenommen"
                 : "Einzelverbräuche der Wohneinheiten") +
            ". Datenherkunft: " +
            (textIs(jsonAt(ggv, "dataQuality"), "estimate") ? "geschätzt / vorläufig" : "Jahresabrechnungen") +
            ". Aufteilung: " +
            (textIs(jsonAt(ggv, "allocation"), "static") ? "statische Anteile, keine Umverteilung ungenutzter Anteile"
                                                         : "dynamisch proportional zum Verbrauch") +
            "."));
    const Json& battery = jsonAt(project, "battery");
    const Json& demand = jsonAt(ggv, "participantDemand");
    const Json& allocated = jsonAt(ggv, "allocated");
    // Grid energy the participants still need: with a demand of 9000 and 3500 allocated it is
    // 5500. If either figure is not a number the result stays null, so no difference is worked out
    // from a missing value.
    const Json rest = demand.is_number() && allocated.is_number() ? Json(readNumber(demand) - readNumber(allocated)) : Json();
    // Results stored before the allocation kept this figure give it from the physical self use.
    const Json& selfUse = jsonAt(context.firstYearTotals(), "selfUse");
    // A stored figure wins. Otherwise it is self use minus allocation, held at zero or above: 4200
    // and 3500 give 700, while 3400 and 3500 give 0 and not -100. Without both numbers it stays
    // null.
    const Json unallocated = jsonAt(ggv, "unallocated").is_number() ? jsonAt(ggv, "unallocated")
                             : selfUse.is_number() && allocated.is_number()
                                 ? Json(std::max(0.0, readNumber(selfUse) - readNumber(allocated)))
                                 : Json();
    // Column numbers count from zero, so numberColumns({1}) picks the figures and leaves the
    // labels in column 0 as text. PV generation is taken from the first-year totals, unlike the
    // demand and the grid feed, which come from the shared-supply result.
    blocks.push_back(reportTable(
        context, {Json("Energiebilanz"), Json("Erstes Jahr")},
        {{Json("Gesamtverbrauch des Gebäudes"), Json(kwh(jsonAt(ggv, "annualBuildingKwh")))},
         {Json("Verbrauch der Teilnehmer"), Json(kwh(demand))},
         {Json("PV-Erzeugung"), Json(kwh(jsonAt(context.firstYearTotals(), "pv")))},
         {Json("Gebäudestrom den Teilnehmern zugeordnet"), Json(kwh(allocated))},
         {Json("Reststrombezug der Teilnehmer"), Json(kwh(rest))},
         // The allocation's view: solar power the building used that no
         // share took counts as fed in (or curtailed at the feed-in limit),
         // so these figures differ from the physical flows of the yield page.
         {Json("Im Gebäude genutzt, keinem Teilnehmer zugeordnet"), Json(kwh(unallocated))},
         {Json("Netzeinspeisung nach Zuteilung"), Json(kwh(jsonAt(ggv, "feed")))},
         {Json("Speicher, nutzbare Planungsgröße"),
          Json(isTrueValue(jsonAt(battery, "enabled")) ? formatReportNumber(jsonAt(battery, "usableKwh"), 2) + " kWh"
                                                       : std::string("Ohne Speicher"))}},
        numberColumns({1})));
    // Only the first note belongs here; ggvImplementationBlocks prints the list from index 1.
    // Change both places together, or a note appears twice or not at all.
    const Json& notes = listOrEmpty(jsonAt(ggv, "notes"));
    if (!notes.empty()) blocks.push_back(reportNoteBox(context, reportCellText(notes[0])));
    return blocks;
}

std::vector<BlockPtr> ggvOperatorBlocks(ReportContext& context) {
    const Json& project = context.project();
    const Json& ggv = ggvOf(context);
    const Json& price = jsonAt(ggv, "localPriceCt");
    // A null price means the tariff is still open. The flag decides the wording of the price line
    // here and of the savings sentence further down, so both agree.
    const bool priceOpen = price.is_null();
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Betreiber und Teilnehmer"));
    for (BlockPtr& line : offerBasisLines(context)) blocks.push_back(std::move(line));
    blocks.push_back(reportParagraph(
        context, std::string("Preisbasis: ") + (isNetBasis(project) ? "netto" : "brutto") + " · Zeitraum: " +
                     reportCellText(jsonAt(context.result, "horizon")) + " Jahre. Gebäudestrompreis: " +
                     (priceOpen ? std::string("offen") : formatReportNumber(price, 2) + " ct/kWh") + "."));
    // Without a financial part the whole table gives way to a note that names the missing inputs,
    // so no row shows an amount that was never calculated.
    if (!isPresent(ggv, "financial")) {
        blocks.push_back(reportNoteBox(
            context, "Betreiberwirtschaftlichkeit noch offen. Vollständige Anlagenpreise bestätigen sowie "
                     "Gebäudestrompreis und jährliche Mess-/Verwaltungskosten ergänzen. Fehlende Preise werden nicht "
                     "als null Euro gerechnet."));
    } else {
        const Json& financial = ggv["financial"];
        const Json& rows = listOrEmpty(jsonAt(financial, "rows"));
        // The empty object stands in when there are no yearly rows, which avoids reading element 0
        // of an empty list. As one branch is a temporary, the conditional yields a new object, a
        // copy of the first row if there is one, and the const reference keeps it alive to the end
        // of this block.
        const Json& first = rows.empty() ? Json::object() : rows[0];
        // Anything but a number here is printed as not paid back within the period; a number is
        // shown in years with one decimal.
        const Json& payback = jsonAt(financial, "paybackYearProject");
        blocks.push_back(reportTable(
            context, {Json("Betreiberwirtschaftlichkeit"), Json("Prognose")},
            {{Json("Investition einschließlich GGV-Einrichtung"), Json(ggvEuro(jsonAt(financial, "investTotal")))},
             {Json("Kapitalwert des Gesamtprojekts"), Json(ggvEuro(jsonAt(financial, "npvProject")))},
             {Json("Amortisation des Gesamtprojekts"),
              Json(payback.is_number() ? formatReportNumber(payback, 1) + " Jahre"
                                       : std::string("Nicht im Betrachtungszeitraum"))},
             {Json("Gebäudestromerlös im ersten Jahr"), Json(ggvEuro(jsonAt(first, "savings")))},
             {Json("Einspeiseerlös im ersten Jahr"), Json(ggvEuro(jsonAt(first, "feedRevenue")))},
             {Json("Betriebskosten im ersten Jahr"), Json(ggvEuro(jsonAt(first, "opex")))}},
            numberColumns({1})));
    }
    blocks.push_back(spacerBlock(16));
    const Json& units = listOrEmpty(jsonAt(ggv, "rows"));
    // Separate meter values allow a table with one line per unit. For any other input mode only
    // the total of the savings is given, since a split between households would rest on an
    // assumption.
    if (textIs(jsonAt(ggv, "inputMode"), "units")) {
        blocks.push_back(reportSectionHeading(context, "Teilnehmende Einheiten"));
        Rows rows;
        for (const Json& unit : units) {
            // Openness is decided per unit here, not by the price flag: a null saving prints
            // "offen" in its own row and leaves the other rows with their figures.
            const Json& savings = jsonAt(unit, "savings");
            rows.push_back({Json(requireReportText(jsonAt(unit, "name"), "name")),
                            Json(formatReportNumber(jsonAt(unit, "annualKwh"))),
                            Json(formatReportNumber(jsonAt(unit, "allocated"))), Json(formatReportNumber(jsonAt(unit, "grid"))),
                            Json(savings.is_null() ? std::string("offen") : formatReportNumber(savings, 2))});
        }
        ReportTableOptions small;
        small.fontSize = 8;
        alignNumberColumns(small, {1, 2, 3, 4});
        blocks.push_back(reportTable(context,
                                     {Json("Einheit"), Json("Verbrauch\nkWh/Jahr"), Json("Gebäude-\nstrom kWh"),
                                      Json("Reststrom\nkWh"), Json("Ersparnis\n€/Jahr")},
                                     rows, small));
    } else {
        double sum = 0;
        // Adds up the units' yearly savings, so 120.50 and 80.25 give 200.75. The sum is printed
        // only when the price is set; with an open price the text says so instead.
        for (const Json& unit : units) sum += readNumber(jsonAt(unit, "savings"));
        blocks.push_back(reportSectionHeading(context, "Teilnehmer zusammen"));
        blocks.push_back(reportParagraph(context, "Jährliche Ersparnis beim Strombezug: " +
                                                      (priceOpen ? std::string("Tarif noch offen") : ggvEuro(sum)) +
                                                      ". Die Verteilung auf einzelne Haushalte ist ohne Einzelwerte "
                                                      "eine Annahme."));
    }
    return blocks;
}

// Builds the closing pages: wallboxes if there are some, the remaining notes, the points still to
// settle, the legal basis with its link, and the planned products.
std::vector<BlockPtr> ggvImplementationBlocks(ReportContext& context) {
    const Json& project = context.project();
    const Json& ggv = ggvOf(context);
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Annahmen und Umsetzung"));
    const Json& wallboxes = listOrEmpty(jsonAt(ggv, "wallboxes"));
    if (!wallboxes.empty()) {
        blocks.push_back(reportSectionHeading(context, "Wallboxen an den teilnehmenden Zählern"));
        Rows rows;
        for (const Json& w : wallboxes) {
            const Json& mode = jsonAt(w, "mode");
            // The share is stored as a fraction and printed as a percentage, so 0.8 becomes 80 %.
            // A dash marks a share that is not a number.
            const Json& share = jsonAt(w, "homeShare");
            rows.push_back({Json(requireReportText(jsonAt(w, "name"), "name")), Json(formatReportNumber(jsonAt(w, "kmPerYear"))),
                            Json(formatReportNumber(jsonAt(w, "kwhPer100km"), 1)),
                            Json(share.is_number() ? formatReportNumber(readNumber(share) * 100.0) + " %" : std::string("–")),
                            Json(textIs(mode, "daytime") ? "10-16 Uhr" : textIs(mode, "evening") ? "18-24 Uhr" : "Gemischt"),
                            Json(formatReportNumber(jsonAt(w, "annualKwh")))});
        }
        ReportTableOptions small;
        small.fontSize = 8;
        // Column 4 is left out because the charging time is text, such as "10-16 Uhr", and not a
        // figure.
        alignNumberColumns(small, {1, 2, 3, 5});
        blocks.push_back(reportTable(context,
                                     {Json("Zähler"), Json("km/Jahr"), Json("kWh/100 km\ninkl. Verluste"), Json("Zu Hause"),
                                      Json("Ladezeit"), Json("kWh/Jahr\nzusätzlich")},
                                     rows, small));
        blocks.push_back(spacerBlock(12));
    }
    const Json& notes = listOrEmpty(jsonAt(ggv, "notes"));
    // Starts at 1 because the supply pages already print entry 0. With no notes or a single one
    // the loop does not run.
    for (std::size_t i = 1; i < notes.size(); ++i) blocks.push_back(reportParagraph(context, reportCellText(notes[i])));
    const Json& checks = listOrEmpty(jsonAt(ggv, "openChecks"));
    // The two branches exclude each other: the note that the points are settled may appear only
    // when not one check is left in the list.
    if (!checks.empty()) {
        blocks.push_back(reportSectionHeading(context, "Noch abzustimmen"));
        for (const Json& check : checks) blocks.push_back(reportParagraph(context, "• " + reportCellText(check)));
    } else {
        blocks.push_back(reportNoteBox(context, "Umsetzungspunkte wurden vom Planenden als geklärt markiert. Dies ist "
                                                "keine rechtliche oder technische Freigabe."));
    }
    blocks.push_back(reportParagraph(context, "Rechtsgrundlage: § 42b EnWG · Quellenprüfung 01.10.2026"));
    // The address is both the visible text and the link target, so it can still be read on a paper
    // copy.
    BlockPtr link = reportParagraph(context, kEnwg42bUri);
    link->linkUri = kEnwg42bUri;
    blocks.push_back(link);
    const Json& items = listOrEmpty(jsonAt(project, "offerItems"));
    if (!items.empty()) {
        blocks.push_back(reportSectionHeading(context, "Geplante Produkte"));
        Rows rows;
        // The last column is the line total, quantity times unit price, and not the unit price: 12
        // pieces at 85.50 give 1026.00.
        for (const Json& item : items) {
            rows.push_back({Json(requireReportText(jsonAt(item, "name"), "name")),
                            Json(formatReportQuantity(jsonAt(item, "quantity"))),
                            Json(ggvEuro(readNumber(jsonAt(item, "quantity")) * readNumber(jsonAt(item, "price"))))});
        }
        ReportTableOptions small;
        small.fontSize = 8;
        alignNumberColumns(small, {1, 2});
        blocks.push_back(reportTable(context, {Json("Artikel"), Json("Menge"), Json("Preis gesamt")}, rows, small));
        blocks.push_back(reportNoteBox(context, "Produktpreise sind Projektkopien. Herstellerfreigaben, "
                                                "Wechselrichter-/Speicherkombination, Nutzkapazität und Messkonzept "
                                                "separat prüfen."));
    }
    return blocks;
}

// The three add functions are the entry points for the report build. Each takes the context from
// the build it also writes to, so the blocks and the pages belong to the same report.
void addGgvSupplySection(ReportBuild& build) { build.addReportPages(ggvSupplyBlocks(build.context())); }
void addGgvOperatorSection(ReportBuild& build) { build.addReportPages(ggvOperatorBlocks(build.context())); }
void addGgvImplementationSection(ReportBuild& build) {
    build.addReportPages(ggvImplementationBlocks(build.context()));
}

}  // namespace vantero
