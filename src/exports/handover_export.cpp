/*
 * Runs one hand-over export, chosen by its id, from the open workspace to a saved file. Ids that
 * depend on attachments first wait for the data sheets; build() then saves the project, takes a
 * snapshot and derives the material list, plan check and open points from it. CSV and JSON are
 * written on the spot, while the PDFs and the package go through the background runner. Both ways
 * meet in afterBuild(), which compares the workspace with the snapshot before it saves. A shared
 * Run carries the state from callback to callback.
 */
#include "exports/handover_export.hpp"

#include <algorithm>

#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "document/project_document.hpp"
#include "exports/csv_output.hpp"
#include "exports/export_runner.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handover_package.hpp"
#include "exports/material_comparison.hpp"
#include "exports/material_list.hpp"
#include "exports/open_points.hpp"
#include "handover/handover_positions.hpp"

namespace vantero {

namespace {

bool isOneOf(const std::string& id, std::initializer_list<const char*> ids) {
    return std::any_of(ids.begin(), ids.end(), [&](const char* each) { return id == each; });
}

// The ids that re-check the electrical selection and need a clean check.
bool needsCleanPlan(const std::string& id) {
    return isOneOf(id, {"materials-pdf", "materials-csv", "materials-json", "montage-pdf", "package"});
}

// Text that does not contain `from` comes back unchanged.
std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// What the action remembers before it waits for the documents.
struct Run {
    // Shared ownership keeps the host alive while a callback is still pending.
    std::shared_ptr<HandoverExportHost> host;
    std::string exportId;
    HandoverExportHost::Done done;
    std::int64_t editRevision = 0;
    std::int64_t storeGeneration = 0;
    std::string projectId;
    Json catalog;
    Json materialList;
};

// The busy mark is touched only while the screen is shown, but done is called either way; a null
// error means there is nothing to report.
void finish(const std::shared_ptr<Run>& run, std::exception_ptr error) {
    if (run->host->screenShown()) run->host->setBusy(false);
    run->done(std::move(error));
}

bool unchangedSince(const Run& run) {
    return run.host->editRevision() == run.editRevision && run.host->storeGeneration() == run.storeGeneration &&
           run.host->projectId() == run.projectId;
}

void afterBuild(const std::shared_ptr<Run>& run, const std::string& bytes) {
    try {
        // A closed screen ends the run quietly: nothing is saved and done gets no error.
        if (!run->host->screenShown()) return run->done(nullptr);
        HandoverExportHost& host = *run->host;
        // The catalog is compared by content as well, and last, because serialising it costs more
        // than comparing the marks.
        if (!unchangedSince(*run) || canonicalJson(run->catalog) != canonicalJson(host.catalog()))
            throw FormatError(kHandoverChangedExport);
        const std::string stem = materialListFileStem(run->materialList);
        const bool saved = host.saveBytes(handoverExportFileName(stem, run->exportId), bytes,
                                          handoverExportMime(run->exportId));
        // When saveBytes returns false, the run still ends without an error but the baseline stays
        // as it was.
        if (saved && handoverExportStoresBaseline(run->exportId)) {
            // The file is written; the baseline follows only for the plan
            // it was made from.
            if (host.editRevision() != run->editRevision || host.storeGeneration() != run->storeGeneration ||
                host.projectId() != run->projectId)
                throw FormatError(kHandoverChangedBaseline);
            // The baseline goes into the live project, not the snapshot, which carries installer
            // and revision data meant only for the documents.
            host.replaceCurrentProject(recordHandoverBaseline(host.project(), run->materialList), host.projectId());
        }
    } catch (...) {
        return finish(run, std::current_exception());
    }
    finish(run, nullptr);
}

void build(const std::shared_ptr<Run>& run) {
    HandoverExportHost& host = *run->host;
    const std::string& id = run->exportId;
    // Saving and re-checking come before the marks are taken. If either raised the edit revision
    // afterwards, afterBuild would refuse the export because of its own change.
    host.saveProjectNow();
    if (needsCleanPlan(id)) host.revalidateElectricalSelection();

    run->editRevision = host.editRevision();
    run->storeGeneration = host.storeGeneration();
    run->projectId = host.projectId();
    // The keys added below must not reach the open project, hence the deep copy.
    Json project = deepCopyJson(host.project());
    project["installer"] = host.companyProfile();
    project["revisionInfo"] = host.latestRevisionInfo();
    if (project["revisionInfo"].is_null()) project.erase("revisionInfo");
    run->catalog = deepCopyJson(host.catalog());

    const Json check = host.planningCheck(project, run->catalog);
    // An error count that cannot be read falls back to 1 and so blocks the export; only a real 0
    // lets these ids pass.
    if (needsCleanPlan(id) && readNumber(jsonAt(check, "errors"), 1) != 0) throw FormatError(kCheckErrorsFirst);
    run->materialList = buildMaterialList(project, run->catalog, activeClock().nowMicros(), run->projectId);
    const Json section = readHandoffSection(project);
    // The comparison uses the baseline from the last hand-over; this run's list replaces it only
    // after a successful save.
    const Json difference = compareMaterialLists(readHandoverBaseline(project), run->materialList);
    std::vector<HandoverOpenPoint> attachmentPoints;
    // Other ids skip the attachment check, so for them the list stays empty. Findings become
    // entries in the open points document but stop the package.
    if (id == "open-points" || id == "package") attachmentPoints = checkHandoverAttachments(jsonAt(section, "attachments"));
    const bool attachmentsBroken = !attachmentPoints.empty();
    const Json points = openPointsToJson(assembleOpenPoints(run->materialList, check, section, attachmentPoints));
    const ExportFonts fonts = host.fonts();

    // Both callbacks hold run by value because they can run after build() has returned. `start`
    // may capture by reference since it is called only inside build().
    auto onResult = [run](std::string bytes) { afterBuild(run, bytes); };
    auto onFailure = [run](std::exception_ptr error) {
        if (!run->host->screenShown()) return run->done(nullptr);
        finish(run, std::move(error));
    };
    auto start = [&](const char* kind, Json input) {
        // Each document kind gets the same project snapshot, so the calls below list only what
        // differs.
        input["project"] = project;
        runDocumentExport(host.dispatcher(), kind, std::move(input), fonts.regular, fonts.bold, onResult, onFailure);
    };
    const Json& list = run->materialList;
    if (id == "materials-pdf") return start("materials", Json::object({{"transfer", list}}));
    if (id == "materials-csv") {
        // The profile points into `section`, which lives until this direct call returns.
        const Json& profile = jsonAt(section, "csv");
        return afterBuild(run, writeMaterialListCsv(list, &profile));
    }
    if (id == "materials-json") return afterBuild(run, materialListJsonText(list));
    if (id == "montage-pdf")
        return start("montage", Json::object({{"catalog", run->catalog}, {"check", check}, {"installation", false}}));
    if (id == "difference-pdf") return start("difference", Json::object({{"transfer", list}, {"difference", difference}}));
    if (id == "open-points") return start("points", Json::object({{"transfer", list}, {"points", points}}));
    if (id == "site-pdf") return start("site", Json::object({{"transfer", list}, {"handoff", section}}));
    if (id == "package") {
        if (attachmentsBroken) throw FormatError(kAttachmentsBlockPackage);
        return start("package", Json::object({{"transfer", list},
                                              {"difference", difference},
                                              {"points", points},
                                              {"handoff", section},
                                              {"catalog", run->catalog},
                                              {"check", check}}));
    }
    throw FormatError(kUnknownExportFormat);
}

// Catches what build() throws before a job is under way; errors of the background job arrive
// through onFailure instead.
void guardedBuild(const std::shared_ptr<Run>& run) {
    try {
        build(run);
    } catch (...) {
        finish(run, std::current_exception());
    }
}

}  // namespace

std::string handoverExportFileName(const std::string& stem, const std::string& exportId) {
    if (exportId == "materials-pdf") return stem + ".pdf";
    if (exportId == "materials-csv") return stem + ".csv";
    if (exportId == "materials-json") return stem + ".json";
    if (exportId == "montage-pdf") return "Vantero-Montageunterlagen.pdf";
    if (exportId == "difference-pdf") return stem + "-Aenderungen.pdf";
    if (exportId == "open-points") return stem + "-Offene-Punkte.pdf";
    if (exportId == "site-pdf") return replaceFirst(stem, "Stueckliste", "Aufmass-Baustellenblatt") + ".pdf";
    // The word is swapped inside the stem, so a stem "Stueckliste-X" gives "Uebergabepaket-X.zip".
    if (exportId == "package") return replaceFirst(stem, "Stueckliste", "Uebergabepaket") + ".zip";
    throw FormatError(kUnknownExportFormat);
}

std::string handoverExportMime(const std::string& exportId) {
    if (exportId == "materials-csv") return "text/csv";
    if (exportId == "materials-json") return "application/json";
    if (exportId == "package") return "application/zip";
    // Any other id counts as PDF here; unknown ids are refused by handoverExportFileName.
    return "application/pdf";
}

bool handoverExportStoresBaseline(const std::string& exportId) {
    // The montage, change, open points and site documents leave the baseline alone, so creating
    // them does not alter what the next comparison starts from.
    return isOneOf(exportId, {"materials-pdf", "materials-csv", "materials-json", "package"});
}

void runHandoverExport(std::shared_ptr<HandoverExportHost> host, const std::string& exportId,
                       HandoverExportHost::Done done) {
    auto run = std::make_shared<Run>();
    run->host = std::move(host);
    run->exportId = exportId;
    run->done = std::move(done);
    run->host->setBusy(true);
    // Only these two ids need current data sheets; the others start building within this call.
    if (exportId != "package" && exportId != "open-points") return guardedBuild(run);
    run->host->prepareDatasheets([run](std::exception_ptr error) {
        // The screen may have closed during the wait, so this is asked before an error is reported
        // or a build begins.
        if (!run->host->screenShown()) return run->done(nullptr);
        if (error) return finish(run, error);
        guardedBuild(run);
    });
}

}  // namespace vantero
