#pragma once
// The data-sheet editor inside the product dialog: the module or inverter
// values, the MPP trackers, the island-operation block, source, check date
// and the confirmation. It edits the working copy's `electrical` block in
// place and checks nothing; the dialog validates the article on saving.
// Values change in place; only a structural change (trackers, the backup
// switch) rebuilds the content, so a field being typed in survives.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalog/datasheet_values.hpp"
#include "document/json.hpp"

class QCheckBox;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class GermanNumberField;
class LabelledCombo;

// The number fields of some keys of one record, two per row above 600 px.
class DatasheetNumberGroup final : public QWidget {
    Q_OBJECT
public:
    DatasheetNumberGroup(std::vector<GermanNumberField*> fields, QWidget* parent = nullptr);
    const std::vector<GermanNumberField*>& fields() const { return fields_; }
    int columns() const { return columns_; }
    // As narrow as its owner makes it: the fields follow the width given.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    std::vector<GermanNumberField*> fields_;
    QGridLayout* grid_ = nullptr;
    int columns_ = 0;
};

// record gives the edited record afresh each time (the working copy's maps
// move when keys are added); changed gets the key and the value read (null
// for empty or unreadable). identity keeps the fields of one record apart
// from those of another. rules names the record's value rules
// (datasheetValueRefusal): a value they refuse is refused at its field and
// not reported.
DatasheetNumberGroup* buildDatasheetNumberFields(const std::function<const Json&()>& record,
                                                 std::span<const DatasheetField> fields, const QString& identity,
                                                 std::function<void(const char* key, const Json& value)> changed,
                                                 QWidget* parent = nullptr, const char* rules = nullptr);

class ProductDatasheetEditor final : public QWidget {
    Q_OBJECT
public:
    // Where the confirmation cannot count: the box is shown disabled with
    // the reason, and the action beside it makes an own copy.
    struct ReviewLock {
        QString reason;
        std::function<void()> ownCopy;
    };
    // block gives the working copy's `electrical` map afresh each time.
    explicit ProductDatasheetEditor(std::function<Json&()> block, QWidget* parent = nullptr,
                                    std::optional<ReviewLock> lock = std::nullopt);
    // After a refused save: correcting values keeps the confirmation given
    // before the refusal (the planner confirmed, then fixed what was refused).
    void keepConfirmationThroughCorrections() { keepConfirmation_ = true; }

    // A value field with its refusal as the planner reads it on saving,
    // its tracker named ("MPP-Tracker 2: Anzahl Stringanschlüsse: …").
    struct RefusedValue {
        GermanNumberField* field = nullptr;
        QString sentence;
    };
    // The first value field, in the order shown, that shows a refusal.
    std::optional<RefusedValue> shownRefusal() const;
    // The first value field whose value the rules refuse with sentence (a
    // refusal of the article's validator, labelled as the dialog shows it):
    // by its own bound, or by a rule between it and an earlier value.
    std::optional<RefusedValue> fieldRefusedWith(const std::string& sentence) const;
    // The same, and the sentence then stands at that field: until the field
    // is edited, or, for a rule between two values, any value changes.
    std::optional<RefusedValue> refuseOnSaving(const std::string& sentence);
    // Brings field into view in the scroll area around the editor and focuses it.
    void focusField(GermanNumberField* field);

    // --- for tests
    GermanNumberField* valueField(const QString& identity, const char* key) const;
    QCheckBox* reviewedBox() const { return reviewed_; }
    QWidget* reviewLockReason() const { return lockReason_; }
    QPushButton* ownCopyButton() const { return ownCopy_; }
    QCheckBox* hybridSwitch() const { return hybrid_; }
    QCheckBox* backupSwitch() const { return backupSwitch_; }
    QCheckBox* backupReviewedBox() const { return backupReviewed_; }
    LabelledCombo* phasesChoice() const { return phases_; }
    QPushButton* addTrackerButton() const { return addTracker_; }
    const std::vector<QPushButton*>& removeTrackerButtons() const { return removeTracker_; }
    int trackerCards() const { return static_cast<int>(removeTracker_.size()); }

private:
    struct ValueField {
        GermanNumberField* field = nullptr;
        std::string key;
        const char* rules = nullptr;
        const Json* record = nullptr;
        QString named;  // "MPP-Tracker 2: " for a tracker's value
    };
    // The number fields of the block, the backup and the trackers, in the order shown.
    std::vector<ValueField> valueFields() const;
    void rebuild();
    // Removes the tracker, says so with "Rückgängig" and focuses the tracker
    // now in its place (or the one before).
    void removeTracker(std::size_t index);
    void focusTracker(std::size_t index);
    void refreshMarks();
    void change(Json& record, const char* key, Json value);
    QWidget* buildInverterPart(QWidget* parent);
    QWidget* buildBackupCard(QWidget* parent);
    GermanNumberField* textField(const QString& label, const std::function<Json&()>& record, const char* key,
                                 const QString& identity, QWidget* parent);
    // A day in the record's JJJJ-MM-TT, typed and shown as TT.MM.JJJJ.
    GermanNumberField* dateField(const QString& label, const std::function<Json&()>& record, const char* key,
                                 const QString& identity, QWidget* parent);

    std::function<Json&()> block_;
    std::optional<ReviewLock> lock_;
    bool keepConfirmation_ = false;
    QWidget* lockReason_ = nullptr;
    QPushButton* ownCopy_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    std::vector<DatasheetNumberGroup*> groups_;
    QCheckBox* reviewed_ = nullptr;
    QCheckBox* hybrid_ = nullptr;
    QCheckBox* backupSwitch_ = nullptr;
    QCheckBox* backupReviewed_ = nullptr;
    QCheckBox* requiresBattery_ = nullptr;
    LabelledCombo* phases_ = nullptr;
    QPushButton* addTracker_ = nullptr;
    std::vector<QPushButton*> removeTracker_;
    // The fields that show a rule between two values since the last save.
    std::vector<std::pair<QPointer<GermanNumberField>, QString>> pairRefused_;
};

}  // namespace vantero
