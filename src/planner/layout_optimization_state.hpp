#pragma once
// The inputs of the layout optimisation dialog and the search request they
// make: which area to vary, racking, angles, rows, gaps and costs, as the
// user typed them. Texts stay texts until the search starts.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kLayoutSearchCancelled = "Berechnung abgebrochen.";
inline constexpr const char* kProjectChangedDuringSearch = "Projekt wurde verändert. Vergleich erneut öffnen.";
inline constexpr const char* kProjectChangedBeforeAnswer = "Projekt verändert. Vergleich erneut öffnen.";
inline constexpr const char* kVariantNameNeeded = "Projekt unverändert lassen und einen Variantennamen eingeben.";

struct LayoutOptimizationDialogState {
    bool ground = false;
    // Edit revision of the controller when the dialog opened.
    std::int64_t openRevision = 0;
    // Empty: compare layout and energy only, no string check.
    std::string chosenInverterId;
    // Into the planner's roofs; -1 without an optimisable area.
    std::int64_t areaIndex = -1;
    std::vector<std::size_t> optimizableAreas;
    bool areaSearchOn = false;
    // "both", "flat" (rooftop) or "ground" (ground project), "eastWest".
    std::string racking = "both";
    std::set<int> rackingAnglesDeg{10, 15};
    std::set<int> rowsPerSide{2};
    // Rooftop: the minimum clear gap; ground: row gaps separated by ";".
    std::string gapText = "0,4";
    std::string columnsText;
    std::string tableGapText;
    bool economicsOn = false;
    std::string fixedCostText;
    std::string moduleCostText;
    std::string groundTableCostText;
    std::string eastWestTableCostText;
    std::string variantNameText;
    bool busy = false;
    std::int64_t tested = 0;
    std::string errorText;
    std::optional<Json> result;
};

// The initial values from the project and the first optimisable area of
// the dialog's planner copy, then those held for the project
// (keepLayoutOptimizationInputs).
void initLayoutOptimizationDialog(LayoutOptimizationDialogState& state, WorkspaceController& controller,
                                  const Json& planner);

// Holds the inputs (not the result, not the variant name) for the open
// project until the program ends; the next dialog for it opens with them.
void keepLayoutOptimizationInputs(const LayoutOptimizationDialogState& state, WorkspaceController& controller);

// True when the search needs an inverter with its AC power: the project
// has none of its own (system.inverterKw not above 0).
bool layoutSearchNeedsInverter(const Json& project);

// The racking angle chips: 5° to 30° in steps of 5 and the chosen ones,
// ascending.
std::vector<int> shownRackingAngles(const LayoutOptimizationDialogState& state);

// (id, name) of every catalog inverter with an AC power above 0.
std::vector<std::pair<std::string, std::string>> inverterChoices(const Json& catalog);

// The module article the search uses: the planner's moduleId, else the
// module of the project's electrical design; null when the catalog lacks it.
Json searchModuleArticle(const Json& catalog, const Json& planner, const Json& project);

// The sentence refusing the first number text in use that does not read,
// named by its field ("Feste PV-Kosten: Mehrdeutiger Punkt: … Bitte 1500
// oder 1,5 eingeben."); empty when every such text is empty or reads. The
// dialog asks it before the search, whose range check would only say that
// a value is missing.
std::string layoutOptimizationInputRefusal(const LayoutOptimizationDialogState& state);

// The input of searchTableLayoutVariants. Unreadable numbers are sent as
// null and refused there by their range check.
Json buildLayoutOptimizationRequest(const LayoutOptimizationDialogState& state, WorkspaceController& controller,
                                    const Json& planner);

}  // namespace vantero
