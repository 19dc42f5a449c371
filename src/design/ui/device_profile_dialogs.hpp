#pragma once
// The two modal profile dialogs: "Modulkennlinie und Zellverschaltung"
// (module cell network with its bypass groups as text) and
// "Wechselrichter-Wirkungsgrad" (efficiency curves as point rows). Each
// edits its own working copy and closes with the checked profile.
#include <QDialog>
#include <optional>

#include "document/json.hpp"

class QPlainTextEdit;
class QPushButton;

namespace vantero {

class FieldList;
class HintBox;
class RepeatableEntryList;

class ModuleProfileDialog final : public QDialog {
    Q_OBJECT
public:
    ModuleProfileDialog(const Json& profile, QWidget* parent = nullptr);
    // Modal; the checked profile, or nothing for "Abbrechen" or a close.
    static std::optional<Json> editProfile(const Json& profile, QWidget* parent = nullptr);

    const std::optional<Json>& editedProfile() const { return edited_; }
    const Json& workingProfile() const { return working_; }
    FieldList* profileFields() const { return profileFields_; }
    FieldList* referenceFields() const { return referenceFields_; }
    // Null unless the reference is a PVsyst model.
    FieldList* pvsystFields() const { return pvsystFields_; }
    QPlainTextEdit* stageEdit() const { return stages_; }
    HintBox* errorBox() const { return error_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void takeOver();

    Json working_;
    std::optional<Json> edited_;
    FieldList* profileFields_ = nullptr;
    FieldList* referenceFields_ = nullptr;
    FieldList* pvsystFields_ = nullptr;
    QPlainTextEdit* stages_ = nullptr;
    HintBox* error_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class InverterCurveDialog final : public QDialog {
    Q_OBJECT
public:
    InverterCurveDialog(const Json& profile, QWidget* parent = nullptr);
    static std::optional<Json> editProfile(const Json& profile, QWidget* parent = nullptr);

    const std::optional<Json>& editedProfile() const { return edited_; }
    const Json& workingProfile() const { return working_; }
    const Json& rows() const { return rows_; }
    FieldList* profileFields() const { return profileFields_; }
    RepeatableEntryList* curveList() const { return curves_; }
    HintBox* errorBox() const { return error_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void takeOver();

    Json working_;
    Json rows_;
    std::optional<Json> edited_;
    FieldList* profileFields_ = nullptr;
    RepeatableEntryList* curves_ = nullptr;
    HintBox* error_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace vantero
