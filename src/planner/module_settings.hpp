#pragma once
// What the module placement panel and the area settings write into the
// planner's working copy: the catalog module or hand-typed dimensions, the
// margin, gap, orientation, power limit and shading settings, and the row
// spacing, heights and tables of the selected area. Each change commits.
#include <cstdint>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "document/planner_validation.hpp"

namespace vantero {

class PlannerScreenState;
class WorkspaceController;

inline constexpr const char* kInvalidPowerLimit = "Eine gültige Leistungsgrenze größer als 0 eingeben.";

// The catalog module becomes the planner's spec and moduleId; every roof's
// response confirmations are reset. Throws and changes nothing when the
// article is refused; the module the planner already uses with its own
// dimensions changes nothing either (false), so no placed module is lost.
bool applyModuleProduct(PlannerScreenState& state, const std::string& productId);

// The modules of the planner's roof results (0 without results).
std::int64_t placedModuleCount(const Json& planner);
// The snack bar after the layout was placed again for another module:
// "Modul gewechselt: mit „<name>“ neu platziert, <after> Module (vorher
// <before>)." and, when the project's adopted layout was withdrawn, the way
// to adopt it again. before < 0 leaves the earlier count out.
std::string replacedLayoutText(const std::string& moduleName, std::int64_t before, std::int64_t after,
                               bool adoptionWithdrawn);
// A setting that drops the placed modules: "<what> geändert: die gesetzten
// Module wurden verworfen. „Module jetzt platzieren“ belegt neu."
std::string droppedLayoutText(const std::string& what);
// "Modul für die Flächenbelegung" on a ground project, else "Modul für die
// Dachbelegung": the module choice of the planner.
std::string moduleChoiceLabel(const Json& project);
// After placing without a catalog module: the dimensions used and the way
// to place with a chosen module, named as the project's module choice.
std::string placedWithoutModuleText(const Json& planner, const Json& project);

// A module written into the planner from elsewhere dropped placed modules:
// the planner screen, when it opens next on this project, places them again
// with that module and says so. request: {"moduleId", "module" (its name),
// "before" (the count, −1 when unknown), "adopted"}.
void requestPlannerReplacement(WorkspaceController& controller, Json request);
// The request for the current project, removed; none without one.
std::optional<Json> takePlannerReplacement(WorkspaceController& controller);
// The modules placed for the project's stored planner: from the layout
// cache, else the adopted count; −1 when neither knows.
std::int64_t storedPlacedModuleCount(WorkspaceController& controller);
// Sets confirmed false in every roof's pvResponse and bifacial record.
void resetModuleConfirmations(Json& planner);
// "w", "h" or "wp" typed by hand: the spec is no catalog module any more.
void setModuleDimension(PlannerScreenState& state, const std::string& key, std::optional<double> value);
// "margin" or "gap".
void setPlannerSpacing(PlannerScreenState& state, const std::string& key, std::optional<double> value);
void setModuleOrientation(PlannerScreenState& state, const std::string& orientation);
// The lowest and highest limit the planner rules allow (kWp).
inline constexpr double kMinPowerLimitKwp = kPlannerMinPowerLimitKwp;
inline constexpr double kMaxPowerLimitKwp = kPlannerMaxPowerLimitKwp;
// The limit a newly switched-on "Anlagenleistung begrenzen" starts at: the
// laid-out kWp rounded up to 2 decimals (at most kMaxPowerLimitKwp), else 10.
double powerLimitStartKwp(const Json& planner);
// True when that start lies below the placed power, so switching the limit
// on drops the layout.
bool powerLimitDropsLayout(const Json& planner);
// On: maxKwp = powerLimitStartKwp; a placed layout within it (and its
// adoption) stays as it is. Off removes maxKwp and keeps the layout.
void setPowerLimitEnabled(PlannerScreenState& state, bool on);
// A limit the planner rules take becomes maxKwp; an emptied, unreadable or
// refused one throws its sentence (with the bound and, in a ground project,
// the park structure's limit) and the limit held stays.
void setPowerLimit(PlannerScreenState& state, std::optional<double> value, bool unreadable);
// Where the limit binds, for the hint under the field: its range and, in a
// ground project, the park structure's limit.
std::string powerLimitScopeText(const Json& project);
void setShadingEnabled(PlannerScreenState& state, bool on);
void setShadingModel(PlannerScreenState& state, const std::string& model);
// The model the drop-down shows: "scene3d" with any table, else the stored
// model, else "legacy".
std::string shownShadingModel(const Json& planner);
bool anyRoofHasTable(const Json& planner);
// The bifacial editor changed the selected area: 3D shading when it is on.
void afterBifacialChange(PlannerScreenState& state);

// Settings of the selected item: "baseHeightM" (obstacles too),
// "lowerEdgeM", "rowGap"; none removes the key.
void setSelectedItemNumber(PlannerScreenState& state, const std::string& key, std::optional<double> value);
// On: the default table grid and 3D shading; off removes the table.
void setSelectedTableEnabled(PlannerScreenState& state, bool on);
// "columns", "rows" (stored whole) or "gap".
void setSelectedTableValue(PlannerScreenState& state, const std::string& key, std::optional<double> value);

}  // namespace vantero
