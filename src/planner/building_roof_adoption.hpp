#pragma once
// Roof faces of a loaded 3D building taken into the planner on one common
// height datum, with their roof openings.
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "document/json.hpp"

namespace vantero {

class PlannerScreenState;

inline constexpr std::int64_t kPlannerMaxObstacles = 100;
inline constexpr const char* kTooManyObstacles = "Zu viele Dachöffnungen und Hindernisse.";

// The roof face dialog as the planner action sees it: the chosen face
// indices in ascending order, or nothing when closed without a choice.
class RoofFaceChooser {
public:
    virtual ~RoofFaceChooser() = default;
    virtual std::optional<std::vector<std::int64_t>> chooseRoofFaces(const Json& faces,
                                                                     const std::set<std::size_t>& preselected,
                                                                     std::int64_t roofsInPlanner) = 0;
};

// "3D-Dachflächen übernehmen": the dialog, then the adoption as a planner
// edit; nothing happens without a selected building, without a choice, or
// when the screen closed or another building was selected meanwhile.
void chooseRoofFacesFromBuilding(PlannerScreenState& state, RoofFaceChooser& chooser);

// The planner edit: the chosen faces and their openings appended, every
// baseHeightM measured from the lower of the planner's heightDatumM and the
// building's reference elevation. Throws before changing anything.
void adoptBuildingRoofFaces(PlannerScreenState& state, const Json& building, const std::vector<std::int64_t>& indices);

}  // namespace vantero
