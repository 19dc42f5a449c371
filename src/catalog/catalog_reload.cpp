/*
 * Brings the controller's catalog back in line with the store and then tests whether the project's
 * electrical design still fits it. The design holds its own copies of a module and an inverter;
 * each is looked up by id in the new catalog and compared. If either differs or is gone, the whole
 * design is removed and the status line says so.
 */
#include "catalog/catalog_reload.hpp"

#include <string>
#include <vector>

#include "workspace/catalog_snapshot.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

const Json* findById(const Json& products, const Json& id) {
    if (!id.is_string()) return nullptr;
    for (const Json& product : products) {
        if (jsonAt(product, "id") == id) return &product;
    }
    return nullptr;
}

// The design's copy still carries the catalog's electrical and register data.
bool copyMatches(const Json& products, const Json& copy) {
    const Json* product = findById(products, jsonAt(copy, "id"));
    // Only these two sections count, so a changed name or price alone keeps the design.
    return product && canonicalJson(jsonAt(*product, "electrical")) == canonicalJson(jsonAt(copy, "electrical")) &&
           canonicalJson(jsonAt(*product, "registry")) == canonicalJson(jsonAt(copy, "registry"));
}

}  // namespace

void reloadCatalogSnapshot(WorkspaceController& controller) {
    controller.dropVariantComparison();
    const std::string companyName = controller.company() ? controller.company()->name : std::string();
    controller.setCatalog(loadCatalogSnapshot(controller.store(), companyName));
    Json& project = controller.project();
    const Json& electrical = jsonAt(project, "electrical");
    if (electrical.is_object()) {
        const Json& products = controller.catalog()["products"];
        const bool keep = copyMatches(products, jsonAt(electrical, "module")) &&
                          copyMatches(products, jsonAt(jsonAt(electrical, "selected"), "inverter"));
        if (!keep) {
            // The reload is about the catalog: the wiring it drops from the
            // project is named by the edit watch.
            const EditTargetScope target{std::vector<std::string>{}};
            // The reference electrical ends with this erase and must not be used below.
            project.erase("electrical");
            controller.markProjectChanged(true);
            controller.setStatus(kDeviceDataChanged);
        }
    }
    // Listeners run last, so they see the new catalog together with the adjusted project, also
    // when the design was kept.
    controller.notifyListeners();
}

}  // namespace vantero
