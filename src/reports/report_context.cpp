/*
 * Gives report code checked access to parts of the calculation result, each looked up on first use
 * and then kept in the context. Returned references point into that context, so they must not
 * outlive it.
 */
#include "reports/report_context.hpp"

#include "document/format_error.hpp"
#include "reports/report_pieces.hpp"

namespace vantero {

namespace {

const Json& derivedObject(std::optional<Json>& slot, const Json& value, const char* message) {
    if (!slot) {
        // Checked before storing, so a failed call leaves the slot empty and the next one throws
        // again.
        if (!value.is_object()) throw FormatError(message);
        slot = value;
    }
    return *slot;
}

}  // namespace

const Json& ReportContext::project() {
    if (!project_) {
        const Json& p = jsonAt(result, "project");
        if (!p.is_object()) throw FormatError("Bericht: Das Ergebnis enthält kein Projekt.");
        // The installer is merged in only once; changing installer or result after the first call
        // has no effect here.
        project_ = withCurrentInstaller(p, installer);
    }
    return *project_;
}

const Json& ReportContext::firstYearTotals() {
    return derivedObject(firstYearTotals_, jsonAt(jsonAt(result, "year1"), "totals"),
                         "Bericht: Das Ergebnis enthält keine Jahreswerte des ersten Betriebsjahres.");
}

const Json& ReportContext::mainEconomics() {
    return derivedObject(mainEconomics_, jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "econ"),
                         "Bericht: Das Ergebnis enthält keine Wirtschaftlichkeit des Szenarios \"mittel\".");
}

// Nothing is validated here: a result without a project fails only when project() is first called.
ReportContext initReportContext(Json result, std::string regularFont, std::string boldFont,
                                ReportContextOptions options) {
    ReportContext context;
    context.result = std::move(result);
    context.regularFont = std::move(regularFont);
    context.boldFont = std::move(boldFont);
    context.demonstration = options.demonstration;
    context.compact = options.compact;
    context.roofView = std::move(options.roofView);
    context.installer = std::move(options.installer);
    return context;
}

}  // namespace vantero
