/*
 * Builds the form for a project's park structure and writes each change back as a whole park.
 * build() runs once and fills park_ with a deep copy of the stored park; the handlers copy park_,
 * change one place and pass the copy to writePark, which checks it and stores it through
 * editParkField. park_ is not updated after a write, so the tile depends on its owner building it
 * anew from the refresh hook. For a project of another plant type, createPark first changes the
 * type and then writes the park.
 */
#include "parks/ui/park_structure_tile.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/clock.hpp"
#include "document/schema_version.hpp"
#include "parks/ground_park.hpp"
#include "parks/park_structure.hpp"
#include "reports/report_pieces.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

FieldSpec text(const char* key, const char* label) { return {key, label, false, std::nullopt, false}; }
FieldSpec number(const char* key, const char* label) { return {key, label, true, std::nullopt, false}; }

// The keys are the member names inside each stored entry, so changing one would detach the values
// of saved projects. The list is built on the first call and lives until the program ends, so the
// returned reference stays valid.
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

// A missing planner, a roofs value that is not an array and an empty array all count as having no
// areas.
bool plannerHasAreas(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    return roofs.is_array() && !roofs.empty();
}

}  // namespace

ParkStructureTile::ParkStructureTile(FormHost& host, Hooks hooks, QWidget* parent)
    : QWidget(parent), host_(host), hooks_(std::move(hooks)) {
    // createPark calls this hook without testing it, and calling an empty std::function throws, so
    // the default has to be in place.
    if (!hooks_.confirm) hooks_.confirm = [this](const QString& message) { return confirmAction(this, message); };
    build();
}

// The refresh hook runs after a refused write as well, which brings the widgets back to the stored
// state. It may destroy this tile, so the result is held in a local and no member is used after
// the hook.
bool ParkStructureTile::editParkField(const std::string& path, const Json& value) {
    const QPointer<ParkStructureTile> self(this);
    const bool written = runFormAction(host_, this, [&] { host_.setProjectField(path, value); });
    if (self && hooks_.refresh) hooks_.refresh();
    return written;
}

// Takes the complete park, not a single change, so the check sees how the parts fit together, such
// as a group and the station it refers to. A park that fails the check never reaches the project.
void ParkStructureTile::writePark(const Json& park) {
    // The row checks guard the lists; the switch, the station choice and
    // the collector id are checked here, so no write blocks the autosave.
    const bool passes = runFormAction(host_, this, [&] { checkParkDraft(host_.project(), park); });
    if (passes) editParkField("groundPark", park);
}

// Two writes in a fixed order: first the installation type, then the park. Declining the question
// leaves both as they are.
void ParkStructureTile::createPark() {
    if (!hooks_.confirm(QStringLiteral("Anlagenart auf Freifläche umstellen und die Parkstruktur für den Schaltplan "
                                       "aktivieren? Vorhandene Dach- und GGV-Daten werden erhalten und müssen zur "
                                       "neuen Anlagenart geprüft werden."))) {
        return;
    }
    // The switch is set on a local copy, so park_ keeps its state if the type change is refused.
    Json park = park_;
    park["enabled"] = true;
    // Changing the type can make the host rebuild its page and delete this tile, and writePark
    // needs its members.
    const QPointer<ParkStructureTile> self(this);
    // A refused type change ends the sequence with its sentence; the park
    // goes only into a project that is a ground project now.
    if (!runFormAction(host_, this, [&] { host_.setProjectField("system.installationType", "ground"); })) return;
    if (!isGroundProject(host_.project())) return;
    if (self) {
        writePark(park);
    }
}

// Ends in one of four forms: a note when another plant type already has areas, a button to create
// the park when it has none, the switch alone while the park is off, or the complete form.
void ParkStructureTile::build() {
    const Json& project = host_.project();
    const bool ground = isGroundProject(project);
    const Json& stored = jsonAt(project, "groundPark");
    // The deep copy keeps edits out of the project until setProjectField stores them. If no park
    // object is stored, the default exists only in this tile until the first write.
    park_ = stored.is_object() ? deepCopyJson(stored) : defaultGroundPark();
    const Json& park = park_;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!ground) {
        if (plannerHasAreas(project)) {
            // The type can no longer change here: say what the project is and where a park goes.
            column->addWidget(makeWrappedText(
                QString::fromStdString("Eine Parkstruktur gehört zu einer Freiflächenanlage. Dieses Projekt ist eine " +
                                       installationTypeLabel(project) +
                                       " mit bereits erfassten Flächen; für einen Solarpark ein neues Projekt anlegen."),
                this));
            return;
        }
        auto* create = new QPushButton(QStringLiteral("Parkstruktur für diesen Schaltplan anlegen"), this);
        create->setObjectName(QStringLiteral("createPark"));
        connect(create, &QPushButton::clicked, this, [this] { createPark(); });
        column->addWidget(create, 0, Qt::AlignLeft);
        return;
    }
    auto* include = new QCheckBox(QStringLiteral("Parkstruktur einbeziehen"), this);
    include->setObjectName(QStringLiteral("parkEnabled"));
    include->setChecked(isTrue(jsonAt(park, "enabled")));
    // Only "enabled" changes in the copy, so switching the park off keeps its stations, groups and
    // allocations for when it is switched on again.
    connect(include, &QCheckBox::clicked, this, [this](bool on) {
        Json copy = park_;
        copy["enabled"] = on;
        writePark(copy);
    });
    column->addWidget(include);
    if (!isTrue(jsonAt(park, "enabled"))) return;

    // Shared by the station and group lists. The reference capture is fine for the helper itself,
    // which is called only within build(); the handlers it stores outlive build() and therefore
    // capture this and copies.
    const auto parkList = [&](const char* key, const QString& title, const std::vector<FieldSpec>& columns,
                              std::function<Json()> make,
                              std::function<void(const Json& project, const Json& park, const Json&)> check) {
        RepeatableEntryList::Config list;
        list.title = title;
        list.entries = jsonAt(park, key);
        list.columns = columns;
        list.maxEntries = 4;
        list.newEntry = std::move(make);
        // The edited entries are passed next to park_, which still holds the old list, so the
        // check can compare a row with the rest of the park before anything is written.
        list.listCheck = [this, check](const Json& entries) { check(host_.project(), park_, entries); };
        const std::string name = key;
        list.onChanged = [this, name](const Json& entries) {
            Json copy = park_;
            copy[name] = entries;
            writePark(copy);
        };
        auto* widget = new RepeatableEntryList(list, this);
        widget->setObjectName(qt(name));
        if (hooks_.dialogRunner) widget->setDialogRunner(hooks_.dialogRunner);
        column->addWidget(widget);
    };
    // Each new station gets its own id, because groups refer to stations by id and not by name or
    // position.
    parkList("stations", QStringLiteral("Trafostation"), stationColumns(), [] { return newParkStation(newShortId()); },
             checkParkStationRow);
    parkList("blocks", QStringLiteral("Wechselrichtergruppe"), blockColumns(),
             [] { return newParkInverterGroup(newShortId()); }, checkParkGroupRow);

    const Json& stations = jsonAt(park, "stations");
    const Json& blocks = jsonAt(park, "blocks");
    // The handlers below keep the index b. It stays right because park_ does not change during the
    // tile's life: adding or removing a group leads to a write, after which a new tile with new
    // indexes is built.
    for (std::size_t b = 0; blocks.is_array() && b < blocks.size(); ++b) {
        const Json& group = blocks[b];
        auto* groupBox = new QWidget;
        auto* groupColumn = new QVBoxLayout(groupBox);
        groupColumn->setContentsMargins(0, 0, 0, 0);
        groupColumn->addWidget(new QLabel(QStringLiteral("Trafostation"), groupBox));
        auto* station = new QComboBox(groupBox);
        station->setObjectName(QStringLiteral("station"));
        station->addItem(QStringLiteral("Keine Station / Zuordnung offen"), QString());
        // Row 0 means no station, so station s sits in row s + 1: a stationId matching the second
        // station (s = 1) selects row 2. An empty or unknown id stays at row 0, and the project is
        // not changed by showing it.
        int selected = 0;
        for (std::size_t s = 0; stations.is_array() && s < stations.size(); ++s) {
            const std::string id = textOf(jsonAt(stations[s], "id"));
            station->addItem(qt(textOf(jsonAt(stations[s], "name"))), qt(id));
            if (!id.empty() && id == textOf(jsonAt(group, "stationId"))) selected = static_cast<int>(s) + 1;
        }
        station->setCurrentIndex(selected);
        // Capturing the box is fine because it is also the sender, so the connection ends with it.
        // Row 0 carries an empty QString and therefore stores an empty stationId.
        connect(station, qOverload<int>(&QComboBox::activated), this, [this, b, station](int index) {
            Json copy = park_;
            copy["blocks"][b]["stationId"] = station->itemData(index).toString().toStdString();
            writePark(copy);
        });
        groupColumn->addWidget(station);
        RepeatableEntryList::Config list;
        list.title = QStringLiteral("Flächen- und Stringzuordnung");
        list.entries = jsonAt(group, "allocations");
        list.columns = allocationColumns();
        list.maxEntries = 20;
        list.newEntry = [] { return newParkStringAllocation(); };
        // Allocations belong to one group, so the check also gets the group's index; the strings
        // of a group can be judged only together with its inverters.
        list.listCheck = [this, b](const Json& entries) { checkParkAllocationRow(host_.project(), park_, b, entries); };
        list.onChanged = [this, b](const Json& entries) {
            Json copy = park_;
            copy["blocks"][b]["allocations"] = entries;
            writePark(copy);
        };
        auto* allocations = new RepeatableEntryList(list, groupBox);
        allocations->setObjectName(QStringLiteral("allocations"));
        if (hooks_.dialogRunner) allocations->setDialogRunner(hooks_.dialogRunner);
        groupColumn->addWidget(allocations);
        // The key follows the group's position, "supply:block:0" for the first, so the group at
        // that position has the same key after the tile is rebuilt.
        column->addWidget(new CollapsibleGroup(qt("supply:block:" + std::to_string(b)),
                                               qt(textOf(jsonAt(group, "name")) + " · Zuordnung"), groupBox, false,
                                               this));
    }
    GermanNumberField::Config config;
    config.label = QStringLiteral("Kennung der Sammelleitung");
    config.numberMode = false;
    // A missing or non-text id is shown as an empty field.
    config.value = Json(textOf(jsonAt(park, "collectorCableId")));
    config.identity = qt(host_.projectId() + ":groundPark.collectorCableId");
    auto* collector = new GermanNumberField(config, this);
    collector->setObjectName(QStringLiteral("collectorCableId"));
    // The field has no check of its own; a refusal comes from the check of the whole park in
    // writePark.
    collector->onChanged = [this](const Json& value) {
        Json copy = park_;
        copy["collectorCableId"] = value;
        writePark(copy);
    };
    column->addWidget(collector);
    // The Kennung of a line planned with "Leitung planen" is not shown with
    // the line itself; the fields above need it.
    QStringList kennungen;
    // The lines come from the project's electrical design and not from park_, since the park holds
    // only their ids.
    const Json& cables = jsonAt(jsonAt(host_.project(), "electricalDesign"), "cables");
    if (cables.is_array()) {
        for (const Json& cable : cables) {
            const std::string id = textOf(jsonAt(cable, "id"));
            // A line without an id cannot be referred to and is left out. One named "Kabel 1" with
            // the id "k7" appears as „Kabel 1“: k7.
            if (!id.empty()) kennungen << qt("„" + textOf(jsonAt(cable, "name")) + "“: " + id);
        }
    }
    if (!kennungen.isEmpty()) {
        auto* ids = makeSmallText(QStringLiteral("Kennungen der geplanten Leitungen · ") +
                                      kennungen.join(QStringLiteral(" · ")) +
                                      QStringLiteral(". In „Elektrische Infrastruktur & Vermarktung“ stehen die "
                                                     "Leitungen auch zur Wahl."),
                                  this);
        ids->setObjectName(QStringLiteral("plannedCableIds"));
        // Lets the user select an id with the mouse and copy it into the fields above, which
        // expect it as text.
        ids->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(ids);
    }
}

}  // namespace vantero
