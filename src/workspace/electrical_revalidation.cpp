#include "workspace/electrical_revalidation.hpp"

#include "design/battery_compatibility.hpp"
#include "design/electrical_selection.hpp"
#include "engine/electrical/yield_settings.hpp"
#include "engine/energy/ground_park.hpp"
#include "workspace/field_edits.hpp"

namespace vantero {

void revalidateElectricalSelection(WorkspaceController& controller) {
    const Json& project = controller.project();
    const Json& catalog = controller.catalog();
    requireBatteryCompatibility(project, catalog);
    if (!isPresent(project, "electrical")) return;
    const Json& electrical = jsonAt(project, "electrical");
    const Json& selected = jsonAt(electrical, "selected");
    // A park with the cell-level model keeps the park form of the record:
    // its devices are checked one by one, then the yield settings as a whole.
    if (isGroundParkProject(project) && isElectricalYieldEnabled(project)) {
        const Json& devices = jsonAt(selected, "devices");
        if (devices.is_array()) {
            for (const Json& device : devices) {
                requireUnchangedProducts(catalog, jsonAt(electrical, "module"), jsonAt(device, "inverter"));
            }
        }
        validateElectricalYieldSettings(project, true);
        return;
    }
    // A park without the cell-level model has no design of this kind; say
    // where its strings are assigned instead of reporting changed products.
    requireCondition(!isGroundParkProject(project), kParkStringsElsewhere);
    const FieldEditContext context{controller.referenceData(), catalog};
    checkSelectedProducts(context, jsonAt(electrical, "module"), jsonAt(selected, "inverter"));
    (void)applyStringDesignProposal(project, electrical, selected, catalog,
                                    jsonAt(electrical, "loadLimitAccepted") == Json(true));
}

}  // namespace vantero
