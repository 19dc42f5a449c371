#pragma once
// After every change of the products table or the price basis: the
// controller's in-memory catalog read again, and an electrical design that
// no longer matches it removed.
namespace vantero {

class WorkspaceController;

inline constexpr const char* kDeviceDataChanged = "Gerätedaten geändert. Verschaltung erneut vorschlagen lassen.";

void reloadCatalogSnapshot(WorkspaceController& controller);

}  // namespace vantero
