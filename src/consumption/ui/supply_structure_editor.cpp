#include "consumption/ui/supply_structure_editor.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "consumption/ggv_section.hpp"
#include "consumption/section_edit_check.hpp"
#include "document/clock.hpp"
#include "document/german_number.hpp"
#include "document/schema_version.hpp"
#include "parks/ground_park.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/keyed_rows.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

FieldSpec text(const char* key, const char* label) { return {key, label, false, std::nullopt, false}; }
FieldSpec number(const char* key, const char* label) { return {key, label, true, std::nullopt, false}; }

const std::vector<FieldSpec>& unitColumns() {
    static const std::vector<FieldSpec> specs = {
        text("name", "Bezeichnung"),
        number("annualKwh", "Jahresverbrauch kWh (0 = noch nicht erfasst)"),
        number("weight", "Aufteilungsgewicht"),
        number("retailPriceCt", "Reststrompreis ct/kWh (0 = noch nicht erfasst)"),
    };
    return specs;
}

const std::vector<FieldSpec>& stationColumns() {
    static const std::vector<FieldSpec> specs = {
        text("name", "Bezeichnung"),          text("model", "Hersteller / Typ"),
        text("source", "Datenblatt / Quelle"), number("ratedKva", "Bemessungsleistung kVA"),
        number("powerFactor", "cos φ"),       number("noLoadKw", "Leerlaufverlust kW"),
        number("loadLossKw", "Nennlastverlust kW"), text("mvCableId", "Kennung der MS-Leitung"),
    };
    return specs;
}

const std::vector<FieldSpec>& blockColumns() {
    static const std::vector<FieldSpec> specs = {
        text("name", "Bezeichnung"),
        text("model", "Hersteller / Typ"),
        text("source", "Datenblatt / Quelle"),
        number("units", "Anzahl Wechselrichter"),
        number("unitAcKw", "AC-Leistung je Gerät kW"),
        number("dcLoss", "DC-Verlustanteil (z. B. 0,02)"),
        text("acCableId", "Kennung der AC-Leitung"),
    };
    return specs;
}

const std::vector<FieldSpec>& allocationColumns() {
    static const std::vector<FieldSpec> specs = {
        number("surface", "Teilflächenindex (ab 0)"),
        number("strings", "Anzahl Strings"),
        number("modulesPerString", "Module je String"),
    };
    return specs;
}

Json parkProbe(const Json& project, const Json& park) {
    Json probe = project.is_object() ? objectWithout(project, {"groundPark"}) : Json::object();
    probe["schemaVersion"] = 22;
    probe["groundPark"] = park;
    return probe;
}

}  // namespace

void checkParkEntry(const Json& project, const Json& park, const std::string& list, const Json& entry) {
    Json copy = park;
    copy[list] = Json::array({entry});
    validateGroundPark(parkProbe(project, copy));
}

void checkAllocationEntry(const Json& project, const Json& park, const Json& group, const Json& entry) {
    Json copy = park;
    Json only = group;
    only["allocations"] = Json::array({entry});
    copy["blocks"] = Json::array({only});
    validateGroundPark(parkProbe(project, copy));
}

SupplyStructureEditor::SupplyStructureEditor(FormHost& host, std::function<void()> onWritten, QWidget* parent)
    : QWidget(parent), host_(host), onWritten_(std::move(onWritten)) {
    confirm_ = [this](const QString& message) { return confirmAction(this, message); };
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void SupplyStructureEditor::setDialogRunner(RepeatableEntryList::DialogRunner runner) {
    runner_ = std::move(runner);
    built_ = Json();
    refresh();
}

void SupplyStructureEditor::refresh() {
    const Json& project = host_.project();
    Json state = Json::object();
    state["ggv"] = jsonAt(project, "ggv");
    state["groundPark"] = jsonAt(project, "groundPark");
    state["installationType"] = jsonAt(jsonAt(project, "system"), "installationType");
    state["id"] = host_.projectId();
    // A typed collector id keeps its field; the section is built anew only
    // when what it shows changed.
    if (jsonEquals(state, built_)) return;
    // Never destroy the field being typed in; the next refresh after the
    // edit builds the section anew.
    if (QWidget* focus = QApplication::focusWidget(); focus && content_ && content_->isAncestorOf(focus)) return;
    built_ = std::move(state);
    rebuild();
}

void SupplyStructureEditor::writeGgv(const Json& ggv) {
    const QPointer<SupplyStructureEditor> self(this);
    runFormAction(host_, this, [&] {
        checkGgvEdit(ggv);
        host_.setProjectField("ggv", ggv);
    });
    if (self && onWritten_) onWritten_();
    if (self) refresh();
}

void SupplyStructureEditor::writePark(const Json& park) {
    const QPointer<SupplyStructureEditor> self(this);
    runFormAction(host_, this, [&] {
        validateGroundPark(parkProbe(host_.project(), park));
        host_.setProjectField("groundPark", park);
    });
    if (self && onWritten_) onWritten_();
    if (self) refresh();
}

void SupplyStructureEditor::rebuild() {
    if (content_) discardWidget(content_);
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(content_);
    const Json& project = host_.project();
    const bool ground = isGroundProject(project);

    Json ggv;
    if (jsonAt(project, "ggv").is_object()) {
        ggv = deepCopyJson(jsonAt(project, "ggv"));
    } else {
        ggv = defaultGgvSection(project);
        ggv["enabled"] = false;
        ggv["inputMode"] = "units";
        ggv["units"] = Json::array();
    }
    const Json park = jsonAt(project, "groundPark").is_object() ? deepCopyJson(jsonAt(project, "groundPark"))
                                                                : defaultGroundPark();

    std::vector<QWidget*> parts;
    parts.push_back(makeWrappedText(
        QStringLiteral("Anlagenart, Einheiten und Erzeugungsgruppen bestimmen die Zeichnung. Bestehende Dach- und "
                       "Flächendaten bleiben erhalten; fehlende Angaben bleiben offen."),
        content_));

    // GGV outlets
    auto* ggvBox = new QWidget;
    auto* ggvColumn = new QVBoxLayout(ggvBox);
    ggvColumn->setContentsMargins(0, 0, 0, 0);
    auto* enabled = new QCheckBox(QStringLiteral("GGV-Nutzungsabgänge einbeziehen"), ggvBox);
    enabled->setObjectName(QStringLiteral("ggvOutlets"));
    enabled->setChecked(isTrue(jsonAt(ggv, "enabled")));
    enabled->setEnabled(!ground);
    connect(enabled, &QCheckBox::clicked, this, [this, ggv](bool on) {
        Json copy = ggv;
        copy["enabled"] = on;
        writeGgv(copy);
    });
    ggvColumn->addWidget(enabled);
    if (isTrue(jsonAt(ggv, "enabled")) && textIs(jsonAt(ggv, "inputMode"), "building")) {
        const Json& count = jsonAt(ggv, "unitCount");
        const std::string shown = count.is_number() ? formatGermanNumber(count, 0) : std::string("–");
        ggvColumn->addWidget(makeWrappedText(
            qt(shown + " vorläufige Einheiten aus der Gebäudeangabe. Die Umstellung übernimmt diese ausdrücklich zur "
                       "Einzelprüfung."),
            ggvBox));
        auto* single = new QPushButton(QStringLiteral("Einheiten einzeln bearbeiten"), ggvBox);
        single->setObjectName(QStringLiteral("editUnits"));
        connect(single, &QPushButton::clicked, this, [this, ggv] {
            // The building values make the units; a broken count is
            // refused here instead of building its units.
            runFormAction(host_, this, [&] {
                checkGgvEdit(ggv);
                Json copy = ggv;
                copy["units"] = listGgvUnits(ggv, host_.project());
                copy["inputMode"] = "units";
                writeGgv(copy);
            });
        });
        ggvColumn->addWidget(single, 0, Qt::AlignLeft);
    } else if (isTrue(jsonAt(ggv, "enabled"))) {
        const Json& units = jsonAt(ggv, "units");
        for (std::size_t i = 0; units.is_array() && i < units.size(); ++i) {
            auto* box = new QCheckBox(qt(textOf(jsonAt(units[i], "name"))), ggvBox);
            box->setObjectName(qt("participating-" + textOf(jsonAt(units[i], "id"))));
            box->setToolTip(QStringLiteral("Teilnahme an der GGV"));
            box->setChecked(isTrue(jsonAt(units[i], "participating")));
            connect(box, &QCheckBox::clicked, this, [this, ggv, i](bool on) {
                Json copy = ggv;
                copy["units"][i]["participating"] = on;
                writeGgv(copy);
            });
            ggvColumn->addWidget(box);
            ggvColumn->addWidget(makeSmallText(QStringLiteral("Teilnahme an der GGV"), ggvBox));
        }
        RepeatableEntryList::Config list;
        list.title = QStringLiteral("Nutzungseinheit");
        list.entries = units;
        list.columns = unitColumns();
        list.maxEntries = 200;
        list.newEntry = [] {
            return Json{{"id", newShortId()}, {"name", "Neue Nutzungseinheit"}, {"annualKwh", 0},
                        {"participating", false}, {"weight", 1},          {"retailPriceCt", 0}};
        };
        list.check = [ggv](const Json& entry) {
            Json probe = ggv;
            probe["units"] = Json::array({entry});
            checkGgvEdit(probe);
        };
        list.onChanged = [this, ggv](const Json& entries) {
            Json copy = ggv;
            copy["units"] = entries;
            writeGgv(copy);
        };
        auto* unitList = new RepeatableEntryList(list, ggvBox);
        unitList->setObjectName(QStringLiteral("unitList"));
        if (runner_) unitList->setDialogRunner(runner_);
        ggvColumn->addWidget(unitList);
    }
    parts.push_back(new CollapsibleGroup(QStringLiteral("supply:ggv"), QStringLiteral("GGV · Nutzungseinheiten und Teilnahme"),
                                         ggvBox, true, content_));

    // Park structure
    auto* parkBox = new QWidget;
    auto* parkColumn = new QVBoxLayout(parkBox);
    parkColumn->setContentsMargins(0, 0, 0, 0);
    if (!ground) {
        auto* create = new QPushButton(QStringLiteral("Parkstruktur für diesen Schaltplan anlegen"), parkBox);
        create->setObjectName(QStringLiteral("createPark"));
        connect(create, &QPushButton::clicked, this, [this, park] {
            if (!confirm_(QStringLiteral("Anlagenart auf Freifläche umstellen und die Parkstruktur für den Schaltplan "
                                         "aktivieren? Vorhandene Dach- und GGV-Daten werden erhalten und müssen zur "
                                         "neuen Anlagenart geprüft werden."))) {
                return;
            }
            if (!runFormAction(host_, this, [&] { host_.setProjectField("system.installationType", "ground"); })) return;
            Json copy = park;
            copy["enabled"] = true;
            writePark(copy);
        });
        parkColumn->addWidget(create, 0, Qt::AlignLeft);
    } else {
        auto* include = new QCheckBox(QStringLiteral("Parkstruktur einbeziehen"), parkBox);
        include->setObjectName(QStringLiteral("parkEnabled"));
        include->setChecked(isTrue(jsonAt(park, "enabled")));
        connect(include, &QCheckBox::clicked, this, [this, park](bool on) {
            Json copy = park;
            copy["enabled"] = on;
            writePark(copy);
        });
        parkColumn->addWidget(include);
    }
    if (ground && isTrue(jsonAt(park, "enabled"))) {
        const auto parkList = [&](const char* key, const QString& title, const std::vector<FieldSpec>& columns,
                                  std::function<Json()> make) {
            RepeatableEntryList::Config list;
            list.title = title;
            list.entries = jsonAt(park, key);
            list.columns = columns;
            list.maxEntries = 4;
            list.newEntry = std::move(make);
            const std::string name = key;
            list.check = [this, park, name](const Json& entry) { checkParkEntry(host_.project(), park, name, entry); };
            list.onChanged = [this, park, name](const Json& entries) {
                Json copy = park;
                copy[name] = entries;
                writePark(copy);
            };
            auto* widget = new RepeatableEntryList(list, parkBox);
            widget->setObjectName(qt(name));
            if (runner_) widget->setDialogRunner(runner_);
            parkColumn->addWidget(widget);
        };
        parkList("stations", QStringLiteral("Trafostation"), stationColumns(), [] {
            return Json{{"id", newShortId()}, {"name", "Trafostation"}, {"model", ""}, {"source", ""},
                        {"ratedKva", nullptr}, {"powerFactor", 1}, {"noLoadKw", nullptr}, {"loadLossKw", nullptr},
                        {"mvCableId", ""}};
        });
        parkList("blocks", QStringLiteral("Wechselrichtergruppe"), blockColumns(), [] {
            return Json{{"id", newShortId()}, {"name", "Wechselrichtergruppe"}, {"model", ""}, {"source", ""},
                        {"units", 1}, {"unitAcKw", nullptr}, {"dcLoss", nullptr}, {"stationId", ""},
                        {"acCableId", ""}, {"allocations", Json::array()}};
        });
        const Json& stations = jsonAt(park, "stations");
        const Json& blocks = jsonAt(park, "blocks");
        for (std::size_t b = 0; blocks.is_array() && b < blocks.size(); ++b) {
            const Json& group = blocks[b];
            auto* groupBox = new QWidget;
            auto* groupColumn = new QVBoxLayout(groupBox);
            groupColumn->setContentsMargins(0, 0, 0, 0);
            groupColumn->addWidget(new QLabel(QStringLiteral("Trafostation"), groupBox));
            auto* station = new QComboBox(groupBox);
            station->setObjectName(QStringLiteral("station"));
            station->addItem(QStringLiteral("Keine Station / Zuordnung offen"), QString());
            int selected = 0;
            for (std::size_t s = 0; stations.is_array() && s < stations.size(); ++s) {
                const std::string id = textOf(jsonAt(stations[s], "id"));
                station->addItem(qt(textOf(jsonAt(stations[s], "name"))), qt(id));
                if (!id.empty() && id == textOf(jsonAt(group, "stationId"))) selected = static_cast<int>(s) + 1;
            }
            station->setCurrentIndex(selected);
            connect(station, qOverload<int>(&QComboBox::activated), this, [this, park, b, station](int index) {
                Json copy = park;
                copy["blocks"][b]["stationId"] = station->itemData(index).toString().toStdString();
                writePark(copy);
            });
            groupColumn->addWidget(station);
            RepeatableEntryList::Config list;
            list.title = QStringLiteral("Flächen- und Stringzuordnung");
            list.entries = jsonAt(group, "allocations");
            list.columns = allocationColumns();
            list.maxEntries = 20;
            list.newEntry = [] { return Json{{"surface", 0}, {"strings", 1}, {"modulesPerString", 1}}; };
            list.check = [this, park, group](const Json& entry) {
                checkAllocationEntry(host_.project(), park, group, entry);
            };
            list.onChanged = [this, park, b](const Json& entries) {
                Json copy = park;
                copy["blocks"][b]["allocations"] = entries;
                writePark(copy);
            };
            auto* allocations = new RepeatableEntryList(list, groupBox);
            allocations->setObjectName(QStringLiteral("allocations"));
            if (runner_) allocations->setDialogRunner(runner_);
            groupColumn->addWidget(allocations);
            parkColumn->addWidget(new CollapsibleGroup(qt("supply:block:" + std::to_string(b)),
                                                       qt(textOf(jsonAt(group, "name")) + " · Zuordnung"), groupBox,
                                                       false, parkBox));
        }
        GermanNumberField::Config config;
        config.label = QStringLiteral("Kennung der Sammelleitung");
        config.numberMode = false;
        config.value = Json(textOf(jsonAt(park, "collectorCableId")));
        config.identity = qt(host_.projectId() + ":groundPark.collectorCableId");
        auto* collector = new GermanNumberField(config, parkBox);
        collector->setObjectName(QStringLiteral("collectorCableId"));
        collector->onChanged = [this, park](const Json& value) {
            Json copy = park;
            copy["collectorCableId"] = value;
            writePark(copy);
        };
        parkColumn->addWidget(collector);
    }
    parts.push_back(new CollapsibleGroup(QStringLiteral("supply:park"),
                                         QStringLiteral("Park · Trafostationen und Wechselrichtergruppen"), parkBox, true,
                                         content_));
    column->addWidget(buildSectionCard(QStringLiteral("Anlagenstruktur und Nutzungsabgänge"), parts, content_));
}

}  // namespace vantero
