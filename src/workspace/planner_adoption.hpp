#pragma once
// Turning a ready planner layout into the plant of the project: the
// document the controller then stores in place of the current one or as a
// new variant.
#include "document/json.hpp"
#include "workspace/field_edits.hpp"

namespace vantero {

// What the planner hands over besides the layout. Null members are not
// given.
struct PlannerAdoption {
    Json invest;                // economics.invest
    bool resetElectrical = false;  // drop the design and the offer positions
    Json inverterKw;            // system.inverterKw
    Json electricalProposal;    // with electricalSelection: adopt this
    Json electricalSelection;   // string design at once
};

// A new project document from the current one and the planner: layout
// adopted, the given values written, the string design applied, and the
// site irradiation taken from the stored weather when it still belongs to
// the site, else from the reference data. Neither input changes; failures
// (for example "Zuerst Module platzieren.") leave nothing changed. The
// price confirmation of a given invest is the caller's next step.
Json prepareAdoptedProject(const Json& project, const Json& planner, const PlannerAdoption& adoption,
                           const FieldEditContext& context);

}  // namespace vantero
