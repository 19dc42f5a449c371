/*
 * Builds and runs the form for the electrical datasheet block of a module or an inverter,
 * including its trackers and backup record. The block lives outside the editor and is fetched
 * through a function whenever it is needed. rebuild() makes the whole content from the block, and
 * smaller edits only bring the ticks and the add button up to date. A number passes the rules
 * first and then goes through change() into the block, while a refused one stays at its field. On
 * saving, a refusal sentence is traced back to the field that causes it.
 */
#include "catalog/ui/product_datasheet_editor.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

#include "catalog/electrical_product_data.hpp"
#include "catalog/product_edit_rules.hpp"
#include "catalog/product_templates.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "forms/field_refusal.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/page_place.hpp"
#include "shell/tab_order.hpp"

namespace vantero {

namespace {

// Thrown by the undo of a removed tracker when the editor is gone, or when an edited block has no
// tracker list or no room in it.
constexpr const char* kTrackerUndoStale =
    "Die Datenblattwerte wurden seither neu angelegt. „Rückgängig“ ist nicht mehr möglich.";
constexpr int kFieldGap = 12;
constexpr int kRowGap = 14;

// The keys are text because valueKey() turns the stored value into text for the match. The
// handlers turn the chosen key back into a number with toInt().
const LabelledCombo::Entries kPhaseEntries = {{QStringLiteral("1"), QStringLiteral("Einphasig")},
                                              {QStringLiteral("3"), QStringLiteral("Dreiphasig")}};
const LabelledCombo::Entries kModeEntries = {
    {QStringLiteral("none"), QStringLiteral("Kein Not- oder Ersatzstrom")},
    {QStringLiteral("emergency"), QStringLiteral("Notstrom für ausgewählte Verbraucher")},
    {QStringLiteral("backup"), QStringLiteral("Ersatzstrom für Haus / Anlage")}};

// Anything but a string or a number, such as null, gives a null string, which matches none of the
// entry keys above.
QString valueKey(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_number()) return QString::fromStdString(numberText(value));
    return {};
}

// Only the Json boolean true counts as on. Null, the number 1 and the text "true" are all off.
bool isOn(const Json& value) { return value == Json(true); }

LabelledCombo* choice(const QString& caption, const LabelledCombo::Entries& entries, const Json& value,
                      QWidget* parent) {
    auto* combo = new LabelledCombo(caption, parent);
    combo->setEntries(entries);
    combo->setCurrentValue(valueKey(value));
    return combo;
}

QCheckBox* switchBox(const QString& text, bool on, QWidget* parent) {
    auto* box = new QCheckBox(buttonText(text), parent);
    box->setChecked(on);
    return box;
}

}  // namespace

// The group becomes the parent of the fields, so Qt deletes them together with it.
DatasheetNumberGroup::DatasheetNumberGroup(std::vector<GermanNumberField*> fields, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kFieldGap);
    grid_->setVerticalSpacing(kRowGap);
    grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The fields' widths follow this widget's width, never the other way.
    grid_->setSizeConstraint(QLayout::SetNoConstraint);
    for (GermanNumberField* field : fields_) field->setParent(this);
    // Places the fields at once, before any resize event. The width passed on is at least 1.
    arrange(std::max(width(), 1));
}

// The fields have fixed widths, so the layout's own minimum would keep the group from becoming
// narrower than its present columns. A minimum width of 1 lets it shrink, and the resize then
// narrows the fields.
QSize DatasheetNumberGroup::minimumSizeHint() const { return {1, QWidget::minimumSizeHint().height()}; }

void DatasheetNumberGroup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

// The field widths follow on every call, but the grid is laid out again only when the number of
// columns changes. A width of 600 still gives one column, 601 gives two.
void DatasheetNumberGroup::arrange(int width) {
    const int fieldWidth = datasheetFieldWidth(width);
    for (GermanNumberField* field : fields_) field->setFixedWidth(fieldWidth);
    const int columns = width > 600 ? 2 : 1;
    if (columns == columns_) return;
    columns_ = columns;
    // All fields leave the grid before the first is placed, so none shares a cell with one that
    // has not moved yet.
    for (GermanNumberField* field : fields_) grid_->removeWidget(field);
    for (std::size_t k = 0; k < fields_.size(); ++k) {
        // Filled row by row: with two columns the field at index 3 goes to row 1, column 1, and
        // the one at index 4 to row 2, column 0.
        grid_->addWidget(fields_[k], static_cast<int>(k) / columns, static_cast<int>(k) % columns);
    }
}

// Makes one number field per entry and ties it to the record. The record is read through the
// function given, and accepted values leave through the callback. Without a rule set nothing is
// refused.
DatasheetNumberGroup* buildDatasheetNumberFields(const std::function<const Json&()>& record,
                                                 std::span<const DatasheetField> fields, const QString& identity,
                                                 std::function<void(const char* key, const Json& value)> changed,
                                                 QWidget* parent, const char* rules) {
    std::vector<GermanNumberField*> inputs;
    // One callback shared by the handlers of all fields. It lives as long as the last handler that
    // holds it.
    auto shared = std::make_shared<std::function<void(const char*, const Json&)>>(std::move(changed));
    for (const DatasheetField& field : fields) {
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(field.label);
        config.value = jsonAt(record(), field.key);
        // Part and key joined by a colon, for example "tracker-1:" followed by the key.
        // valueField() searches for this text and valueFields() splits it again, so the format has
        // to stay the same in all three places.
        config.identity = identity + QLatin1Char(':') + QLatin1String(field.key);
        // Made without a parent; the group returned at the end adopts it.
        auto* input = new GermanNumberField(config);
        const char* key = field.key;
        // An empty text means the value is accepted. The sentence is worded with the field's
        // label, as fieldRefusedWith() does it too.
        const auto refusalOf = [rules, key, label = std::string(field.label)](const Json& value) {
            if (!rules) return QString();
            return QString::fromStdString(labelledRefusal(datasheetValueRefusal(rules, key, value), {{key, label}}));
        };
        // A value the rules refuse stays at its field with the sentence and
        // its bound; the record keeps the value from before.
        input->onChanged = [shared, key, input, record, refusalOf, shown = config](const Json& value) mutable {
            // Whatever is not a number becomes null, so a cleared field is judged and stored as a
            // missing value. The captured configuration is mutable and carries over from one edit
            // to the next.
            const Json entered = value.is_number() ? value : Json();
            const QString refusal = refusalOf(entered);
            if (refusal.isEmpty()) (*shared)(key, entered);
            // Read back after the write, so the field is configured with what the record really
            // holds: the new value if it was accepted, the earlier one if it was refused.
            shown.value = jsonAt(record(), key);
            shown.errorText = refusal;
            // The check goes along only while a refusal stands. An accepted value clears both the
            // sentence and the check.
            shown.check = refusal.isEmpty() ? std::function<QString(const Json&)>() : refusalOf;
            input->configure(shown);
        };
        // The field shows its own hint; the record holds no value meanwhile.
        input->onInvalid = [shared, key] { (*shared)(key, Json()); };
        inputs.push_back(input);
    }
    return new DatasheetNumberGroup(std::move(inputs), parent);
}

// The function is called during construction already, because rebuild() reads the block. It has to
// return a valid reference then and for as long as the editor is used.
ProductDatasheetEditor::ProductDatasheetEditor(std::function<Json&()> block, QWidget* parent,
                                               std::optional<ReviewLock> lock)
    : QWidget(parent), block_(std::move(block)), lock_(std::move(lock)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Searches only the present content, so a field of content that waits for its deletion is not
// found. Returns null when no field has this identity.
GermanNumberField* ProductDatasheetEditor::valueField(const QString& identity, const char* key) const {
    const QString wanted = identity + QLatin1Char(':') + QLatin1String(key);
    for (GermanNumberField* field : content_->findChildren<GermanNumberField*>()) {
        if (field->identity() == wanted) return field;
    }
    return nullptr;
}

// Writes one value of the block and brings the ticks up to date. The fields, choices and switches
// end here; ticking a confirmation and adding or removing a tracker do not. The record has to be
// part of the block and must not be moved before the write.
void ProductDatasheetEditor::change(Json& record, const char* key, Json value) {
    // A rule between two values said on saving is judged again then; the
    // value that mends it may be the other one.
    for (const auto& [field, sentence] : std::exchange(pairRefused_, {})) {
        if (field && field->shownError() == sentence) field->showOwnerError(QString());
    }
    if (!keepConfirmation_) {
        updateDatasheetValue(block_(), record, key, std::move(value));
        refreshMarks();
        return;
    }
    // Copies, not references, because the write below may alter both marks. They are put back
    // afterwards, so an edit in this mode leaves the confirmations as they were.
    const Json reviewed = jsonAt(block_(), "reviewed");
    const Json backupReviewed = jsonAt(jsonAt(block_(), "backup"), "reviewed");
    updateDatasheetValue(block_(), record, key, std::move(value));
    Json& block = block_();
    block["reviewed"] = reviewed;
    // The edit may have been the switch that removes the backup record; then there is nothing to
    // write the mark into. Where no mark existed before, a new record keeps its own.
    if (block.contains("backup") && block["backup"].is_object() && !backupReviewed.is_null()) {
        block["backup"]["reviewed"] = backupReviewed;
    }
    refreshMarks();
}

// The block decides what the boxes show. setChecked() does not emit clicked, so the handlers that
// write to the block are not called from here.
void ProductDatasheetEditor::refreshMarks() {
    const Json& block = block_();
    reviewed_->setChecked(isOn(jsonAt(block, "reviewed")));
    // The box exists only while the backup card is shown, and the add button only for an inverter,
    // hence the two null checks.
    if (backupReviewed_) backupReviewed_->setChecked(isOn(jsonAt(jsonAt(block, "backup"), "reviewed")));
    if (addTracker_) addTracker_->setEnabled(jsonAt(block, "trackers").size() < kMaxDatasheetTrackers);
}

// A field for free text, written to the record without a check by the rules. The handler fetches
// the record anew on each edit, because a reference kept from building could be stale after the
// block was replaced.
GermanNumberField* ProductDatasheetEditor::textField(const QString& label, const std::function<Json&()>& record,
                                                     const char* key, const QString& identity, QWidget* parent) {
    GermanNumberField::Config config;
    config.label = label;
    config.value = jsonAt(record(), key);
    config.numberMode = false;
    config.identity = identity + QLatin1Char(':') + QLatin1String(key);
    auto* field = new GermanNumberField(config, parent);
    field->onChanged = [this, record, key](const Json& text) { change(record(), key, text); };
    return field;
}

// Works like textField(), with the day format set both in the label and in the field's
// configuration.
GermanNumberField* ProductDatasheetEditor::dateField(const QString& label, const std::function<Json&()>& record,
                                                     const char* key, const QString& identity, QWidget* parent) {
    GermanNumberField::Config config;
    config.label = QString::fromStdString(dateFieldLabel(label.toStdString(), DateKind::Day));
    config.value = jsonAt(record(), key);
    config.numberMode = false;
    config.date = DateKind::Day;
    config.identity = identity + QLatin1Char(':') + QLatin1String(key);
    auto* field = new GermanNumberField(config, parent);
    field->onChanged = [this, record, key](const Json& text) { change(record(), key, text); };
    return field;
}

// Discards the content and makes it again from the block. Needed whenever cards appear, vanish or
// change their number, since tracker fields are tied to an index.
void ProductDatasheetEditor::rebuild() {
    // The switch that rebuilds keeps the focus in the content made anew, at
    // its place, and Tab goes on from it in the order shown.
    const KeepPagePlace place(this);
    // Rebuilding is often started by a click on a button or switch inside this very content.
    // Deleting it at once would destroy the sender during its own signal, so it is hidden now and
    // deleted later by the event loop.
    if (content_) {
        releaseFocusFrom(content_);
        content_->hide();
        content_->deleteLater();
    }
    // These pointers lead into the old content. The ones for optional parts have to be null again,
    // because refreshMarks() takes non-null to mean the widget is shown.
    groups_.clear();
    removeTracker_.clear();
    hybrid_ = backupSwitch_ = backupReviewed_ = requiresBattery_ = nullptr;
    phases_ = nullptr;
    addTracker_ = nullptr;

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignTop);
    column->addWidget(buildHintBox(
        QStringLiteral("Datenblattwerte des exakten Modells eintragen. Leere Werte verhindern einen "
                       "Verschaltungsvorschlag. Standortabhängige Spannungsgrenzen und die Herstellerfreigaben für "
                       "parallele Eingänge beachten."),
        content_));
    const Json& block = block_();
    const bool module = textIs(jsonAt(block, "type"), "module");
    const auto blockRecord = [this]() -> Json& { return block_(); };
    // A type other than "module" gets the inverter fields and rules, while the part with
    // connection and trackers further down needs the type "inverter" exactly.
    auto* values = buildDatasheetNumberFields(
        blockRecord, module ? moduleDatasheetFields() : inverterDatasheetFields(), QStringLiteral("block"),
        [this](const char* key, const Json& value) { change(block_(), key, value); }, content_,
        module ? "module" : "inverter");
    groups_.push_back(values);
    column->addWidget(values);
    if (textIs(jsonAt(block, "type"), "inverter")) column->addWidget(buildInverterPart(content_));

    column->addSpacing(18);
    column->addWidget(
        textField(QStringLiteral("Datenblatt / Quelle und Revision"), blockRecord, "source", QStringLiteral("block"), content_));
    column->addSpacing(12);
    column->addWidget(
        dateField(QStringLiteral("Geprüft am"), blockRecord, "checkedAt", QStringLiteral("block"), content_));
    reviewed_ = new QCheckBox(QStringLiteral("Elektrische Werte am Datenblatt geprüft"), content_);
    // After a click the box is set from the block again, so it shows what setDatasheetReviewed()
    // stored and not merely what was clicked.
    connect(reviewed_, &QCheckBox::clicked, this, [this](bool on) {
        setDatasheetReviewed(block_(), on);
        refreshMarks();
    });
    column->addWidget(reviewed_);
    lockReason_ = nullptr;
    ownCopy_ = nullptr;
    // A lock blocks the confirmation tick alone. The value fields stay open, and the reason stands
    // below the tick beside the button for an own product.
    if (lock_) {
        reviewed_->setEnabled(false);
        auto* row = new QWidget(content_);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 0);
        auto* reason = makeWrappedText(lock_->reason, row);
        reason->setObjectName(QStringLiteral("reviewLockReason"));
        lockReason_ = reason;
        ownCopy_ = new QPushButton(QString::fromUtf8(kOwnProductAction), row);
        ownCopy_->setObjectName(QStringLiteral("createOwnProduct"));
        connect(ownCopy_, &QPushButton::clicked, this, [this] {
            // A lock may come without a function for the copy; the button then does nothing.
            if (lock_ && lock_->ownCopy) lock_->ownCopy();
        });
        rowLayout->addWidget(reason, 1);
        rowLayout->addWidget(ownCopy_, 0, Qt::AlignTop);
        column->addWidget(row);
    }
    column_->addWidget(content_);
    // Has to come last: the confirmation boxes were made without a state and the add button
    // without its limit, and both are set here.
    refreshMarks();
}

// Pairs each value field with its record and its rule set, in the order in which Tab reaches them.
// The entries point into the block and at the widgets, so they must be used before the block
// changes or the content is rebuilt.
std::vector<ProductDatasheetEditor::ValueField> ProductDatasheetEditor::valueFields() const {
    std::vector<ValueField> out;
    if (!content_) return out;
    const Json& block = block_();
    const bool module = textIs(jsonAt(block, "type"), "module");
    for (QWidget* stop : tabStopsInShownOrder(content_)) {
        GermanNumberField* field = GermanNumberField::fieldOf(stop);
        // Other tab stops are passed over, including further ones inside the same field, so a
        // field is listed once.
        if (!field || field->lineEdit() != stop) continue;
        const QString identity = field->identity();
        const qsizetype colon = identity.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        const QString part = identity.left(colon);
        ValueField entry{field, identity.mid(colon + 1).toStdString(), module ? "module" : "inverter", nullptr, {}};
        if (part == QLatin1String("block")) {
            entry.record = &block;
        } else if (part == QLatin1String("backup")) {
            entry.rules = "backup";
            entry.record = &jsonAt(block, "backup");
        } else if (part.startsWith(QLatin1String("tracker-"))) {
            // The eight characters of "tracker-" are cut off. The part "tracker-1" gives k = 1,
            // the second record, and the name "MPP-Tracker 2: ".
            const std::size_t k = part.mid(8).toULongLong();
            const Json& trackers = jsonAt(block, "trackers");
            // A field whose tracker is no longer in the block has no record to be judged against
            // and is left out.
            if (!trackers.is_array() || k >= trackers.size()) continue;
            entry.rules = "tracker";
            entry.record = &trackers[k];
            entry.named = QStringLiteral("MPP-Tracker %1: ").arg(k + 1);
        } else {
            continue;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Returns the first error in shown order, with the tracker's name in front, because the sentence
// at the field does not say which tracker it belongs to.
std::optional<ProductDatasheetEditor::RefusedValue> ProductDatasheetEditor::shownRefusal() const {
    for (const ValueField& entry : valueFields()) {
        const QString shown = entry.field->shownError();
        if (!shown.isEmpty()) return RefusedValue{entry.field, entry.named + shown};
    }
    return std::nullopt;
}

// Judges the stored values again and compares the wording with the sentence given. If two trackers
// break the same rule with the same words, the first in shown order is returned.
std::optional<ProductDatasheetEditor::RefusedValue> ProductDatasheetEditor::fieldRefusedWith(
    const std::string& sentence) const {
    // The tick of the block sets the strictness for all fields, those of trackers and backup
    // included.
    const bool strict = isOn(jsonAt(block_(), "reviewed"));
    for (const ValueField& entry : valueFields()) {
        const std::string label = entry.field->labelText().toStdString();
        const std::string own = labelledRefusal(
            datasheetValueRefusal(entry.rules, entry.key, jsonAt(*entry.record, entry.key), strict),
            {{entry.key, label}});
        if (!own.empty() && own == sentence) return RefusedValue{entry.field, entry.named + QString::fromStdString(own)};
        // Rules between two values are asked only after the value's own rule has not matched. The
        // field returned is the first one whose key yields the sentence.
        const std::string pair =
            labelledRefusal(datasheetPairRefusal(entry.rules, entry.key, *entry.record, block_()), {{entry.key, label}});
        if (!pair.empty() && pair == sentence) {
            return RefusedValue{entry.field, entry.named + QString::fromStdString(pair)};
        }
    }
    return std::nullopt;
}

// Marks the field behind a refusal on saving and returns it, so it can be focused. Without a
// matching field nothing is marked and the result is empty.
std::optional<ProductDatasheetEditor::RefusedValue> ProductDatasheetEditor::refuseOnSaving(
    const std::string& sentence) {
    std::optional<RefusedValue> refused = fieldRefusedWith(sentence);
    if (!refused) return refused;
    // At the field without its tracker: the card around it names that.
    const QString atField = QString::fromStdString(sentence);
    refused->field->showOwnerError(atField);
    // Remembered so that the next change() can lift it again. Refusals of a single value are
    // entered here too, not only those between two values.
    pairRefused_.emplace_back(refused->field, atField);
    return refused;
}

// Goes to the tracker's first number field. If there is no such field, focusField() gets null and
// does nothing.
void ProductDatasheetEditor::focusTracker(std::size_t index) {
    focusField(valueField(QStringLiteral("tracker-%1").arg(index), trackerDatasheetFields().front().key));
}

void ProductDatasheetEditor::focusField(GermanNumberField* field) {
    if (!field) return;
    field->lineEdit()->setFocus(Qt::OtherFocusReason);
    // Shown once the rebuilt cards have their places.
    QPointer<QScrollArea> area;
    // Climbs from the editor's parent to the nearest scroll area around it. Without one, setting
    // the focus is all there is to do.
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea*>(w);
    if (!area) return;
    // The field is the timer's context, so the call is dropped if the field is deleted first. The
    // scroll area can vanish on its own and is checked separately.
    QTimer::singleShot(0, field, [area, field] {
        if (area) area->ensureWidgetVisible(field);
    });
}

// Removes one tracker and offers to undo it. Three copies serve the undo: the block before, the
// block after, and the removed record.
void ProductDatasheetEditor::removeTracker(std::size_t index) {
    const Json before = block_();
    const Json& trackers = jsonAt(before, "trackers");
    // An index beyond the list, or a block without a list, leaves everything as it is.
    if (!trackers.is_array() || index >= trackers.size()) return;
    const Json removed = trackers[index];
    removeDatasheetTracker(block_(), index);
    // Taken after the removal, so it includes whatever else removeDatasheetTracker() changed.
    // Comparing with it later tells whether the block was edited since.
    const Json after = block_();
    rebuild();
    // Focus goes to the tracker that moved up, or to the new last one: removing index 2 of three
    // leaves two, and min(2, 1) gives 1. The subtraction needs one tracker to be left, which holds
    // because the button exists only when there are several.
    focusTracker(std::min(index, block_()["trackers"].size() - 1));

    std::size_t values = 0;
    // Counts the entries that held a value. One filled and two null entries give 1 and the
    // singular; none at all gives the short sentence.
    for (const auto& [key, value] : removed.items()) values += value.is_null() ? 0 : 1;
    const QString text = values == 0 ? QStringLiteral("MPP-Tracker %1 entfernt.").arg(index + 1)
                                     : QStringLiteral("MPP-Tracker %1 mit %2 %3 entfernt.")
                                           .arg(index + 1)
                                           .arg(QString::fromStdString(figureText(Json(values), Figure::Count)))
                                           .arg(values == 1 ? QStringLiteral("Wert") : QStringLiteral("Werten"));
    // The snack bar may outlast the editor, so its callbacks hold a pointer that turns null when
    // the editor is deleted.
    const QPointer<ProductDatasheetEditor> self(this);
    // Offered while it can be taken up: the tracker's values come back into
    // an edited block too, while there is room for them.
    const auto offered = [self, after] {
        if (!self) return false;
        const Json& block = self->block_();
        if (jsonEquals(block, after)) return true;
        const Json& now = jsonAt(block, "trackers");
        return now.is_array() && now.size() < kMaxDatasheetTrackers;
    };
    showUndoSnackBar(this, text, QStringLiteral("Rückgängig"), [self, before, after, removed, index] {
        if (!self) throw FormatError(kTrackerUndoStale);
        Json& block = self->block_();
        if (jsonEquals(block, after)) {
            // Nothing changed since: the block as it was, the tick included.
            block = before;
        } else {
            // Edited since: the tracker's values come back, the edits stay.
            Json& now = block["trackers"];
            // Checked again here, because trackers may have been added between the offer and the
            // click.
            if (!now.is_array() || now.size() >= kMaxDatasheetTrackers) throw FormatError(kTrackerUndoStale);
            // The old place is kept where it still exists. With index 2 and a single tracker left,
            // min(2, 1) inserts the record at the end.
            now.insert(now.begin() + static_cast<std::ptrdiff_t>(std::min(index, now.size())), removed);
            // The returned values and the later edits were not confirmed together, so the tick has
            // to be set anew.
            block["reviewed"] = false;
        }
        self->rebuild();
        self->focusTracker(std::min(index, self->block_()["trackers"].size() - 1));
    }, offered);
}

// Adds the parts only an inverter has: connection, backup data and one card per tracker. It fills
// the member pointers that rebuild() has just cleared.
QWidget* ProductDatasheetEditor::buildInverterPart(QWidget* parent) {
    auto* part = new QWidget(parent);
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 16, 0, 0);
    const Json& block = block_();
    phases_ = choice(QStringLiteral("Netzanschluss"), kPhaseEntries, jsonAt(block, "phases"), part);
    // The chosen key is text, but the record gets a number: "3" is stored as 3.
    phases_->onChosen = [this](const QString& value) { change(block_(), "phases", value.toInt()); };
    column->addWidget(phases_);
    hybrid_ = switchBox(QStringLiteral("Hybridwechselrichter"), isOn(jsonAt(block, "hybrid")), part);
    connect(hybrid_, &QCheckBox::clicked, this, [this](bool on) { change(block_(), "hybrid", on); });
    column->addWidget(hybrid_);
    backupSwitch_ = switchBox(QStringLiteral("Herstellerdaten für Not- / Ersatzstrom hinterlegen"),
                              isPresent(block, "backup"), part);
    backupSwitch_->setObjectName(QStringLiteral("backupPowerData"));
    connect(backupSwitch_, &QCheckBox::clicked, this, [this](bool on) {
        // Switching off writes null, so the values entered in the backup record are dropped. The
        // rebuild then shows or removes the card.
        change(block_(), "backup", on ? newBackupPowerRecord() : Json());
        rebuild();
    });
    column->addWidget(backupSwitch_);
    if (jsonAt(block, "backup").is_object()) column->addWidget(buildBackupCard(part));

    // A block without a tracker list counts as having none, so no cards are made and the loop
    // below does not index into something else.
    const std::size_t trackers = jsonAt(block, "trackers").is_array() ? block["trackers"].size() : 0;
    for (std::size_t k = 0; k < trackers; ++k) {
        // Captures the index and not a reference to the record, because adding or removing a
        // tracker can move the list's elements. A removal shifts the indices, which is why it is
        // followed by a rebuild.
        const auto record = [this, k]() -> const Json& { return block_()["trackers"][k]; };
        auto* values = buildDatasheetNumberFields(
            record, trackerDatasheetFields(), QStringLiteral("tracker-%1").arg(k),
            [this, k](const char* key, const Json& value) { change(block_()["trackers"][k], key, value); }, nullptr,
            "tracker");
        groups_.push_back(values);
        std::vector<QWidget*> children = {
            values, makeWrappedText(QStringLiteral(
                        "Die anschließbare Modulleistung (kWp) und die nutzbare DC-Leistung (kW) können verschieden "
                        "sein. Die DC-Grenze nur übernehmen, wenn sie im Datenblatt ausgewiesen ist."))};
        // The only tracker gets no remove button. Null is still entered in the list, so position k
        // there stays tracker k.
        QPushButton* remove = nullptr;
        if (trackers > 1) {
            remove = new QPushButton(appIcon(AppIcon::Remove), QStringLiteral("Tracker entfernen"));
            connect(remove, &QPushButton::clicked, this, [this, k] { removeTracker(k); });
            children.push_back(remove);
        }
        removeTracker_.push_back(remove);
        column->addWidget(buildSectionCard(QStringLiteral("MPP-Tracker %1").arg(k + 1), children, part));
    }
    addTracker_ = new QPushButton(appIcon(AppIcon::Add), QStringLiteral("MPP-Tracker hinzufügen"), part);
    addTracker_->setObjectName(QStringLiteral("addTracker"));
    connect(addTracker_, &QPushButton::clicked, this, [this] {
        // The limit is not checked here; refreshMarks() disables the button once the maximum is
        // reached.
        addDatasheetTracker(block_());
        rebuild();
        // Typing goes on in the tracker just added.
        focusTracker(block_()["trackers"].size() - 1);
    });
    column->addWidget(addTracker_, 0, Qt::AlignLeft);
    column->addWidget(buildHintBox(
        QStringLiteral("Die PV-Leistungsgrenze je Tracker ist nicht seine AC-Leistung. Gibt der Hersteller keine "
                       "eigene Trackergrenze vor, kann nach Prüfung die gesamte zulässige PV-Leistung als obere "
                       "Grenze eingetragen werden."),
        part));
    return part;
}

// Expects the backup record to be an object, which the caller checks. The reference below serves
// for building alone, and the handlers fetch the record anew through the function.
QWidget* ProductDatasheetEditor::buildBackupCard(QWidget* parent) {
    const Json& backup = block_()["backup"];
    const auto record = [this]() -> Json& { return block_()["backup"]; };
    std::vector<QWidget*> children;
    children.push_back(buildHintBox(
        QStringLiteral("Ausschließlich die Leistung ohne Netzversorgung eintragen. Netz-Durchleitung (Bypass) ist "
                       "keine Ersatzstromleistung. Unbekannte Phasen- und Spitzenwerte leer lassen.")));
    // The widgets of this card are made without a parent and handed to buildSectionCard() together
    // at the end.
    auto* mode = choice(QStringLiteral("Unterstützte Versorgung"), kModeEntries, jsonAt(backup, "mode"), nullptr);
    mode->onChosen = [this, record](const QString& value) { change(record(), "mode", value.toStdString()); };
    children.push_back(mode);
    auto* phases = choice(QStringLiteral("Phasen im Inselbetrieb"), kPhaseEntries, jsonAt(backup, "phases"), nullptr);
    phases->onChosen = [this, record](const QString& value) { change(record(), "phases", value.toInt()); };
    children.push_back(phases);
    requiresBattery_ = switchBox(QStringLiteral("Speicher für Inselbetrieb erforderlich"),
                                 isOn(jsonAt(backup, "requiresBattery")), nullptr);
    connect(requiresBattery_, &QCheckBox::clicked, this,
            [this, record](bool on) { change(record(), "requiresBattery", on); });
    children.push_back(requiresBattery_);
    // The rule set named here has to agree with the one valueFields() assigns to the part
    // "backup", or a refusal on saving would not be found at its field.
    auto* values = buildDatasheetNumberFields(
        record, backupDatasheetFields(), QStringLiteral("backup"),
        [this, record](const char* key, const Json& value) { change(record(), key, value); }, nullptr, "backup");
    groups_.push_back(values);
    children.push_back(values);
    children.push_back(textField(QStringLiteral("Herstellerquelle zum Inselbetrieb (mit Seite / Revision)"), record,
                                 "source", QStringLiteral("backup"), nullptr));
    children.push_back(dateField(QStringLiteral("Inselbetriebsdaten geprüft am"), record, "checkedAt",
                                 QStringLiteral("backup"), nullptr));
    backupReviewed_ = new QCheckBox(QStringLiteral("Inselbetriebsdaten separat am Herstellerbeleg geprüft"));
    connect(backupReviewed_, &QCheckBox::clicked, this, [this](bool on) {
        // Gets the whole block and not just the backup record. Both confirmation boxes are then
        // read back, so an effect on either one shows.
        setBackupReviewed(block_(), on);
        refreshMarks();
    });
    children.push_back(backupReviewed_);
    return buildSectionCard(QStringLiteral("Geprüfte Grenzen im Inselbetrieb"), children, parent);
}

}  // namespace vantero
