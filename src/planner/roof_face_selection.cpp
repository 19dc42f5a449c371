/*
 * Manages which roof faces are ticked for adoption into the planner. Faces refer to their main
 * roof through parentRoofId, and the selection keeps the two together: ticking a face brings in
 * its main roof, unticking a main roof drops its faces. The preselection follows the same pairing
 * and, like canAdopt, respects the roofs the planner already has. Faces are identified by their
 * index in the array throughout.
 */
#include "planner/roof_face_selection.hpp"

#include <cmath>

#include "document/german_number.hpp"
#include "layout/layout_adoption.hpp"

namespace vantero {

namespace {

// The index of the first face whose id is the face's parentRoofId.
std::optional<std::size_t> parentIndex(const Json& faces, std::size_t index) {
    const Json& parent = jsonAt(faces[index], "parentRoofId");
    // Without this test a face with no parentRoofId would match the first face that has no id,
    // null being equal to null.
    if (!parent.is_string()) return std::nullopt;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (jsonAt(faces[i], "id") == parent) return i;
    }
    return std::nullopt;
}

// The face itself and its main roof, when it has one.
std::set<std::size_t> withParent(const Json& faces, std::size_t index) {
    std::set<std::size_t> added{index};
    if (const auto parent = parentIndex(faces, index)) added.insert(*parent);
    return added;
}

}  // namespace

std::string roofFaceSubtitle(const Json& face) {
    const Json& azimuth = jsonAt(face, "azimuth");
    const double direction = azimuth.is_number() ? readNumber(azimuth) : 0.0;
    const Json& tilt = jsonAt(face, "roofTilt");
    const bool hasTilt = tilt.is_number() && std::isfinite(readNumber(tilt));
    return compassNameForAzimuth(direction) + " · Dachneigung " +
           (hasTilt ? formatGermanNumber(readNumber(tilt), 1) : std::string("–")) + "°";
}

// Anything but an array becomes an empty one, so the methods can use size and index without
// checking the type again.
RoofFaceSelection::RoofFaceSelection(Json faces, std::int64_t roofsInPlanner)
    : faces_(faces.is_array() ? std::move(faces) : Json::array()), roofsInPlanner_(roofsInPlanner) {}

void RoofFaceSelection::setTicked(std::size_t index, bool on) {
    if (index >= faces_.size()) return;
    if (on) {
        for (const std::size_t i : withParent(faces_, index)) ticked_.insert(i);
        return;
    }
    ticked_.erase(index);
    const Json& id = jsonAt(faces_[index], "id");
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        // The null test keeps a face without id from unticking every face that has no parent.
        if (!id.is_null() && jsonAt(faces_[i], "parentRoofId") == id) ticked_.erase(i);
    }
}

std::string RoofFaceSelection::countLine() const {
    return std::to_string(ticked_.size()) + " von " + std::to_string(faces_.size()) + " Flächen ausgewählt";
}

bool RoofFaceSelection::canAdopt() const {
    return !ticked_.empty() && static_cast<std::int64_t>(ticked_.size()) + roofsInPlanner_ <= kPlannerMaxRoofs;
}

std::vector<std::int64_t> RoofFaceSelection::chosenIndices() const {
    // The set is ordered, so the indices come out ascending whatever the order of ticking.
    return std::vector<std::int64_t>(ticked_.begin(), ticked_.end());
}

std::set<std::size_t> roofFacePreselection(const Json& faces, std::int64_t roofsInPlanner) {
    std::set<std::size_t> chosen;
    if (!faces.is_array()) return chosen;
    const std::int64_t room = kPlannerMaxRoofs - roofsInPlanner;
    // With no room left the loop does not run and nothing is preselected.
    for (std::size_t i = 0; i < faces.size() && static_cast<std::int64_t>(i) < room; ++i) {
        std::set<std::size_t> next = chosen;
        for (const std::size_t k : withParent(faces, i)) next.insert(k);
        // A face is taken together with its main roof or not at all. With room for 3, face 0 with
        // main roof 5 gives {0, 5}; face 1 with main roof 6 would make four and is passed over;
        // face 2 without a parent still fits.
        if (static_cast<std::int64_t>(next.size()) <= room) chosen = std::move(next);
    }
    return chosen;
}

}  // namespace vantero
