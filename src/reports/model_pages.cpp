/*
 * Explains in German how the yield figures came about: which weather data, loads, electrical model
 * and shading they rest on. The blocks are built from two sources, the inputs in the project and
 * the computed values in the context's result. Optional parts depend on whether their key is
 * present, and the section functions add a page group only when blocks came back. Several
 * sentences refer to other sections, so texts and conditions have to change together.
 */
#include "reports/model_pages.hpp"

#include "design/electrical_selection.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/module_response.hpp"
#include "engine/energy/price_status.hpp"
#include "reports/page_texts.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_pieces.hpp"
#include "reports/report_theme.hpp"
#include "workspace/workspace_actions.hpp"

namespace vantero {

namespace {

// Used only when the project has neither a weather dataset nor a named source.
constexpr const char* kDefaultWeatherSource = "EU JRC · PVGIS SARAH-2, hinterlegte Monatswerte";

// A subheading within a section. It is a plain text block and does not set the section heading
// mark itself.
BlockPtr inlineSubheading(const std::string& text) {
    BlockPtr b = textBlock(text, 18, true, kDarkBlueGrey);
    b->spaceAbove = 10;
    b->spaceBelow = 10;
    return b;
}

}  // namespace

// The most specific source wins: a stored dataset first, then the location's own source text, then
// the built-in default. A dataset with provider "A" and database "B" gives "A · B".
std::string reportWeatherSourceText(const Json& project) {
    const Json& location = jsonAt(project, "location");
    if (isPresent(location, "weather")) {
        const Json& weather = location["weather"];
        return reportCellText(jsonAt(weather, "provider")) + " · " + reportCellText(jsonAt(weather, "radiationDatabase"));
    }
    if (isPresent(location, "source")) return reportCellText(location["source"]);
    return kDefaultWeatherSource;
}

// Builds one running text from fragments chosen by the project's settings. Each fragment brings
// its own spaces and full stops, so a changed fragment must still fit the end of the one before
// and the start of the one after.
BlockPtr buildModelAndDataBlock(ReportContext& context, const std::string& weatherSource) {
    const Json& project = context.project();
    const Json& result = context.result;
    const Json& weather = jsonAt(jsonAt(project, "location"), "weather");
    const Json& consumption = jsonAt(project, "consumption");
    const bool hasWeather = !weather.is_null();
    // Read once and used twice, for the loss model named in the first sentence and for the
    // inverter sentence near the end, so the two cannot disagree.
    const bool electrical = isElectricalYieldEnabled(project);

    std::string text = "8.760-Stunden-Modell ";
    // Dataset version 2 stands for one historical year, which is named. Any other version, and a
    // project without a dataset, is described as a typical year.
    text += numberIs(jsonAt(weather, "version"), 2) ? "des historischen Basisjahres " + reportCellText(jsonAt(weather, "year"))
                                                     : std::string("eines typischen Jahres");
    text += " ";
    text += hasWeather ? "mit den gespeicherten stündlichen PVGIS-Einstrahlungswerten"
                       : "mit synthetischem Tagesgang aus Monatswerten";
    text += ", Transposition und ";
    text += electrical ? "elektrischer Kennlinienrechnung" : "pauschalen Anlagenverlusten";
    text += ". Strahlungsdaten: " + weatherSource + ". ";
    // A park supplies no loads of its own: no load profile to name.
    const bool park = isGroundParkProject(project);
    if (park) {
    } else if (textIs(jsonAt(consumption, "profile"), "measured")) {
        const Json& measured = jsonAt(consumption, "measured");
        // The year and source describe the imported profile, while the kWh figure is the project's
        // annual consumption to which that profile is scaled.
        text += "Verbrauch: importierter Gesamtlastgang " + reportCellText(jsonAt(measured, "year")) + " (" +
                reportCellText(jsonAt(measured, "source")) + "), auf " + formatReportNumber(jsonAt(consumption, "annualKwh")) +
                " kWh/a skaliert und als 365-Tage-Verlauf wiederverwendet; kein zusätzlicher "
                "Wärmepumpen-/E-Auto-Verbrauch.";
    } else {
        text += "BDEW-Standardlastprofile; Wärmepumpe und Elektroauto als zusätzliche modellierte Lasten.";
    }
    const Json& minutes = jsonAt(jsonAt(result, "year1"), "intervalMinutes");
    // Without a numeric interval in the first year's result the text states hourly steps.
    const std::string interval = minutes.is_number() ? reportCellText(minutes) : std::string("60");
    // The leading space differs on purpose: for a park the text so far ends in ". ", while the
    // load sentences before the other variant end in a bare full stop.
    text += park ? "Die Energiebilanz wird in " + interval + "-Minuten-Intervallen gerechnet. "
                 : " Verbrauch und Speicher werden in " + interval + "-Minuten-Intervallen bilanziert. ";
    const Json& power = jsonAt(jsonAt(result, "calculationModel"), "power");
    // Neither variant ends with a full stop; the next fragment supplies it.
    text += power.is_null() ? std::string("Pauschaler Leistungsansatz") : requireReportText(power, "power");
    // A plant that feeds in everything and has no storage gets no mention of a storage balance.
    text += feedsAllWithoutStorage(context.project()) ? ". Die PV-Erzeugung ist eine Modellrechnung. "
                                            : ". Die PV-Erzeugung und Speicherbilanz sind Modellrechnungen. ";
    // The electrical model is tested first, so a ground park calculated with it gets the string
    // and MPPT text, not the inverter group text.
    if (electrical) {
        text += "Zellnetz, tatsächliche Strings, MPPT-Grenzen und Gerätewirkungsgrade sind in die Jahresrechnung "
                "gekoppelt.";
    } else if (isGroundParkProject(project)) {
        text += "Die AC-Grenze wird je Wechselrichtergruppe gerechnet; Parkverluste und Netzbegrenzung stehen in der "
                "Parkbilanz.";
    } else {
        text += "Die AC-Begrenzung verwendet die gesamte Wechselrichterleistung; einzelne Geräte und MPPT-Kanäle werden "
                "im Ertragsmodell nicht getrennt simuliert.";
    }
    text += " ";
    // The text promises the shading on the following page. siteDataAndShadingBlocks tests the same
    // key, but its section must also be placed directly after this block for the reference to
    // hold.
    text += isPresent(result, "shading") ? "Die zusätzliche geometrische Verschattungsnäherung ist auf der folgenden "
                                           "Seite dokumentiert."
                                         : "Eine lokale Verschattungssimulation ist nicht aktiviert.";
    text += " Leitungsverluste und Schutzkonzepte benötigen eine gesonderte Ausführungsplanung. Künftige Preise und "
            "reale Verbräuche können abweichen. Förderungen und individuelle Steuern sind nicht automatisch "
            "berücksichtigt.";
    // Heading and text share one column block, so a page break cannot leave the heading behind.
    return columnBlock({reportSectionHeading(context, "Modell & Datengrundlagen"), textBlock(text, 9, false, kBlack, 2)},
                       HAlign::Left);
}

// Reports the additional rear-side yield, then the assumptions per area as a table with their
// sources, then the areas calculated without it. The result must hold "bifacial"; otherwise the
// list is empty and addBifacialSection adds nothing.
std::vector<BlockPtr> bifacialBlocks(ReportContext& context) {
    const Json& result = context.result;
    if (!isPresent(result, "bifacial")) return {};
    const Json& bifacial = result["bifacial"];
    const Json& assumptions = listOrEmpty(jsonAt(bifacial, "assumptions"));
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Bifaziale Module · Rückseitenertrag"));
    blocks.push_back(reportParagraph(context, formatReportNumber(jsonAt(bifacial, "rearKwh")) +
                                                  " kWh/Jahr zusätzlicher modellierter Rückseitenertrag (" +
                                                  formatReportPercent(jsonAt(bifacial, "gainFraction")) +
                                                  " gegenüber der verschatteten Vorderseite)."));
    // The yearly gain says nothing about peak currents, hence the reminder that current limits are
    // checked separately.
    blocks.push_back(reportParagraph(
        context, "Vor Wechselrichterbegrenzung und Szenariofaktor. Die Stromgrenzen der Module, Strings und "
                 "Wechselrichter sind unabhängig vom Jahresmehrertrag zu prüfen."));
    // Cells are filled as finished text, so the number columns are named explicitly for the table.
    // Indices start at 0: column 0 is the area name, 1 to 3 are the percentages. Cell order has to
    // match the header below.
    std::vector<std::vector<ReportCell>> rows;
    for (const Json& a : assumptions) {
        rows.push_back({Json(reportCellText(jsonAt(a, "name"))), Json(formatReportPercent(jsonAt(a, "factor"))),
                        Json(formatReportPercent(jsonAt(a, "albedo"))), Json(formatReportPercent(jsonAt(a, "rearLoss")))});
    }
    blocks.push_back(reportTable(
        context, {Json("Fläche"), Json("Bifazialität"), Json("Albedo"), Json("Rückseitenverlust")}, rows,
        numberColumns({1, 2, 3})));
    // One source line per area, led by the same name as its table row so that the two can be
    // matched.
    for (const Json& a : assumptions) {
        blocks.push_back(reportParagraph(context, reportCellText(jsonAt(a, "name")) + ": " + reportCellText(jsonAt(a, "source"))));
    }
    // The rear side is set per area: the areas without it are named, so the
    // table is not read as the whole plant.
    std::string frontOnly;
    for (const Json& surface : listOrEmpty(jsonAt(jsonAt(context.project(), "system"), "surfaces"))) {
        // Only an explicit true counts as enabled; an area without the setting is listed as front
        // side only.
        if (jsonAt(jsonAt(surface, "bifacial"), "enabled") == Json(true)) continue;
        // The separator goes before every name but the first: "Dach", "Garage" becomes "Dach,
        // Garage".
        frontOnly += (frontOnly.empty() ? "" : ", ") + reportCellText(jsonAt(surface, "name"));
    }
    if (!frontOnly.empty()) {
        blocks.push_back(reportParagraph(context, "Ohne Rückseitenertrag gerechnet: " + frontOnly + "."));
    }
    // The limits come from the shading result, not from "bifacial"; the shading section prints the
    // same field as small print.
    blocks.push_back(reportNoteBox(context, reportCellText(jsonAt(jsonAt(result, "shading"), "limits"))));
    return blocks;
}

// Covers two independent parts under one heading: the stored weather dataset and the shading
// comparison. Either can appear alone.
std::vector<BlockPtr> siteDataAndShadingBlocks(ReportContext& context) {
    const Json& project = context.project();
    const Json& result = context.result;
    const Json& location = jsonAt(project, "location");
    const bool hasWeather = isPresent(location, "weather");
    const bool hasShading = isPresent(result, "shading");
    // Must come before the heading is pushed, or a project with neither part would get a page
    // holding only a title.
    if (!hasWeather && !hasShading) return {};

    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Standortdaten & Verschattung"));
    if (hasWeather) {
        const Json& weather = location["weather"];
        blocks.push_back(reportParagraph(context, describeWeatherSource(weather)));
        // The clock named here depends on the contract. For a July value at 12:00 UTC, the market
        // contract's fixed UTC+1 means 13:00, while MEZ/MESZ means 14:00.
        blocks.push_back(reportParagraph(
            context, "Koordinaten: " + formatReportNumber(jsonAt(weather, "lat"), 5) + ", " +
                         formatReportNumber(jsonAt(weather, "lon"), 5) +
                         ". UTC-Stundenwerte, Einstrahlungszeitversatz " +
                         formatReportNumber(jsonAt(weather, "irradianceOffsetHours"), 4) +
                         " h. Zuordnung zu den lokalen Modellstunden mit " +
                         (isGroundParkMarketContract(project) ? "durchgehend MEZ (UTC+1), ohne Sommerzeit" : "MEZ/MESZ") +
                         "; jeder Modelltag hat 24 Stunden. Der Geländehorizont ist in den PVGIS-Daten enthalten."));
        // Source address and checksum let a reader match the report to the exact dataset used.
        BlockPtr small = reportSmallPrint("Originalquelle: " + reportCellText(jsonAt(weather, "sourceUrl")) +
                                          "\nQuellprüfsumme SHA-256: " + reportCellText(jsonAt(weather, "rawSha256")));
        small->spaceBelow = 8;
        blocks.push_back(small);
        // The same version test as in buildModelAndDataBlock; if only one were changed, the report
        // would describe the weather year in two different ways.
        std::string note = numberIs(jsonAt(weather, "version"), 2)
                               ? "Historisches Wetterjahr " + reportCellText(jsonAt(weather, "year")) + " auf 365 Tage normiert"
                               : std::string("Typisches Wetterjahr aus ausgewählten historischen Monaten");
        note += ", keine Wettervorhersage. ";
        // The first match wins, from the most detailed use of temperature and wind to none:
        // electrical cell network, module response profile, flat approach. Only the last one
        // leaves both values without effect on the yield.
        if (isElectricalYieldEnabled(project)) {
            note += "Temperatur und Wind fließen mit den dokumentierten thermischen Parametern in das elektrische "
                    "Zellnetz ein.";
        } else if (hasModuleResponseProfile(jsonAt(project, "system"))) {
            note += "Temperatur und Wind fließen mit den bestätigten Modul-/Montageparametern in die Leistung ein. "
                    "Verbleibende Systemverluste werden separat pauschal angesetzt.";
        } else {
            note += "Temperatur und Wind werden dokumentiert; der pauschale Leistungsansatz bleibt aktiv.";
        }
        blocks.push_back(reportNoteBox(context, note));
    }
    if (hasShading) {
        const Json& shading = result["shading"];
        // With a diagnostic note the shading figures are only a separate optical reference, which
        // the note and the subheading say before any number appears.
        const bool diagnostic = isPresent(shading, "diagnosticNote");
        const bool terrain = isTrueValue(jsonAt(shading, "hasTerrain"));
        if (diagnostic) blocks.push_back(reportParagraph(context, reportCellText(shading["diagnosticNote"])));
        // The diagnostic title outranks the terrain title. With terrain the reference is a flat,
        // unshaded site, so the figure can be negative: a loss fraction of -0.02 means 2 percent
        // more yield.
        blocks.push_back(inlineSubheading(
            diagnostic ? "Separate optische Verschattungsreferenz"
            : terrain  ? "Änderung zur ebenen, unverschatteten Referenz (negativ = Mehrertrag)"
                       : "Geometrischer Verschattungsabschlag"));
        // With trackers a fixed description replaces the stored model text, which is then not read
        // at all.
        blocks.push_back(reportParagraph(
            context,
            formatReportPercent(jsonAt(shading, "lossFraction")) + " vor Wechselrichterbegrenzung. " +
                (isTrueValue(jsonAt(shading, "hasTrackers"))
                     ? std::string("Nord-Süd-Tracker in 5°-Stellungen. 3D-Strahlprüfung · 365 Tage stündlich · 16 "
                                   "Punkte/Modul, Teilschatten 256 · bis 64 Module je Teilfläche · diffuse "
                                   "Himmelsabschattung. Trackerparameter siehe Grundstücksnachweise.")
                     : requireReportText(jsonAt(shading, "model"), "model"))));
        const Json& unshaded = jsonAt(shading, "monthlyUnshaded");
        const Json& shaded = jsonAt(shading, "monthlyShaded");
        // Checks the index against the series length, so a missing or short series passes a null
        // value to the formatter instead of reading past the end.
        const auto month = [](const Json& series, std::size_t m) {
            return formatReportNumber(series.is_array() && m < series.size() ? series[m] : Json());
        };
        std::vector<std::vector<ReportCell>> rows;
        // The table has twelve rows whatever the series hold; with ten values, November and
        // December still get their row.
        for (std::size_t m = 0; m < 12; ++m) {
            rows.push_back({Json(reportMonthNames()[m]), Json(month(unshaded, m)), Json(month(shaded, m))});
        }
        // Needs its own options for the smaller type and tighter rows. The alignment is added to
        // the same object, so it has to be set before the table is built.
        ReportTableOptions options;
        options.fontSize = 8;
        options.verticalPadding = 2.5;
        alignNumberColumns(options, {1, 2});
        // The headings follow the terrain flag like the subheading above: with terrain the first
        // column is a flat reference, not the same site without shading.
        blocks.push_back(reportTable(context,
                                     {Json("Monat"), Json(terrain ? "Ebene Referenz kWh" : "Ohne zusätzliche Verschattung kWh"),
                                      Json(terrain ? "Mit Gelände kWh" : "Mit Verschattung kWh")},
                                     rows, options));
        // Obstacles without a height cast no shadow in the model and only block area, so the
        // reader is told how many there are. A count of zero prints nothing.
        if (readNumber(jsonAt(shading, "ignoredObstacles")) > 0) {
            blocks.push_back(reportNoteBox(context, formatReportNumber(shading["ignoredObstacles"]) +
                                                        " Hindernisse ohne Höhe wurden ausschließlich als Sperrfläche "
                                                        "berücksichtigt."));
        }
        // These monthly values precede scenario factor, manual yield and inverter limit, so their
        // sum need not match the annual yield.
        blocks.push_back(reportParagraph(context, "Die monatlichen Vergleichswerte zeigen die Modellbasis vor "
                                                  "Szenariofaktor, manueller Ertragsvorgabe und Wechselrichterbegrenzung."));
        // Uses the same key that fills the bifacial section, so the text refers to it only when
        // there is something to show there.
        if (isPresent(result, "bifacial")) {
            blocks.push_back(reportParagraph(context, "Dieser Verschattungsvergleich zeigt ausschließlich die Vorderseite. "
                                                      "Der Rückseitenbeitrag ist auf der Bifazialseite separat ausgewiesen."));
        }
        // The order matters for reading the result: 1000 kWh entered by hand and a 5 percent
        // shading reduction give 950 kWh, not 1000.
        if (isTrueValue(jsonAt(shading, "yieldOverrideActive"))) {
            blocks.push_back(reportNoteBox(
                context, "Der manuelle Referenzertrag wird vor dem zusätzlichen geometrischen Abschlag angesetzt. Die "
                         "Tabelle zeigt die Werte vor manueller Skalierung und Szenariofaktor."));
        }
        blocks.push_back(reportSmallPrint(requireReportText(jsonAt(shading, "limits"), "limits")));
    }
    return blocks;
}

// An empty list is dropped here, so a plant without rear-side yield gets no empty page group.
void addBifacialSection(ReportBuild& build) {
    std::vector<BlockPtr> blocks = bifacialBlocks(build.context());
    if (!blocks.empty()) build.addReportPages(blocks);
}

// Skipped when neither weather nor shading supplied blocks.
void addSiteDataAndShadingSection(ReportBuild& build) {
    std::vector<BlockPtr> blocks = siteDataAndShadingBlocks(build.context());
    if (!blocks.empty()) build.addReportPages(blocks);
}

}  // namespace vantero
