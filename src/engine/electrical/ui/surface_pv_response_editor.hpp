#pragma once
// The switch for own module parameters of one surface or planner roof,
// with the editor of the own block while it is on. It changes the record
// in place and then calls onChanged; the owner hands the record again
// (rebind) after every change.
#include <QString>
#include <QWidget>
#include <functional>

#include "document/json.hpp"
#include "engine/electrical/ui/pv_response_editor.hpp"

class QCheckBox;
class QLabel;

namespace vantero {

class SurfacePvResponseEditor final : public QWidget {
    Q_OBJECT
public:
    // sharedBlock: the system's pvResponse, null when there is none.
    // identity: "<projectId>:<path of the record>".
    SurfacePvResponseEditor(Json& record, const Json& sharedBlock, std::function<void()> onChanged,
                            const QString& identity, QWidget* parent = nullptr);

    void rebind(Json& record, const Json& sharedBlock, const QString& identity);
    void setErrorSink(PvResponseEditor::ErrorSink sink);

    QCheckBox* ownSwitch() const { return switch_; }
    QString subtitle() const;
    // The editor of the own block; null while the switch is off.
    PvResponseEditor* editor() const { return editor_; }
    // A refusal of the switch, empty when none.
    QString message() const;

private:
    void render();
    void switchOwnParameters(bool on);
    void storeBlock(const Json& block);

    Json* record_;
    Json sharedBlock_;
    std::function<void()> onChanged_;
    QString identity_;
    PvResponseEditor::ErrorSink errorSink_;
    QCheckBox* switch_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* message_ = nullptr;
    PvResponseEditor* editor_ = nullptr;
};

}  // namespace vantero
