/*
 * Shows the ggv section of the project as a form and writes accepted edits back. build() creates
 * the widgets once, refresh() takes the stored section over when it changed elsewhere, and
 * render() copies the working copy into the widgets. Edits travel the other way through
 * commitGgvValue for one value or commitGgvDraft for a changed copy; both run checkGgvEdit before
 * the host's setProjectField. That call can notify the form or even destroy it, so both set
 * state_.writing around it and test a QPointer before they touch members again.
 */
#include "consumption/ui/ggv_form.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <tuple>

#include "consumption/consumption_timeline.hpp"
#include "consumption/demand_helpers.hpp"
#include "consumption/ggv_section.hpp"
#include "consumption/load_profile_csv.hpp"
#include "consumption/measured_load_profile.hpp"
#include "consumption/section_edit_check.hpp"
#include "consumption/ui/operating_rules_editor.hpp"
#include "consumption/ui/timeline_editor.hpp"
#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "document/refusal_place.hpp"
#include "forms/field_refusal.hpp"
#include "document/trim_text.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/flow_layout.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"
#include "shell/keyed_rows.hpp"
#include "consumption/ui/ggv_form_parts.hpp"

namespace vantero {

using namespace ggv_parts;


GgvForm::GgvForm(FormHost& host, const QString& identity, QWidget* parent)
    : FormHostCard(host, QStringLiteral("Mehrfamilienhaus & GGV"), parent), identity_(identity) {
    setObjectName(identity_);
    setJumpPath(this, QStringLiteral("ggv"));
    // The order matters: refresh() ends in render(), which uses the widgets and the unitRows_ that
    // build() creates.
    build();
    refresh();
}

// Defined here because the header only forward-declares KeyedRows, and the unique_ptr needs the
// complete type to delete it.
GgvForm::~GgvForm() = default;

// Creates the widgets without values; those come from render(). The maps sectionFields_, choices_
// and checks_ filled here are what render() walks later, so a control left out of them would not
// follow the working copy.
void GgvForm::build() {
    enabled_ = new QCheckBox(QStringLiteral("Gemeinschaftliche Gebäudeversorgung planen"), this);
    // clicked comes from the user only, not from setChecked, so rendering a state does not start a
    // commit.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        commitGgvDraft([on](Json& section) { section["enabled"] = on; }, QStringLiteral("ggv:enabled"));
    });
    body()->addWidget(enabled_);
    generalRefusal_ = makeRefusalLineAfter(body());
    generalRefusal_->setObjectName(QStringLiteral("ggvRefusal"));

    details_ = new QWidget(this);
    auto* column = new QVBoxLayout(details_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    body()->addWidget(details_);

    auto* chips = new QWidget(details_);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    buildingChip_ = new QPushButton(QStringLiteral("Gesamtverbrauch des Gebäudes"), chips);
    unitsChip_ = new QPushButton(QStringLiteral("Verbrauch je Wohneinheit"), chips);
    for (QPushButton* chip : {buildingChip_, unitsChip_}) {
        chip->setCheckable(true);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    connect(buildingChip_, &QPushButton::clicked, this, [this] { switchGgvInputMode("building"); });
    connect(unitsChip_, &QPushButton::clicked, this, [this] { switchGgvInputMode("units"); });
    column->addWidget(chips);
    column->addWidget(makeWrappedText(QString::fromUtf8(kModeNote), details_));

    buildingBox_ = new QWidget(details_);
    auto* building = new QVBoxLayout(buildingBox_);
    building->setContentsMargins(0, 0, 0, 0);
    numberField("annualBuildingKwh", QStringLiteral("Jahresverbrauch des ganzen Gebäudes (kWh)"), building,
                buildingBox_);
    numberField("unitCount", QStringLiteral("Wohneinheiten insgesamt"), building, buildingBox_);
    numberField("participantCount", QStringLiteral("Teilnehmende Wohneinheiten"), building, buildingBox_);
    column->addWidget(buildingBox_);

    unitsBox_ = new QWidget(details_);
    auto* units = new QVBoxLayout(unitsBox_);
    units->setContentsMargins(0, 0, 0, 0);
    auto* rows = new QVBoxLayout;
    units->addLayout(rows);
    unitRows_ = std::make_unique<KeyedRows>(rows);
    addUnit_ = new QPushButton(QStringLiteral("Wohneinheit / Allgemeinstrom ergänzen"), unitsBox_);
    addUnit_->setIcon(appIcon(AppIcon::Add));
    connect(addUnit_, &QPushButton::clicked, this, [this] {
        // Read before the commit and captured by reference, which holds because commitGgvDraft
        // runs the change before it returns.
        const Json price = jsonAt(jsonAt(host_.project(), "economics"), "electricityPrice");
        commitGgvDraft(
            [&price](Json& section) {
                Json unit = Json::object();
                // The id ties the unit to its card and to later commits, which look it up by id
                // and not by position.
                unit["id"] = newShortId();
                unit["name"] = "Weitere Einheit";
                unit["annualKwh"] = 0;
                unit["participating"] = true;
                unit["weight"] = 1;
                unit["retailPriceCt"] = price;
                // A section without a unit list, or with something else in its place, gets an
                // empty array first, since push_back needs one.
                if (!section["units"].is_array()) section["units"] = Json::array();
                section["units"].push_back(std::move(unit));
            },
            QStringLiteral("ggv:units"));
    });
    units->addWidget(addUnit_, 0, Qt::AlignLeft);
    column->addWidget(unitsBox_);

    // Adds a labelled drop-down whose item data are the stored keys. The handler listens to
    // activated, which a selection made by code does not send, and commits the key: picking the
    // second data source stores "bill", not its German label.
    const auto addChoice = [this, column](const char* key, const QString& label, const FieldOptions& options) {
        column->addWidget(new QLabel(label, details_));
        QComboBox* combo = makeChoice(options, details_);
        const std::string name = key;
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo, name](int index) {
            const std::string value = combo->itemData(index).toString().toStdString();
            commitGgvValue({}, {name}, Json(value), qt("ggv:" + name));
        });
        column->addWidget(combo);
        choices_[key] = combo;
    };
    addChoice("dataQuality", QStringLiteral("Verbrauchsdaten"),
              {{"estimate", "Geschätzt / vorläufig"}, {"bill", "Aus Jahresabrechnungen"}});
    addChoice("allocation", QStringLiteral("Vereinbarter Aufteilungsschlüssel"),
              {{"dynamic", "Dynamisch nach Verbrauch"}, {"static", "Statische Anteile"}});
    numberField("localPriceCt", QStringLiteral("Gebäudestrompreis, optional (ct/kWh)"), column, details_);
    numberField("meterCostYear", QStringLiteral("Zusätzliche Messung / Verwaltung, optional (€/Jahr)"), column,
                details_);
    numberField("setupCost", QStringLiteral("Zusätzliche GGV-Einrichtung (€)"), column, details_);
    column->addWidget(makeWrappedText(QString::fromUtf8(kCostNote), details_));

    auto* checks = new QWidget;
    auto* checkColumn = new QVBoxLayout(checks);
    checkColumn->setContentsMargins(0, 0, 0, 0);
    for (const GgvCheck& item : kGgvChecks) {
        auto* box = new QCheckBox(QString::fromUtf8(item.label), checks);
        // Copied into a std::string so that the handler owns its key. The value lands one level
        // down, at checks.<key>, which commitGgvValue reaches through two keys.
        const std::string key = item.key;
        connect(box, &QCheckBox::clicked, this, [this, key](bool on) {
            commitGgvValue({}, {"checks", key}, Json(on), qt("ggv:checks." + key));
        });
        checkColumn->addWidget(box);
        setJumpPath(box, qt("ggv.checks." + key));
        checks_[key] = box;
    }
    auto* legal = new QLabel(QStringLiteral("Grundlage: ") + QString::fromUtf8(kGgvLegalBasisUrl), checks);
    legal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    checkColumn->addWidget(legal);
    checklist_ = new CollapsibleGroup(identity_ + QStringLiteral(":checks"),
                                      buttonText(QStringLiteral("Messkonzept & Umsetzung prüfen")), checks, false, details_);
    setJumpPath(checklist_, QStringLiteral("ggv.checks"));
    column->addWidget(checklist_);
}

// The identity "ggv:<key>" serves three purposes: the key in sectionFields_, the control name
// under which a refusal is kept, and the source from which render() cuts the key again. Changing
// the prefix here means changing render() too.
void GgvForm::numberField(const char* key, const QString& label, QVBoxLayout* layout, QWidget* parent) {
    GermanNumberField::Config config;
    config.label = label;
    config.identity = qt(std::string("ggv:") + key);
    auto* field = new GermanNumberField(config, parent);
    setJumpPath(field, qt(std::string("ggv.") + key));
    const std::string name = key;
    field->onChanged = [this, name](const Json& value) { commitGgvValue({}, {name}, value, qt("ggv:" + name)); };
    layout->addWidget(field);
    sectionFields_[config.identity] = field;
}

// An empty result means that no values were given. A runner set through setDialogRunner replaces
// the modal dialog completely, including the run of check, which is handed to it.
std::optional<Json> GgvForm::runDialog(const std::vector<FieldSpec>& fields, const Json& initial, const QString& title,
                                       const FieldsCheck& check) {
    if (runner_) return runner_(fields, initial, title, check);
    return showFieldsDialog(this, fields, initial, title, check);
}

// Decides whether the working copy still stands for the stored section and reloads it if not, then
// renders in either case. Values typed but refused survive a refresh as long as the stored section
// and the project stay the same.
void GgvForm::refresh() {
    // The form renders after its own write.
    if (state_.writing) return;
    const Json& stored = jsonAt(host_.project(), "ggv");
    const std::string projectId = host_.projectId();
    // What stored is compared with depends on where the working copy came from: if it was stored,
    // with the copy itself; if it is only a default, with the value seen when that default was
    // made. Comparing a default with the store would find a difference at each refresh and drop
    // the refusals each time.
    if (state_.working.is_null() || projectId != state_.projectId ||
        !jsonEquals(stored, state_.storedIsWorking ? state_.working : state_.seen)) {
        // Someone else changed the section (or another project is open):
        // a commit must not write the old copy back over it.
        if (stored.is_object()) {
            state_.working = deepCopyJson(stored);
            state_.storedIsWorking = true;
            state_.seen = Json();
        } else {
            // Without a stored object the form works on defaults, switched off. They are not
            // written here; the first accepted commit stores them.
            state_.working = defaultGgvSection(host_.project());
            state_.working["enabled"] = false;
            state_.storedIsWorking = false;
            state_.seen = stored;
        }
        // A stored section is not known to pass the check.
        state_.unitsChecked = false;
        state_.projectId = projectId;
        // These belong to the copy just replaced; offering an old value again would write it into
        // the new section.
        refusals_.clear();
        refusedValues_.clear();
    }
    // The refusal of the switch lasts only while the project is unchanged: refused at revision 7,
    // it survives a refresh at 7 and is dropped at 8.
    if (host_.editRevision() != switchRefusedAt_) refusals_.erase(QStringLiteral("ggv:enabled"));
    render();
}

// Works on a copy, so a throw from change or from the check leaves the working copy as it was.
// Only the write itself needs a way back, which the inner catch provides before it rethrows.
// Exceptions not derived from std::exception pass through to the caller.
bool GgvForm::commitGgvDraft(const std::function<void(Json& section)>& change, const QString& control) {
    const QPointer<GgvForm> self(this);
    Json draft = state_.working;
    QString refusal;
    bool wrote = false;
    try {
        change(draft);
        checkGgvEdit(draft);
        Json previous = std::move(state_.working);
        // Put in place before the write, so that the form already holds the new section when the
        // notification arrives.
        state_.working = std::move(draft);
        // The notification during the write is the form's own change.
        state_.writing = true;
        try {
            host_.setProjectField("ggv", state_.working);
        } catch (...) {
            // After a failed write the old copy returns, but only if the form still exists;
            // previous is a local and is then simply dropped.
            if (self) {
                state_.writing = false;
                state_.working = std::move(previous);
            }
            throw;
        }
        if (self) {
            state_.writing = false;
            state_.storedIsWorking = true;
            state_.seen = Json();
            // The full check has just passed, yet it covers the units only when the section is
            // enabled and in units mode.
            state_.unitsChecked = checksUnits(state_.working);
        }
        wrote = true;
    } catch (const std::exception& error) {
        refusal = qt(refusalWithWayOut(errorSentence(error)));
    }
    // From here on members are used, so a form destroyed during the write leaves with the local
    // result only.
    if (!self) return refusal.isEmpty();
    if (refusal.isEmpty()) {
        refusals_.erase(control);
    } else {
        refusals_[control] = refusal;
        if (control == QStringLiteral("ggv:enabled")) switchRefusedAt_ = host_.editRevision();
    }
    // After a write, store and copy agree and rendering is enough. After a refusal, refresh() also
    // notices a section that was changed elsewhere.
    if (wrote) {
        render();
    } else {
        refresh();
    }
    return refusal.isEmpty();
}

// Finds the value's parent in the working copy while building the matching project path. For the
// unit at index 1 and the keys {"ev", "homeShare"} the parent is that unit's ev object and the
// path becomes ggv.units.1.ev.homeShare. keys must not be empty, since the first and last are read
// without a test.
bool GgvForm::commitGgvValue(const std::string& unitId, const std::vector<std::string>& keys, const Json& value,
                             const QString& control) {
    // The place in the working copy and its path in the project; without
    // both (no stored section, a missing unit or object), the whole draft.
    Json* parent = nullptr;
    std::size_t unitIndex = static_cast<std::size_t>(-1);
    std::string path = "ggv";
    // These change which rules apply, or which unit is which.
    const bool structural = unitId.empty() ? keys[0] == "enabled" || keys[0] == "inputMode" || keys[0] == "units"
                                           : keys[0] == "id";
    // A path below ggv needs a stored object to lead into, so a default that was not yet written
    // takes the draft route, as do structural keys.
    if (state_.storedIsWorking && state_.working.is_object() && !structural) {
        parent = &state_.working;
        if (!unitId.empty()) {
            parent = nullptr;
            const auto list = state_.working.find("units");
            Json* units = list != state_.working.end() && list->is_array() ? &*list : nullptr;
            for (std::size_t i = 0; units != nullptr && i < units->size(); ++i) {
                if (textOf(jsonAt((*units)[i], "id")) != unitId) continue;
                if ((*units)[i].is_object()) {
                    parent = &(*units)[i];
                    unitIndex = i;
                    path += ".units." + std::to_string(i);
                }
                break;
            }
        }
        // Follows all keys but the last. A step that is missing or no object sets parent to null,
        // which ends the loop and leads to the draft route, where indexing creates missing
        // objects.
        for (std::size_t k = 0; parent != nullptr && k + 1 < keys.size(); ++k) {
            const auto it = parent->find(keys[k]);
            parent = it != parent->end() && it->is_object() ? &*it : nullptr;
            path += "." + keys[k];
        }
    }
    if (parent == nullptr) {
        return commitGgvDraft(
            [&](Json& section) {
                Json* target = &section;
                if (!unitId.empty() && (target = unitById(section, unitId)) == nullptr) return;
                for (std::size_t k = 0; k + 1 < keys.size(); ++k) target = &(*target)[keys[k]];
                (*target)[keys.back()] = value;
            },
            control);
    }
    const std::string& key = keys.back();
    path += "." + key;
    const auto found = parent->find(key);
    // Remembered apart from the value, because a key holding null and an absent key must be
    // restored differently: one is set again, the other erased.
    const bool existed = found != parent->end();
    Json previous = existed ? std::move(*found) : Json();
    (*parent)[key] = value;
    // Undoes the edit in place. It uses parent, which points into the working copy, so it must run
    // before anything replaces that copy and only while the form exists.
    const auto putBack = [&] {
        if (existed) {
            (*parent)[key] = std::move(previous);
        } else {
            parent->erase(key);
        }
    };
    const QPointer<GgvForm> self(this);
    QString refusal;
    bool checked = false;
    try {
        // The other units passed before and did not change.
        if (state_.unitsChecked) {
            checkGgvEdit(state_.working, unitIndex);
        } else {
            checkGgvEdit(state_.working);
        }
        // Separates the two kinds of refusal: false means the check threw and nothing was written,
        // true means the host's write threw.
        checked = true;
        state_.writing = true;
        host_.setProjectField(path, value);
    } catch (const std::exception& error) {
        std::string sentence = refusalWithWayOut(errorSentence(error));
        // The home charging share is typed in %; its rule bounds the fraction.
        if (keys.back() == "homeShare" && value.is_number())
            sentence = refusalInShownScale(sentence, {}, 100.0, readNumber(value));
        refusal = qt(sentence);
    } catch (...) {
        if (self) {
            state_.writing = false;
            putBack();
        }
        throw;
    }
    // parent and putBack refer to the form's own data, so neither may be used once it is gone.
    if (!self) return refusal.isEmpty();
    // Must be cleared before the refresh() below, which would otherwise return at once.
    state_.writing = false;
    if (!refusal.isEmpty()) {
        // Comes before refresh(), which compares the store with the working copy; with the refused
        // value still inside, it would find a change that nobody made and clear the refusals.
        putBack();
        refusals_[control] = refusal;
        refusedValues_[control] = RefusedValue{unitId, keys, value};
        // A refused write may have met a section changed elsewhere.
        if (checked) {
            refresh();
        } else {
            render();
        }
        return false;
    }
    state_.unitsChecked = checksUnits(state_.working);
    // Removed before the others are offered again, so that an older refused value of this same
    // control cannot overwrite the one just taken.
    refusals_.erase(control);
    refusedValues_.erase(control);
    offerRefusedValuesAgain();
    // Offering the other values writes too, so the form may be gone by now although this value was
    // stored.
    if (!self) return true;
    render();
    return true;
}

// An accepted value can make an earlier refused one valid: if 8 participants were refused for 6
// units, they are tried again once 10 units are taken. The flag stops the recursion, because each
// successful commitGgvValue calls this method again. It is therefore a single pass; a value
// refused in it waits for the next accepted edit.
void GgvForm::offerRefusedValuesAgain() {
    if (offeringAgain_ || refusedValues_.empty()) return;
    offeringAgain_ = true;
    const QPointer<GgvForm> self(this);
    // A copy, because the commits in the loop erase and set entries of refusedValues_.
    const auto waiting = refusedValues_;
    for (const auto& [control, refused] : waiting) {
        // Each is taken or refused again with the sentence that holds now.
        commitGgvValue(refused.unitId, refused.keys, refused.value, control);
        if (!self) return;
    }
    offeringAgain_ = false;
}

// Both sets of input stay in the section; only inputMode changes. The first switch to units, with
// a missing or empty list, derives the units from the building values, while later switches keep
// the existing list.
void GgvForm::switchGgvInputMode(const std::string& mode) {
    Json draft = state_.working;
    try {
        if (mode == "units" && (!jsonAt(draft, "units").is_array() || jsonAt(draft, "units").empty())) {
            // The building values make the units; a broken count (0, 10^8)
            // is refused here instead of building its units.
            checkGgvEdit(draft);
            draft["units"] = listGgvUnits(draft, host_.project());
            draft["dataQuality"] = "estimate";
        }
    } catch (const std::exception& error) {
        host_.showError(this, errorSnackBarText(error));
        // The click has already toggled the checkable chip, so rendering puts both chips back to
        // the mode still in force.
        render();
        return;
    }
    draft["inputMode"] = mode;
    // The draft may be moved out, since the change runs once and draft is not read afterwards.
    commitGgvDraft([&draft](Json& section) { section = std::move(draft); }, QStringLiteral("ggv:inputMode"));
}

// Copies the state into the widgets and commits nothing, so it can be repeated at will. Refused
// number fields get their sentence through the config, while controls without a line of their own
// share generalRefusal_.
void GgvForm::render() {
    const Json& working = state_.working;
    const bool enabled = isTrue(jsonAt(working, "enabled"));
    const bool units = textIs(jsonAt(working, "inputMode"), "units");
    setChecked(enabled_, enabled);
    details_->setVisible(enabled);
    setChecked(buildingChip_, !units);
    setChecked(unitsChip_, units);
    buildingBox_->setVisible(!units);
    unitsBox_->setVisible(units);
    for (const auto& [identity, field] : sectionFields_) {
        // Cuts the four characters of "ggv:", so "ggv:unitCount" reads the key unitCount.
        const std::string key = identity.mid(4).toStdString();
        GermanNumberField::Config config;
        config.label = field->labelText();
        config.value = jsonAt(working, key);
        config.identity = identity;
        config.errorText = refusal(identity);
        field->configure(config);
    }
    for (const auto& [key, combo] : choices_) selectChoice(combo, jsonAt(working, key));
    for (const auto& [key, box] : checks_) setChecked(box, isTrue(jsonAt(jsonAt(working, "checks"), key)));

    const Json& list = jsonAt(working, "units");
    // Stays empty in building mode, so no unit cards are requested although the units remain in
    // the working copy.
    QStringList ids;
    if (units && list.is_array()) {
        for (const Json& unit : list) ids << qt(textOf(jsonAt(unit, "id")));
    }
    unitRows_->show(
        ids, [this](const QString& id) { return createUnitCard(id); },
        [this](QWidget* card, const QString& id) {
            if (const Json* unit = findUnit(state_.working, id.toStdString())) updateUnitCard(card, *unit);
        });
    // With 199 units one more can be added, with 200 the button is disabled; without a unit list
    // it is disabled too.
    addUnit_->setEnabled(list.is_array() && list.size() < 200);

    // One line serves several controls, so the last refusal found wins: one for allocation hides
    // one for units, and one from the checklist hides both.
    QString general;
    for (const char* control : {"ggv:enabled", "ggv:inputMode", "ggv:units", "ggv:dataQuality", "ggv:allocation"}) {
        if (!refusal(QString::fromLatin1(control)).isEmpty()) general = refusal(QString::fromLatin1(control));
    }
    for (const GgvCheck& item : kGgvChecks) {
        const QString text = refusal(qt(std::string("ggv:checks.") + item.key));
        if (!text.isEmpty()) general = text;
    }
    showRefusal(generalRefusal_, general);
}

QPushButton* GgvForm::modeChip(const std::string& mode) const { return mode == "units" ? unitsChip_ : buildingChip_; }

// Section fields come from the map. Other identities are searched among the child widgets by
// object name, so a unit's number field is found only if it carries its identity as that name.
GermanNumberField* GgvForm::field(const QString& identity) const {
    const auto it = sectionFields_.find(identity);
    if (it != sectionFields_.end()) return it->second;
    return findChild<GermanNumberField*>(identity);
}

QComboBox* GgvForm::choice(const std::string& key) const {
    const auto it = choices_.find(key);
    return it == choices_.end() ? nullptr : it->second;
}

QCheckBox* GgvForm::check(const std::string& key) const {
    const auto it = checks_.find(key);
    return it == checks_.end() ? nullptr : it->second;
}

// Gives null both for a unit without a card and for a card without a widget of that name.
QWidget* GgvForm::unitControl(const std::string& unitId, const std::string& name) const {
    QWidget* card = unitRows_->row(qt(unitId));
    return card ? card->findChild<QWidget*>(qt(name)) : nullptr;
}

int GgvForm::unitCardCount() const { return unitRows_->count(); }

QString GgvForm::refusal(const QString& control) const {
    const auto it = refusals_.find(control);
    return it == refusals_.end() ? QString() : it->second;
}

}  // namespace vantero
