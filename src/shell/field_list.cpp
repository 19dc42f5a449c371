/*
 * Builds form controls from field specs and carries each edit out as new JSON values. FieldList
 * holds the values and one control per spec; a user's change is put into them and reported through
 * its callback. FieldsDialog lays such a list over a working copy, which becomes the result only
 * when the check lets it pass; a refusal is set on the field it names or goes into a box.
 * RepeatableEntryList keeps an array, opens that dialog for one entry at a time, stores the
 * result, rebuilds its rows and then reports the whole array.
 */
#include "shell/field_list.hpp"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/field_refusal.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/page_place.hpp"
#include "shell/wrapping_button.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

constexpr int kGap = 12;

// A drop-down with its caption; the combo box is its only QComboBox child.
QWidget* dropDown(const FieldSpec& field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(qt(field.label), box));
    auto* combo = new QComboBox(box);
    // A long option is cut in the closed box rather than widening the dialog.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    for (const auto& [key, label] : fieldSpecEntries(field)) combo->addItem(qt(label), qt(key));
    layout->addWidget(combo);
    return box;
}

// Room kept below the fields that shrinks by what refusal lines add to
// them, so the content asks for the same height with or without lines.
class RefusalRoom final : public QSpacerItem {
public:
    RefusalRoom(QWidget* fields, int room)
        : QSpacerItem(0, room, QSizePolicy::Minimum, QSizePolicy::Preferred), fields_(fields), room_(room) {}
    // Worked through with a room of 40: fields 100 high without a line give 40, and 118 high with
    // one give 40 - 18 = 22, 140 in sum both times. Lines that add more than 40 leave 0, and only
    // then does the content ask for more height.
    QSize sizeHint() const override {
        if (!fields_) return {0, room_};
        const int width = fields_->width();
        const int height = fields_->hasHeightForWidth() && width > 0 ? fields_->heightForWidth(width)
                                                                     : fields_->sizeHint().height();
        // At another width the fields flow anew: measured from there.
        if (width != plainWidth_ || height < plain_) {
            // A lower height at the same width also becomes the base, so one measured while a line
            // was showing is put right once the line goes.
            plainWidth_ = width;
            plain_ = height;
        }
        return {0, std::max(0, room_ - (height - plain_))};
    }
    QSize minimumSize() const override { return {0, 0}; }

private:
    QPointer<QWidget> fields_;
    int room_;
    mutable int plainWidth_ = -1;
    mutable int plain_ = 0;
};

}  // namespace

// controls_ and errors_ run parallel to fields_, one element per spec in the same order. The other
// methods pair them by index, so nothing may be added to one alone.
FieldList::FieldList(Json values, std::vector<FieldSpec> fields, std::function<void(const Json&)> onChanged,
                     QWidget* parent)
    : QWidget(parent), values_(std::move(values)), fields_(std::move(fields)), onChanged_(std::move(onChanged)) {
    auto* flow = new FlowLayout(this, kGap);
    for (const FieldSpec& field : fields_) {
        QWidget* control = nullptr;
        if (isDropDownField(field)) {
            control = dropDown(field, this);
            auto* combo = control->findChild<QComboBox*>();
            // activated comes only from a user's choice, not from setCurrentIndex, so a refresh
            // reports nothing. The chosen item's key is turned into the value to store by
            // chosenFieldValue.
            connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo, field](int index) {
                change(field.key, chosenFieldValue(field, combo->itemData(index).toString().toStdString()));
            });
        } else {
            GermanNumberField::Config config;
            config.label = qt(field.label);
            config.value = jsonAt(values_, field.key);
            config.numberMode = field.numeric;
            config.decimals = field.decimals;
            config.identity = qt(field.key);
            auto* input = new GermanNumberField(config, this);
            input->onChanged = [this, key = field.key](const Json& value) { change(key, value); };
            control = input;
        }
        flow->addWidget(control);
        controls_.push_back(control);
    }
    // Must come before refreshControls, which reads errors_[i] for each number field.
    errors_.resize(fields_.size());
    refreshControls();
    layoutFields();
}

// At 600 each field gets (600 - 12) / 2 = 294, and 294 + 12 + 294 fills the row; at 599 a field
// takes all 599. An odd rest is rounded down, so two fields and their gap still fit one row.
int FieldList::fieldWidth(int available) { return available < 600 ? available : (available - kGap) / 2; }

void FieldList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutFields();
}

void FieldList::layoutFields() {
    const int available = std::max(width(), 1);
    // width_ starts at -1 and available is at least 1, so the first call goes through; later a
    // resize of height alone stops here.
    if (available == width_) return;
    width_ = available;
    const int w = fieldWidth(available);
    for (QWidget* control : controls_) control->setFixedWidth(w);
}

void FieldList::setValues(Json values) {
    values_ = std::move(values);
    refreshControls();
}

void FieldList::change(const std::string& key, const Json& value) {
    values_ = withFieldValue(values_, key, value);
    // The callback gets a copy, since it may call setValues, which would replace values_ while the
    // callback still holds a reference to it.
    const Json reported = values_;
    if (onChanged_) onChanged_(reported);
}

// Brings the controls in line with values_ and errors_ without rebuilding them. Number fields are
// configured afresh each time; a drop-down is touched only when its index differs.
void FieldList::refreshControls() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldSpec& field = fields_[i];
        const Json& value = jsonAt(values_, field.key);
        if (auto* input = qobject_cast<GermanNumberField*>(controls_[i])) {
            GermanNumberField::Config config;
            config.label = qt(field.label);
            config.value = value;
            config.numberMode = field.numeric;
            config.decimals = field.decimals;
            config.identity = qt(field.key);
            config.errorText = errors_[i];
            input->configure(config);
            continue;
        }
        auto* combo = controls_[i]->findChild<QComboBox*>();
        const auto key = selectedFieldKey(field, value);
        // A value that matches no option, or a key the combo lacks, gives -1, which leaves the box
        // with nothing selected instead of showing a wrong option.
        const int index = key ? combo->findData(qt(*key)) : -1;
        if (combo->currentIndex() != index) {
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(index);
        }
    }
}

void FieldList::setFieldError(const std::string& key, const QString& sentence) {
    const QString shown = labelledSentence(sentence);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].key != key) continue;
        // A field drops a refusal of another text when its edit ends; said
        // again, it shows again.
        auto* input = qobject_cast<GermanNumberField*>(controls_[i]);
        if (errors_[i] == shown && (input == nullptr || input->shownError() == shown)) continue;
        errors_[i] = shown;
        refreshControls();
    }
}

QString FieldList::labelledSentence(const QString& sentence) const {
    std::vector<FieldLabel> labels;
    labels.reserve(fields_.size());
    for (const FieldSpec& field : fields_) labels.push_back({field.key, field.label});
    return qt(labelledRefusal(sentence.toStdString(), labels));
}

// Looks for a label plus a colon at the very start: where refusalLabel gives Breite, "Breite: zu
// klein" matches and "Breite oben: zu klein" doesn't. Fields are tried in order and the first
// match wins. The sentence has to carry labels already, as labelledSentence gives it.
std::optional<std::string> FieldList::fieldNamedBy(const QString& shownSentence) const {
    const std::string sentence = shownSentence.toStdString();
    for (const FieldSpec& field : fields_) {
        const std::string label = refusalLabel(field.label);
        if (!label.empty() && sentence.rfind(label + ":", 0) == 0) return field.key;
    }
    if (fields_.size() == 1) return fields_.front().key;
    return std::nullopt;
}

void FieldList::focusField(const std::string& key) {
    QWidget* field = control(key);
    if (field == nullptr) return;
    QWidget* input = field;
    if (auto* number = qobject_cast<GermanNumberField*>(field)) {
        input = number->lineEdit();
    } else if (auto* combo = field->findChild<QComboBox*>()) {
        input = combo;
    }
    input->setFocus(Qt::TabFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(input)) line->selectAll();
    if (QScrollArea* area = enclosingScrollArea(field)) area->ensureWidgetVisible(field);
}

QWidget* FieldList::control(const std::string& key) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].key == key) return controls_[i];
    }
    return nullptr;
}

// Anything but an object starts as an empty one, and the deep copy keeps the caller's data out of
// reach of the edits.
FieldsDialog::FieldsDialog(std::vector<FieldSpec> fields, const Json& initial, const QString& title,
                           FieldsCheck check, QWidget* parent)
    : QDialog(parent), working_(deepCopyJson(initial.is_object() ? initial : Json::object())), check_(std::move(check)) {
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    QWidget* content = addScrollingContent(layout, 700);
    auto* column = new QVBoxLayout(content);
    list_ = new FieldList(working_, std::move(fields), [this](const Json& values) {
        working_ = values;
        settleError();
    }, content);
    column->addWidget(list_);
    error_ = new HintBox(QString(), content);
    error_->hide();
    column->addWidget(error_);
    // Room for a refusal line of two rows below the fields, given up as a
    // line takes it: the dialog and its buttons keep their place.
    column->addItem(new RefusalRoom(list_, 2 * fontMetrics().height() + 8));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    accept_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    buttons->addWidget(cancel_);
    buttons->addWidget(accept_);
    layout->addLayout(buttons);
    setAcceptingButton(accept_);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept_, &QPushButton::clicked, this, &FieldsDialog::tryAccept);
}

// Runs the check on working_ and turns a thrown exception into its sentence. Empty stands for
// passed, so a check has to throw with a text. Keys become labels here, which lets fieldNamedBy
// find the field.
QString FieldsDialog::refusal() const {
    try {
        if (check_) check_(working_);
        return {};
    } catch (const std::exception& error) {
        return list_->labelledSentence(QString::fromUtf8(error.what()));
    }
}

// Keeps the refusal in one place. When it moves from field a to field b, a is cleared before b is
// set; when it names no field, refusedAt_ is emptied and the sentence goes to the box.
void FieldsDialog::showRefusal(const QString& sentence) {
    // An empty sentence is kept from fieldNamedBy, which with a single field would name that field
    // for it.
    const std::optional<std::string> at = sentence.isEmpty() ? std::nullopt : list_->fieldNamedBy(sentence);
    if (!refusedAt_.empty() && (!at || *at != refusedAt_)) list_->setFieldError(refusedAt_, QString());
    refusedAt_ = at.value_or(std::string());
    if (at) list_->setFieldError(*at, sentence);
    const QString boxed = at ? QString() : sentence;
    error_->setText(boxed);
    error_->setVisible(!boxed.isEmpty());
}

void FieldsDialog::settleError() {
    // With no refusal up, edits aren't checked, so the first one appears on accepting, not while
    // typing. isHidden tells the box's own state even when the dialog isn't on screen.
    if (error_->isHidden() && refusedAt_.empty()) return;
    // The refusal goes once the values pass; until then it follows them.
    showRefusal(refusal());
}

void FieldsDialog::tryAccept() {
    const QString sentence = refusal();
    if (sentence.isEmpty()) {
        // The one place that sets result_, so it stays empty after a cancel.
        result_ = working_;
        accept();
        return;
    }
    showRefusal(sentence);
    // Enter in another field takes the user to the one to mend.
    if (!refusedAt_.empty()) list_->focusField(refusedAt_);
}

std::optional<Json> showFieldsDialog(QWidget* context, const std::vector<FieldSpec>& fields, const Json& initial,
                                     const QString& title, FieldsCheck check) {
    FieldsDialog dialog(fields, initial, title, std::move(check), context);
    dialog.exec();
    return dialog.result();
}

RepeatableEntryList::RepeatableEntryList(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rowsBox_ = new QVBoxLayout;
    layout->addLayout(rowsBox_);
    add_ = new QPushButton(config_.title, this);
    add_->setIcon(appIcon(AppIcon::Add));
    layout->addWidget(add_, 0, Qt::AlignLeft);
    connect(add_, &QPushButton::clicked, this, &RepeatableEntryList::append);
    rebuild();
}

void RepeatableEntryList::setEntries(Json entries) {
    config_.entries = std::move(entries);
    rebuild();
}

void RepeatableEntryList::rebuild() {
    // A row that had the focus (the one just edited in its dialog) keeps it
    // in its new widgets; a removed last row hands it to the add button.
    QWidget* focus = window()->focusWidget();
    // The window remembers its focused child even while a dialog is active, so the row is found
    // right after an edit. The search has to come before the old widgets are discarded.
    int focusedRow = -1;
    bool focusOnRemove = false;
    for (std::size_t i = 0; focus != nullptr && i < rows_.size(); ++i) {
        if (rows_[i].widget->isAncestorOf(focus)) {
            focusedRow = static_cast<int>(i);
            focusOnRemove = focus == rows_[i].remove;
        }
    }
    for (const Row& row : rows_) discardWidget(row.widget);
    rows_.clear();
    const Json& entries = config_.entries;
    const int count = entries.is_array() ? static_cast<int>(entries.size()) : 0;
    for (int i = 0; i < count; ++i) {
        const Json& entry = entries[static_cast<std::size_t>(i)];
        auto* widget = new QWidget(this);
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 2, 0, 2);
        // An entry's texts are the user's own, of any length: they wrap.
        auto* open = new WrappingButton(widget);
        open->setTexts(qt(repeatableEntryTitle(i + 1, entry, config_.columns, config_.title.toStdString())),
                       qt(repeatableEntrySubtitle(entry, config_.columns)));
        auto* remove = new QToolButton(widget);
        remove->setIcon(appIcon(AppIcon::Remove));
        remove->setToolTip(QStringLiteral("Eintrag entfernen"));
        row->addWidget(open, 1);
        row->addWidget(remove, 0, Qt::AlignTop);
        // i stays right for as long as the row is in use, since each change of the entries
        // rebuilds all rows.
        connect(open, &QPushButton::clicked, this, [this, i] { edit(i); });
        // this-> is needed: the local button remove hides the method.
        connect(remove, &QToolButton::clicked, this, [this, i] { this->remove(i); });
        rowsBox_->addWidget(widget);
        rows_.push_back({widget, open, remove});
    }
    add_->setEnabled(count < config_.maxEntries);
    if (focusedRow < 0) return;
    // Of three rows the last, 2, is removed: min(2, 2 - 1) = 1, so row 1 takes the focus, again on
    // its remove button. With the only row gone, min(0, -1) = -1 picks the add button.
    const int row = std::min(focusedRow, count - 1);
    QWidget* next = row < 0 ? static_cast<QWidget*>(add_)
                            : focusOnRemove ? static_cast<QWidget*>(rows_[static_cast<std::size_t>(row)].remove)
                                            : rows_[static_cast<std::size_t>(row)].open;
    if (next->isEnabled()) next->setFocus(Qt::OtherFocusReason);
}

// Both checks are joined into one, the entry's own first, so either can refuse while the dialog is
// still open. Without listCheck the entry check goes as it is.
std::optional<Json> RepeatableEntryList::runDialog(const Json& initial, std::optional<int> index) {
    FieldsCheck check = config_.check;
    if (config_.listCheck) {
        check = [this, index, entryCheck = config_.check](const Json& values) {
            if (entryCheck) entryCheck(values);
            // A trial copy: config_.entries changes only after the dialog has returned values.
            Json entries = config_.entries.is_array() ? config_.entries : Json::array();
            if (index) {
                entries[static_cast<std::size_t>(*index)] = values;
            } else {
                entries.push_back(values);
            }
            config_.listCheck(entries);
        };
    }
    if (runner_) return runner_(config_.columns, initial, config_.title, check);
    return showFieldsDialog(this, config_.columns, initial, config_.title, check);
}

// A cancelled dialog leaves before anything is changed or reported. onChanged comes last, so it
// finds the rows already rebuilt.
void RepeatableEntryList::edit(int index) {
    const auto result = runDialog(config_.entries[static_cast<std::size_t>(index)], index);
    if (!result) return;
    Json entries = config_.entries;
    entries[static_cast<std::size_t>(index)] = *result;
    setEntries(entries);
    if (config_.onChanged) config_.onChanged(config_.entries);
}

void RepeatableEntryList::remove(int index) {
    Json entries = config_.entries;
    entries.erase(entries.begin() + index);
    setEntries(entries);
    if (config_.onChanged) config_.onChanged(config_.entries);
}

void RepeatableEntryList::append() {
    if (rowCount() >= config_.maxEntries) return;
    const auto result = runDialog(config_.newEntry ? config_.newEntry() : Json::object(), std::nullopt);
    if (!result) return;
    // Entries that weren't an array are replaced by one here, holding just the new entry.
    Json entries = config_.entries.is_array() ? config_.entries : Json::array();
    entries.push_back(*result);
    setEntries(entries);
    if (config_.onChanged) config_.onChanged(config_.entries);
}

// at() throws std::out_of_range for an index without a row; a negative one becomes huge when
// converted and throws too.
QString RepeatableEntryList::rowTitle(int index) const { return rows_.at(index).open->title(); }
QString RepeatableEntryList::rowSubtitle(int index) const { return rows_.at(index).open->subtitle(); }
QToolButton* RepeatableEntryList::deleteButton(int index) const { return rows_.at(index).remove; }
QPushButton* RepeatableEntryList::rowButton(int index) const { return rows_.at(index).open; }

}  // namespace vantero
