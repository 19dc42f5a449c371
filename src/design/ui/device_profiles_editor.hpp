#pragma once
// The editor of the project's electrical device profiles (module cell
// network, inverter curves), shown while the electrical annual yield is on.
#include <QWidget>

namespace vantero {

class WorkspaceController;

class DeviceProfilesEditor final : public QWidget {
    Q_OBJECT
public:
    explicit DeviceProfilesEditor(WorkspaceController& controller, QWidget* parent = nullptr);
    void refresh();
};

}  // namespace vantero
