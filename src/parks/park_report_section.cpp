/*
 * Turns a ground park's stored data into the ordered page blocks of one report section: contract
 * table, overview drawing, one part per inverter group, stations, cables, energy balance, yearly
 * payments and the model notes. The builder first indexes stations and cables by id and collects
 * the cable ids the park refers to, because the later parts print names where the records hold
 * ids. Each part then appends to one shared block list, so the order of calls is the order on the
 * page. Missing names and links become fixed German wording such as "Leitung offen" instead of
 * stopping the report. The energy and payment parts appear only when the caller supplies their
 * results.
 */
#include "parks/park_report_section.hpp"

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "design/cable_kind_text.hpp"
#include "design/cable_run.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "engine/energy/price_status.hpp"
#include "parks/park_infrastructure.hpp"
#include "reports/pdf_images.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "engine/energy/ground_park.hpp"
#include "reports/report_pieces.hpp"
#include "reports/report_theme.hpp"
#include "results/park_result_texts.hpp"
#include "single_line/rooftop_sheets.hpp"

namespace vantero {

namespace {

// Gives every loop here an array to walk: a missing, null or otherwise typed value yields the
// empty list and the loop runs zero times. That list is static because a reference to it is
// returned and must outlive the call.
const Json& listAt(const Json& object, std::string_view key) {
    static const Json kEmpty = Json::array();
    const Json& list = jsonAt(object, key);
    return list.is_array() ? list : kEmpty;
}

// The stored value as it stands: texts as they are, numbers as their plain
// JSON number text (decimal point, no grouping).
std::string plain(const Json& value) { return reportCellText(value); }

// A stored figure as a person reads it: a number of its kind, a text as it
// stands, null as "offen".
std::string figureOrOpen(const Json& value, Figure kind) {
    if (value.is_number()) return figureText(value, kind);
    return value.is_null() ? std::string("offen") : plain(value);
}

// A stored figure written whole and grouped ("20.000"), null as "offen".
std::string wholeOrOpen(const Json& value) {
    if (value.is_number()) return formatGermanNumber(value, 0);
    return value.is_null() ? std::string("offen") : plain(value);
}

// A name of blanks counts as no name, so the lookups below fall back to their fixed wording
// instead of printing an empty spot. The type test has to come first, since get_ref reads the
// value as a string.
bool hasName(const Json& record) {
    const Json& name = jsonAt(record, "name");
    return name.is_string() && !isBlankText(name.get_ref<const std::string&>());
}

// keepWithNext ties the heading to the block added after it, so the content it announces should be
// added directly afterwards.
BlockPtr subHeading(const std::string& text) {
    BlockPtr b = textBlock(text, 14, true, kDarkBlueGrey);
    b->spaceAbove = 10;
    b->spaceBelow = 6;
    b->keepWithNext = true;
    return b;
}

// Column positions count from 0: {1, 2, 3} marks the second to fourth columns as numbers and
// leaves the first as text.
ReportTableOptions tableText(double size, std::initializer_list<int> numberColumnsAt = {}) {
    ReportTableOptions options = numberColumns(numberColumnsAt);
    options.fontSize = size;
    return options;
}

// The first sheet of the list (for a park the overview P1) as a vector drawing 275 pt high at most, fitted
// into the text width and centred.
BlockPtr overviewDrawing(const Json& project) {
    // front() relies on the sheet builder returning at least one sheet. An error thrown while
    // building the sheets is not caught here and ends the whole section.
    const std::vector<DiagramSheet> sheets = buildSingleLineSheets(project);
    const DiagramSheet& sheet = sheets.front();
    BlockPtr drawing = imageBlock(ownSvgImage(sheet.svg(), sheet.width(), sheet.height()), 0, 275);
    drawing->fitWidth = true;
    return columnBlock({drawing}, HAlign::Center);
}

// Pairs a key of the year totals with its printed label. The order here is the row order in the
// energy table, and the rows are used for market contracts only.
constexpr std::pair<const char*, const char*> kMarketRows[] = {
    {"parkMarketCurtail", "Davon preisbedingte Abregelung"},
    {"parkStorageCharge", "PV-Ladung am Speicheranschluss"},
    {"parkStorageDischarge", "Speicherentladung am Anschluss"},
    {"parkStorageLoss", "Speicherverluste inkl. Kapazitätsabbau"},
    {"parkStorageAuxLoad", "Speicherhilfsverbrauch"},
    {"parkStorageDelta", "Änderung gespeicherter Energie"},
};

// Printed for market contracts. The 8,760 hours are 365 × 24, which is why the text excludes the
// leap day; it has to be kept in step with the calculation it describes.
constexpr const char* kMarketModelText =
    "8.760 aufeinanderfolgende Stunden in MEZ (UTC+1), ohne Sommerzeit und Schalttag. Preise und Fahrplangrenzen des "
    "Referenzjahrs werden jährlich wiederholt. Keine Viertelstundenabrechnung, Marktprämie oder Erlösoptimierung. "
    "Einspeisung unter der Preisgrenze wird abgeregelt. Speicher lädt ausschließlich aus PV am Netzanschlusspunkt: bei "
    "niedrigen Preisen oder sonst abgeregeltem Überschuss; Entladung oberhalb der Entladepreisgrenze. Keine "
    "gleichzeitige Ladung und Entladung. Wirkungsgrad einschließlich Umrichter und Speicheranschluss. Anfangsladung "
    "null; Restladung wird ins Folgejahr übertragen und am Projektende nicht vergütet.";

// The counterpart for every park that is not on a market contract; build prints exactly one of the
// two texts.
constexpr const char* kFixedPriceModelText =
    "Festpreis für die tatsächlich eingespeiste Energie am Netzanschlusspunkt, volle Betriebsjahre "
    "ab Inbetriebnahme. Danach gilt der ausdrücklich erfasste Folgepreis. Keine zusätzliche EEG-Vergütung oder "
    "pauschale Negativpreisabzüge. Vermarktungsentgelt je eingespeister kWh gilt über den gesamten "
    "Betrachtungszeitraum. Rückbauzahlung am Ende des Betrachtungszeitraums, ohne Restwert.";

// Serves one report: it keeps references and pointers into the project instead of copies, so the
// project must stay alive and unchanged until build has returned. build hands its block list away,
// so a second section needs a new builder.
class SectionBuilder {
public:
    // design_ is bound either to the project's own design or to the shared default, so the
    // remaining code need not ask whether a design exists. The lookup tables must be complete
    // before build runs, because group and station texts resolve names through them.
    SectionBuilder(const Json& project, ReportContext& context)
        : project_(project),
          context_(context),
          park_(jsonAt(project, "groundPark")),
          design_(jsonAt(project, "electricalDesign").is_object() ? jsonAt(project, "electricalDesign")
                                                                  : defaultDesign()) {
        // Stations without a usable name are left out, so a group linked to one reads
        // "NS-Sammelpunkt", just as with an unknown id. If two named stations share an id, emplace
        // keeps the first.
        for (const Json& station : listAt(park_, "stations")) {
            const Json& id = jsonAt(station, "id");
            if (id.is_string() && hasName(station)) stationNames_.emplace(id.get<std::string>(), plain(jsonAt(station, "name")));
        }
        // Stores the address of the record inside the design's cable list, not a copy. A repeated
        // id keeps the first cable for name lookups.
        for (const Json& cable : listAt(design_, "cables")) {
            const Json& id = jsonAt(cable, "id");
            if (id.is_string()) cables_.emplace(id.get<std::string>(), &cable);
        }
        // A park refers to cables in three places: the collector, each group's AC line and each
        // station's outgoing line. The set absorbs repeats, so a line shared by two groups is held
        // once. A new kind of cable link has to be added here, or its cable stays out of the cable
        // table.
        addCableId(jsonAt(park_, "collectorCableId"));
        for (const Json& block : listAt(park_, "blocks")) addCableId(jsonAt(block, "acCableId"));
        for (const Json& station : listAt(park_, "stations")) addCableId(jsonAt(station, "mvCableId"));
    }

    // Either pointer may be null, which drops the matching part. The payment table also needs the
    // economics to say they are available, so a calculation without a result leaves no empty
    // table.
    std::vector<BlockPtr> build(const Json* totals, const Json* economics) {
        add(reportSectionHeading(context_, "Elektrische Infrastruktur & Vermarktung"));
        add(reportNoteBox(context_, "Vorplanung am Netzanschlusspunkt. Anschlussauskunft, Vertrag und Quellen sind "
                                    "Projekteingaben. Stringspannungen, MPPT-Ströme, Kabelbelastbarkeit, Schaltanlage, "
                                    "Schutz, Erdung und Netzfreigabe separat nachweisen."));
        std::vector<std::vector<ReportCell>> contractRows;
        for (const ParkRow& row : summarizeParkGridAndContract(project_)) {
            contractRows.push_back({Json(row.first), Json(row.second)});
        }
        add(reportTable(context_, {Json("Anschluss / Vertrag / zusätzliche Kosten"), Json("Eingabe")}, contractRows,
                        tableText(8)));
        // Heading and drawing should stay on one page: 10 above, 14 of text, 6 below and up to 275
        // of drawing make 305 before line spacing, which the 320 covers.
        add(pageGuardBlock(320));
        add(subHeading("DC-/AC-Struktur · radiales Sammelnetz"));
        add(overviewDrawing(project_));
        body("Detailblätter für Netzanschluss, Schutz, Trafostationen und Erzeugungsgruppen stehen im optionalen "
             "einpoligen Schaltplan zur Verfügung.");
        // The chain describes the radial structure in general words; only the collector cable and
        // the reference point at its end come from the project.
        body("Teilflächen / Strings > Wechselrichtergruppe > Gruppenleitung > Trafostation (MS) > MS-Abgang > "
             "Sammelpunkt > " +
             cableName(jsonAt(park_, "collectorCableId")) + " > " + plain(jsonAt(design_, "referencePoint")));
        for (const Json& block : listAt(park_, "blocks")) inverterGroup(block);
        stations();
        cableTable();
        if (totals) energyBalance(*totals);
        if (economics && textIsTrue(jsonAt(*economics, "available"))) contractAndCosts(*economics);
        add(subHeading("Modellabgrenzung"));
        body(describeParkLossModel(project_));
        body(isGroundParkMarketContract(project_) ? kMarketModelText : kFixedPriceModelText);
        std::string note =
            "Die pauschalen Anlagenverluste und ein spezifischer Ertragsvorgabewert gelten vor den zusätzlichen "
            "Parkverlusten. Doppelerfassungen von Verlusten und Kosten vermeiden.";
        // The storage sentence is left out for a park that feeds everything in without storage,
        // where it would describe equipment that is not there.
        if (!feedsAllWithoutStorage(project_)) {
            note += " Speicheranschlussdaten umfassen dessen gesamten Umrichter-/Trafozweig am Netzanschlusspunkt.";
        }
        add(reportNoteBox(context_, note));
        // Each finding of the infrastructure check gets its own paragraph after the note box.
        // Findings do not stop the report, and an empty list adds nothing.
        for (const std::string& issue : checkParkElectricalInfrastructure(project_)) body(issue);
        // blocks_ is a member, so a plain return would copy the list; the move hands it over and
        // leaves the builder used up.
        return std::move(blocks_);
    }

private:
    // design_ is a reference, so the default needs a lifetime beyond the constructor. The static
    // is built once, at first use, and shared by later builders.
    static const Json& defaultDesign() {
        static const Json kDesign = defaultElectricalDesign();
        return kDesign;
    }
    // Only a JSON boolean true counts; a missing value, null, the number 1 or the text "true" all
    // read as false.
    static bool textIsTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

    void add(BlockPtr block) { blocks_.push_back(std::move(block)); }
    void body(const std::string& text) { add(reportParagraph(context_, text)); }

    // A link that is null or missing is not a string and is passed over, so an unassigned line
    // leaves no entry.
    void addCableId(const Json& id) {
        if (id.is_string()) parkCableIds_.insert(id.get<std::string>());
    }

    // Three cases end in "Leitung offen": no id text, an id no cable carries, and a cable whose
    // name is blank. Because the type is tested first, callers can pass the stored link unchecked.
    std::string cableName(const Json& id) const {
        if (!id.is_string()) return "Leitung offen";
        const auto found = cables_.find(id.get<std::string>());
        if (found == cables_.end() || !hasName(*found->second)) return "Leitung offen";
        return plain(jsonAt(*found->second, "name"));
    }

    // A group with no resolvable station is described as ending at "NS-Sammelpunkt". The map holds
    // named stations only, so no further name test is needed here.
    std::string stationName(const Json& id) const {
        if (!id.is_string()) return "NS-Sammelpunkt";
        const auto found = stationNames_.find(id.get<std::string>());
        return found == stationNames_.end() ? std::string("NS-Sammelpunkt") : found->second;
    }

    // The position is an index from 0 into the surfaces of the system. With three surfaces, 2
    // gives the third, while 3, -1 and 1.5 give "Teilfläche fehlt". The tests must stand before
    // the cast, since a negative or fractional value would otherwise turn into a wrong index.
    std::string surfaceName(const Json& position) const {
        const Json& surfaces = listAt(jsonAt(project_, "system"), "surfaces");
        if (position.is_number()) {
            const double p = readNumber(position);
            if (p >= 0 && p == std::floor(p) && p < static_cast<double>(surfaces.size())) {
                return plain(jsonAt(surfaces[static_cast<std::size_t>(p)], "name"));
            }
        }
        return "Teilfläche fehlt";
    }

    void inverterGroup(const Json& block) {
        add(subHeading(plain(jsonAt(block, "name")) + " · " + figureOrOpen(jsonAt(block, "units"), Figure::Count) + " × " +
                       plain(jsonAt(block, "model"))));
        // The loss is stored as a fraction and printed in percent with one decimal: 0.015 becomes
        // 1.5 %. Null is kept apart from 0, because an open entry must not read as a line without
        // losses.
        const Json& dcLoss = jsonAt(block, "dcLoss");
        const std::string loss =
            dcLoss.is_null() ? std::string("offen") : formatReportNumber(readNumber(dcLoss) * 100, 1) + " %";
        body(figureOrOpen(jsonAt(block, "unitAcKw"), Figure::PowerKw) + " kW AC je Gerät; DC-Leitungsverlust " + loss + ". " +
             cableName(jsonAt(block, "acCableId")) + " > " + stationName(jsonAt(block, "stationId")) +
             ". Quelle: " + plain(jsonAt(block, "source")));
        std::vector<std::vector<ReportCell>> rows;
        for (const Json& allocation : listAt(block, "allocations")) {
            const Json& strings = jsonAt(allocation, "strings");
            const Json& perString = jsonAt(allocation, "modulesPerString");
            // The total is truncated after multiplying, not per factor: 3.5 strings of 21 modules
            // are 73.5 and print as 73, whereas truncating first would give 63. A product that is
            // not finite shows 0, as converting it to an integer is undefined.
            const double product = readNumber(strings) * readNumber(perString);
            const long long modules = std::isfinite(product) ? static_cast<long long>(std::trunc(product)) : 0;
            // The counts as stored, so a part string the check reports reads "3,5", not "4".
            const auto stored = [](const Json& v) { return v.is_number() ? formatGermanNumberUpTo(v, 3) : plain(v); };
            rows.push_back({Json(surfaceName(jsonAt(allocation, "surface"))), Json(stored(strings)),
                            Json(stored(perString)), Json(figureText(static_cast<double>(modules), Figure::Count))});
        }
        add(reportTable(context_,
                        {Json("Elektrische Teilfläche"), Json("Strings"), Json("Module/String"), Json("Module gesamt")},
                        rows, tableText(8, {1, 2, 3})));
    }

    // Returning before the heading keeps a park without stations from showing a heading with
    // nothing below it.
    void stations() {
        const Json& list = listAt(park_, "stations");
        if (list.empty()) return;
        add(pageGuardBlock(100));
        add(subHeading("Trafostationen"));
        for (const Json& s : list) {
            body(plain(jsonAt(s, "name")) + " · " + plain(jsonAt(s, "model")) + " · " +
                 figureOrOpen(jsonAt(s, "ratedKva"), Figure::ApparentPowerKva) + " kVA · cos φ " +
                 figureOrOpen(jsonAt(s, "powerFactor"), Figure::Ratio) + "\nP0 " +
                 figureOrOpen(jsonAt(s, "noLoadKw"), Figure::PowerKw) + " kW; Pk " +
                 figureOrOpen(jsonAt(s, "loadLossKw"), Figure::PowerKw) + " kW bei Nennlast. Abgang: " +
                 cableName(jsonAt(s, "mvCableId")) + ". Quelle: " + plain(jsonAt(s, "source")));
        }
    }

    // Unlike the stations part, heading and table are added even when no cable matches.
    void cableTable() {
        add(pageGuardBlock(150));
        add(subHeading("Zugeordnete Kabeltrassen"));
        std::vector<std::vector<ReportCell>> rows;
        // In the order of the cable list, each entry once as it stands there.
        for (const Json& cable : listAt(design_, "cables")) {
            const Json& id = jsonAt(cable, "id");
            // The filter stands before the evaluation, so a cable of the design that the park does
            // not use cannot end the report with its error.
            if (!id.is_string() || !parkCableIds_.contains(id.get<std::string>())) continue;
            // A laying segment still without current or voltage shows "–" as length.
            const Json run = evaluateCableRunOrOpen(cable);
            const Json& route = jsonAt(cable, "route");
            // With no route points the length is one the user entered; with them it belongs to a
            // drawn 3D route, and the cable's source is printed beneath.
            const bool recorded = !route.is_array() || route.empty();
            // Name and ends share a cell, as do voltage and conductor. The length is taken from
            // the evaluated run and not from the stored cable, since the column promises it
            // including the allowance.
            rows.push_back({
                Json(cableName(id) + "\n" + plain(jsonAt(cable, "from")) + " > " + plain(jsonAt(cable, "to"))),
                Json(wholeOrOpen(jsonAt(cable, "voltage")) + " V\n" + conductorMaterialText(jsonAt(cable, "material")) + " " +
                     figureOrOpen(jsonAt(cable, "section"), Figure::CrossSection) + " mm²"),
                Json(formatReportNumber(jsonAt(run, "length"), 2) + " m"),
                Json(recorded ? std::string("Erfasste Länge") : "3D-Trasse\n" + plain(jsonAt(cable, "source"))),
            });
        }
        add(reportTable(context_,
                        {Json("Leitung"), Json("Spannung / Leiter"), Json("Länge inkl. Zuschlag"), Json("Herkunft")}, rows,
                        tableText(8, {2})));
    }

    void energyBalance(const Json& totals) {
        add(subHeading("Energiebilanz · erstes Jahr, mittleres Szenario"));
        std::vector<std::vector<ReportCell>> rows;
        // The loss steps supply both the keys and the labels for this project, so which rows
        // appear and in what order is decided there.
        for (const auto& [key, label] : labelParkLossSteps(project_)) {
            rows.push_back({Json(label), Json(formatReportNumber(jsonAt(totals, key), 2))});
        }
        // The market rows partly repeat energy already contained in the rows above, so the column
        // must not be summed; the closing text tells the reader so. The last row is a charge level
        // at the end of the year, not a flow over it.
        if (isGroundParkMarketContract(project_)) {
            for (const auto& [key, label] : kMarketRows) {
                rows.push_back({Json(label), Json(formatReportNumber(jsonAt(totals, key), 2))});
            }
            rows.push_back({Json("Restladung am Jahresende"), Json(formatReportNumber(jsonAt(totals, "parkStorageEndSoc"), 2))});
        }
        add(reportTable(context_, {Json("Energiestrom"), Json("kWh")}, rows, tableText(9, {1})));
        // Without storage the storage terms are zero and are not named.
        if (feedsAllWithoutStorage(project_)) {
            body("PV vor Parkverlusten + Park-Netzbezug = Netzeinspeisung + sämtliche Verluste und Begrenzungen.");
        } else {
            body("PV vor Parkverlusten + Park-Netzbezug = Netzeinspeisung + sämtliche Verluste und Begrenzungen + "
                 "Speicherhilfsverbrauch + Änderung gespeicherter Energie. Ladung/Entladung und preisbedingte "
                 "Abregelung sind Teilmengen, nicht nochmals addieren.");
        }
    }

    // Prints one table row per year of the economics, without recalculating anything.
    void contractAndCosts(const Json& economics) {
        add(pageGuardBlock(300));
        add(subHeading("Vertrag und Parkkosten in der Zahlungsbilanz"));
        std::vector<std::vector<ReportCell>> rows;
        for (const Json& row : listAt(economics, "rows")) {
            std::vector<ReportCell> cells{Json(formatReportNumber(jsonAt(row, "year"), 0))};
            // These keys must stay in the order of the column titles below; swapping two would put
            // figures under the wrong title with no error. The year leads the row, without
            // decimals.
            for (const char* key : {"contractTariffCt", "feedRevenue", "marketingFee", "parkImportCost", "decommissioning"}) {
                cells.push_back(Json(formatReportNumber(jsonAt(row, key), 2)));
            }
            rows.push_back(std::move(cells));
        }
        add(reportTable(context_,
                        {Json("Jahr"), Json("Preis ct/kWh"), Json("Erlös vor Entgelt €"), Json("Entgelt variabel €"),
                         Json("Parkbezug €"), Json("Rückbau €")},
                        rows, tableText(7, {0, 1, 2, 3, 4, 5})));
        body("Die zusätzlichen festen Parkkosten sind in den jährlichen Betriebskosten enthalten; Anschlusskosten in der "
             "Gesamtinvestition. Variable Entgelte und Parkbezug sind ebenfalls Betriebskosten. Rückbau ist eine Zahlung "
             "am Betrachtungsende. Alle Werte verwenden die gewählte Netto-/Bruttobasis.");
    }

    const Json& project_;
    ReportContext& context_;
    // The next two refer into the project, or to the static default design; they are never copies.
    const Json& park_;
    const Json& design_;
    std::map<std::string, std::string> stationNames_;
    // Points into the cable list of design_, so that list must not change while the builder lives.
    std::map<std::string, const Json*> cables_;
    std::set<std::string> parkCableIds_;
    std::vector<BlockPtr> blocks_;
};

}  // namespace

// A fresh builder per call keeps one report's blocks and lookups out of the next. The pointers are
// passed on unchecked because build tests both before use.
std::vector<BlockPtr> buildParkInfrastructureReportSection(const Json& project, ReportContext& context,
                                                           const Json* firstYearTotals, const Json* mainEconomics) {
    return SectionBuilder(project, context).build(firstYearTotals, mainEconomics);
}

}  // namespace vantero
