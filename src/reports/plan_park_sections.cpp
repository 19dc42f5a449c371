// The text sections of a ground-mounted park in the full plan: sheet index,
// equipment list and the grid connection with its open points.
#include "electrician_plan/single_line_builders.hpp"
#include "reports/plan_document.hpp"
#include "single_line/metering_stamp.hpp"
#include "single_line/model_predicates.hpp"
#include "single_line/plan_open_points.hpp"

namespace vantero {

namespace {

// The table lists the sheets in the order of build.sheets. The reading guide below it is fixed
// text and does not depend on which sheets exist.
void addSheetIndex(PdfDocument& document, const PlanDocumentBuild& build) {
    std::vector<std::vector<std::string>> rows;
    for (const DiagramSheet& sheet : build.sheets) rows.push_back({sheet.id(), sheet.title()});
    std::vector<BlockPtr> blocks{planTable({"Blatt", "Inhalt"}, rows), spacerBlock(16),
                                 planHeadingLine("So lesen Sie den Plan")};
    // Each entry is one paragraph. Adjacent literals join into one, so only the commas separate
    // the entries; a lost comma would merge two paragraphs without a compiler error.
    for (const char* line : {
             "P1 zeigt das radiale Sammelnetz mit zusammengefassten Schutzgeräten. N1 zeigt Übergabe und "
             "Hauptmessung; T-Blätter die einzelnen Trafostationen, E-Blätter die DC-/AC-Gruppen. Gleiche "
             "Kennungen und Blattverweise bezeichnen dasselbe Betriebsmittel.",
             "Durchgezogen: Leistungsleitung. Kurz gestrichelt: Messsignal. Lang gestrichelt: Auslösung. "
             "Punktiert: Regelung. Strichpunkt: Schutz-Hilfsenergie. R-Blätter sind Funktionsverbindungen, kein "
             "Klemmenplan. PE-Blätter ordnen Erdungsschalter ihren Zweigen zu.",
             "F: Sicherung · Q: Schaltgerät · T: Transformator · TA / TV: Strom- / Spannungswandler · U: "
             "Wechselrichter · G: Erzeuger / Speichersystem · Z: Zähler · X: Sammelschiene / Anschluss · W: "
             "Leitung · B: Schutz / Messgerät · A: Regelung. ? kennzeichnet offene Angaben; Schalterstellungen "
             "sind symbolisch.",
             "Zählernummern, Schutzparameter und Betriebsmittelbemessungen stammen aus Projekteingaben. "
             "Wandler-Sekundärkreise sind vom Leistungsstrompfad getrennt; eine Batteriesystemgrenze beinhaltet "
             "die noch nachzuweisende Spannungsanpassung.",
         })
        blocks.push_back(planTextLine(build, line));
    addPlanSection(document, build.frame, "Blattverzeichnis und Zeichenerklärung", blocks);
}

// Each device of the model gets a row, in model order and also when unresolved. Its id stands with
// its sheet so that the reader can find it in the drawings.
void addEquipmentList(PdfDocument& document, const PlanDocumentBuild& build) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(build.model.devices.size());
    for (const SingleLineDevice& device : build.model.devices) {
        std::string detail = device.detail;
        // detail is a copy, so the note goes into the table and the model stays as it was. The
        // newline sets the note below the device's data in the same cell.
        if (device.status == "unresolved") detail += "\nZuordnung / Ausführung offen";
        rows.push_back({device.id + " / " + device.sheet, device.label, detail});
    }
    addPlanSection(document, build.frame, "Betriebsmittelverzeichnis",
                   {planTable({"Kennung / Blatt", "Funktion", "Daten / Planstand"}, rows)});
}

// The rows draw on two places: the model's settings and the electrical design record. Values from
// both pass through textOrOpen, and planTabText has its own "offen", so a missing value shows as
// open instead of leaving an empty cell.
void addGridConnection(PdfDocument& document, const PlanDocumentBuild& build) {
    const Json& design = build.electricalDesign;
    const auto setting = [&](const char* key) { return textOrOpen(build.model.setting(key)); };
    const std::vector<std::vector<std::string>> rows{
        {"Netzbetreiber", textOrOpen(jsonAt(design, "gridOperator"))},
        {"Netzspannung", setting("nominalVoltage")},
        {"TAB / Ausgabe", planTabText(design, " / ")},
        {"Eigentumsgrenze", setting("ownershipBoundary")},
        {"Verfügungsgrenze", setting("operatingBoundary")},
        {"Messkonzept / Freigabe",
         textOrOpen(jsonAt(design, "meteringReference")) + " / " +
             (isMeteringApprovalCurrent(build.project) ? "für Projektstand erfasst" : "offen")},
        {"Schutz-Hilfsenergie", setting("auxSupply")},
        {"EZA-Regelung", setting("controllerData")},
    };
    std::vector<BlockPtr> blocks{planTable({"Angabe", "Projektstand"}, rows), spacerBlock(15),
                                 planHeadingLine("Noch zu klären")};
    // The same call feeds addPlanStatusSection, so both sections list the same points; here they
    // are set at 8.5 pt.
    for (const std::string& point : listElectricianPlanOpenPoints(build.project))
        blocks.push_back(planBulletLine(build, point, 8.5));
    // Collected apart from blocks and added below as a single column block, so heading, basis text
    // and sources reach the layout as one unit.
    std::vector<BlockPtr> basis{
        planHeadingLine("Fachliche Grundlagen"),
        planTextLine(build,
                     "Symbolgrundlage IEC 60617; Feld- und Schutzdarstellung anhand der unten genannten "
                     "Anschlussregeln. Keine automatische Ausführungsfreigabe. Projektbezogene TAR: " +
                         setting("ruleReference") + ".",
                     8.5),
    };
    // Chooses the sources by the wording of their titles: a medium voltage connection gets two of
    // the four, any other connection one.
    const bool mediumVoltage = isMediumVoltageConnection(build.model);
    for (const auto& source : planRuleSources())
        if (selectsGridRuleSource(mediumVoltage, source.first)) basis.push_back(planSourceLine(build, source));
    blocks.push_back(columnBlock(std::move(basis)));
    addPlanSection(document, build.frame, "Netzanschluss und offene Nachweise", blocks);
}

}  // namespace

// Each call adds a page group of its own, so the order of the calls is the order of the sections
// in the document.
void addParkPlanSections(PdfDocument& document, const PlanDocumentBuild& build) {
    addSheetIndex(document, build);
    addEquipmentList(document, build);
    addGridConnection(document, build);
}

}  // namespace vantero
