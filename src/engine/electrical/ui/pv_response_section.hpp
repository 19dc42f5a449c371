#pragma once
// The module model section of the plant card: the editor of the system's
// module response block, or, while the electrical annual yield is on, the
// device profiles in its place.
#include <QPointer>
#include <QWidget>

class QLabel;

namespace vantero {

class CollapsibleGroup;
class DeviceProfilesEditor;
class FormHost;
class PvResponseEditor;

class PvResponseSection final : public QWidget {
    Q_OBJECT
public:
    explicit PvResponseSection(FormHost& host, QWidget* parent = nullptr);

    // Brings the section up to date from the open project, in place.
    void refresh();

    // Null while the electrical annual yield is on.
    PvResponseEditor* editor() const { return editor_; }
    // Null while the module response editor is shown.
    CollapsibleGroup* electricalTile() const { return electricalTile_; }

private:
    void showResponseEditor();
    void showElectricalTile();

    FormHost& host_;
    QPointer<PvResponseEditor> editor_;
    QPointer<CollapsibleGroup> electricalTile_;
    QPointer<DeviceProfilesEditor> deviceProfiles_;
};

}  // namespace vantero
