#include "workspace/stored_result.hpp"

#include <atomic>
#include <system_error>

#include "design/battery_compatibility.hpp"
#include "engine/energy/calculation_keys.hpp"
#include "results/planning_stamp.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_calculation.hpp"
#include "workspace/workspace_controller.hpp"

#ifndef VANTERO_APP_VERSION
#define VANTERO_APP_VERSION "0.0.0+0"
#endif

namespace vantero {

namespace {

namespace fs = std::filesystem;

constexpr int kStoredResultVersion = 1;
std::atomic<std::uint64_t> draftCounter{0};

}  // namespace

std::string calculationInputStamp(WorkspaceController& c) {
    const Json& project = c.project();
    // The keys that change through edits that keep the result (they are
    // copied into the shown result instead); the customer address is the
    // one part of meta a calculation reads (the place of the site). The
    // records of quoting-tool exchanges and site surveys are bookkeeping:
    // what they change in costs or fields changes other keys. The variant's
    // name and group only sort and label the project: a name changes no figure.
    const std::string rest = canonicalJsonWithout(
        project, {"meta", "analysisWorkspace", "handoff", "catalogDraft", "planningWorkflow", "installer",
                  "revisionInfo", "schemaVersion", "compatibilityStatus", "quoteRoundtrip", "siteSurveys",
                  "variant"});
    const Json& meta = jsonAt(project, "meta");
    Json workflow = jsonAt(project, "planningWorkflow");
    if (workflow.is_object()) {
        workflow.erase("reviewStamp");
        workflow.erase("reviewedAt");
    }
    Json record = Json::object();
    record["version"] = kStoredResultVersion;
    record["program"] = VANTERO_APP_VERSION;
    record["project"] = sha256Hex(rest);
    record["address"] = Json::array({jsonAt(meta, "customerStreet"), jsonAt(meta, "customerCity")});
    record["workflow"] = std::move(workflow);
    record["reference"] = referenceKeyOf(c.sharedReferenceData());
    record["storageCatalog"] = storageCheckCatalog(project, c.catalog());
    return fingerprint(record);
}

std::optional<fs::path> storedResultFile(const WorkspaceController& controller, const std::string& projectId) {
    // Ids the program makes are base 36; the folder-name rule keeps any
    // other from leaving the folder.
    if (!controller.hasStore() || !controller.company() || !isSafeCompanyId(projectId)) return std::nullopt;
    return companyDataFolder(controller.supportFolder(), controller.company()->id) / "results" /
           (projectId + ".json");
}

fs::path writeStoredResultDraft(const fs::path& file, const std::string& stamp, const Json& result) {
    fs::create_directories(file.parent_path());
    fs::path draft = file;
    draft += ".part-" + std::to_string(draftCounter.fetch_add(1));
    Json stored = Json::object();
    stored["version"] = kStoredResultVersion;
    stored["stamp"] = stamp;
    stored["result"] = result;
    writeTextFile(draft, writeJson(stored));
    return draft;
}

void commitStoredResult(const fs::path& draft, const fs::path& file) { fs::rename(draft, file); }

void discardStoredResult(const fs::path& draft) {
    std::error_code ignored;
    fs::remove(draft, ignored);
}

namespace {

// Drafts of a program that ended during a calculation; a draft of this
// process for the project is of an answer that a switch of the project
// has made stale.
void removeDrafts(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".part-";
    std::error_code error;
    for (fs::directory_iterator it(file.parent_path(), error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace

void adoptStoredResult(WorkspaceController& c) {
    c.resultOutdated = false;
    try {
        const std::optional<fs::path> file = storedResultFile(c, c.projectId());
        if (!file) return;
        removeDrafts(*file);
        if (!fs::exists(*file)) return;
        Json stored = parseJson(readTextFile(*file));
        checkImportedJson(stored);
        if (!textIs(jsonAt(stored, "stamp"), calculationInputStamp(c)) || !jsonAt(stored, "result").is_object()) {
            c.resultOutdated = true;
            return;
        }
        Json result = std::move(stored["result"]);
        completeCalculationAnswer(c, result);
        c.calculationCache = result;
        c.lastResult = std::move(result);
        // Meta, review, hand-over and draft of the open project, and the
        // economics blanked while the prices are open, as after any edit
        // that keeps the result.
        c.refreshResultSnapshotMeta();
    } catch (const std::exception&) {
        // A damaged or foreign file: the project is simply not calculated.
        c.lastResult.reset();
        c.calculationCache.reset();
    }
}

void forgetStoredResult(const WorkspaceController& controller, const std::string& projectId) {
    if (const std::optional<fs::path> file = storedResultFile(controller, projectId)) {
        std::error_code ignored;
        fs::remove(*file, ignored);
    }
}

}  // namespace vantero
