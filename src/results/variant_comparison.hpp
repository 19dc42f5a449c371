#pragma once
// The variant comparison of the open project's group: the checks of every
// selected variant, the calculation of all of them on one worker thread,
// and the answer installed as the controller's comparison rows only while
// no newer comparison, recalculation-worthy edit or company change came in.
// Also the renaming of the open variant.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

inline constexpr int kMaxComparedVariants = 4;
inline constexpr const char* kStatusVariantsCompared = "Variantenvergleich aktuell.";
inline constexpr const char* kSelectTwoToFourVariants = "Zwei bis vier unterschiedliche Varianten auswählen.";
inline constexpr const char* kVariantNotInGroup = "Variante gehört nicht zur aktuellen Projektgruppe.";

// The worker's part: entries [{id, project, storageCatalog}] → the
// comparison rows in entry order. Tests replace it (for example to hold it at a gate).
using ComparisonTask = std::function<Json(const std::shared_ptr<const Json>& referenceData, const Json& entries)>;

// calculateProject without an earlier result, then
// summarizeVariantForComparison, for every entry in order.
Json calculateComparisonRows(const std::shared_ptr<const Json>& referenceData, const Json& entries);
ComparisonTask standardComparisonTask();

// Every id must name a group entry; each project is opened, validated
// strictly and checked for an adopted roof layout, storage compatibility
// and a still applicable electrical design. Returns [{id, project,
// storageCatalog (storageCheckCatalog of the project)}] in the order of
// ids. Throws the first refusal's sentence.
Json checkComparisonEntries(WorkspaceController& controller, const std::vector<std::string>& ids);

// The comparison of the ids in their order. done gets null once the answer
// was installed or dropped, else the failure (the rows stay dropped).
void compareVariants(WorkspaceController& controller, std::vector<std::string> ids,
                     WorkspaceController::Completion done, ComparisonTask task = standardComparisonTask());

// Renames the open variant in place (stored at once); the name is trimmed
// and must differ, regardless of case, from every other variant's name.
void createNamedVariant(WorkspaceController& controller, const std::string& name);
// The sentence a typed variant name is refused with before the dialog
// closes: an empty name, or one another variant of the group has (the
// open one's own name for a rename).
void checkVariantName(WorkspaceController& controller, const std::string& name, bool rename);

}  // namespace vantero
