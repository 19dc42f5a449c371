#pragma once
// The choice of roof faces from a loaded 3D building: the pre-selection,
// the tick rules that keep dormers with their main roofs, the 20-roof
// limit and the texts of the selection dialog.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::int64_t kPlannerMaxRoofs = 20;
inline constexpr const char* kRoofFaceSelectionTitle = "Dachflächen auswählen";
inline constexpr const char* kRoofFaceSelectionHint =
    "Richtung und Neigung stammen aus dem Gebäudemodell. Nicht benötigte Dachseiten abwählen.";

// "<direction> · Dachneigung <roofTilt with one decimal>°" ("–" without one).
std::string roofFaceSubtitle(const Json& face);

class RoofFaceSelection {
public:
    RoofFaceSelection(Json faces, std::int64_t roofsInPlanner);

    // Ticking adds the face and its main roof; unticking removes it and
    // its dormers.
    void setTicked(std::size_t index, bool ticked);
    bool ticked(std::size_t index) const { return ticked_.count(index) > 0; }
    const std::set<std::size_t>& tickedSet() const { return ticked_; }
    std::size_t faceCount() const { return faces_.size(); }
    const Json& faces() const { return faces_; }

    // "<selected> von <total> Flächen ausgewählt".
    std::string countLine() const;
    // At least one face and no more than 20 roofs with the planner's own.
    bool canAdopt() const;
    // Ascending.
    std::vector<std::int64_t> chosenIndices() const;

private:
    Json faces_;
    std::int64_t roofsInPlanner_;
    std::set<std::size_t> ticked_;
};

// The faces 0, 1, 2, … ticked by the dialog's rule as long as they fit
// below 20 roofs; a dormer whose main roof does not fit with it is left out.
std::set<std::size_t> roofFacePreselection(const Json& faces, std::int64_t roofsInPlanner);

}  // namespace vantero
