/*
 * Gives the constructor and refresh() bodies that consist of a VANTERO_PENDING call carrying the
 * name concerned.
 */
#include "design/ui/device_profiles_editor.hpp"

#include "document/pending.hpp"

namespace vantero {

DeviceProfilesEditor::DeviceProfilesEditor(WorkspaceController&, QWidget* parent) : QWidget(parent) {
    VANTERO_PENDING("DeviceProfilesEditor");
}

void DeviceProfilesEditor::refresh() { VANTERO_PENDING("DeviceProfilesEditor::refresh"); }

}  // namespace vantero
