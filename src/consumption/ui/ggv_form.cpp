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
#include "document/trim_text.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Whether the section's check walks its units.
bool checksUnits(const Json& section) {
    return isTrue(jsonAt(section, "enabled")) && textIs(jsonAt(section, "inputMode"), "units");
}

constexpr const char* kModeNote =
    "Beide Eingabewege bleiben erhalten. Im Gebäudemodus alle Verbraucher im Gesamtverbrauch angeben. Bei "
    "Einzelzählern können Wallboxen zusätzlich mit eigenen Ladezeiten erfasst werden. Bei fehlenden Einzelwerten "
    "genügt eine gekennzeichnete Schätzung.";
constexpr const char* kCostNote =
    "Preis- und Kostenbasis wie im Projekt. Fehlende Tarif- oder Messkostenangaben lassen die Energieplanung zu; "
    "Betreiberwirtschaftlichkeit bleibt dann offen. Bereits kalkulierte Kosten nicht erneut eintragen.";
constexpr const char* kVehicleNote =
    "Anwesenheit und Abfahrtsziel werden in 15 Minuten gerechnet. Für die Ladeplanung wird zunächst ein gleicher "
    "PV-Anteil je Teilnehmer angenommen; die anschließende Zuteilung verwendet den gewählten GGV-Schlüssel.";
constexpr const char* kWallboxNote =
    "Mehrere Autos am selben Zähler: gemeinsame Fahrleistung und durchschnittlichen Verbrauch angeben. Zeitfenster "
    "ist eine Annahme, keine Ladesteuerung.";

// The unit with that id, or null.
Json* unitById(Json& section, const std::string& id) {
    Json& units = section["units"];
    if (!units.is_array()) return nullptr;
    for (Json& unit : units) {
        if (textOf(jsonAt(unit, "id")) == id) return &unit;
    }
    return nullptr;
}

const Json* findUnit(const Json& section, const std::string& id) {
    const Json& units = jsonAt(section, "units");
    if (!units.is_array()) return nullptr;
    for (const Json& unit : units) {
        if (textOf(jsonAt(unit, "id")) == id) return &unit;
    }
    return nullptr;
}

Json defaultUnitEv() {
    Json ev = Json::object();
    ev["enabled"] = true;
    ev["kmPerYear"] = 12000;
    ev["kwhPer100km"] = 18;
    ev["homeShare"] = 0.8;
    ev["mode"] = "daytime";
    return ev;
}

QComboBox* makeChoice(const FieldOptions& options, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (const auto& [key, label] : options) combo->addItem(qt(label), qt(key));
    return combo;
}

void selectChoice(QComboBox* combo, const Json& value) {
    const int index = combo->findData(qt(textOf(value)));
    if (combo->currentIndex() != index) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
    }
}

void setChecked(QAbstractButton* button, bool on) {
    if (button->isChecked() != on) {
        const QSignalBlocker blocker(button);
        button->setChecked(on);
    }
}

const FieldOptions kEvModes = {{"daytime", "Tagsüber (10 bis 16 Uhr)"},
                               {"evening", "Abends (18 bis 24 Uhr)"},
                               {"mixed", "Werktags abends, sonst tagsüber"}};

}  // namespace

GgvForm::GgvForm(FormHost& host, const QString& identity, QWidget* parent)
    : FormHostCard(host, QStringLiteral("Mehrfamilienhaus & GGV"), parent), identity_(identity) {
    setObjectName(identity_);
    build();
    refresh();
}

GgvForm::~GgvForm() = default;

void GgvForm::build() {
    enabled_ = new QCheckBox(QStringLiteral("Gemeinschaftliche Gebäudeversorgung planen"), this);
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        commitGgvDraft([on](Json& section) { section["enabled"] = on; }, QStringLiteral("ggv:enabled"));
    });
    body()->addWidget(enabled_);
    generalRefusal_ = makeRefusalText(this);
    body()->addWidget(generalRefusal_);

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
        const Json price = jsonAt(jsonAt(host_.project(), "economics"), "electricityPrice");
        commitGgvDraft(
            [&price](Json& section) {
                Json unit = Json::object();
                unit["id"] = newShortId();
                unit["name"] = "Weitere Einheit";
                unit["annualKwh"] = 0;
                unit["participating"] = true;
                unit["weight"] = 1;
                unit["retailPriceCt"] = price;
                if (!section["units"].is_array()) section["units"] = Json::array();
                section["units"].push_back(std::move(unit));
            },
            QStringLiteral("ggv:units"));
    });
    units->addWidget(addUnit_, 0, Qt::AlignLeft);
    column->addWidget(unitsBox_);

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
        const std::string key = item.key;
        connect(box, &QCheckBox::clicked, this, [this, key](bool on) {
            commitGgvValue({}, {"checks", key}, Json(on), qt("ggv:checks." + key));
        });
        checkColumn->addWidget(box);
        checks_[key] = box;
    }
    auto* legal = new QLabel(QStringLiteral("Grundlage: ") + QString::fromUtf8(kGgvLegalBasisUrl), checks);
    legal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    checkColumn->addWidget(legal);
    checklist_ = new CollapsibleGroup(identity_ + QStringLiteral(":checks"),
                                      buttonText(QStringLiteral("Messkonzept & Umsetzung prüfen")), checks, false, details_);
    column->addWidget(checklist_);
}

void GgvForm::numberField(const char* key, const QString& label, QVBoxLayout* layout, QWidget* parent) {
    GermanNumberField::Config config;
    config.label = label;
    config.identity = qt(std::string("ggv:") + key);
    auto* field = new GermanNumberField(config, parent);
    const std::string name = key;
    field->onChanged = [this, name](const Json& value) { commitGgvValue({}, {name}, value, qt("ggv:" + name)); };
    layout->addWidget(field);
    sectionFields_[config.identity] = field;
}

std::optional<Json> GgvForm::runDialog(const std::vector<FieldSpec>& fields, const Json& initial, const QString& title,
                                       const FieldsCheck& check) {
    if (runner_) return runner_(fields, initial, title, check);
    return showFieldsDialog(this, fields, initial, title, check);
}

void GgvForm::refresh() {
    // The form renders after its own write.
    if (state_.writing) return;
    const Json& stored = jsonAt(host_.project(), "ggv");
    const std::string projectId = host_.projectId();
    if (state_.working.is_null() || projectId != state_.projectId ||
        !jsonEquals(stored, state_.storedIsWorking ? state_.working : state_.seen)) {
        // Someone else changed the section (or another project is open):
        // a commit must not write the old copy back over it.
        if (stored.is_object()) {
            state_.working = deepCopyJson(stored);
            state_.storedIsWorking = true;
            state_.seen = Json();
        } else {
            state_.working = defaultGgvSection(host_.project());
            state_.working["enabled"] = false;
            state_.storedIsWorking = false;
            state_.seen = stored;
        }
        // A stored section is not known to pass the check.
        state_.unitsChecked = false;
        state_.projectId = projectId;
        refusals_.clear();
    }
    render();
}

bool GgvForm::commitGgvDraft(const std::function<void(Json& section)>& change, const QString& control) {
    const QPointer<GgvForm> self(this);
    Json draft = state_.working;
    QString refusal;
    bool wrote = false;
    try {
        change(draft);
        checkGgvEdit(draft);
        Json previous = std::move(state_.working);
        state_.working = std::move(draft);
        // The notification during the write is the form's own change.
        state_.writing = true;
        try {
            host_.setProjectField("ggv", state_.working);
        } catch (...) {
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
            state_.unitsChecked = checksUnits(state_.working);
        }
        wrote = true;
    } catch (const std::exception& error) {
        refusal = qt(errorSentence(error));
    }
    if (!self) return refusal.isEmpty();
    if (refusal.isEmpty()) {
        refusals_.erase(control);
    } else {
        refusals_[control] = refusal;
    }
    if (wrote) {
        render();
    } else {
        refresh();
    }
    return refusal.isEmpty();
}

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
    const bool existed = found != parent->end();
    Json previous = existed ? std::move(*found) : Json();
    (*parent)[key] = value;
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
        checked = true;
        state_.writing = true;
        host_.setProjectField(path, value);
    } catch (const std::exception& error) {
        refusal = qt(errorSentence(error));
    } catch (...) {
        if (self) {
            state_.writing = false;
            putBack();
        }
        throw;
    }
    if (!self) return refusal.isEmpty();
    state_.writing = false;
    if (!refusal.isEmpty()) {
        putBack();
        refusals_[control] = refusal;
        // A refused write may have met a section changed elsewhere.
        if (checked) {
            refresh();
        } else {
            render();
        }
        return false;
    }
    state_.unitsChecked = checksUnits(state_.working);
    refusals_.erase(control);
    render();
    return true;
}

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
        render();
        return;
    }
    draft["inputMode"] = mode;
    commitGgvDraft([&draft](Json& section) { section = std::move(draft); }, QStringLiteral("ggv:inputMode"));
}

void GgvForm::importUnitMeterProfile(const std::string& unitId) {
    const QPointer<GgvForm> self(this);
    const std::string projectId = host_.projectId();
    const std::int64_t revision = host_.editRevision();
    try {
        const std::vector<FieldSpec> fields = {
            {"source", "Zähler, Datenquelle und Lastabgrenzung", false, std::nullopt, false}};
        Json initial = Json::object();
        initial["source"] = "";
        const auto values = runDialog(fields, initial, QStringLiteral("Messlastgang dieses Teilnehmerzählers"),
                                      [](const Json& entered) {
                                          if (isBlankText(textOf(jsonAt(entered, "source"))))
                                              throw FormatError("Quelle angeben.");
                                      });
        if (!values || !self) return;
        const std::string source(trimWhitespace(textOf(jsonAt(*values, "source"))));
        const auto text = pickTextFile(this, {QStringLiteral("csv")}, 8388608,
                                       QStringLiteral("Einzelzähler: Zeitstempel;kWh oder Zeitstempel;kW"));
        if (!text || !self) return;
        if (host_.projectId() != projectId || host_.editRevision() != revision) {
            throw FormatError(kImportChangedMessage);
        }
        Json profile = parseLoadProfileCsv(*text, source);
        const double annual = sumMeasuredHourlyKwh(profile);
        if (!findUnit(state_.working, unitId)) return;
        commitGgvDraft(
            [&](Json& section) {
                Json* unit = unitById(section, unitId);
                if (!unit) return;
                (*unit)["measured"] = std::move(profile);
                (*unit)["annualKwh"] = annual;
                unit->erase("vehicle");
                unit->erase("ev");
            },
            qt("ggv-import-" + unitId));
    } catch (const std::exception& error) {
        if (self) host_.showError(this, errorSnackBarText(error));
    }
}

void GgvForm::editUnitVehicle(const std::string& unitId) {
    const QPointer<GgvForm> self(this);
    const Json* unit = findUnit(state_.working, unitId);
    if (!unit) return;
    Json values = jsonAt(*unit, "vehicle");
    if (!values.is_object()) {
        values = defaultTimelineVehicle();
        values["id"] = "ggv-" + unitId;
    }
    const std::string name = textOf(jsonAt(*unit, "name"));
    // The dialog refuses a vehicle the section's check would refuse.
    const auto check = [this, unitId](const Json& entered) {
        Json probe = state_.working;
        if (Json* target = unitById(probe, unitId)) {
            (*target)["vehicle"] = normaliseVehicleTimes(entered);
            target->erase("ev");
        }
        checkGgvEdit(probe);
    };
    const auto result = runDialog(vehicleFieldSpecs(), values, qt("Fahrzeug an " + name), check);
    if (!result || !self) return;
    const Json vehicle = normaliseVehicleTimes(*result);
    commitGgvDraft(
        [&](Json& section) {
            Json* target = unitById(section, unitId);
            if (!target) return;
            (*target)["vehicle"] = vehicle;
            target->erase("ev");
        },
        qt("ggv-vehicle-" + unitId));
}

QWidget* GgvForm::createUnitCard(const QString& qid) {
    const std::string id = qid.toStdString();
    auto* card = new QFrame(unitsBox_);
    card->setObjectName(QStringLiteral("ggvUnitCard"));
    card->setStyleSheet(QStringLiteral("#ggvUnitCard { border: 1px solid #dde3ea; border-radius: 6px; }"));
    auto* column = new QVBoxLayout(card);
    auto* fields = new QWidget(card);
    auto* flow = new FlowLayout(fields, 12);
    const auto addNumber = [&](const std::string& prefix, const std::string& key, const QString& label) {
        GermanNumberField::Config config;
        config.label = label;
        config.identity = qt(prefix + id);
        auto* field = new GermanNumberField(config, fields);
        field->setObjectName(config.identity);
        const QString control = config.identity;
        field->onChanged = [this, id, key, control](const Json& value) { unitNumber(id, key, value, control); };
        flow->addWidget(field);
    };
    {
        GermanNumberField::Config config;
        config.label = QStringLiteral("Einheit");
        config.numberMode = false;
        config.identity = qt("ggv-name-" + id);
        auto* name = new GermanNumberField(config, fields);
        name->setObjectName(config.identity);
        const QString control = config.identity;
        name->onChanged = [this, id, control](const Json& text) { unitNumber(id, "name", text, control); };
        flow->addWidget(name);
    }
    addNumber("ggv-kwh-", "annualKwh", QStringLiteral("Basisbedarf (kWh/a)"));
    addNumber("ggv-price-", "retailPriceCt", QStringLiteral("Reststrompreis (ct/kWh)"));
    addNumber("ggv-share-", "weight", QStringLiteral("Anteil (Gewicht)"));
    auto* participating = new QPushButton(QStringLiteral("Nimmt teil"), fields);
    participating->setObjectName(QStringLiteral("participating"));
    participating->setCheckable(true);
    connect(participating, &QPushButton::clicked, this,
            [this, id](bool on) { unitNumber(id, "participating", on, qt("ggv-part-" + id)); });
    flow->addWidget(participating);
    auto* remove = new QToolButton(fields);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setIcon(appIcon(AppIcon::Remove));
    remove->setToolTip(QStringLiteral("Einheit entfernen"));
    connect(remove, &QToolButton::clicked, this, [this, id] {
        commitGgvDraft(
            [&id](Json& section) {
                Json& units = section["units"];
                for (auto it = units.begin(); it != units.end(); ++it) {
                    if (textOf(jsonAt(*it, "id")) == id) {
                        units.erase(it);
                        break;
                    }
                }
            },
            QStringLiteral("ggv:units"));
    });
    flow->addWidget(remove);
    column->addWidget(fields);

    auto* buttons = new QWidget(card);
    auto* buttonFlow = new FlowLayout(buttons, 8);
    auto* import = new QPushButton(buttons);
    import->setObjectName(QStringLiteral("import"));
    import->setIcon(appIcon(AppIcon::Import));
    connect(import, &QPushButton::clicked, this, [this, id] { importUnitMeterProfile(id); });
    auto* synthetic = new QPushButton(QStringLiteral("Wieder synthetisches Profil verwenden"), buttons);
    synthetic->setObjectName(QStringLiteral("synthetic"));
    connect(synthetic, &QPushButton::clicked, this, [this, id] {
        commitGgvDraft(
            [&id](Json& section) {
                if (Json* unit = unitById(section, id)) unit->erase("measured");
            },
            qt("ggv-import-" + id));
    });
    auto* vehicle = new QPushButton(buttons);
    vehicle->setObjectName(QStringLiteral("vehicle"));
    vehicle->setIcon(appIcon(AppIcon::SectionElectrical));
    connect(vehicle, &QPushButton::clicked, this, [this, id] { editUnitVehicle(id); });
    auto* removeVehicle = new QPushButton(QStringLiteral("Fahrzeugmodell entfernen"), buttons);
    removeVehicle->setObjectName(QStringLiteral("removeVehicle"));
    connect(removeVehicle, &QPushButton::clicked, this, [this, id] {
        commitGgvDraft(
            [&id](Json& section) {
                if (Json* unit = unitById(section, id)) unit->erase("vehicle");
            },
            qt("ggv-vehicle-" + id));
    });
    for (QWidget* button : std::initializer_list<QWidget*>{import, synthetic, vehicle, removeVehicle}) {
        buttonFlow->addWidget(button);
    }
    column->addWidget(buttons);
    auto* lines = makeSmallText(QString(), card);
    lines->setObjectName(QStringLiteral("lines"));
    column->addWidget(lines);
    auto* vehicleText = makeWrappedText(QString::fromUtf8(kVehicleNote), card);
    vehicleText->setObjectName(QStringLiteral("vehicleText"));
    column->addWidget(vehicleText);

    auto* wallbox = new QCheckBox(QStringLiteral("Wallbox an diesem Zähler zusätzlich erfassen"), card);
    wallbox->setObjectName(QStringLiteral("wallbox"));
    connect(wallbox, &QCheckBox::clicked, this, [this, id](bool on) {
        commitGgvDraft(
            [&](Json& section) {
                Json* unit = unitById(section, id);
                if (!unit) return;
                if (!jsonAt(*unit, "ev").is_object()) (*unit)["ev"] = defaultUnitEv();
                (*unit)["ev"]["enabled"] = on;
            },
            qt("ggv-ev-" + id + "-enabled"));
    });
    column->addWidget(wallbox);
    auto* evBox = new QWidget(card);
    evBox->setObjectName(QStringLiteral("evBox"));
    auto* ev = new QVBoxLayout(evBox);
    ev->setContentsMargins(0, 0, 0, 0);
    auto* evFields = new QWidget(evBox);
    auto* evFlow = new FlowLayout(evFields, 12);
    const auto addEvNumber = [&](const std::string& key, const QString& label, double scale) {
        GermanNumberField::Config config;
        config.label = label;
        config.identity = qt("ggv-ev-" + id + "-" + key);
        config.emptyMeans = Json(0);
        auto* field = new GermanNumberField(config, evFields);
        field->setObjectName(config.identity);
        const QString control = config.identity;
        field->onChanged = [this, id, key, control, scale](const Json& value) {
            // An emptied field stores 0.
            Json stored = value.is_null() ? Json(0) : value;
            if (scale != 1.0 && stored.is_number()) stored = stored.get<double>() / scale;
            commitGgvValue(id, {"ev", key}, stored, control);
        };
        evFlow->addWidget(field);
    };
    addEvNumber("kmPerYear", QStringLiteral("Fahrleistung (km/Jahr)"), 1.0);
    addEvNumber("kwhPer100km", QStringLiteral("Inkl. Ladeverluste (kWh/100 km)"), 1.0);
    addEvNumber("homeShare", QStringLiteral("Heimladeanteil (%)"), 100.0);
    ev->addWidget(evFields);
    ev->addWidget(new QLabel(QStringLiteral("Ladezeiten"), evBox));
    QComboBox* mode = makeChoice(kEvModes, evBox);
    mode->setObjectName(QStringLiteral("mode"));
    connect(mode, qOverload<int>(&QComboBox::activated), this, [this, id, mode](int index) {
        const std::string value = mode->itemData(index).toString().toStdString();
        commitGgvValue(id, {"ev", "mode"}, Json(value), qt("ggv-ev-" + id + "-mode"));
    });
    ev->addWidget(mode);
    auto* home = makeSmallText(QString(), evBox);
    home->setObjectName(QStringLiteral("homeCharging"));
    ev->addWidget(home);
    ev->addWidget(makeSmallText(QString::fromUtf8(kWallboxNote), evBox));
    column->addWidget(evBox);
    auto* refusal = makeRefusalText(card);
    refusal->setObjectName(QStringLiteral("refusal"));
    column->addWidget(refusal);
    return card;
}

void GgvForm::unitNumber(const std::string& id, const std::string& key, const Json& value, const QString& control) {
    commitGgvValue(id, {key}, value, control);
}

void GgvForm::updateUnitCard(QWidget* card, const Json& unit) {
    const std::string id = textOf(jsonAt(unit, "id"));
    const bool isStatic = textIs(jsonAt(state_.working, "allocation"), "static");
    const auto configure = [&](const std::string& prefix, const QString& label, const Json& value, bool numberMode,
                               const Json& emptyMeans = Json(), const std::string& suffix = std::string()) {
        auto* field = card->findChild<GermanNumberField*>(qt(prefix + id + suffix));
        if (!field) return;
        GermanNumberField::Config config;
        config.label = label;
        config.value = value;
        config.numberMode = numberMode;
        config.identity = qt(prefix + id + suffix);
        config.errorText = refusal(config.identity);
        config.emptyMeans = emptyMeans;
        field->configure(config);
    };
    configure("ggv-name-", QStringLiteral("Einheit"), Json(textOf(jsonAt(unit, "name"))), false);
    configure("ggv-kwh-", QStringLiteral("Basisbedarf (kWh/a)"), jsonAt(unit, "annualKwh"), true);
    configure("ggv-price-", QStringLiteral("Reststrompreis (ct/kWh)"), jsonAt(unit, "retailPriceCt"), true);
    configure("ggv-share-", QStringLiteral("Anteil (Gewicht)"), jsonAt(unit, "weight"), true);
    card->findChild<GermanNumberField*>(qt("ggv-share-" + id))->setVisible(isStatic);
    setChecked(card->findChild<QPushButton*>(QStringLiteral("participating")), isTrue(jsonAt(unit, "participating")));

    const Json& measured = jsonAt(unit, "measured");
    const bool hasMeasured = measured.is_object();
    const bool hasVehicle = jsonAt(unit, "vehicle").is_object();
    auto* import = card->findChild<QPushButton*>(QStringLiteral("import"));
    import->setText(hasMeasured ? QStringLiteral("Einzelmesslastgang ersetzen")
                                : QStringLiteral("Einzelmesslastgang importieren"));
    card->findChild<QPushButton*>(QStringLiteral("synthetic"))->setVisible(hasMeasured);
    auto* vehicle = card->findChild<QPushButton*>(QStringLiteral("vehicle"));
    vehicle->setText(hasVehicle ? QStringLiteral("Fahrzeugmodell bearbeiten") : QStringLiteral("Fahrzeug mit Abfahrtsziel"));
    vehicle->setEnabled(!hasMeasured);
    card->findChild<QPushButton*>(QStringLiteral("removeVehicle"))->setVisible(hasVehicle);
    auto* lines = card->findChild<QLabel*>(QStringLiteral("lines"));
    const QString measuredLine =
        hasMeasured ? qt(formatGermanNumber(jsonAt(measured, "intervalMinutes"), 0) + "-Minuten-Einzelmessung · " +
                         textOf(jsonAt(measured, "source")) + " · " + formatGermanNumber(jsonAt(measured, "year"), 0))
                    : QString();
    lines->setText(measuredLine);
    lines->setVisible(hasMeasured);
    card->findChild<QLabel*>(QStringLiteral("vehicleText"))->setVisible(hasVehicle);

    const Json& ev = jsonAt(unit, "ev");
    const bool evOn = isTrue(jsonAt(ev, "enabled"));
    auto* wallbox = card->findChild<QCheckBox*>(QStringLiteral("wallbox"));
    setChecked(wallbox, evOn);
    wallbox->setEnabled(!hasMeasured && !hasVehicle);
    card->findChild<QWidget*>(QStringLiteral("evBox"))->setVisible(evOn);
    if (evOn) {
        const Json& share = jsonAt(ev, "homeShare");
        const Json shown = share.is_number() ? Json(share.get<double>() * 100.0) : Json();
        for (const auto& [key, label, value] :
             std::initializer_list<std::tuple<std::string, QString, Json>>{
                 {"kmPerYear", QStringLiteral("Fahrleistung (km/Jahr)"), jsonAt(ev, "kmPerYear")},
                 {"kwhPer100km", QStringLiteral("Inkl. Ladeverluste (kWh/100 km)"), jsonAt(ev, "kwhPer100km")},
                 {"homeShare", QStringLiteral("Heimladeanteil (%)"), shown}}) {
            configure("ggv-ev-", label, value, true, Json(0), "-" + key);
        }
        selectChoice(card->findChild<QComboBox*>(QStringLiteral("mode")), jsonAt(ev, "mode"));
        card->findChild<QLabel*>(QStringLiteral("homeCharging"))
            ->setText(qt(formatGermanNumber(evHomeChargingKwh(unit), 0) +
                         " kWh/Jahr Heimladung zusätzlich. Diesen Anteil aus dem Grundverbrauch herausrechnen, falls "
                         "er dort bereits enthalten ist."));
    }
    QString cardRefusal;
    for (const char* prefix : {"ggv-import-", "ggv-vehicle-", "ggv-part-", "ggv-ev-"}) {
        const QString key = qt(prefix + id) + (std::string_view(prefix) == "ggv-ev-" ? QStringLiteral("-enabled") : QString());
        if (!refusal(key).isEmpty()) cardRefusal = refusal(key);
    }
    if (!refusal(qt("ggv-ev-" + id + "-mode")).isEmpty()) cardRefusal = refusal(qt("ggv-ev-" + id + "-mode"));
    auto* line = card->findChild<QLabel*>(QStringLiteral("refusal"));
    line->setText(cardRefusal);
    line->setVisible(!cardRefusal.isEmpty());
}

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
    QStringList ids;
    if (units && list.is_array()) {
        for (const Json& unit : list) ids << qt(textOf(jsonAt(unit, "id")));
    }
    unitRows_->show(
        ids, [this](const QString& id) { return createUnitCard(id); },
        [this](QWidget* card, const QString& id) {
            if (const Json* unit = findUnit(state_.working, id.toStdString())) updateUnitCard(card, *unit);
        });
    addUnit_->setEnabled(list.is_array() && list.size() < 200);

    QString general;
    for (const char* control : {"ggv:enabled", "ggv:inputMode", "ggv:units", "ggv:dataQuality", "ggv:allocation"}) {
        if (!refusal(QString::fromLatin1(control)).isEmpty()) general = refusal(QString::fromLatin1(control));
    }
    for (const GgvCheck& item : kGgvChecks) {
        const QString text = refusal(qt(std::string("ggv:checks.") + item.key));
        if (!text.isEmpty()) general = text;
    }
    generalRefusal_->setText(general);
    generalRefusal_->setVisible(!general.isEmpty());
}

QPushButton* GgvForm::modeChip(const std::string& mode) const { return mode == "units" ? unitsChip_ : buildingChip_; }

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
