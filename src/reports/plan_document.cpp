/*
 * Gathers the state of one electrician plan and builds text sections from it.
 * readPlanDocumentBuild works out model, sheets, planned generation and page frame once; the
 * section functions only read that state, collect blocks and pass them with a title to
 * addPlanSection. The line helpers fix colour and spacing, so the sections deal with content
 * alone. Of the two sections here at most one shows the backup concept, depending on whether a
 * planned record exists.
 */
#include "reports/plan_document.hpp"

#include "reports/document_time.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "electrician_plan/inverter_requirements.hpp"
#include "electrician_plan/planned_generation.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "exports/export_worker.hpp"
#include "single_line/plan_open_points.hpp"
#include "single_line/rooftop_sheets.hpp"

namespace vantero {

// project is kept as a reference, so the caller's Json has to outlive the build.
PlanDocumentBuild::PlanDocumentBuild(const Json& p, SingleLineModel m) : project(p), model(std::move(m)) {}

PlanDocumentBuild readPlanDocumentBuild(const Json& project, Color textColor) {
    // The model comes first because the electrical design, the settings and the sheets are all
    // taken from it.
    PlanDocumentBuild build(project, buildSingleLineModel(project));
    build.electricalDesign = build.model.electricalDesign();
    build.settings = build.model.settings;
    build.sheets = composeSheets(DiagramComposer(build.model));
    build.planned = resolvePlannedGeneration(project);
    // The time is read once. The date printed on the pages is derived from this value below, so
    // the two cannot disagree.
    build.createdMicros = documentTimeMicros();
    build.textColor = textColor;
    const Json& meta = jsonAt(project, "meta");
    // A meta entry that is no object becomes an empty one, so the header and title block find
    // absent values instead of a wrong type.
    build.frame.meta = meta.is_object() ? meta : Json::object();
    build.frame.singleLine = build.settings;
    build.frame.electricalDesign = build.electricalDesign;
    build.frame.buildDate = planDateText(build.createdMicros);
    build.frame.versionText = planVersionText();
    return build;
}

// Marked keepWithNext because the text it announces comes as a separate block.
BlockPtr planHeadingLine(const std::string& text) {
    BlockPtr block = textBlock(text, 15, true, kPlanNavy);
    block->spaceBelow = 10;
    block->keepWithNext = true;
    return block;
}

// Running text takes the colour chosen in readPlanDocumentBuild, while headings and table cells
// keep their fixed colours.
BlockPtr planTextLine(const PlanDocumentBuild& build, const std::string& text, double size) {
    BlockPtr block = textBlock(text, size, false, build.textColor);
    block->spaceBelow = 5;
    return block;
}

BlockPtr planBulletLine(const PlanDocumentBuild& build, const std::string& item, double size) {
    return planTextLine(build, "• " + item, size);
}

// Each row should have as many cells as the header: alignments are set for the header's columns
// only, and nothing here pads or cuts a row.
BlockPtr planTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
    auto table = std::make_shared<Block>();
    table->kind = BlockKind::Table;
    table->headerFill = kPlanNavy;
    table->alternateFill = kPlanRowFill;
    table->cellPadding = Insets::all(5);
    // Head cells are 9 pt bold white on navy, body cells 8 pt black. A body cell has no fill of
    // its own, which leaves the row colour to the table.
    auto cell = [](const std::string& text, bool head) {
        BlockPtr box = boxBlock(textBlock(text, head ? 9 : 8, head, head ? kWhite : kBlack), Insets::all(5),
                                head ? std::optional<Color>(kPlanNavy) : std::nullopt);
        box->contentAlign = {HAlign::Left, VAlign::Top};
        return box;
    };
    for (const std::string& text : header) table->headerCells.push_back(cell(text, true));
    for (std::size_t i = 0; i < header.size(); ++i)
        table->alignments[static_cast<int>(i)] = CellAlign{HAlign::Left, VAlign::Top};
    table->rows.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<BlockPtr> cells;
        for (const std::string& text : row) cells.push_back(cell(text, false));
        table->rows.push_back(std::move(cells));
    }
    return table;
}

// Built on the first call and shared from then on. The titles also serve as search text:
// selectsGridRuleSource looks in them for the rule numbers 4105 and 4110 and for one publisher's
// name, so rewording a title can drop it from the park's list. The last title contains none of
// these and is not picked there.
const std::vector<std::pair<std::string, std::string>>& planRuleSources() {
    // The addresses of the single-line model's own source list.
    static const std::vector<std::pair<std::string, std::string>> sources{
        {"VDE-AR-N 4105:2026-03 · öffentliches Formular F.1 / F.5 / F.9",
         "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-niederspannung"},
        {"VDE-AR-N 4110:2023-09 · Anwendungsbereich / aktueller Stand",
         "https://www.vde.com/de/fnn/arbeitsgebiete/tar/tar-mittelspannung"},
        {"BDEW Muster-TAB Mittelspannung 2026 · Stations- und Schutzdarstellung",
         "https://www.bdew.de/energie/technische-anschlussbedingungen/"},
        {"Westnetz · Wärmepumpenkaskade (Beispiel, keine allgemeine Freigabe)",
         "https://www.westnetz.de/de/technische-anschlussbedingungen.html"},
    };
    return sources;
}

BlockPtr planSourceLine(const PlanDocumentBuild& build, const std::pair<std::string, std::string>& source) {
    return planTextLine(build, source.first + ": " + source.second, 8);
}

// A line is made for each key whether or not the project has a value, so a gap shows as an open
// entry instead of vanishing.
std::vector<BlockPtr> addBackupConceptBlock(const PlanDocumentBuild& build, const std::string& heading) {
    static const std::vector<std::pair<const char*, const char*>> rows{
        {"source", "Herstellerkonzept / Schaltbild mit Dokumentstand"},
        {"device", "Ersatzstrom-/Umschalteinrichtung · Typ und Kennung"},
        {"consumers", "Versorgte Verbraucher und Abgrenzung zum übrigen Verbrauchsabgang"},
        {"protection", "Abgangsschutz / Bemessung / Schutz im Inselbetrieb"},
        {"earthing", "Netzform, Neutralleiter und Erdung gemäß Herstellerkonzept"},
        {"loadLimiting", "Lastbegrenzung / Lastabwurf und betroffene Verbraucher"},
    };
    const Json backup = readBackupConcept(build.project);
    std::vector<BlockPtr> blocks{planHeadingLine(heading)};
    for (const auto& [key, label] : rows)
        blocks.push_back(planTextLine(build, std::string(label) + ": " + textOrOpen(jsonAt(backup, key))));
    return blocks;
}

// Without a planned record the whole section is left out, and addPlanStatusSection takes over the
// backup concept.
void addPlannedWiringSection(PdfDocument& document, const PlanDocumentBuild& build, const std::string& profile) {
    if (!build.planned) return;
    const Json& record = *build.planned;
    std::vector<BlockPtr> blocks;
    blocks.push_back(planHeadingLine(storedFigureText(jsonAt(record, "units"), Figure::Count) + " × " +
                                     textOrOpen(jsonAt(jsonAt(record, "inverter"), "name"))));
    blocks.push_back(planTextLine(build, "Planungsstand: Gerät und Verschaltung festgelegt; technische Freigaben offen. "
                                         "Diese Angaben ersetzen keine bestätigte Stringauslegung oder "
                                         "Ersatzstromprüfung."));
    // Anything but an array gives no string blocks; the heading and the notes around them still
    // appear.
    const Json& strings = jsonAt(record, "strings");
    if (strings.is_array()) {
        for (const Json& s : strings) {
            // Device and tracker are stored counting from 0 and printed counting from 1: device 0
            // with tracker 1 reads "WR 1, MPPT 2".
            const auto count = [&](const char* key) {
                return std::to_string(static_cast<long long>(readNumber(jsonAt(s, key))) + 1);
            };
            blocks.push_back(planHeadingLine("String " + storedValueText(jsonAt(s, "id")) + " · " +
                                             storedFigureText(jsonAt(s, "length"), Figure::Count) + " Module an WR " + count("device") +
                                             ", MPPT " + count("tracker")));
            blocks.push_back(planTextLine(build, "Fläche: " + storedValueText(jsonAt(s, "surface"))));
            std::string numbers;
            const Json& indices = jsonAt(s, "moduleIndices");
            if (indices.is_array()) {
                for (const Json& n : indices) {
                    if (!numbers.empty()) numbers += ", ";
                    // The string record stands in for the roof, since moduleNumberLabel only reads
                    // roofIndex from it. With roofIndex 1 the indices 0, 1, 2 give "2.1, 2.2,
                    // 2.3".
                    numbers += moduleNumberLabel(s, static_cast<int>(readNumber(n)));
                }
            }
            blocks.push_back(planTextLine(build, "Modulnummern: " + numbers));
        }
    }
    blocks.push_back(planTextLine(build, "DC-Trennpfade sind funktional je String dargestellt. Gemeinsame "
                                         "Geräteausführung, tatsächliche Steckverbinder und Schutzorgane sind anhand "
                                         "der Herstellerunterlagen festzulegen. Die Modulnummern beschreiben die "
                                         "Zuordnung, keine festgelegte Kabeltrasse."));
    // Profile "full" leaves the concept out of this section even when backup power is selected.
    if (profile != "full" && isBackupPowerSelected(build.project)) {
        // The returned vector lives until the loop ends and belongs to nobody else, so its
        // pointers can be moved out.
        for (BlockPtr& b : addBackupConceptBlock(build, "Ersatzstrom · Herstellerkonzept und Verbraucherzuordnung"))
            blocks.push_back(std::move(b));
    }
    addPlanSection(document, build.frame, "Geplante Geräte- und Stringzuordnung", blocks);
}

void addPlanStatusSection(PdfDocument& document, const PlanDocumentBuild& build, const std::string& profile) {
    std::vector<BlockPtr> blocks;
    // Only "overview" is told apart here; any other profile name is printed as "Plansatz".
    blocks.push_back(planTextLine(build, "Auswahl: " + std::string(profile == "overview" ? "Übersicht" : "Plansatz") +
                                             " · Programmversion " + build.frame.versionText +
                                             ". Vollständige Betriebsmittel- und Nachweisverzeichnisse über den "
                                             "Export „Vollständige Nachweise“ bereitstellen."));
    // With no open points the section is still added and holds at least the line above.
    for (const std::string& point : listElectricianPlanOpenPoints(build.project))
        blocks.push_back(planBulletLine(build, point));
    // The test for planned is the opposite of the one that opens addPlannedWiringSection, which
    // keeps the concept from being printed twice.
    if (!build.planned && isBackupPowerSelected(build.project)) {
        for (BlockPtr& b : addBackupConceptBlock(build, "Ersatzstrom · Herstellerkonzept und Verbraucherzuordnung"))
            blocks.push_back(std::move(b));
    }
    addPlanSection(document, build.frame, "Planstand und offene Angaben", blocks);
}

}  // namespace vantero
