// The content of the ground park form, top to bottom: switch, grid
// connection, cables, stations, inverter groups with their allocations,
// contract, market profile with park storage, costs, review, error.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "document/clock.hpp"
#include "design/park_inverter_power.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "parks/ground_park.hpp"
#include "parks/park_infrastructure.hpp"
#include "parks/park_structure.hpp"
#include "parks/ui/ground_park_editor.hpp"
#include "results/park_result_texts.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"

namespace vantero {
namespace {

// The literals are UTF-8 bytes and go through utf8() before a widget gets them. They are fixed
// texts: figures that follow the state belong in a refresher of buildContent() instead.
constexpr const char* kSwitchLine =
    "Für Volleinspeisung, bis zu vier PV-Wechselrichter insgesamt. Parkspeicher im Stundenmodell erfassen. Entwürfe "
    "können unvollständig gespeichert werden.";
constexpr const char* kChainHint =
    "Modulflächen  >  Wechselrichtergruppen  >  Trafostationen (bei MS)  >  Sammelleitung  >  Netzanschlusspunkt. "
    "Die Daten zu Anschluss und Kabeln werden mit dem optionalen Elektrikerplan gemeinsam genutzt.";
constexpr const char* kCableText =
    "Gemeinsame Gruppenleitungen; MS-Abgänge und letzte Sammelleitung jeweils einmal zuordnen. Längen stammen aus "
    "den 3D-Trassen oder einer erfassten Länge. Strom für die Parkbilanz wird stündlich berechnet.";
constexpr const char* kMarketContractText =
    "Stundenpreise laut importiertem Profil; danach erfasster Folgepreis. Variabler Vermarktungsaufwand gilt "
    "zusätzlich je eingespeister kWh.";
constexpr const char* kFixedContractText =
    "Festpreis für die tatsächlich eingespeiste Energie am Netzanschlusspunkt, volle "
    "Betriebsjahre ab Inbetriebnahme. Danach gilt der ausdrücklich erfasste Folgepreis. Keine zusätzliche "
    "EEG-Vergütung oder pauschale Negativpreisabzüge. Vermarktungsentgelt je eingespeister kWh gilt über den "
    "gesamten Betrachtungszeitraum. Rückbauzahlung am Ende des Betrachtungszeitraums, ohne Restwert.";
constexpr const char* kMarketText =
    "8.760 aufeinanderfolgende Stunden in MEZ (UTC+1), ohne Sommerzeit und Schalttag. Preise und Fahrplangrenzen "
    "des Referenzjahrs werden jährlich wiederholt. Keine Viertelstundenabrechnung, Marktprämie oder "
    "Erlösoptimierung. Einspeisung unter der Preisgrenze wird abgeregelt. Speicher lädt ausschließlich aus PV am "
    "Netzanschlusspunkt: bei niedrigen Preisen oder sonst abgeregeltem Überschuss; Entladung oberhalb der "
    "Entladepreisgrenze. Keine gleichzeitige Ladung und Entladung. Wirkungsgrad einschließlich Umrichter und "
    "Speicheranschluss. Anfangsladung null; Restladung wird ins Folgejahr übertragen und am Projektende nicht "
    "vergütet.";
constexpr const char* kCostHint =
    "Nur Kosten eintragen, die in den bisherigen Anlagenpreisen und Betriebskosten noch fehlen. Auch 0 ausdrücklich "
    "erfassen. Pacht, Pflege, fixes Entgelt und Rückbau folgen der Betriebskostensteigerung; Bezugsstrom folgt dem "
    "Strompreisszenario. Prozentuale Betriebskosten beziehen sich auch auf die Anschlussinvestition.";
constexpr const char* kModelHint =
    "Die pauschalen Anlagenverluste und ein spezifischer Ertragsvorgabewert gelten vor den zusätzlichen "
    "Parkverlusten. Bereits enthaltene DC-, Kabel- und Trafoverluste dort herausnehmen. Stringspannungen, "
    "MPPT-Ströme, Schutz und Netzfreigabe bleiben Gegenstand der Ausführungsplanung.";

// Two converters for two sources: this one takes text from JSON records and built strings, utf8()
// takes the literals. Both read the bytes as UTF-8, so umlauts, "·" and "€" arrive whole.
QString qt(const std::string& text) { return QString::fromStdString(text); }
QString utf8(const char* text) { return QString::fromUtf8(text); }
// A missing, null or numeric value gives empty text. Callers can therefore read names and ids of
// an incomplete draft without checking the type first.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }
// Strict on purpose of type: the number 1 or the text "true" counts as off, just like a missing
// value.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }
// Anything that is not an array counts as empty, so the loops below run zero times on a draft that
// has no such list yet. A plain size() would count the keys of an object instead.
std::size_t countOf(const Json& list) { return list.is_array() ? list.size() : 0; }

// A number of a cable line: the stored number in German notation, "?" without one.
std::string shownNumber(const Json& value) {
    if (!value.is_number()) return "?";
    const double number = readNumber(value);
    // Whole numbers go out without decimals, others with one: 400 becomes "400" and 2.5 becomes
    // "2,5".
    return formatGermanNumber(number, number == std::floor(number) ? 0 : 1);
}

// "Station „Trafo 1“ entfernt.", without a name "Station 2 entfernt.".
QString removedText(const char* what, const std::string& name, std::size_t index) {
    // Positions count from 0 in the lists but from 1 for the reader, so index 1 without a name
    // reads "Station 2 entfernt.".
    if (name.empty()) return QStringLiteral("%1 %2 entfernt.").arg(utf8(what)).arg(index + 1);
    // Both texts go in with a single arg() call, which replaces the markers in one pass. A "%1" or
    // "%2" typed into a name therefore stays as typed.
    return QStringLiteral("%1 „%2“ entfernt.").arg(utf8(what), qt(name));
}

// The two handles of one wrapping group of inputs: inputs are added to flow, and box is the widget
// that the caller then places in a card or line.
struct Row {
    FlowLayout* flow;
    QWidget* box;
};

// The returned box has a parent but no place in a layout yet. The caller has to add it, otherwise
// its inputs are not arranged with the rest of the card.
Row makeFlow(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* flow = new FlowLayout(box, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    return {flow, box};
}

// Returns the named part of a record for writing and creates it when needed. A value of another
// type, such as null or a number, is replaced by an empty object, so this changes the record. Code
// here that just looks something up uses jsonAt() instead.
Json& member(Json& record, const char* key) {
    if (!record[key].is_object()) record[key] = Json::object();
    return record[key];
}

}  // namespace

// Builds the list from the current state at the time of the call, which is why the inputs get a
// function and not a finished list. The stored value is the cable id, the name and voltage are
// just the label: "Strang 1 · 400 V", or "? V" without a voltage. The empty id in front stands for
// a cable that is still open.
std::vector<GroundParkEditor::Choice> GroundParkEditor::cableChoices() {
    std::vector<Choice> list = {{Json(""), QStringLiteral("Leitung noch offen")}};
    const Json& cables = jsonAt(state_.electrical(), "cables");
    for (std::size_t i = 0; i < countOf(cables); ++i) {
        const Json& cable = cables[i];
        list.push_back({Json(textOf(jsonAt(cable, "id"))),
                        qt(textOf(jsonAt(cable, "name")) + " · " + shownNumber(jsonAt(cable, "voltage")) + " V")});
    }
    return list;
}

// Same pattern as cableChoices(): the id is stored, the name is shown. Here the empty id is a real
// answer and not a gap, namely a group that is connected directly to the low voltage collecting
// point.
std::vector<GroundParkEditor::Choice> GroundParkEditor::stationChoices() {
    std::vector<Choice> list = {{Json(""), QStringLiteral("Direkt zum NS-Sammelpunkt")}};
    const Json& stations = jsonAt(state_.park(), "stations");
    for (std::size_t i = 0; i < countOf(stations); ++i) {
        list.push_back({Json(textOf(jsonAt(stations[i], "id"))), qt(textOf(jsonAt(stations[i], "name")))});
    }
    return list;
}

// Surfaces come from the opened project, not from the park record. There is no entry for an open
// choice in front, so a project without surfaces gives an empty list.
std::vector<GroundParkEditor::Choice> GroundParkEditor::surfaceChoices() {
    std::vector<Choice> list;
    const Json& surfaces = jsonAt(jsonAt(state_.openedProject(), "system"), "surfaces");
    for (std::size_t i = 0; i < countOf(surfaces); ++i) {
        const Json& modules = jsonAt(surfaces[i], "modules");
        const std::string count = modules.is_number() ? formatGermanNumber(modules, 0) : "?";
        // The stored value is the position in the surface list, counted from 0, and not an id as
        // with cables and stations. It points to the same surface only as long as the order of
        // that list stands.
        list.push_back({Json(static_cast<std::int64_t>(i)),
                        qt(parkSurfaceName(surfaces[i], i) + " · " + count + " Module")});
    }
    return list;
}

// Sums up what decides which cards, lines and buttons buildContent() makes. Two states with
// different keys need a new build. Values that refreshers bring up to date, such as station and
// group names, the review tick and the number of imported hours, are left out so that typing them
// does not change the key. A new condition or loop in buildContent() needs its input added here.
Json GroundParkEditor::structureKey() {
    const Json& park = state_.park();
    const Json& electrical = state_.electrical();
    Json key = Json::object();
    // The voltage level matters for the structure because the button for adding a station is made
    // for "mv" alone.
    key["mv"] = textIs(jsonAt(electrical, "voltageLevel"), "mv");
    key["stations"] = countOf(jsonAt(park, "stations"));
    Json allocations = Json::array();
    const Json& blocks = jsonAt(park, "blocks");
    // One count per group, in order: two groups with 2 and 0 allocations give [2, 0]. The length
    // of the list carries the number of groups, so that needs no entry of its own.
    for (std::size_t b = 0; b < countOf(blocks); ++b) allocations.push_back(countOf(jsonAt(blocks[b], "allocations")));
    key["blocks"] = std::move(allocations);
    Json cables = Json::array();
    const Json& list = jsonAt(electrical, "cables");
    for (std::size_t i = 0; i < countOf(list); ++i) {
        // Cable lines show name, voltage and cross section in plain labels that have no refresher.
        // Their values are therefore part of the key, whereas a count is enough for stations.
        cables.push_back(Json::array({jsonAt(list[i], "name"), jsonAt(list[i], "voltage"), jsonAt(list[i], "section")}));
    }
    key["cables"] = std::move(cables);
    // The contract kind decides which price inputs exist and, with the next two entries, whether
    // the market card and its storage inputs are made.
    key["kind"] = jsonAt(jsonAt(park, "contract"), "kind");
    key["market"] = jsonAt(park, "market").is_object();
    key["storage"] = isTrue(jsonAt(jsonAt(jsonAt(park, "market"), "storage"), "enabled"));
    return key;
}

// Makes the whole content anew from the current state. Card titles, check marks and the changing
// texts are not set here directly: a refresher for each is put into refreshers_, and this body
// does not run that list. After a build the refreshers have to run once before the form shows the
// state. Later runs update the widgets in place, which keeps them as they are while somebody
// types.
void GroundParkEditor::buildContent() {
    // The three collections belong to the old content, and the refreshers hold plain pointers to
    // its cards and labels. They are emptied before those widgets go, since a later run would
    // otherwise reach into deleted ones.
    refreshers_.clear();
    fields_.clear();
    choices_.clear();
    // Taking the old content out first matters because setWidget() at the end would delete a
    // widget still held by the scroll area. After takeWidget() it belongs to the caller, who
    // passes it on to discardWidget(). On the first build there is nothing to take.
    if (content_) discardWidget(scroll_->takeWidget());
    // Made without a parent; the scroll area becomes the owner with setWidget() at the end.
    content_ = new QWidget;
    content_->setFixedWidth(1000);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 16, 0);
    column->setSpacing(16);
    // These references serve the build itself. Handlers and refreshers fetch the records again
    // through state_ or get them passed in, because a change may replace or move the values a kept
    // reference points to.
    Json& park = state_.park();
    Json& electrical = state_.electrical();
    // A copy taken at build time that picks the contract inputs and the market card further down.
    // A change of kind shows there after the next build, which is why structureKey() contains it.
    const std::string kind = textOf(jsonAt(jsonAt(park, "contract"), "kind"));

    // 1, 2: switch and chain
    parkSwitch_ = new QCheckBox(QStringLiteral("Parkmodell verwenden"), content_);
    parkSwitch_->setObjectName(QStringLiteral("park-enabled"));
    // clicked() comes from the user's action and not from setChecked(), so the refresher below
    // cannot be mistaken for an edit and write back to the state.
    connect(parkSwitch_, &QCheckBox::clicked, this, [this](bool on) {
        updateParkFormState([on](Json& p, Json&) { p["enabled"] = on; });
    });
    refreshers_.push_back([this] {
        const bool on = isTrue(jsonAt(state_.park(), "enabled"));
        if (parkSwitch_->isChecked() != on) {
            // Holds back toggled() as well while the state is copied into the box. The check above
            // skips the work when both already agree.
            const QSignalBlocker block(parkSwitch_);
            parkSwitch_->setChecked(on);
        }
    });
    column->addWidget(parkSwitch_);
    column->addWidget(makeSmallText(utf8(kSwitchLine), content_));
    column->addWidget(new HintBox(utf8(kChainHint), content_));

    // A RecordRef finds its record anew from the park and electrical records it is given, so an
    // input needs no pointer into the JSON tree. This one and the next return the records
    // themselves; later ones go down by position or through member().
    const RecordRef parkRecord = [](Json& p, Json&) -> Json& { return p; };
    const RecordRef designRecord = [](Json&, Json& e) -> Json& { return e; };
    // Wraps a label that does not change into the function form that addField() takes. Labels that
    // contain a group name pass a function of their own, so that they can follow a rename.
    const auto fixed = [](const char* label) { return [text = utf8(label)] { return text; }; };

    // 3: grid connection
    {
        auto* card = new FormCard(QStringLiteral("Netzanschluss"), content_);
        const Row row = makeFlow(card);
        // Names of inputs follow two patterns. Inputs that occur once use label and key, as here;
        // inputs in repeated cards use the record id and key, so that "a1:name" and "b2:name" stay
        // apart.
        addChoice(row.flow, designRecord, "voltageLevel", QStringLiteral("Anschlussebene"),
                  QStringLiteral("Anschlussebene:voltageLevel"), [] {
                      return std::vector<Choice>{{Json("unknown"), QStringLiteral("Anschluss noch offen")},
                                                 {Json("lv"), QStringLiteral("Niederspannung")},
                                                 {Json("mv"), QStringLiteral("Mittelspannung")}};
                  });
        addField(row.flow, designRecord, "gridOperator", fixed("Netzbetreiber"), QStringLiteral("Netzbetreiber:gridOperator"),
                 false);
        addField(row.flow, designRecord, "referencePoint", fixed("Netzanschlusspunkt / Anschlussauskunft"),
                 QStringLiteral("Netzanschlusspunkt / Anschlussauskunft:referencePoint"), false);
        addField(row.flow, designRecord, "exportKw", fixed("Vereinbarte Einspeiseleistung (kW, 0 = offen)"),
                 QStringLiteral("Vereinbarte Einspeiseleistung (kW, 0 = offen):exportKw"), true);
        // This choice is stored in the park record, although the other inputs of the card and the
        // cables on offer belong to the electrical record. The link between the two is the cable
        // id.
        addChoice(row.flow, parkRecord, "collectorCableId", QStringLiteral("Sammelleitung zum Netzanschlusspunkt"),
                  QStringLiteral("Sammelleitung zum Netzanschlusspunkt:collectorCableId"), [this] { return cableChoices(); });
        card->body()->addWidget(row.box);
        column->addWidget(card);
    }

    // 4: cables
    {
        auto* card = new FormCard(QStringLiteral("Kabel und Trassen"), content_);
        card->body()->addWidget(makeWrappedText(utf8(kCableText), card));
        const Json& cables = jsonAt(electrical, "cables");
        // The buttons of a line keep its position i, which fits the cable list as it was at build
        // time. Adding or removing a cable changes structureKey(), and the lines have to be made
        // again before their buttons are used.
        for (std::size_t i = 0; i < countOf(cables); ++i) {
            auto* line = new QWidget(card);
            auto* lineRow = new QHBoxLayout(line);
            lineRow->setContentsMargins(0, 4, 0, 4);
            auto* texts = new QVBoxLayout;
            texts->addWidget(new QLabel(qt(textOf(jsonAt(cables[i], "name"))), line));
            texts->addWidget(makeSmallText(qt(shownNumber(jsonAt(cables[i], "voltage")) + " V · " +
                                              shownNumber(jsonAt(cables[i], "section")) + " mm²"),
                                           line));
            lineRow->addLayout(texts, 1);
            auto* edit = new QPushButton(line);
            edit->setIcon(appIcon(AppIcon::Edit));
            edit->setToolTip(QStringLiteral("Leitung bearbeiten"));
            edit->setFlat(true);
            connect(edit, &QPushButton::clicked, this, [this, i] { editParkCable(i); });
            auto* remove = new QPushButton(line);
            remove->setIcon(appIcon(AppIcon::Remove));
            remove->setToolTip(QStringLiteral("Leitung entfernen"));
            remove->setFlat(true);
            connect(remove, &QPushButton::clicked, this, [this, i] {
                // The name is read before the removal, since afterwards position i holds the next
                // cable or none at all.
                const std::string name = textOf(jsonAt(jsonAt(state_.electrical(), "cables")[i], "name"));
                removeSaid(removedText("Leitung", name, i), [i](Json&, Json& e) { e["cables"].erase(i); });
            });
            lineRow->addWidget(edit);
            lineRow->addWidget(remove);
            card->body()->addWidget(line);
        }
        // Same dialog call as the edit button; std::nullopt in place of a position means a new
        // cable.
        addButton(card->body(), card, QStringLiteral("Leitung / Trasse hinzufügen"), [this] { editParkCable(std::nullopt); });
        column->addWidget(card);
    }

    // 5, 6: stations
    const Json& stations = jsonAt(park, "stations");
    // Cards are made for all stored stations, whatever the voltage level. After a switch from
    // medium to low voltage the entered stations thus stay visible and can still be removed.
    for (std::size_t s = 0; s < countOf(stations); ++s) {
        auto* card = new FormCard(QString(), content_);
        // Input names are built from the id and not from the position. When the first of two
        // stations goes, the second moves from position 1 to 0 but its inputs keep names such as
        // "t2:name".
        const std::string id = textOf(jsonAt(stations[s], "id"));
        const RecordRef station = [s](Json& p, Json&) -> Json& { return p["stations"][s]; };
        // Keeps the card title equal to the name while it is typed, without a new build. The
        // position s is not checked here, so this refresher must not run once the list has become
        // shorter; buildContent() drops it with the others.
        refreshers_.push_back([this, card, s] {
            const QString title = qt(textOf(jsonAt(jsonAt(state_.park(), "stations")[s], "name")));
            if (card->title() != title) card->setTitle(title);
        });
        const Row row = makeFlow(card);
        // Both helpers capture the row, record and id of this loop turn by reference. They are
        // called on the spot and must not be stored.
        const auto text = [&](const char* key, const char* label) {
            addField(row.flow, station, key, fixed(label), qt(id + ":" + key), false);
        };
        const auto number = [&](const char* key, const char* label) {
            addField(row.flow, station, key, fixed(label), qt(id + ":" + key), true);
        };
        text("name", "Stationsname");
        text("model", "Trafotyp");
        text("source", "Trafodatenblatt / Nachweis");
        number("ratedKva", "Nennleistung (kVA)");
        number("powerFactor", "Leistungsfaktor cos φ");
        number("noLoadKw", "Leerlaufverlust P0 (kW)");
        number("loadLossKw", "Lastverlust Pk bei Nennlast (kW)");
        addChoice(row.flow, station, "mvCableId", QStringLiteral("MS-Abgang zum Sammelpunkt"), qt(id + ":mvCableId"),
                  [this] { return cableChoices(); });
        card->body()->addWidget(row.box);
        addButton(card->body(), card, QStringLiteral("Station entfernen"), [this, s] {
            // Read before the removal for the same reason as with cables: the name goes into the
            // message, and afterwards s no longer points to this station.
            const std::string name = textOf(jsonAt(jsonAt(state_.park(), "stations")[s], "name"));
            removeSaid(removedText("Station", name, s), [s](Json& p, Json&) { p["stations"].erase(s); });
        });
        column->addWidget(card);
    }
    // Only the adding of stations depends on medium voltage, not the cards above.
    if (textIs(jsonAt(electrical, "voltageLevel"), "mv")) {
        addButton(column, content_, QStringLiteral("Trafostation hinzufügen"), [this] {
            updateParkFormState([](Json& p, Json&) {
                // A draft may have no list yet, or something else in its place. push_back() needs
                // an array, so one is put there first; an existing list stays as it is.
                if (!p["stations"].is_array()) p["stations"] = Json::array();
                // The fresh id is needed at once, because the names of the station's inputs and
                // the stationId of groups refer to it.
                p["stations"].push_back(newParkStation(newShortId()));
            });
        });
    }

    // 7, 8: inverter groups, under the limits of the park structure and
    // what they hold now.
    column->addSpacing(16);
    {
        auto* limits = new HintBox(QString(), content_);
        limits->setObjectName(QStringLiteral("park-limits"));
        column->addWidget(limits);
        // Device count and total power depend on the typed units and unitAcKw, which
        // structureKey() leaves out. The text therefore comes from a refresher and follows the
        // typing; the power is shown with up to two decimals.
        refreshers_.push_back([this, limits] {
            const Json& current = state_.park();
            const QString text =
                qt(parkStructureLimitText() + " Erfasst: " +
                   figureText(countParkInverterUnits(current), Figure::Count) + " Wechselrichter · " +
                   formatGermanNumberUpTo(sumParkInverterAcKw(current), 2) + " kW AC.");
            if (limits->text() != text) limits->setText(text);
        });
        column->addSpacing(12);
    }
    const Json& blocks = jsonAt(park, "blocks");
    for (std::size_t b = 0; b < countOf(blocks); ++b) {
        auto* card = new FormCard(QString(), content_);
        const std::string id = textOf(jsonAt(blocks[b], "id"));
        // Works by position like the station cards: b has to be a valid position in the current
        // list, which holds until groups are added or removed.
        const RecordRef group = [b](Json& p, Json&) -> Json& { return p["blocks"][b]; };
        // Reads the name at the moment of the call. Title, allocation labels and removal messages
        // share it, so all of them show a renamed group without a new build.
        const auto groupName = [this, b] { return textOf(jsonAt(jsonAt(state_.park(), "blocks")[b], "name")); };
        refreshers_.push_back([card, groupName] {
            const QString title = qt(groupName());
            if (card->title() != title) card->setTitle(title);
        });
        const Row row = makeFlow(card);
        addField(row.flow, group, "name", fixed("Gruppenname"), qt(id + ":name"), false);
        addField(row.flow, group, "model", fixed("Hersteller / Wechselrichtertyp"), qt(id + ":model"), false);
        addField(row.flow, group, "source", fixed("Datenblatt / Auslegungsnachweis"), qt(id + ":source"), false);
        addField(row.flow, group, "units", fixed("Anzahl baugleicher Wechselrichter"), qt(id + ":units"), true);
        addField(row.flow, group, "unitAcKw", fixed("AC-Leistung je Gerät (kW)"), qt(id + ":unitAcKw"), true);
        // The last argument is the scale between shown and stored number. Percent inputs pass 100,
        // so 1.5 in the form stands for 0.015 in the record; without it the number is stored as
        // typed.
        addField(row.flow, group, "dcLoss", fixed("Zusätzlicher DC-Leitungsverlust (%)"), qt(id + ":dcLoss"), true, 100.0);
        addChoice(row.flow, group, "stationId", QStringLiteral("Anschluss an Station"), qt(id + ":stationId"),
                  [this] { return stationChoices(); });
        addChoice(row.flow, group, "acCableId", QStringLiteral("Gemeinsame AC-Gruppenleitung"), qt(id + ":acCableId"),
                  [this] { return cableChoices(); });
        card->body()->addWidget(row.box);
        card->body()->addSpacing(16);
        card->body()->addWidget(
            makeWrappedText(QStringLiteral("DC-Zuordnung · Strings je Teilfläche gleichmäßig auf die Geräte verteilen"), card));
        const Json& allocations = jsonAt(blocks[b], "allocations");
        for (std::size_t k = 0; k < countOf(allocations); ++k) {
            // Two positions lead to an allocation, group b and entry k. Both are captured by
            // value, since the loop variables are gone when the input is used.
            const RecordRef allocation = [b, k](Json& p, Json&) -> Json& { return p["blocks"][b]["allocations"][k]; };
            auto* line = new QWidget(card);
            auto* lineRow = new QHBoxLayout(line);
            lineRow->setContentsMargins(0, 10, 0, 10);
            const Row inputs = makeFlow(line);
            // Allocations are told apart by position alone, giving names such as
            // "g1:allocation0:strings". After the first one is removed, the second takes over the
            // name with 0.
            const QString prefix = qt(id + ":allocation" + std::to_string(k) + ":");
            addChoice(inputs.flow, allocation, "surface", QStringLiteral("Elektrische Teilfläche"), prefix + "surface",
                      [this] { return surfaceChoices(); });
            // Counts from 1 for the reader: the first allocation of group "Nord" is labelled
            // "Strings · Gruppe Nord / 1".
            const std::string position = " / " + std::to_string(k + 1);
            // The label is a function that asks for the group name again, in contrast to the
            // fixed() labels above.
            addField(inputs.flow, allocation, "strings",
                     [groupName, position] { return qt("Strings · Gruppe " + groupName() + position); },
                     prefix + "strings", true);
            addField(inputs.flow, allocation, "modulesPerString",
                     [groupName, position] { return qt("Module je String · " + groupName() + position); },
                     prefix + "modulesPerString", true);
            lineRow->addWidget(inputs.box, 1);
            auto* remove = new QPushButton(buttonText(QStringLiteral("Zuordnung entfernen")), line);
            connect(remove, &QPushButton::clicked, this, [this, b, k, groupName] {
                // Put together before the removal, while the state is unchanged. The group name
                // goes in with the last arg(), so markers inside it are not replaced.
                const QString said = QStringLiteral("Zuordnung %1 der Gruppe „%2“ entfernt.").arg(k + 1).arg(qt(groupName()));
                removeSaid(said, [b, k](Json& p, Json&) { p["blocks"][b]["allocations"].erase(k); });
            });
            // The inputs beside it can wrap into several rows; the button stays at the lower edge
            // and does not stretch with them.
            lineRow->addWidget(remove, 0, Qt::AlignBottom);
            card->body()->addWidget(line);
        }
        auto* actions = new QWidget(card);
        auto* actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(0, 0, 0, 0);
        actionRow->setSpacing(16);
        auto* assign = new QPushButton(buttonText(QStringLiteral("Teilfläche zuordnen")), actions);
        connect(assign, &QPushButton::clicked, this, [this, b] {
            updateParkFormState([b](Json& p, Json&) {
                // The list is made an array before the first entry, as with stations. The new
                // allocation gets no id, in line with its input names that go by position.
                if (!p["blocks"][b]["allocations"].is_array()) p["blocks"][b]["allocations"] = Json::array();
                p["blocks"][b]["allocations"].push_back(newParkStringAllocation());
            });
        });
        auto* removeGroup = new QPushButton(buttonText(QStringLiteral("Gruppe entfernen")), actions);
        connect(removeGroup, &QPushButton::clicked, this, [this, b, groupName] {
            removeSaid(removedText("Wechselrichtergruppe", groupName(), b), [b](Json& p, Json&) { p["blocks"].erase(b); });
        });
        actionRow->addWidget(assign);
        actionRow->addWidget(removeGroup);
        actionRow->addStretch();
        card->body()->addWidget(actions);
        column->addWidget(card);
    }
    // The returned button is needed for its object name; the other calls of addButton() here
    // ignore it.
    QPushButton* addBlock = addButton(column, content_, QStringLiteral("Wechselrichtergruppe hinzufügen"), [this] {
        updateParkFormState([](Json& p, Json&) {
            if (!p["blocks"].is_array()) p["blocks"] = Json::array();
            p["blocks"].push_back(newParkInverterGroup(newShortId()));
        });
    });
    addBlock->setObjectName(QStringLiteral("park-add-block"));
    column->addSpacing(16);

    // 9: contract
    {
        auto* card = new FormCard(QStringLiteral("Stromabnahmevertrag"), content_);
        // A park without a contract record gets an empty one as soon as this accessor is used, so
        // the inputs below have something to write into.
        const RecordRef contract = [](Json& p, Json&) -> Json& { return member(p, "contract"); };
        const Row row = makeFlow(card);
        // The last argument handles the choice. It passes the whole park record to
        // setParkContractKind(), so a change of kind is not tied to the contract record alone. The
        // inputs below depend on the new kind and follow with the next build.
        addChoice(
            row.flow, contract, "kind", QStringLiteral("Vertragsmodell"), QStringLiteral("Vertragsmodell:kind"),
            [] {
                return std::vector<Choice>{{Json("unknown"), QStringLiteral("Noch offen")},
                                           {Json("fixed"), QStringLiteral("Festpreis · je eingespeister kWh")},
                                           {Json("market"), QStringLiteral("Stundenprofil · Direktvermarktung")},
                                           {Json("unpaid"), QStringLiteral("Dauerhaft unvergütet")}};
            },
            [](Json& p, Json&, const Json& value) { setParkContractKind(p, textOf(value)); });
        // Fixed and market contracts both have a term, a yearly increase and a price afterwards.
        // The price of the first year is asked for "fixed" alone, because "market" takes its
        // prices from the hourly profile. With "unknown" or "unpaid" the counterparty, reference
        // and marketing fee remain.
        const bool priced = kind == "fixed" || kind == "market";
        const auto input = [&](const char* key, const char* label, bool number, double scale = 1.0) {
            addField(row.flow, contract, key, fixed(label), qt(std::string(label) + ":" + key), number, scale);
        };
        input("counterparty", "Stromabnehmer", false);
        input("reference", "Vertrag / Quelle / Stand", false);
        if (priced) input("years", "Laufzeit ab Inbetriebnahme (volle Jahre)", true);
        if (kind == "fixed") input("priceCt", "Vertragspreis im 1. Jahr (ct/kWh)", true);
        if (priced) input("escalation", "Vertragspreissteigerung (%/a)", true, 100.0);
        if (priced) input("afterCt", "Erlös nach Vertragsende (ct/kWh)", true);
        input("feeCt", "Vermarktungsentgelt (ct/kWh)", true);
        card->body()->addWidget(row.box);
        card->body()->addSpacing(12);
        // Market contracts have a text of their own; the other kinds share the second one.
        card->body()->addWidget(makeWrappedText(utf8(kind == "market" ? kMarketContractText : kFixedContractText), card));
        column->addWidget(card);
    }

    // 10: market profile and park storage
    storageSwitch_ = nullptr;
    // The kind alone is not enough: without a market record there is no profile to show. Both
    // conditions are part of structureKey().
    if (kind == "market" && jsonAt(park, "market").is_object()) {
        auto* card = new FormCard(QStringLiteral("Stundenprofil & Parkspeicher"), content_);
        const RecordRef market = [](Json& p, Json&) -> Json& { return member(p, "market"); };
        card->body()->addWidget(makeWrappedText(utf8(kMarketText), card));
        card->body()->addSpacing(12);
        const Row row = makeFlow(card);
        const auto input = [&](const Row& r, const RecordRef& record, const char* key, const char* label, bool number,
                               double scale = 1.0) {
            addField(r.flow, record, key, fixed(label), qt(std::string(label) + ":" + key), number, scale);
        };
        input(row, market, "source", "Quelle / Preisprognose", false);
        addDateField(row.flow, market, "sourceDate", fixed("Stand des Profils"), qt("Stand des Profils:sourceDate"));
        input(row, market, "referenceYear", "Referenzjahr ohne Schalttag", true);
        input(row, market, "curtailBelowCt", "Einspeisung ab Preis (ct/kWh)", true);
        card->body()->addWidget(row.box);
        auto* count = new QLabel(card);
        count->setObjectName(QStringLiteral("market-hours"));
        // An import changes the number of prices but not structureKey(), so the label has its own
        // refresher. A missing list counts as 0, and 24 prices read "24 von 8.760 Stunden
        // importiert".
        refreshers_.push_back([this, count] {
            const std::size_t hours = countOf(jsonAt(jsonAt(state_.park(), "market"), "pricesCt"));
            const QString text = qt(formatGermanNumber(static_cast<double>(hours), 0) + " von 8.760 Stunden importiert");
            if (count->text() != text) count->setText(text);
        });
        card->body()->addWidget(count);
        auto* buttons = new QWidget(card);
        auto* buttonRow = new QHBoxLayout(buttons);
        buttonRow->setContentsMargins(0, 0, 0, 0);
        buttonRow->setSpacing(16);
        auto* import = new QPushButton(buttonText(QStringLiteral("Stundenprofil importieren")), buttons);
        import->setIcon(appIcon(AppIcon::Import));
        connect(import, &QPushButton::clicked, this, [this] { importMarketProfileCsv(); });
        auto* exportButton = new QPushButton(buttons);
        exportButton->setObjectName(QStringLiteral("market-export"));
        connect(exportButton, &QPushButton::clicked, this, [this] { exportMarketProfileCsv(); });
        // One button serves two cases with the same handler. Without prices it offers the CSV
        // template, with at least one price the export of the profile, and the text changes with
        // the first import.
        refreshers_.push_back([this, exportButton] {
            const bool empty = countOf(jsonAt(jsonAt(state_.park(), "market"), "pricesCt")) == 0;
            const QString text = buttonText(empty ? QStringLiteral("CSV-Vorlage speichern")
                                                  : QStringLiteral("Stundenprofil exportieren"));
            if (exportButton->text() != text) exportButton->setText(text);
        });
        buttonRow->addWidget(import);
        buttonRow->addWidget(exportButton);
        buttonRow->addStretch();
        card->body()->addWidget(buttons);
        storageSwitch_ = new QCheckBox(QStringLiteral("Parkspeicher am Netzanschlusspunkt"), card);
        storageSwitch_->setObjectName(QStringLiteral("park-storage"));
        connect(storageSwitch_, &QCheckBox::clicked, this, [this](bool on) {
            // The inner member() makes sure of the market record, the outer one of the storage
            // record in it. This write touches "enabled" alone, so it leaves the storage figures
            // in place when the storage is switched off.
            updateParkFormState([on](Json& p, Json&) { member(member(p, "market"), "storage")["enabled"] = on; });
        });
        refreshers_.push_back([this] {
            const bool on = isTrue(jsonAt(jsonAt(jsonAt(state_.park(), "market"), "storage"), "enabled"));
            if (storageSwitch_->isChecked() != on) {
                const QSignalBlocker block(storageSwitch_);
                storageSwitch_->setChecked(on);
            }
        });
        card->body()->addWidget(storageSwitch_);
        // The switch above is made in either case, the inputs just for an enabled storage. Because
        // the flag is part of structureKey(), ticking the box calls for a new build that adds or
        // drops them.
        if (isTrue(jsonAt(jsonAt(jsonAt(park, "market"), "storage"), "enabled"))) {
            const RecordRef storage = [](Json& p, Json&) -> Json& { return member(member(p, "market"), "storage"); };
            const Row storageRow = makeFlow(card);
            input(storageRow, storage, "source", "Speicher / Anschluss / Verlustnachweis", false);
            input(storageRow, storage, "usableKwh", "Nutzbare Parkkapazität (kWh)", true);
            input(storageRow, storage, "powerKw", "Lade-/Entladeleistung am Anschluss (kW)", true);
            // Efficiency and yearly ageing are percent inputs with the scale 100: 88 in the form
            // stands for 0.88 in the record.
            input(storageRow, storage, "roundTripEff", "Zykluswirkungsgrad inkl. Anschluss (%)", true, 100.0);
            input(storageRow, storage, "annualDegradation", "Kapazitätsalterung (%/a)", true, 100.0);
            input(storageRow, storage, "standbyKw", "Ständiger Speicherhilfsverbrauch (kW)", true);
            input(storageRow, storage, "chargeBelowCt", "PV laden bis Preis (ct/kWh)", true);
            input(storageRow, storage, "dischargeAboveCt", "Entladen ab Preis (ct/kWh)", true);
            input(storageRow, storage, "invest", "Zusätzliche Speicherinvestition (€)", true);
            input(storageRow, storage, "opexAnnual", "Zusätzlicher Speicherbetrieb (€/a)", true);
            input(storageRow, storage, "replacementYear", "Parkspeichertausch (Jahr, 0 = keiner)", true);
            input(storageRow, storage, "replacementCost", "Parkspeichertauschkosten (€)", true);
            card->body()->addWidget(storageRow.box);
        }
        column->addWidget(card);
    }

    // 11: costs
    {
        auto* card = new FormCard(QStringLiteral("Zusätzliche Parkkosten"), content_);
        card->body()->addWidget(new HintBox(utf8(kCostHint), card));
        const RecordRef costs = [](Json& p, Json&) -> Json& { return member(p, "costs"); };
        const Row row = makeFlow(card);
        // Pairs of JSON key and label, in the order of the inputs on the card. A further number
        // among the costs needs just one more pair, as the loop makes a numeric input from each.
        static constexpr std::pair<const char*, const char*> kCosts[] = {
            {"connectionInvest", "Zusätzliche Anschlusskosten (€)"},
            {"leaseAnnual", "Zusätzliche Pacht im 1. Jahr (€/a)"},
            {"careAnnual", "Zusätzliche Pflege im 1. Jahr (€/a)"},
            {"marketingAnnual", "Zusätzliches fixes Vermarktungsentgelt (€/a)"},
            {"decommissioning", "Rückbau am Ende, heutiger Geldwert (€)"},
            {"importPriceCt", "Bezugsstrom für Parkverluste (ct/kWh)"},
        };
        for (const auto& [key, label] : kCosts) {
            addField(row.flow, costs, key, fixed(label), qt(std::string(label) + ":" + key), true);
        }
        card->body()->addWidget(row.box);
        column->addWidget(card);
    }

    // 12: model and review
    {
        auto* card = new FormCard(QStringLiteral("Modellannahmen und Prüfstand"), content_);
        card->body()->addWidget(makeWrappedText(qt(describeParkLossModel(state_.openedProject())), card));
        card->body()->addWidget(new HintBox(utf8(kModelHint), card));
        review_ = new QCheckBox(QStringLiteral("Eingaben und Verlustabgrenzung anhand der Quellen geprüft"), card);
        review_->setObjectName(QStringLiteral("park-review"));
        connect(review_, &QCheckBox::clicked, this, [this](bool on) { setParkInputReview(on); });
        // The tick shows whether the state still regards the review as current, not the last
        // click. It can therefore disappear with a refresh, and a click that the state does not
        // accept is taken back the same way.
        refreshers_.push_back([this] {
            const bool current = state_.isParkInputReviewCurrent();
            if (review_->isChecked() != current) {
                const QSignalBlocker block(review_);
                review_->setChecked(current);
            }
        });
        card->body()->addWidget(review_);
        column->addWidget(card);
    }

    // 13: error
    error_ = new HintBox(QString(), content_);
    // error_ now points to a new, empty box. A message shown before this build is gone with the
    // old content and has to be set again.
    column->addWidget(error_);
    // Takes up spare height below the last card, so that the cards stay together at the top in a
    // tall window.
    column->addStretch();
    // Comes last because a scroll area expects the layout to be in place when it receives the
    // widget. From here on it owns the content, until the next build takes it out again.
    scroll_->setWidget(content_);
}

}  // namespace vantero
