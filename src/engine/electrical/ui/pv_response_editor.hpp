#pragma once
// The editor of one module response block (pvResponse): temperature model
// switch, SAPM profile import and model choice, the Faiman parameters, the
// source and the confirmation, in a tile that is collapsed at first. It
// keeps a copy of the block it shows and never changes it: every action
// hands a changed copy to the change callback.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "document/json.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vantero {

class CollapsibleGroup;
class FieldMessageLine;
class GermanNumberField;
class HintBox;

inline constexpr const char* kSapmAnswerStale = "Fläche oder Projektstand geändert. Profil bitte erneut zuordnen.";

class PvResponseEditor final : public QWidget {
    Q_OBJECT
public:
    // Receives the changed copy and stores it; a throw refuses it: nothing
    // is stored and the sentence stays at the control that made the change.
    using ChangeCallback = std::function<void(const Json& block)>;
    // Where failures of the editor's own actions go; the snack bar of the
    // editor's window unless set.
    using ErrorSink = std::function<void(QWidget* context, const QString& sentence)>;

    // identity: "<projectId>:<path of the block>"; the fields are keyed by it.
    PvResponseEditor(const Json& block, ChangeCallback onChange, const QString& title, const QString& identity,
                     QWidget* parent = nullptr);

    // The owner's refresh: the block as it stands now, brought in in place.
    void setBlock(const Json& block, const QString& title, const QString& identity);
    void setErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }

    // Hands block to the change callback; every change of the editor ends
    // here. control names where a refusal is shown.
    void notifyPvResponseChange(const Json& block, const std::string& control = "enabled");
    // The import button: the SAPM profile dialog; its answer is taken only
    // for the very block shown when it opened.
    void chooseSapmProfile();

    const Json& block() const { return block_; }
    CollapsibleGroup* tile() const { return tile_; }
    QCheckBox* enabledSwitch() const { return enabled_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* modelButton() const { return model_; }
    // gammaP, u0, u1 or cellDeltaT; source for the text field.
    GermanNumberField* field(const std::string& key) const;
    QCheckBox* confirmedBox() const { return confirmed_; }
    HintBox* hint() const { return hint_; }
    // The three profile lines of a SAPM block (empty otherwise).
    QStringList profileLines() const;
    // The refusal shown at the switch, the buttons or the check box.
    QString message(const std::string& control) const;

private:
    void build();
    void render();
    void changeKey(const std::string& key, const Json& value);
    void reportError(const QString& sentence);

    Json block_;
    ChangeCallback onChange_;
    ErrorSink errorSink_;
    QString title_;
    QString identity_;
    // Raised whenever the editor is handed another block (value or place).
    std::uint64_t generation_ = 0;
    std::map<std::string, std::string> refusals_;

    CollapsibleGroup* tile_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    QWidget* details_ = nullptr;
    HintBox* hint_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* model_ = nullptr;
    QWidget* sapm_ = nullptr;
    QLabel* profileLines_[3] = {nullptr, nullptr, nullptr};
    std::map<std::string, GermanNumberField*> fields_;
    QCheckBox* confirmed_ = nullptr;
    std::map<std::string, FieldMessageLine*> messages_;
};

}  // namespace vantero
