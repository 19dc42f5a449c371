/*
 * Keeps form controls and the project in step, value by value. An entry goes from its control to
 * DefinitionField::write, is checked by refusalOf and then handed to the host; a refusal stays in
 * refusal_ while the project keeps its old value. Either way the field then refreshes from the
 * project, unless it was deleted meanwhile. A section selects its main and advanced definitions
 * anew at each refresh and gives them to two flows, which reuse the fields whose paths remain.
 * Storing can notify listeners, so a field may be refreshed or deleted while its own write is
 * still running.
 */
#include "shell/form_fields.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <set>
#include <vector>

#include "document/field_labels.hpp"
#include "document/refusal_place.hpp"
#include "forms/field_edit_check.hpp"
#include "forms/field_refusal.hpp"
#include "shell/feedback.hpp"
#include "shell/field_message.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/section_anchor.hpp"
#include "shell/tab_order.hpp"

namespace vantero {

namespace {

constexpr int kFieldWidth = 330;
constexpr int kSwitchWidth = 360;

// Drops one trailing dot: "system." becomes "system", while an empty prefix or one without a dot
// comes back as it is.
std::string prefixWithoutDot(const std::string& prefix) {
    return !prefix.empty() && prefix.back() == '.' ? prefix.substr(0, prefix.size() - 1) : prefix;
}

// Null equals only null here, so clearing a value always counts as a change, whatever jsonEquals
// makes of null against another value.
bool sameValue(const Json& a, const Json& b) { return a.is_null() == b.is_null() && jsonEquals(a, b); }

// A date or month is read once it is typed whole, never its first digits.
bool readsAtEditEnd(FormFieldType type) { return type == FormFieldType::Date || type == FormFieldType::Month; }

std::optional<DateKind> dateKindOfField(FormFieldType type) {
    if (type == FormFieldType::Date) return DateKind::Day;
    if (type == FormFieldType::Month) return DateKind::Month;
    return std::nullopt;
}

// Whole-number fields show whole numbers; the others keep the significant
// digits of the number field.
std::optional<int> shownDecimals(FormFieldType type) {
    if (type == FormFieldType::Int) return 0;
    return std::nullopt;
}

}  // namespace

// The kind of control is chosen once and kept for the field's life: a Bool gets a switch even if
// options exist for its path, a path with options gets a drop-down, and the rest get a number
// field.
DefinitionField::DefinitionField(FormHost& host, FormFieldDefinition definition, QWidget* parent)
    : QWidget(parent), host_(host), definition_(std::move(definition)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const QString label = QString::fromStdString(formFieldLabel(definition_));
    const Json& project = host_.project();
    if (definition_.type == FormFieldType::Bool) {
        switch_ = new QCheckBox(buttonText(label), this);
        switch_->setFixedWidth(kSwitchWidth);
        layout->addWidget(switch_);
        // clicked comes from the user alone; setChecked in refreshSwitch does not send it, so
        // showing a stored value never writes it back.
        connect(switch_, &QCheckBox::clicked, this, [this](bool on) { write(on); });
    } else if (fieldOptionsFor(project, host_.referenceData(), definition_.path)) {
        auto* caption = new QLabel(label, this);
        combo_ = new QComboBox(this);
        combo_->setFixedWidth(kFieldWidth);
        layout->addWidget(caption);
        layout->addWidget(combo_);
        // activated is likewise sent only for a user's choice. The index leads into comboValues_,
        // which must hold the same entries in the same order as the drop-down.
        connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
            if (index >= 0 && index < static_cast<int>(comboValues_.size())) write(comboValues_[index]);
        });
    } else {
        GermanNumberField::Config config;
        config.label = label;
        config.numberMode = isNumberFieldType(definition_.type);
        config.identity = QString::fromStdString(host_.projectId() + ":" + definition_.path);
        config.value = shownFormFieldValue(definition_, readValueAtPath(project, definition_.path));
        config.reportOnFinish = readsAtEditEnd(definition_.type);
        config.date = dateKindOfField(definition_.type);
        config.decimals = shownDecimals(definition_.type);
        number_ = new GermanNumberField(config, this);
        layout->addWidget(number_);
        // The field reports what was typed in its own terms; it is turned into the stored form
        // before the write compares or checks it.
        number_->onChanged = [this](const Json& entered) { write(writtenFormFieldValue(definition_, entered)); };
        // Nothing is stored for text that is no number: the field keeps it
        // with its message and the stored value stays until the text reads.
        number_->onInvalid = [this] { refresh(); };
    }
    // A switch's or drop-down's refusal floats under it like a number
    // field's, taking no room from the fields that follow.
    message_ = new FieldMessageLine(this);
    // Comes last, because refresh uses the control and message_ without checking that the message
    // line exists.
    refresh();
}

void DefinitionField::write(const Json& value) {
    // A control that reports a change while refresh is setting it must not start a write.
    if (refreshing_) return;
    const Json& project = host_.project();
    const Json stored = readValueAtPath(project, definition_.path);
    // With a refusal standing, even the stored value goes on. If 5 is stored and 500 was refused,
    // typing 5 again changes nothing in the project but must still clear the refusal.
    if (sameValue(stored, value) && refusal_.empty()) return;
    refusal_ = refusalOf(value);
    if (refusal_.empty()) {
        // Storing may notify listeners, and one of them may delete this field. The action
        // therefore works on local copies of the path and the host reference, and no member is
        // touched afterwards until self is checked.
        const QPointer<DefinitionField> self(this);
        const std::string path = definition_.path;
        FormHost& host = host_;
        // The edit check of the whole document refuses what another
        // section's rule forbids; its sentence stands at this field.
        std::string refused;
        // A FormatError is caught inside the action and becomes this field's refusal. Any other
        // exception reaches runFormAction, which shows it through the host; refusal_ stays empty
        // then and the refresh brings the stored value back.
        runFormAction(host, this, [&] {
            try {
                host.setProjectField(path, value);
            } catch (const FormatError& error) {
                refused = error.what();
            }
        });
        if (!self) return;
        if (!refused.empty()) refusal_ = refusalInFieldUnit(refusalWithWayOut(refused), value);
    }
    // A refused write leaves the stored value equal to lastStored_, so this refresh keeps the new
    // refusal and shows it.
    refresh();
}

// Returns the first refusal found: the entry check of the definition comes before the check
// against the whole project. Nothing is stored, so it can also run on half-typed text, as
// refreshNumber arranges.
std::string DefinitionField::refusalOf(const Json& value) {
    if (std::string entry = formFieldEntryRefusal(definition_, value); !entry.empty()) return entry;
    // The section's rules may name the value by its key; the field names it by its label.
    const std::string labelled =
        labelledRefusal(refusalWithWayOut(checkProjectFieldEdit(host_.project(), definition_.path, value,
                                                                host_.referenceData(), host_.catalog())),
                        {{definition_.path, definition_.label}});
    return refusalInFieldUnit(labelled, value);
}

std::string DefinitionField::refusalInFieldUnit(const std::string& sentence, const Json& value) const {
    // The rule bounds the stored fraction; the field is typed in its own unit.
    const double written = value.is_number() ? readNumber(value) : std::nan("");
    return refusalInShownScale(sentence, {definition_.label, std::string(documentFieldLabel(definition_.path))},
                               formFieldShownScale(definition_.type), written);
}

void DefinitionField::refresh() {
    refreshing_ = true;
    const Json& project = host_.project();
    const Json stored = readValueAtPath(project, definition_.path);
    // A change from elsewhere settles an earlier refusal.
    if (!sameValue(stored, lastStored_)) refusal_.clear();
    // Set only after the comparison above; set earlier, no change from elsewhere would ever be
    // noticed.
    lastStored_ = stored;
    if (switch_) refreshSwitch(stored);
    if (combo_) refreshCombo(project, stored);
    if (number_) refreshNumber(project, stored);
    // A number field shows the refusal through its own errorText, so the floating line is emptied
    // there to avoid saying it twice.
    message_->setMessage(number_ ? QString() : QString::fromStdString(refusal_));
    refreshing_ = false;
}

void DefinitionField::refreshSwitch(const Json& stored) {
    // A missing or non-boolean value shows as off.
    const bool on = stored.is_boolean() && stored.get<bool>();
    if (switch_->isChecked() != on) switch_->setChecked(on);
}

void DefinitionField::refreshCombo(const Json& project, const Json& stored) {
    const auto options = fieldOptionsFor(project, host_.referenceData(), definition_.path);
    std::vector<Json> values;
    QStringList labels;
    if (options) {
        for (const auto& [value, label] : *options) {
            values.push_back(value);
            labels.push_back(QString::fromStdString(label));
        }
    }
    // The list is rebuilt only when a value or a label differs, so an ordinary refresh leaves the
    // drop-down alone. If the options are gone, both lists are empty and the drop-down is cleared.
    bool same = values.size() == comboValues_.size() && combo_->count() == labels.size();
    for (std::size_t i = 0; same && i < values.size(); ++i) {
        same = values[i] == comboValues_[i] && combo_->itemText(static_cast<int>(i)) == labels[static_cast<int>(i)];
    }
    if (!same) {
        // Clearing and filling move the current index; the blocker keeps these steps from being
        // signalled as changes.
        const QSignalBlocker blocker(combo_);
        combo_->clear();
        combo_->addItems(labels);
        comboValues_ = std::move(values);
    }
    // Stays -1 when no option matches, so the drop-down shows no choice rather than a wrong one.
    // Of several matching options the last is taken.
    int current = -1;
    for (std::size_t i = 0; i < comboValues_.size(); ++i) {
        // Types must agree except among numbers: an integer 3 and a stored 3.0 are still compared,
        // while the text "3" is never compared with the number 3.
        if (comboValues_[i].type() == stored.type() ||
            (comboValues_[i].is_number() && stored.is_number())) {
            if (jsonEquals(comboValues_[i], stored)) current = static_cast<int>(i);
        }
    }
    if (combo_->currentIndex() != current) {
        const QSignalBlocker blocker(combo_);
        combo_->setCurrentIndex(current);
    }
    // Set at every refresh, so the control opens again once the lock is gone. Other paths are
    // always enabled.
    combo_->setEnabled(!(definition_.path == "system.installationType" && isInstallationTypeLocked(project)));
}

void DefinitionField::refreshNumber(const Json& project, const Json& stored) {
    GermanNumberField::Config config;
    config.label = QString::fromStdString(formFieldLabel(definition_));
    config.value = shownFormFieldValue(definition_, stored);
    config.numberMode = isNumberFieldType(definition_.type);
    config.enabled = !isPlannerMaintainedField(project, definition_.path);
    // A standing refusal takes the place of the field's general hint, as there is room for one
    // sentence.
    const std::string error = refusal_.empty() ? formFieldHint(project, definition_.path) : refusal_;
    config.errorText = QString::fromStdString(error);
    config.helpText = QString::fromStdString(definition_.help);
    config.identity = QString::fromStdString(host_.projectId() + ":" + definition_.path);
    // Sends null through the write conversion and back, giving what an emptied field would show
    // once stored. If null is written as 0, this is 0 in the field's own form.
    config.emptyMeans = shownFormFieldValue(definition_, writtenFormFieldValue(definition_, Json()));
    config.reportOnFinish = readsAtEditEnd(definition_.type);
    config.date = dateKindOfField(definition_.type);
    config.decimals = shownDecimals(definition_.type);
    // Without a refusal the configuration carries no check, so the next refresh after an accepted
    // value leaves it out.
    if (!refusal_.empty()) {
        // While refused, the text being typed is checked as it would be written.
        config.check = [this](const Json& entered) {
            return QString::fromStdString(refusalOf(writtenFormFieldValue(definition_, entered)));
        };
    }
    number_->configure(config);
}

DefinitionField* buildDefinitionField(FormHost& host, const FormFieldDefinition& definition, QWidget* parent) {
    return new DefinitionField(host, definition, parent);
}

SectionAnchor* anchoredDefinitionField(FormHost& host, const FormFieldDefinition& definition, QWidget* parent) {
    // Built without a parent, since the anchor takes it over; setDefinitions later finds the field
    // as the anchor's child.
    auto* field = buildDefinitionField(host, definition);
    return new SectionAnchor(QString::fromStdString(definition.path), field, parent);
}

DefinitionFieldFlow::DefinitionFieldFlow(FormHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    flow_ = new FlowLayout(this);
}

// Only the paths and their order are compared, so a kept field goes on with the definition it was
// built with. Paths must be unique, because the maps hold one field for each.
void DefinitionFieldFlow::setDefinitions(const std::vector<FormFieldDefinition>& definitions) {
    std::vector<std::string> order;
    order.reserve(definitions.size());
    for (const auto& d : definitions) order.push_back(d.path);
    if (order == order_) {
        refresh();
        return;
    }
    flow_->clearItems();
    std::map<std::string, DefinitionField*> kept;
    std::map<std::string, SectionAnchor*> keptAnchors;
    // Kept fields move out of the old maps, so what remains there is no longer wanted. Going from
    // a, b, c to a, c, d moves a and c, builds d and leaves b to be removed below.
    for (const auto& d : definitions) {
        auto it = fields_.find(d.path);
        DefinitionField* field = nullptr;
        SectionAnchor* anchor = nullptr;
        if (it != fields_.end()) {
            field = it->second;
            anchor = anchors_.at(d.path);
            fields_.erase(it);
            anchors_.erase(d.path);
            field->refresh();
        } else {
            anchor = anchoredDefinitionField(host_, d, this);
            field = anchor->findChild<DefinitionField*>();
        }
        // A widget added to a parent already on screen stays hidden until it is shown.
        anchor->show();
        flow_->addWidget(anchor);
        kept[d.path] = field;
        keptAnchors[d.path] = anchor;
    }
    for (auto& [path, anchor] : anchors_) {
        anchor->hide();
        // Deletion waits for the event loop, so a field whose own signal led here is not destroyed
        // while its code still runs.
        anchor->deleteLater();
    }
    fields_ = std::move(kept);
    anchors_ = std::move(keptAnchors);
    order_ = std::move(order);
    // What a tick shows flows below the tick's row, so its neighbours keep their cells.
    for (const auto& [path, anchor] : anchors_) {
        // Needs the new anchors_ map. If the switch is not in this flow, null is passed.
        const auto revealer = anchors_.find(formFieldRevealingSwitch(path));
        flow_->setRevealedBy(anchor, revealer == anchors_.end() ? nullptr : revealer->second);
    }
    // Goes in again after the fields, since the flow was emptied above. The QPointer is null if
    // the widget was deleted elsewhere.
    if (trailing_) flow_->addWidget(trailing_);
    flow_->invalidate();
    // Tab follows the order shown; a field made later would otherwise be
    // reached last.
    orderTabChain(this);
}

void DefinitionFieldFlow::refresh() {
    // Relies on order_ and fields_ naming the same paths; at() throws for a path without a field.
    for (const auto& path : order_) fields_.at(path)->refresh();
}

DefinitionField* DefinitionFieldFlow::field(const std::string& path) const {
    const auto it = fields_.find(path);
    return it == fields_.end() ? nullptr : it->second;
}

void DefinitionFieldFlow::setTrailingWidget(QWidget* widget) {
    trailing_ = widget;
    widget->setParent(this);
    flow_->addWidget(widget);
}

DefinitionSection::DefinitionSection(FormHost& host, const QString& prefix, const QString& title, QWidget* parent)
    : QWidget(parent), host_(host), prefix_(prefix.toStdString()) {
    setProperty("prefix", prefix);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    card_ = new FormCard(title, this);
    layout->addWidget(card_);
    main_ = new DefinitionFieldFlow(host_, card_);
    card_->body()->addWidget(main_);
    // Placed between the two flows now, so extras added at any later time still land above the
    // advanced group.
    extras_ = new QVBoxLayout;
    extras_->setSpacing(10);
    card_->body()->addLayout(extras_);
    // Built without a parent and handed to the group below.
    advancedFields_ = new DefinitionFieldFlow(host_);
    advanced_ = new FormSectionGroup(QString::fromStdString(prefixWithoutDot(prefix_)),
                                     QStringLiteral("Weitere Einstellungen · ") + title, advancedFields_, card_);
    card_->body()->addWidget(advanced_);
    refresh();
}

void DefinitionSection::addExtra(QWidget* extra) {
    extra->setParent(card_);
    extras_->addWidget(extra);
}

// Fields may move between the main and advanced flows as the project changes; one that does is
// built anew, since each flow reuses only its own. The group is hidden while it has no fields.
void DefinitionSection::refresh() {
    const DefinitionSectionFields fields =
        selectDefinitionSectionFields(host_.fieldDefinitions(), host_.project(), prefix_);
    main_->setDefinitions(fields.main);
    advancedFields_->setDefinitions(fields.advanced);
    advanced_->setVisible(!fields.advanced.empty());
    advanced_->refresh();
}

// Looks in the main flow first; null means the path is in neither.
DefinitionField* DefinitionSection::field(const std::string& path) const {
    if (DefinitionField* f = main_->field(path)) return f;
    return advancedFields_->field(path);
}

}  // namespace vantero
