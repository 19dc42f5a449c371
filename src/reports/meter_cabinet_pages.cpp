/*
 * Turns the stored cabinet assessment into German report text and page blocks. The status steers
 * nearly everything: it picks the label, the opening paragraph, whether reasons are listed and
 * whether the replacement reason may appear. The plain paragraphs are built from the project
 * alone, then wrapped with the heading, status and labelled findings, and finally handed to the
 * report build as one page group.
 */
#include "reports/meter_cabinet_pages.hpp"

#include <utility>

#include "design/electrician_plan_defaults.hpp"
#include "document/figure_text.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "reports/report_blocks.hpp"

namespace vantero {

namespace {

// A status outside the three listed values, including an empty one, reads as not yet checked.
std::string statusLabel(const std::string& status) {
    if (status == "adequate") return "Für die geplante Anlage ausreichend";
    if (status == "retrofit") return "Ertüchtigung / Nachrüstung erforderlich";
    if (status == "replace") return "Austausch erforderlich";
    return "Noch nicht geprüft";
}

// Maps a stored reason code to its paragraph. An unlisted code, or an entry that is no string,
// gets the general last sentence, which points to the findings printed further down.
std::string reasonParagraph(const std::string& reason) {
    if (reason == "load")
        return "Die geplante Anlage verändert die elektrische Belastung. Leitungen, Anschlüsse und Zählerplatz müssen "
               "die vorgesehenen Ströme auch über längere Zeit sicher führen können.";
    if (reason == "space")
        return "Für die geplante Messung und Steuerung wird geeigneter Einbauraum benötigt. Fehlender Platz kann eine "
               "Erweiterung oder einen neuen Schrank erforderlich machen.";
    if (reason == "protection")
        return "Die vorgesehenen Schutzeinrichtungen und Trennmöglichkeiten müssen zur neuen Anlage passen, damit "
               "Fehler sicher abgeschaltet und Arbeiten sicher ausgeführt werden können.";
    if (reason == "condition")
        return "Beschädigte oder ungeeignete Bauteile können die sichere Nutzung beeinträchtigen. Der dokumentierte "
               "Zustand ist deshalb bei der Anschlussplanung zu berücksichtigen.";
    if (reason == "metering")
        return "Das vereinbarte Messkonzept muss am Zählerplatz umgesetzt werden können. Grundlage sind die für dieses "
               "Projekt zugeordneten Anschlussbedingungen und die Abstimmung mit dem Netzbetreiber.";
    return "Der nachfolgend dokumentierte Befund begründet die vorgeschlagenen Arbeiten.";
}

// Anything but a string becomes empty text, so callers have one case to test for instead of
// checking the type as well.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

std::vector<std::string> meterCabinetReportParagraphs(const Json& project) {
    const Json assessment = readCabinetAssessment(project);
    const std::string status = textOf(jsonAt(assessment, "status"));
    // Without an assessment this one paragraph is the whole list; neither reasons nor the closing
    // remark on age and PV power follow.
    if (status == "unknown" || status.empty()) {
        return {"Der vorhandene Zählerschrank wurde für die geplante Anlage noch nicht bewertet. Ob er weitergenutzt, "
                "nachgerüstet oder ersetzt werden muss, klärt die Elektrofachkraft anhand des Bestands und der "
                "Anschlussbedingungen."};
    }
    std::vector<std::string> out;
    if (status == "adequate")
        out.emplace_back("Nach der erfassten Einschätzung kann der vorhandene Zählerschrank für die geplante Anlage "
                         "weitergenutzt werden. Der unten angegebene Prüfstatus zeigt, ob diese Einschätzung bereits "
                         "für den aktuellen Planungsstand dokumentiert wurde.");
    else if (status == "retrofit")
        out.emplace_back("Nach der erfassten Einschätzung kann der vorhandene Zählerschrank erhalten bleiben, wenn die "
                         "beschriebenen Nachrüstungen ausgeführt werden.");
    else
        out.emplace_back("Nach der erfassten Einschätzung wird ein neuer Zählerschrank benötigt. Die konkreten Befunde "
                         "und die Begründung, warum eine Nachrüstung nicht ausreicht, sind unten aufgeführt.");
    // Reasons justify work on the cabinet, so an adequate one prints none even if some are still
    // stored.
    if (status != "adequate") {
        const Json& reasons = jsonAt(assessment, "reasons");
        // Paragraphs keep the stored order and are not deduplicated: "load", "load" prints the
        // load text twice.
        if (reasons.is_array())
            for (const Json& reason : reasons) out.push_back(reasonParagraph(textOf(reason)));
    }
    out.emplace_back("Ein Austausch wird nicht allein aus dem Alter des Schranks oder der PV-Leistung abgeleitet. "
                     "Entscheidend sind der konkrete Bestand, die geplante Änderung und die zugeordneten "
                     "Anschlussbedingungen.");
    return out;
}

std::vector<BlockPtr> meterCabinetBlocks(ReportContext& context) {
    const Json& project = context.project();
    // The empty list is the signal addMeterCabinetSection tests; a heading pushed before this
    // check would produce a page for a plan out of scope.
    if (!isElectricalDesignEnabled(project)) return {};
    const Json assessment = readCabinetAssessment(project);
    const std::string status = textOf(jsonAt(assessment, "status"));
    std::vector<BlockPtr> blocks{reportSectionHeading(context, "Ihr vorhandener Zählerschrank"),
                                 reportNoteBox(context, statusLabel(status)),
                                 reportParagraph(context, describeCabinetAssessmentStatus(project))};
    for (const std::string& text : meterCabinetReportParagraphs(project))
        blocks.push_back(reportParagraph(context, text));
    // The array order is the print order, and each first entry is the key looked up in the
    // assessment.
    static const std::pair<const char*, const char*> kFields[] = {
        {"findings", "Was wurde festgestellt?"},
        {"measures", "Welche Arbeiten sind vorgesehen?"},
        {"replacementReason", "Warum reicht eine Nachrüstung nicht aus?"},
        {"source", "Grundlage der Bewertung"},
        {"reviewer", "Prüfende Fachkraft"},
        {"date", "Prüfdatum"}};
    for (const auto& [key, label] : kFields) {
        const std::string stored = textOf(jsonAt(assessment, key));
        // An unfilled field is left out together with its label, so no question stands without an
        // answer.
        if (stored.empty()) continue;
        // Only the date is reformatted. The key is a char pointer and is wrapped in a string so
        // that == compares text, not addresses.
        const std::string text = std::string(key) == "date" ? germanDateText(stored) : stored;
        // A replacement reason can remain stored after the status changes; with "retrofit" it
        // would contradict the opening paragraph.
        if (std::string(key) == "replacementReason" && status != "replace") continue;
        blocks.push_back(reportParagraph(context, std::string(label) + "\n" + text));
    }
    blocks.push_back(reportParagraph(context, "Die Kosten der beschriebenen Arbeiten sind nur enthalten, wenn sie in "
                                              "der Projektkalkulation ausdrücklich erfasst wurden."));
    return blocks;
}

void addMeterCabinetSection(ReportBuild& build) {
    std::vector<BlockPtr> blocks = meterCabinetBlocks(build.context());
    // Only a filled list opens a page group.
    if (!blocks.empty()) build.addReportPages(blocks);
}

}  // namespace vantero
