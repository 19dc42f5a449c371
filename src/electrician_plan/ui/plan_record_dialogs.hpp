#pragma once
// The small record dialogs of the electrician plan page: the meter
// assignment of a unit, the equipment of a station, a review note and the
// fields behind a drawn device. Each edits its own working record; the page
// stores it once the dialog closed with a result.
#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "document/json.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class GermanNumberField;
class LabelledCombo;
struct PlanChoice;
struct PlanTextField;

// A titled column of one optional drop-down and text fields over a
// working record, with "Abbrechen" and an accept button.
class PlanRecordDialog : public QDialog {
    Q_OBJECT
public:
    struct Choice {
        std::string key;
        QString label;
        std::vector<PlanChoice> options;
    };
    PlanRecordDialog(const QString& title, Json working, QWidget* parent = nullptr);
    const Json& working() const { return working_; }
    GermanNumberField* field(const std::string& key) const;
    LabelledCombo* choice() const { return choice_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* cancelButton() const { return cancel_; }
    // A refusal of the stored result, shown above the buttons.
    void showRefusal(const QString& sentence);
    QLabel* refusal() const { return refusal_; }

protected:
    QVBoxLayout* content() const { return content_; }
    void addChoice(const Choice& choice);
    void addTextFields(const std::vector<PlanTextField>& fields);
    void addButtons(const QString& acceptLabel, bool withAccept);

private:
    Json working_;
    QVBoxLayout* content_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    LabelledCombo* choice_ = nullptr;
    std::map<std::string, GermanNumberField*> fields_;
    QLabel* refusal_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class UnitMeterDialog final : public PlanRecordDialog {
    Q_OBJECT
public:
    UnitMeterDialog(const QString& unitName, Json working, QWidget* parent = nullptr);
};

class StationEquipmentDialog final : public PlanRecordDialog {
    Q_OBJECT
public:
    StationEquipmentDialog(const QString& stationName, Json working, QWidget* parent = nullptr);
};

// The fields that a drawn device's designation governs, or the backup texts.
class DeviceFieldsDialog final : public PlanRecordDialog {
    Q_OBJECT
public:
    DeviceFieldsDialog(const std::string& designation, const std::string& label, const std::string& detail,
                       const std::vector<std::string>& keys, bool backup, Json working, QWidget* parent = nullptr);
    // "Geräte und Strings in Verschaltung bearbeiten", or null.
    QPushButton* stringDesignButton() const { return strings_; }
    bool stringDesignChosen() const { return stringsChosen_; }

private:
    QPushButton* strings_ = nullptr;
    bool stringsChosen_ = false;
};

class ReviewNoteDialog final : public QDialog {
    Q_OBJECT
public:
    ReviewNoteDialog(const QString& source, QWidget* parent = nullptr);
    // The entered text trimmed; set by "Prüfvermerk speichern".
    const QString& result() const { return result_; }
    QPlainTextEdit* edit() const { return edit_; }
    QPushButton* saveButton() const { return save_; }

private:
    QPlainTextEdit* edit_ = nullptr;
    QPushButton* save_ = nullptr;
    QString result_;
};

const std::vector<PlanTextField>& unitMeterTexts();
const std::vector<PlanTextField>& stationEquipmentTexts();

}  // namespace vantero
