#pragma once
// Editors that declare their fields in code: the field list over one
// values object, the fields dialog that edits a copy of one object, and the
// repeatable entry list. None of them knows the project document; changes
// leave through callbacks as new values.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "forms/field_spec.hpp"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantero {

class GermanNumberField;
class HintBox;
class WrappingButton;

// The check of a fields dialog: throws a FormatError to refuse.
using FieldsCheck = std::function<void(const Json& values)>;

class FieldList final : public QWidget {
    Q_OBJECT
public:
    FieldList(Json values, std::vector<FieldSpec> fields, std::function<void(const Json&)> onChanged,
              QWidget* parent = nullptr);
    // The owner's new values; typed text survives where the value matches.
    void setValues(Json values);
    const Json& values() const { return values_; }
    QWidget* control(const std::string& key) const;
    // The owner's refusal shown at the field of key; empty clears it. A
    // sentence that names a field by its key names it by its label.
    void setFieldError(const std::string& key, const QString& sentence);
    QString labelledSentence(const QString& sentence) const;
    // The key of the field a shown refusal is about: the one its label
    // begins, else the only field; nothing when it names none of several.
    std::optional<std::string> fieldNamedBy(const QString& shownSentence) const;
    // Focuses the field of key, its text selected, in view.
    void focusField(const std::string& key);
    // Width of one field for the list's width: whole rows below 600 px.
    static int fieldWidth(int available);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void change(const std::string& key, const Json& value);
    void layoutFields();
    void refreshControls();

    Json values_;
    std::vector<FieldSpec> fields_;
    std::function<void(const Json&)> onChanged_;
    std::vector<QWidget*> controls_;
    std::vector<QString> errors_;
    int width_ = -1;
};

class FieldsDialog final : public QDialog {
    Q_OBJECT
public:
    FieldsDialog(std::vector<FieldSpec> fields, const Json& initial, const QString& title, FieldsCheck check = {},
                 QWidget* parent = nullptr);
    const std::optional<Json>& result() const { return result_; }
    FieldList* fieldList() const { return list_; }
    // The check's refusal that names no field of several; a refusal about
    // one field stands at that field.
    HintBox* errorBox() const { return error_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    // The check's sentence for the values, empty when they pass.
    QString refusal() const;
    // Shows sentence at the field it is about, else in the dialog's box;
    // empty clears both.
    void showRefusal(const QString& sentence);
    void settleError();
    void tryAccept();

    Json working_;
    FieldsCheck check_;
    std::optional<Json> result_;
    // The field that shows the check's refusal, empty when none does.
    std::string refusedAt_;
    FieldList* list_ = nullptr;
    HintBox* error_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the dialog modally; the edited values, or nothing when cancelled.
std::optional<Json> showFieldsDialog(QWidget* context, const std::vector<FieldSpec>& fields, const Json& initial,
                                     const QString& title, FieldsCheck check = {});

class RepeatableEntryList final : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString title;
        Json entries = Json::array();
        std::vector<FieldSpec> columns;
        std::function<Json()> newEntry;
        std::function<void(const Json&)> onChanged;
        FieldsCheck check;
        // The check of the list as it would be stored, the dialog's entry
        // in its place (edited or appended); runs after check.
        std::function<void(const Json& entries)> listCheck;
        int maxEntries = 20;
    };
    explicit RepeatableEntryList(Config config, QWidget* parent = nullptr);
    void setEntries(Json entries);
    const Json& entries() const { return config_.entries; }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    QString rowTitle(int index) const;
    QString rowSubtitle(int index) const;
    QToolButton* deleteButton(int index) const;
    QPushButton* rowButton(int index) const;
    QPushButton* addButton() const { return add_; }

    // How the list opens its dialog; tests answer it without a modal loop.
    using DialogRunner = std::function<std::optional<Json>(const std::vector<FieldSpec>&, const Json&,
                                                           const QString&, const FieldsCheck&)>;
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }

private:
    struct Row {
        QWidget* widget;
        WrappingButton* open;
        QToolButton* remove;
    };
    void rebuild();
    void edit(int index);
    void remove(int index);
    void append();
    // index: the entry edited, or nothing for a new one.
    std::optional<Json> runDialog(const Json& initial, std::optional<int> index);

    Config config_;
    QVBoxLayout* rowsBox_ = nullptr;
    std::vector<Row> rows_;
    QPushButton* add_ = nullptr;
    DialogRunner runner_;
};

}  // namespace vantero
