/*
 * Compares variants of one group by calculating them in the background, and holds the rules for
 * their names. compareVariants waits for a pending save, has checkComparisonEntries turn the ids
 * into self-contained entries and hands these to a job, whose task returns one summary row per
 * entry. The controller carries the shared state: results, running flag, jobs and the revisions by
 * which a finished job sees whether its result still fits. The checks refuse by throwing, and
 * compareVariants passes what they throw to its completion.
 */
#include "results/variant_comparison.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "design/battery_compatibility.hpp"
#include "design/electrical_selection.hpp"
#include "document/battery_selection_status.hpp"
#include "document/format_error.hpp"
#include "document/planning_workflow.hpp"
#include "document/trim_text.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/variant_summary.hpp"
#include "workspace/selected_products.hpp"
#include "workspace/text_search.hpp"
#include "workspace/workspace_variants.hpp"

namespace vantero {

namespace {

bool plannerHasRoofs(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    return roofs.is_array() && !roofs.empty();
}

// Before the strict validation, which refuses a missing adoption too but
// without saying which variant it is.
void checkAdoptedLayout(const GroupVariant& entry, const Json& project) {
    // Applies only if the planner has roofs: a project without them may lack an adopted roof and
    // goes on to the validation.
    if (plannerHasRoofs(project) && jsonAt(project, "roof").is_null()) {
        throw FormatError(entry.name + ": " + layoutStepName(project) + " zuerst übernehmen.");
    }
}

void checkEntry(WorkspaceController& c, const GroupVariant& entry, const Json& project) {
    // A battery that is selected but not enabled is not checked. Only a literal true counts as
    // enabled.
    if (jsonAt(project, "batterySelection").is_object() &&
        jsonAt(jsonAt(project, "battery"), "enabled") == Json(true)) {
        const Json status = batterySelectionStatus(project, c.catalog());
        requireCondition(textIs(jsonAt(status, "status"), "compatible"),
                         entry.name + ": " + valueText(jsonAt(status, "reason")));
    }
    if (isPresent(project, "electrical")) {
        // The presence test above is needed, since operator[] on a constant object requires the
        // key to exist.
        const Json& electrical = project["electrical"];
        const Json& selected = jsonAt(electrical, "selected");
        // Comes before the design check, so that check works with products already compared with
        // the catalog.
        requireUnchangedProducts(c.catalog(), jsonAt(electrical, "module"), jsonAt(selected, "inverter"));
        // Only a check: the variant is calculated as it is stored.
        applyStringDesignProposal(project, electrical, selected, c.catalog(),
                                  jsonAt(electrical, "loadLimitAccepted") == Json(true));
    }
}

std::string activeCompanyId(const WorkspaceController& c) { return c.company() ? c.company()->id : std::string(); }

void forgetFinishedComparisons(WorkspaceController& c) {
    // Removes only jobs that report themselves closed; one that is still running keeps its entry.
    std::erase_if(c.variantComparisonJobs, [](const BackgroundJob& job) { return job.closed(); });
}

}  // namespace

// Works from its arguments alone, because it runs as the task of a background job. The rows keep
// the order of the entries, and a single failing project ends the whole calculation without
// partial rows.
Json calculateComparisonRows(const std::shared_ptr<const Json>& referenceData, const Json& entries) {
    Json rows = Json::array();
    for (const Json& entry : entries) {
        const Json result =
            calculateProject(referenceData, jsonAt(entry, "project"), nullptr, {}, jsonAt(entry, "storageCatalog"));
        rows.push_back(summarizeVariantForComparison(jsonAt(entry, "id").get<std::string>(), result));
    }
    return rows;
}

ComparisonTask standardComparisonTask() { return calculateComparisonRows; }

Json checkComparisonEntries(WorkspaceController& c, const std::vector<std::string>& ids) {
    const std::set<std::string> distinct(ids.begin(), ids.end());
    // The set drops duplicates, so a differing size reveals them: "a", "a" gives 1 against 2 and
    // is refused, although two ids were passed.
    requireCondition(distinct.size() == ids.size() && ids.size() >= 2 &&
                         ids.size() <= static_cast<std::size_t>(kMaxComparedVariants),
                     kSelectTwoToFourVariants);
    // Listed once for all ids, so they are looked up in the same state of the group.
    const std::vector<GroupVariant> group = c.listGroupVariants();
    Json entries = Json::array();
    for (const std::string& id : ids) {
        const auto found = std::find_if(group.begin(), group.end(), [&id](const GroupVariant& e) { return e.id == id; });
        requireCondition(found != group.end(), kVariantNotInGroup);
        Json project = c.documents().openProjectDocument(found->project);
        checkAdoptedLayout(*found, project);
        c.documents().validateProjectDocument(project, true, c.catalog());
        checkEntry(c, *found, project);
        // The worker has no catalog; a storage chosen from it is checked
        // there with the pair's entries.
        Json storageCatalog = storageCheckCatalog(project, c.catalog());
        // The project is moved into the entry here, so the storage catalog had to be derived from
        // it before.
        entries.push_back(
            Json{{"id", id}, {"project", std::move(project)}, {"storageCatalog", std::move(storageCatalog)}});
    }
    return entries;
}

void compareVariants(WorkspaceController& c, std::vector<std::string> ids, WorkspaceController::Completion done,
                     ComparisonTask task) {
    // Old results go at once, before the wait for the save. Listeners hear of it on each way out
    // below, which is why the error branches notify as well.
    c.variantResults.reset();
    // The callbacks hold the controller by reference, so it has to outlive the save and the job.
    c.awaitPendingSave([&c, ids = std::move(ids), done, task = std::move(task)](std::exception_ptr saveError) {
        if (saveError) {
            c.notifyListeners();
            done(saveError);
            return;
        }
        Json entries;
        try {
            // Done after the save has ended, so the group is read in its state after that. A
            // refusal leaves the revision and the running flag untouched.
            entries = checkComparisonEntries(c, ids);
        } catch (...) {
            c.notifyListeners();
            done(std::current_exception());
            return;
        }

        // Marks earlier comparisons as outdated. The values noted below describe the state this
        // run belongs to and are compared when it ends.
        c.raiseVariantRevision();
        const std::int64_t generation = c.variantRevision();
        const std::int64_t calculation = c.calculationRevision();
        const std::string company = activeCompanyId(c);
        c.comparingVariants = true;
        // Reset again, since an earlier comparison may have delivered its results during the wait.
        c.variantResults.reset();
        c.notifyListeners();

        // Only the comparison's own run clears the flag it set.
        auto finish = [&c, generation, done](std::exception_ptr failure) {
            forgetFinishedComparisons(c);
            // If run 7 ends after a later one has raised the revision to 8, the numbers differ and
            // the flag stays set for run 8.
            if (c.variantRevision() == generation) c.comparingVariants = false;
            c.notifyListeners();
            done(failure);
        };
        BackgroundJob& job = c.variantComparisonJobs.emplace_back();
        std::shared_ptr<const Json> referenceData = c.sharedReferenceData();
        runBackgroundJob(
            job, c.dispatcher(),
            [referenceData, task](const Json& input, const JobProgress&, const CancellationToken&) -> std::any {
                // Uses only the captured reference data and the input, not the controller.
                return task(referenceData, input);
            },
            std::move(entries), nullptr,
            [&c, generation, calculation, company, finish](std::any value) {
                std::exception_ptr failure;
                // A result is kept only if no newer comparison, calculation or change of company
                // came in between. Otherwise it is dropped without an error: done gets a null
                // exception although no results were set.
                if (c.variantRevision() == generation && c.calculationRevision() == calculation &&
                    activeCompanyId(c) == company) {
                    try {
                        c.variantResults = std::make_shared<const Json>(std::any_cast<Json>(std::move(value)));
                        c.refreshResultSnapshotMeta();
                        c.setStatus(kStatusVariantsCompared);
                    } catch (...) {
                        failure = std::current_exception();
                        // The failure may come after the results were assigned, so they are taken
                        // back rather than left beside a reported error.
                        c.variantResults.reset();
                    }
                }
                finish(failure);
            },
            finish);
    });
}

// Names are compared trimmed and in lower case, so " dach süd " collides with "Dach Süd". The open
// variant is passed over only when renaming: it may keep its own name or change its case, whereas
// for a new variant its name counts as taken.
void checkVariantName(WorkspaceController& c, const std::string& name, bool rename) {
    const std::string trimmed(trimWhitespace(name));
    requireCondition(!trimmed.empty(), "Name der Variante eingeben.");
    const std::string wanted = lowerCaseUnicode(trimmed);
    for (const GroupVariant& entry : c.listGroupVariants()) {
        if (rename && entry.id == c.projectId()) continue;
        requireCondition(lowerCaseUnicode(trimWhitespace(entry.name)) != wanted, kVariantNameTaken);
    }
}

void createNamedVariant(WorkspaceController& c, const std::string& name) {
    const std::string trimmed(trimWhitespace(name));
    const std::string wanted = lowerCaseUnicode(trimmed);
    const std::string openId = c.projectId();
    for (const GroupVariant& entry : c.listGroupVariants()) {
        // The entry of the open project is left out of the test; its name does not count as taken
        // here.
        requireCondition(entry.id == openId || lowerCaseUnicode(trimWhitespace(entry.name)) != wanted,
                         kVariantNameTaken);
    }
    // Derived from the open project within the same group, with the trimmed name instead of the
    // typed one.
    const Json renamed = deriveVariant(c.project(), variantGroupId(c.project(), openId), trimmed);
    c.replaceCurrentProject(renamed, openId);
    // Comes after the replacement, so a failure there leaves the earlier comparison in place.
    c.variantResults.reset();
}

}  // namespace vantero
