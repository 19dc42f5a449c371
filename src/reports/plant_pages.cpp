/*
 * Turns a planned PV plant and its computed result into three German report sections: the plant's
 * planning values, the first year's energy month by month, and the grid connection with a
 * comparison of one and three phases. Each section has a builder that reads the shared
 * ReportContext and returns a list of blocks, and a thin add function that hands this list to
 * ReportBuild as pages. Inputs come from the project, computed figures from the result. Small
 * helpers turn JSON values into finished cell text, so the tables hold strings. Parks, storage and
 * feed-in mode decide which rows, columns and figures appear.
 */
#include "reports/plant_pages.hpp"

#include <algorithm>
#include <cctype>

#include "design/electrical_selection.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/planning_predicates.hpp"
#include "engine/electrical/yield_settings.hpp"
#include "engine/energy/ground_park.hpp"
#include "forms/cost_texts.hpp"
#include "forms/date_entry.hpp"
#include "forms/form_field_definitions.hpp"
#include "reports/document_time.hpp"
#include "reports/page_texts.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_pieces.hpp"

namespace vantero {

namespace {

using Rows = std::vector<std::vector<ReportCell>>;

// Both cells are stored as text, so a number has to be formatted with its unit before it gets
// here. Rows appear in the table in the order of the calls.
void addRow(Rows& rows, const std::string& label, const std::string& value) {
    rows.push_back({Json(label), Json(value)});
}

// Works byte by byte. The lambda takes unsigned char because std::toupper is undefined for
// negative values, which the bytes of a UTF-8 umlaut would be where char is signed.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The battery's coupling as its form field names it: "AC · eigener Speicherwechselrichter".
std::string couplingLabel(const Json& project) {
    // The stored value is looked up among the options of the form field, and the label of the
    // first match is returned. Without an option list or a match, the raw value is shown in
    // capitals, so "dc" becomes "DC".
    const Json& coupling = jsonAt(jsonAt(project, "battery"), "coupling");
    if (const auto options = fieldOptionsFor(project, Json::object(), "battery.coupling")) {
        for (const auto& [value, label] : *options)
            if (value == coupling) return label;
    }
    return upper(reportCellText(coupling));
}

// The two halves are decided independently, each by whether its number is above zero. With
// moduleCount 0 and inverterKw 0 the cell reads "Modulanzahl nicht bestimmt / keine AC-Grenze
// vorgegeben"; a known module count with no inverter power changes only the first half.
std::string modulesAndInverter(const Json& system) {
    const Json& count = jsonAt(system, "moduleCount");
    const Json& inverter = jsonAt(system, "inverterKw");
    std::string text = readNumber(count) > 0 ? formatReportNumber(count) + " × " +
                                                   formatReportNumber(jsonAt(system, "modulePowerWp")) + " Wp"
                                             : "Modulanzahl nicht bestimmt";
    text += " / ";
    text += readNumber(inverter) > 0 ? formatReportNumber(inverter, 2) + " kW" : "keine AC-Grenze vorgegeben";
    return text;
}

std::string batteryText(ReportContext& context) {
    const Json& battery = jsonAt(context.project(), "battery");
    // Park storage is asked for first and wins over the project's own battery, whose enabled flag
    // is then not read. Its power is stated at the grid connection point, and neither efficiency
    // nor coupling is given.
    if (const auto park = parkMarketStorage(context)) {
        return formatReportNumber(jsonAt(*park, "usableKwh"), 1) + " kWh Parkspeicher · " +
               formatReportNumber(jsonAt(*park, "powerKw"), 1) + " kW am Netzanschlusspunkt";
    }
    // An entry under "battery" is not enough: its values may be filled in while the storage is
    // switched off, so the flag decides.
    if (isTrueValue(jsonAt(battery, "enabled"))) {
        return formatReportNumber(jsonAt(battery, "usableKwh"), 1) + " kWh nutzbar · " +
               formatReportNumber(jsonAt(battery, "powerKw"), 1) + " kW · " +
               formatReportPercent(jsonAt(battery, "roundTripEff")) + " Wirkungsgrad · " +
               upper(reportCellText(jsonAt(battery, "coupling"))) + "-gekoppelt";
    }
    return "Kein Speicher";
}

std::string storageDegradation(ReportContext& context) {
    // Kept as a named local because value below may refer into it and is still read in the return
    // statement.
    const auto park = parkMarketStorage(context);
    // The park's own rate counts only if it is a number; otherwise the rate of the project's
    // battery is used, even when a park storage exists. The check on park comes first because an
    // empty optional must not be dereferenced.
    const Json& value = park && jsonAt(*park, "annualDegradation").is_number()
                            ? jsonAt(*park, "annualDegradation")
                            : jsonAt(jsonAt(context.project(), "battery"), "annualDegradation");
    // A loss of capacity is a rate: it says what it is lost in.
    return value.is_number() ? formatReportPercent(value) + " pro Jahr" : formatReportPercent(value);
}

// The order of the tests is the precedence: with both unpaidExport and fullFeedIn set, the export
// without payment is named. With neither set, surplus feed-in is the default.
std::string operatingMode(const Json& economics) {
    if (isTrueValue(jsonAt(economics, "unpaidExport"))) return "Überschuss ohne Vergütung (gesamte Laufzeit)";
    if (isTrueValue(jsonAt(economics, "fullFeedIn"))) return "Volleinspeisung";
    return "Überschusseinspeisung";
}

}  // namespace

const std::vector<ReportWebLink>& balconySourceLinks() {
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference. Label and address stay paired in each entry; connectionAndPhaseBlocks turns every
    // entry into a clickable link in this order.
    static const std::vector<ReportWebLink> links = {
        {"Verbraucherzentrale: Zählersaldierung",
         "https://www.verbraucherzentrale.de/wissen/energie/erneuerbare-energien/steckersolar-solarstrom-vom-balkon-direkt-in-die-steckdose-44715"},
        {"Bundesnetzagentur: Steckersolar",
         "https://www.bundesnetzagentur.de/DE/Vportal/Energie/SteckerSolar/start.html"},
        {"VDE FNN: Anschluss",
         "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-niederspannung/erzeugungsanlagen-steckdose"},
    };
    return links;
}

// Builds heading, selection note, table of planning values, table of surfaces and a closing note,
// in that order. It also changes the context by marking the azimuth convention as stated, so
// calling it has an effect beyond the returned blocks.
std::vector<BlockPtr> plantAndConsumptionBlocks(ReportContext& context) {
    const Json& project = context.project();
    const Json& result = context.result;
    const Json& system = jsonAt(project, "system");
    const Json& location = jsonAt(project, "location");
    const Json& consumption = jsonAt(project, "consumption");
    const Json& load = jsonAt(result, "load");
    const bool park = isGroundParkProject(project);

    std::vector<BlockPtr> blocks;
    // A park has no consumption of its own: its page is the plant's alone.
    blocks.push_back(reportSectionHeading(context, park ? "Anlage" : "Anlage und Verbrauch"));
    blocks.push_back(reportNoteBox(context, describeElectricianPlanSelection(project)));

    Rows rows;
    // The presence check has to come before the access with [], which on a const Json does not
    // create a missing key.
    if (isPresent(project, "revisionInfo")) {
        const Json& info = project["revisionInfo"];
        addRow(rows, "Gespeicherter Projektstand", savedStateText(jsonAt(info, "id"), jsonAt(info, "created")));
    }
    // A place at the precision it was given: "51,312 N", not "51,31200 N".
    addRow(rows, "Standort", reportCellText(jsonAt(location, "city")) + " · " +
                                 formatGermanNumberUpTo(jsonAt(location, "lat"), 5) + " N / " +
                                 formatGermanNumberUpTo(jsonAt(location, "lon"), 5) + " O");
    addRow(rows, "Anlagenart", installationTypeLabel(project));
    // The month that was entered, as its field shows it; the stored first day was never typed.
    addRow(rows, "Inbetriebnahme", shownDateEntry(jsonAt(system, "commissioningDate"), DateKind::Month));
    addRow(rows, "Module / AC-Wechselrichter", modulesAndInverter(system));
    // When the electrical yield model is on, losses are computed one by one and the flat
    // percentage does not apply, so a text takes its place. The yearly degradation follows in both
    // cases.
    addRow(rows, "Systemverluste / Degradation",
           (isElectricalYieldEnabled(project) ? std::string("Einzelverluste aus Kennlinien")
                                              : formatReportPercent(jsonAt(system, "losses"))) +
               " / " + formatReportPercent(jsonAt(system, "degradation")) + " pro Jahr");
    // The meter assumption is a building's; a park meters at its grid connection point.
    if (!park) {
        addRow(rows, "Anschluss / Zählerannahme",
               formatReportNumber(jsonAt(system, "phases")) + "-phasig / phasensaldierend");
    }
    addRow(rows, "Ertrag", formatReportNumber(jsonAt(result, "specificYield")) + " kWh/kWp im mittleren Szenario");
    // A park supplies no household or business of its own.
    if (!park) {
        const Json& profileLabel = jsonAt(load, "profileLabel");
        // The label from the computed load is preferred; if it is null, the profile value stored
        // in the project is shown instead.
        addRow(rows, "Haushalt / Betrieb",
               formatReportNumber(jsonAt(consumption, "annualKwh")) + " kWh/a · " +
                   reportCellText(profileLabel.is_null() ? jsonAt(consumption, "profile") : profileLabel));
        addRow(rows, "Wärmepumpe / Elektroauto", formatReportNumber(jsonAt(load, "heatPump")) + " / " +
                                                     formatReportNumber(jsonAt(load, "ev")) + " kWh/a");
    }
    // Both storage rows depend on the same condition, so they appear or vanish together. If the
    // condition lets them through but no storage is enabled, the first row reads "Kein Speicher".
    if (!feedsAllWithoutStorage(context.project())) {
        addRow(rows, "Batteriespeicher", batteryText(context));
        addRow(rows, "Kapazitätsabnahme Speicher", storageDegradation(context));
    }
    if (isPresent(project, "compatibilityStatus")) {
        addRow(rows, "Speicher-Geräteprüfung", reportCellText(jsonAt(project["compatibilityStatus"], "reason")));
    }
    addRow(rows, "Betriebsart", operatingMode(jsonAt(project, "economics")));
    // A park shows the cap from the result in kW, and its feedInLimit flag is not consulted. For
    // other plants that flag chooses between the 60 % text and the statement that no such limit is
    // modelled.
    addRow(rows, "Einspeisebegrenzung",
           park ? formatReportNumber(jsonAt(result, "feedCap"), 2) + " kW am Netzanschlusspunkt"
           : isTrueValue(jsonAt(system, "feedInLimit")) ? std::string("60 % der PV-Leistung am Netzanschluss")
                                                        : std::string("Keine 60-%-Begrenzung im Modell"));
    blocks.push_back(reportTable(context, {Json("Planungsgröße"), Json("Ansatz")}, rows));
    blocks.push_back(spacerBlock(18));

    Rows surfaces;
    const Json& list = jsonAt(system, "surfaces");
    // If the surfaces are missing or not a list, the table below is still added, with its header
    // and no rows.
    if (list.is_array()) {
        for (const Json& surface : list) {
            // A tracked surface has no fixed angles, so words replace tilt and azimuth, and any
            // values stored for them are not printed.
            const bool tracked = isTrueValue(jsonAt(jsonAt(surface, "tracker"), "enabled"));
            surfaces.push_back({Json(reportCellText(jsonAt(surface, "name"))),
                                Json(formatReportNumber(jsonAt(surface, "kwp"), 2)),
                                Json(tracked ? "Nachgeführt" : formatReportNumber(jsonAt(surface, "tilt")) + "°"),
                                Json(tracked ? "N-S-Achse" : formatReportNumber(jsonAt(surface, "azimuth")) + "°")});
        }
    }
    // Column indexes count from zero: 1 to 3 are kWp, tilt and azimuth, while column 0 holds the
    // surface's name.
    blocks.push_back(reportTable(context, {Json(describeSurfaceKind(project)), Json("kWp"), Json("Neigung"), Json("Azimut")},
                                 surfaces, numberColumns({1, 2, 3})));
    blocks.push_back(reportNoteBox(
        context, std::string(kReportAzimuthConvention) +
                     " Die Modulanzahl wird nur aus einer übernommenen Belegung oder bekannten Stückzahlen abgeleitet. "
                     "Bei rein manueller kWp-Eingabe ist sie nicht bestimmt."));
    // Set only after the note with the convention has been added. The flag lives in the shared
    // context, so the order in which sections are built matters to code that reads it.
    context.azimuthConventionStated = true;
    return blocks;
}

// The chart and the table cover the same first year, and the key figures below sum it up from the
// yearly totals, not by adding the table's months.
std::vector<BlockPtr> annualEnergyBlocks(ReportContext& context) {
    const Json& monthly = jsonAt(jsonAt(context.result, "year1"), "monthly");
    const Json& totals = context.firstYearTotals();
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Energie im Jahresverlauf"));
    blocks.push_back(monthlyEnergyChartBlock(context));
    blocks.push_back(spacerBlock(20));
    Rows rows;
    // A missing or short series yields a null value for the month instead of an access past its
    // end. With six entries, months 0 to 5 show numbers and 6 to 11 the formatter's text for null,
    // so the table always keeps twelve rows.
    const auto monthValue = [&](const char* key, std::size_t month) {
        const Json& series = jsonAt(monthly, key);
        return formatReportNumber(series.is_array() && month < series.size() ? series[month] : Json());
    };
    // A park has no consumption column: what it buys is its own losses, in "Netzbezug".
    const bool park = isGroundParkProject(context.project());
    for (std::size_t m = 0; m < 12; ++m) {
        std::vector<ReportCell> row{Json(reportMonthNames()[m]), Json(monthValue("pv", m))};
        // Row, header and number columns each test park on their own and must stay in step. A park
        // has four columns, numbers in 1 to 3; other plants have five, numbers in 1 to 4.
        if (!park) row.push_back(Json(monthValue("load", m)));
        row.push_back(Json(monthValue("imp", m)));
        row.push_back(Json(monthValue("feed", m)));
        rows.push_back(std::move(row));
    }
    std::vector<ReportCell> header{Json("Monat"), Json("PV kWh")};
    if (!park) header.push_back(Json("Verbrauch"));
    header.push_back(Json("Netzbezug"));
    header.push_back(Json("Einspeisung"));
    blocks.push_back(reportTable(context, header, rows, park ? numberColumns({1, 2, 3}) : numberColumns({1, 2, 3, 4})));
    blocks.push_back(spacerBlock(16));
    // A plant that sells all it generates uses none of it: its feed-in stands where the self-consumption would.
    std::vector<std::pair<std::string, std::string>> figures{
        feedsAllGeneration(context.project())
            ? std::pair<std::string, std::string>{formatReportNumber(jsonAt(totals, "feed")) + " kWh",
                                                  "Einspeisung im ersten Jahr"}
            : std::pair<std::string, std::string>{formatReportPercent(jsonAt(totals, "selfConsumptionRate")),
                                                  "Eigenverbrauch inkl. Speicherverlusten"},
        // Named apart from the AC limit's loss ("Durch AC-Grenze nicht genutzt"), which is another thing.
        {formatReportNumber(jsonAt(totals, "curtail")) + " kWh",
         park ? "Abregelung an Einspeisegrenze und Markt im ersten Jahr" : "Abregelung an der Einspeisegrenze im ersten Jahr"}};
    // Uses the same condition as the storage rows of the plant page, so both pages agree on
    // whether storage is mentioned. The row therefore holds two or three figures.
    if (!feedsAllWithoutStorage(context.project())) {
        figures.push_back({formatReportNumber(jsonAt(totals, "batteryLoss")) + " kWh", "Speicherverluste im ersten Jahr"});
    }
    blocks.push_back(reportKeyFigureRow(context, figures));
    return blocks;
}

std::vector<BlockPtr> connectionAndPhaseBlocks(ReportContext& context) {
    const Json& project = context.project();
    const Json& result = context.result;
    const Json& system = jsonAt(project, "system");
    const Json& battery = jsonAt(project, "battery");
    const Json& phases = jsonAt(result, "phaseComparison");
    const bool hasComparison = isPresent(result, "phaseComparison");
    // Without a phase comparison the section exists only for balcony plants. In all other cases
    // the list stays empty, which addConnectionAndPhaseSection takes as the sign to add no page.
    if (!hasComparison && !textIs(jsonAt(system, "installationType"), "balcony")) return {};
    const bool park = isGroundParkProject(project);

    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Anschluss & Phasenvergleich"));
    blocks.push_back(reportParagraph(
        context,
        "Phasensaldierender Zähler: Gleichzeitige Erzeugung und Verbrauch werden über alle drei Phasen verrechnet. "
        "Bei gleicher AC-Leistung, gleichen Kosten und Verlusten ist die Wirtschaftlichkeit ein- und dreiphasig "
        "gleich."));
    Rows rows;
    addRow(rows, "Anlagenart / Einspeisung",
           installationTypeLabel(project) + " / " + formatReportNumber(jsonAt(system, "phases")) + "-phasig");
    addRow(rows, park ? "Summe der Gruppen-AC-Grenzen" : "Gemeinsame PV-AC-Grenze",
           figureWithUnit(jsonAt(system, "inverterKw"), Figure::PowerKw));
    addRow(rows, "Durch AC-Grenze nicht genutzt",
           formatReportNumber(jsonAt(context.firstYearTotals(), "acClipping")) + " kWh im ersten Jahr");
    addRow(rows, "Speicheranbindung", couplingLabel(project));
    const Json& economics = jsonAt(project, "economics");
    // The cases exclude one another from top to bottom: a park names its supply contract, unpaid
    // export states 0 €, and only what remains shows the tariff from the result in ct/kWh.
    addRow(rows, "Vergütung",
           park ? std::string("Stromabnahmevertrag am Netzanschlusspunkt")
           : isTrueValue(jsonAt(economics, "unpaidExport"))
               ? std::string("0 € über die gesamte Laufzeit")
               : formatReportNumber(jsonAt(result, "feedInTariff"), 2) + " ct/kWh in der EEG-Phase");
    blocks.push_back(reportTable(context, {Json("Planungsgröße"), Json("Ansatz")}, rows));

    if (hasComparison) {
        const Json& one = jsonAt(phases, "1");
        const Json& three = jsonAt(phases, "3");
        // Applies the same reader to both variants and formats them with the same decimals, so the
        // two cells of a row stay comparable. The single-phase value comes first, matching the
        // header. The reader is auto because each lambda has its own type.
        const auto pair = [&](const std::string& label, auto read, int decimals) {
            return std::vector<ReportCell>{Json(label), Json(formatReportNumber(read(one), decimals)),
                                           Json(formatReportNumber(read(three), decimals))};
        };
        Rows compare;
        compare.push_back(pair("AC-Leistung kW", [](const Json& v) { return jsonAt(v, "acKw"); }, 2));
        compare.push_back(pair("PV-Investition €", [](const Json& v) { return jsonAt(v, "pvInvest"); }, 2));
        compare.push_back(pair("Nutzbarer Eigenverbrauch kWh/a",
                               [](const Json& v) { return jsonAt(jsonAt(v, "totals"), "selfUse"); }, 0));
        compare.push_back(pair("Durch AC-Grenze nicht genutzt kWh/a",
                               [](const Json& v) { return jsonAt(jsonAt(v, "totals"), "acClipping"); }, 0));
        // Only the net present value depends on prices being available; the entered investment is
        // listed either way.
        if (areReportPricesAvailable(context)) {
            compare.push_back(pair("Kapitalwert €", [](const Json& v) { return jsonAt(jsonAt(v, "econ"), "npv"); }, 0));
        }
        blocks.push_back(reportSectionHeading(context, "Leistung und Kosten · mittleres Szenario"));
        blocks.push_back(reportTable(context, {Json("Größe"), Json("Einphasig"), Json("Dreiphasig")}, compare,
                                     numberColumns({1, 2})));
        blocks.push_back(reportParagraph(
            context,
            "Identische Flächen, Lasten, Speicher und laufende Kosten. Unterschiede entstehen durch die eingegebenen "
            "AC-Leistungen und Investitionen. Der Vergleich bestätigt keine Gerätefreigabe oder zulässige Schieflast."));
    }
    // Both tests are needed, since a switched-off battery can still have "dc" stored as its
    // coupling.
    if (isTrueValue(jsonAt(battery, "enabled")) && textIs(jsonAt(battery, "coupling"), "dc")) {
        blocks.push_back(reportParagraph(context, describeDcBatteryModel(project)));
    }
    blocks.push_back(reportParagraph(
        context,
        "Intervallmodell mit saldierter Eigenverbrauchsregelung. Kurzzeitige Lastspitzen, Regelverzögerungen und "
        "einzelne Phasen werden nicht aufgelöst. Standby-Verbrauch nur bei ausdrücklich aktivierten Geräte- oder "
        "Parkmodellen. Gerade bei Balkonanlagen kann der Eigenverbrauch dadurch höher ausfallen als im realen "
        "Betrieb. Zählersaldierung vor Ort prüfen."));
    for (const std::string& note : balconyPlantNotes(project)) blocks.push_back(reportParagraph(context, note));
    blocks.push_back(reportParagraph(context, "Quellen, geprüft am 01.10.2026 (anklickbar):"));
    std::vector<BlockPtr> links;
    // The links are collected in their own list, so they end up in one wrapping block instead of
    // one block per link.
    for (const ReportWebLink& link : balconySourceLinks()) links.push_back(reportLink(link.label, link.uri));
    blocks.push_back(wrapBlock(std::move(links), 12, 4));
    return blocks;
}

void addPlantAndConsumptionSection(ReportBuild& build) {
    build.addReportPages(plantAndConsumptionBlocks(build.context()));
}

void addAnnualEnergySection(ReportBuild& build) { build.addReportPages(annualEnergyBlocks(build.context())); }

void addConnectionAndPhaseSection(ReportBuild& build) {
    std::vector<BlockPtr> blocks = connectionAndPhaseBlocks(build.context());
    // An empty list means the section does not apply. The other two builders always return at
    // least a heading, so their add functions need no such check.
    if (!blocks.empty()) build.addReportPages(blocks);
}

}  // namespace vantero
