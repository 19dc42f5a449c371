/*
 * Builds the devices, connections and open points of a solar park's single-line diagram from the
 * project and the plan settings held in one shared model. A short-lived object runs a fixed series
 * of steps; each one appends to the model and finds the devices of earlier steps by id texts such
 * as "X-SAM" or "Q-LV1". Power paths come first, from the collector to the grid and then for
 * stations and inverter groups, followed by storage, protection, control and auxiliary supply.
 * Sheets are assigned near the end, because that depends on the finished connection list. Data
 * that is not filled in becomes a placeholder text, an unresolved device or an open point, so the
 * diagram is still drawn.
 */
#include "electrician_plan/park_single_line.hpp"

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "design/cable_kind_text.hpp"
#include "document/count_text.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "engine/energy/price_status.hpp"
#include "parks/park_infrastructure.hpp"
#include "single_line/model_predicates.hpp"
#include "single_line/station_equipment.hpp"

namespace vantero {

namespace {

// The type test comes first, so null, a number or the text "true" gives false and never reaches
// the conversion.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

std::string number(std::size_t n) { return std::to_string(n); }

// Reads a value that is absent or no array as an empty list. The empty list is static because
// callers keep the returned reference, as stations_ and blocks_ do for the whole derivation.
const Json& listAt(const Json& object, std::string_view key) {
    static const Json kEmpty = Json::array();
    const Json& list = jsonAt(object, key);
    return list.is_array() ? list : kEmpty;
}

// The whole number in a setting text; the fallback for any other value.
int wholeNumberSetting(const SingleLineModel& model, std::string_view key, int fallback) {
    const Json& value = model.setting(key);
    if (!value.is_string()) return fallback;
    const std::string& text = value.get_ref<const std::string&>();
    // At most two characters are accepted, so the result lies between 0 and 99 and cannot
    // overflow. "07" gives 7, while "100", "-1" and "2 " give the fallback.
    if (text.empty() || text.size() > 2) return fallback;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return fallback;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Keeps references into the model and its project, so both must outlive the object and the project
// must not change while it runs. Meant for a single run(): the steps append and never remove what
// an earlier run added.
class ParkDerivation {
public:
    // The initialisers run in the order of the field declarations at the end of the class. park_
    // must therefore stay declared before stations_, blocks_ and marketStorage_, and these before
    // singleStation_, which reads two of them.
    explicit ParkDerivation(SingleLineModel& model)
        : m_(model),
          mv_(isMediumVoltageConnection(model)),
          park_(jsonAt(model.project(), "groundPark")),
          stations_(listAt(park_, "stations")),
          blocks_(listAt(park_, "blocks")),
          marketStorage_(isGroundParkMarketContract(model.project()) &&
                         isTrue(jsonAt(jsonAt(jsonAt(park_, "market"), "storage"), "enabled"))),
          singleStation_(stations_.size() == 1 && !marketStorage_) {
        // Maps a station's id to the busbar that station() will draw for the same index, so the
        // second station gets "X-LV2". With a duplicate id the later station wins; a station whose
        // id is no text gets no entry, and no inverter group can find it.
        for (std::size_t j = 0; j < stations_.size(); ++j) {
            const Json& id = jsonAt(stations_[j], "id");
            if (id.is_string()) stationBusbars_[id.get<std::string>()] = "X-LV" + number(j + 1);
        }
    }

    // The order matters. mainSwitch() sets main_ and plantSide_ for the steps after it, storage()
    // must precede decoupling(), which asks whether "Q-PBAT" exists, and lowVoltageGridSide() must
    // precede measuringAndControl(), which asks for "Q-K1".
    void run() {
        gridConnectionAndCollector();
        mainSwitch();
        mainMetering();
        if (mv_) {
            mediumVoltageGridSide();
        } else {
            lowVoltageGridSide();
        }
        for (std::size_t j = 0; j < stations_.size(); ++j) station(j);
        for (std::size_t l = 0; l < blocks_.size(); ++l) inverterGroup(l);
        // Runs after the inverter groups because it connects to their "U-P" devices by id.
        if (!mv_ && m_.settingIs("naMode", "remote")) remoteSensing();
        if (marketStorage_) storage();
        if (mv_) decoupling();
        measuringAndControl();
        // Must follow the last step that adds a relay, since it collects the relays from the
        // device list. Its supply lines also count when distributeSheets() fills the sheets, so
        // they have to exist before that.
        auxiliarySupply();
        distributeSheets();
        closingOpenPoints();
    }

private:
    std::string open(std::string_view key) const { return planTextOrOpen(m_, key); }
    const Json& plan(std::string_view key) const { return jsonAt(m_.electricalDesign(), key); }
    void point(std::string text) { m_.openPoints.push_back(std::move(text)); }

    // A cable of the plan's list, with its data when the list holds its id.
    void addCableDevice(std::string id, const Json& cableId, std::string sheet) {
        // Stays null when the id is no text or no entry has it. With duplicate ids the first entry
        // is used.
        const Json* cable = nullptr;
        if (cableId.is_string()) {
            for (const Json& entry : listAt(m_.electricalDesign(), "cables")) {
                if (jsonEquals(jsonAt(entry, "id"), cableId)) {
                    cable = &entry;
                    break;
                }
            }
        }
        // The id is kept in the device data even when no cable matches it, so the drawn device
        // still shows which reference was stored.
        Json data = Json::object({{"cableId", cableId}});
        if (!cable) {
            // A placeholder is drawn under the same device id, because the callers connect that id
            // afterwards without knowing whether the cable was found.
            addSingleLineDevice(m_, std::move(id), "cable", "Leitung offen", "Zuordnung offen", std::move(sheet),
                                std::nullopt, std::move(data), "unresolved");
            return;
        }
        const Json& name = jsonAt(*cable, "name");
        std::string label = name.is_string() && !isBlankText(name.get_ref<const std::string&>())
                                ? name.get<std::string>()
                                : std::string("Leitung offen");
        const auto value = [&](std::string_view key, Figure kind) {
            return storedFigureText(jsonAt(*cable, key), kind);
        };
        addSingleLineDevice(m_, std::move(id), "cable", std::move(label),
                            value("voltage", Figure::Voltage) + " V · " + conductorMaterialText(jsonAt(*cable, "material")) +
                                " " + value("section", Figure::CrossSection) + " mm² · " +
                                value("length", Figure::Length) + " m (Eingabe)",
                            std::move(sheet), std::nullopt, std::move(data));
    }

    // Adds a switch and its earth as a branch from the "out" port of the upstream device, leaving
    // the main path uninterrupted. The suffix names both: "-T2" gives "Q-ERD-T2" and "PE-T2".
    // distributeSheets() later follows the connection from switch to earth to keep the two on one
    // sheet.
    void addEarthingSwitch(const std::string& suffix, const std::string& upstream, const std::string& sheet,
                           const std::string& detail) {
        addSingleLineDevice(m_, "Q-ERD" + suffix, "earthSwitch", "Erdungsschalter", detail, sheet,
                            SingleLinePorts{{"in", "ac"}, {"earth", "earth"}}, Json::object(), "unresolved");
        addSingleLineDevice(m_, "PE" + suffix, "earth", "Erdungsanlage", detail, sheet,
                            SingleLinePorts{{"in", "earth"}});
        connectPorts(m_, upstream, "out", "Q-ERD" + suffix, "in", "ac");
        connectPorts(m_, "Q-ERD" + suffix, "earth", "PE" + suffix, "in", "earth");
    }

    // Puts the current transformer into the power path between breaker and downstream, then closes
    // the loop: its secondary feeds the relay and the relay trips the breaker. This already links
    // breaker and downstream, so callers must not chain them again. The breaker must have been
    // added with a trip port. The suffix "T1" gives "TA-T1" and "B-T1".
    void addProtectionCtAndRelay(const std::string& breaker, const std::string& downstream, const std::string& suffix,
                                 std::string label, std::string detail, const std::string& sheet) {
        const std::string ct = "TA-" + suffix;
        const std::string relay = "B-" + suffix;
        addSingleLineDevice(m_, ct, "ct", "Schutzstromwandler", open("ctData"), sheet,
                            SingleLinePorts{{"in", "ac"}, {"out", "ac"}, {"secondary", "measurement"}});
        connectChain(m_, {breaker, ct, downstream});
        addRelay(m_, relay, std::move(label), std::move(detail), "R1");
        connectPorts(m_, ct, "secondary", relay, "measure", "measurement");
        connectPorts(m_, relay, "trip", breaker, "trip", "trip");
    }

    // Dereferences the lookup without a null test, so it may be called only after mainSwitch() has
    // added the device named by main_.
    const SingleLineDevice& mainSwitchDevice() const { return *m_.findDevice(main_); }

    // 1. Grid connection and collector.
    void gridConnectionAndCollector() {
        // "X-NAP" stays unconnected here; the grid-side step for the voltage level links it later.
        // Only the stretch from collector busbar to metering point is closed in this step.
        addBusbar(m_, "X-NAP", mv_ ? "Netzanschlusspunkt MS" : "Netzanschlusspunkt NS", "N1");
        addBusbar(m_, "X-PCC", "Anlagenseitiger Messbezug", "N1");
        addBusbar(m_, "X-SAM", mv_ ? "MS-Sammelschiene" : "NS-Sammelschiene", "P1");
        addCableDevice("W-SAM", jsonAt(park_, "collectorCableId"), "N1");
        connectChain(m_, {"X-SAM", "W-SAM", "X-PCC"});
    }

    // 2. Main switch, then the medium-voltage fuses.
    void mainSwitch() {
        std::string kind;
        std::string status = "planned";
        if (mv_) {
            main_ = "Q-MS";
            // Only relay protection makes the main switch a breaker. Later steps read this kind to
            // decide whether a trip line may end here.
            kind = m_.settingIs("mvProtectionMode", "relay") ? "breaker" : "switch";
            if (m_.settingIs("mvProtectionMode", "unknown")) status = "unresolved";
        } else {
            kind = resolveProtectionKind(m_.setting("mainProtectionType"), m_.setting("mainProtection"));
            // The id follows the resolved kind, "F-HA" for a fuse and "Q-HA" otherwise, so other
            // steps must use main_ and not a fixed id.
            main_ = kind == "fuse" ? "F-HA" : "Q-HA";
        }
        addSingleLineDevice(m_, main_, kind, mv_ ? "Übergabeschalter" : "Hauptschaltstelle",
                            open(mv_ ? "msProtection" : "mainProtection"), "N1", trippablePorts(), Json::object(),
                            status);
        // The fuses sit on the plant side of the switch. The path is then "X-PCC", "F-MS", "Q-MS",
        // "X-MS", and plantSide_ names the device that the metering point has to reach first.
        mvFuses_ = mv_ && m_.settingIs("mvProtectionMode", "fuse");
        if (mvFuses_) addSingleLineDevice(m_, "F-MS", "fuse", "HH-Sicherungen Übergabe", open("msProtection"), "N1");
        plantSide_ = mvFuses_ ? "F-MS" : main_;
    }

    // A low-voltage meter inside a station can cover the whole plant only if there is exactly one
    // station and no storage joining at "X-PCC". mainMetering() and station() both ask this
    // function, so they agree on where the meter block goes.
    bool meterInStation() const { return mv_ && m_.settingIs("meterLocation", "lv") && singleStation_; }

    // 3. Main metering at the plant-side metering point, or its open place.
    void mainMetering() {
        // A low-voltage connection is metered here whatever meterLocation says. The meter block
        // takes the place of the direct link made further down.
        if (!mv_ || m_.settingIs("meterLocation", "mv")) {
            addMainMeterBlock(m_, "X-PCC", plantSide_, "N1", mv_ || isLvTransformerMetering(m_));
            return;
        }
        // The power path has to be closed even though no meter is placed in it here.
        connectChain(m_, {"X-PCC", plantSide_});
        // station() inserts the meter block in this case, so neither the placeholder nor the open
        // point applies.
        if (meterInStation()) return;
        if (m_.mainMeterMode == "physical" || m_.mainMeterMode == "pending") {
            // The placeholder has measurement ports only and is connected to nothing, so the
            // drawing shows that a meter is needed without claiming a place for it.
            addSingleLineDevice(m_, "Z0", "meter", "Hauptmessung · Ort offen", open("meterType"), "N1",
                                SingleLinePorts{{"i", "measurement"}, {"u", "measurement"}}, Json::object(),
                                "unresolved");
        }
        point("Hauptmessung: MS-Messung an der Übergabe auswählen oder ein konkretes NS-Messkonzept festlegen. Eine "
              "gemeinsame NS-Messung über mehrere Trafostationen oder mit zusätzlichem Speicher am MS-Messbezug wird "
              "nicht automatisch verbunden.");
    }

    // 4. Grid side of a medium-voltage connection.
    void mediumVoltageGridSide() {
        addBusbar(m_, "X-MS", "Netzseitige MS-Sammelschiene", "N1");
        // Each of the three branches links main_ to "X-MS" exactly once. With a relay the link
        // runs through the current transformer; with fuses the chain also starts at "F-MS",
        // because mainMetering() ended there.
        if (m_.settingIs("mvProtectionMode", "relay")) {
            addProtectionCtAndRelay(main_, "X-MS", "UMZ", "I> / I>> · Übergabeschutz", open("mvRelay"), "N1");
        } else if (mvFuses_) {
            connectChain(m_, {"F-MS", main_, "X-MS"});
        } else {
            connectChain(m_, {main_, "X-MS"});
            point("MS-Übergabeschutz und Bemessung fehlen; Q-MS ist eine offene Planungsstelle.");
        }
        addSingleLineDevice(m_, "Q-MS-IN", "switch", "Netzkabelfeld", "Bemessung / Schaltzustand offen", "N1");
        connectChain(m_, {"X-MS", "Q-MS-IN", "X-NAP"});
        addEarthingSwitch("-IN", "Q-MS-IN", "N1", "Verriegelung / Erdungsnachweis offen");
        // The second feeder leaves from the same busbar and ends at its own busbar "X-RING". It
        // continues the grid operator's network and does not lead back into the park.
        if (m_.settingIs("mvFeeder", "ring")) {
            addSingleLineDevice(m_, "Q-MS-RING", "switch", "Zweites Netzkabelfeld", "Schaltzustand laut Netzbetreiber",
                                "N1");
            addBusbar(m_, "X-RING", "Netzfortsetzung", "N1");
            connectChain(m_, {"X-MS", "Q-MS-RING", "X-RING"});
            addEarthingSwitch("-RING", "Q-MS-RING", "N1", "Verriegelung / Erdungsnachweis offen");
        }
        addEarthingSwitch("-MS", "X-PCC", "N1", trimmedTextOrOpen(plan("protection")));
    }

    // 4. Grid side of a low-voltage connection.
    void lowVoltageGridSide() {
        // Collects the path from main switch to grid so that the coupling switches can be inserted
        // in series. With couplingCount "3" and a main switch "Q-HA" it becomes "Q-HA", "Q-K1",
        // "Q-K2", "Q-K3", "X-NAP".
        std::vector<std::string> chain = {main_};
        if (m_.settingIs("naMode", "central")) {
            const int count = wholeNumberSetting(m_, "couplingCount", 2);
            std::vector<std::string> switches;
            for (int k = 1; k <= count; ++k) {
                switches.push_back("Q-K" + std::to_string(k));
                addCouplingSwitch(m_, switches.back(), "N1");
            }
            addRelay(m_, "B-NA", "Zentraler NA-Schutz", open("naDevice"), "R1");
            // The relay measures at "X-NAP", on the grid side of the switches it trips, so it
            // still sees the grid voltage while they are open.
            connectPorts(m_, "X-NAP", "sense", "B-NA", "measure", "measurement");
            for (const std::string& id : switches) connectPorts(m_, "B-NA", "trip", id, "trip", "trip");
            chain.insert(chain.end(), switches.begin(), switches.end());
        }
        if (m_.settingIs("naMode", "unknown")) point("NS-Anschluss: Ausführung des NA-Schutzes noch festlegen.");
        chain.push_back("X-NAP");
        connectChain(m_, chain);
    }

    // 5. One transformer station with its feeder, transformer, LV main switch and earthing.
    void station(std::size_t index) {
        const Json& s = stations_[index];
        const std::string j = number(index + 1);
        const std::string sheet = "T" + j;
        const Json& id = jsonAt(s, "id");
        const Json equipment = readStationEquipment(m_.project(), id.is_string() ? id.get<std::string>() : "");
        const auto equip = [&](std::string_view key) { return trimmedTextOrOpen(jsonAt(equipment, key)); };
        const std::string name = storedValueText(jsonAt(s, "name"));
        // Must match the busbar names made in the constructor, since inverterGroup() connects
        // through that map.
        const std::string busbar = "X-LV" + j;
        const std::string lvSwitch = "Q-LV" + j;
        const std::string transformer = "T-P" + j;
        const std::string feeder = "Q-T" + j;
        const std::string cable = "W-M" + j;
        // The protection mode decides three things below: the kind of the feeder switch, the
        // devices in the path to the cable, and whether an open point is raised.
        const Json& mode = jsonAt(equipment, "protectionMode");
        const bool relay = textIs(mode, "relay");
        const bool fuse = textIs(mode, "fuse");

        addBusbar(m_, busbar, name + " · NS-Verteilung", sheet);
        // Always a breaker with a trip port, because decoupling() may use it as its trip target.
        addSingleLineDevice(m_, lvSwitch, "breaker", "NS-Haupt- / Kuppelschalter", equip("lvProtection"), sheet,
                            trippablePorts());
        addSingleLineDevice(m_, transformer, "transformer", name,
                            storedValueText(jsonAt(s, "model")) + " · " +
                                storedFigureText(jsonAt(s, "ratedKva"), Figure::ApparentPowerKva) +
                                " kVA\n" + equip("ratio") + " · " + equip("vectorGroup") + " · uk " + equip("uk"),
                            sheet);
        connectChain(m_, {busbar, lvSwitch});
        // The meter block goes between switch and transformer, which is the low-voltage side. In
        // all other cases the two are linked directly, so the path is closed either way.
        if (meterInStation()) {
            addMainMeterBlock(m_, lvSwitch, transformer, sheet, m_.settingIs("lvMeasurement", "ct"));
        } else {
            connectChain(m_, {lvSwitch, transformer});
        }
        addSingleLineDevice(m_, feeder, relay ? "breaker" : "switch", "MS-Trafoabgang", equip("protection"), sheet,
                            trippablePorts(), Json::object(), textIs(mode, "unknown") ? "unresolved" : "planned");
        // Drawn on the collector sheet "P1" and not on the station's own sheet, together with the
        // outgoing switch that leads to "X-SAM".
        addCableDevice(cable, jsonAt(s, "mvCableId"), "P1");
        // For station 1 the relay path is "T-P1", "Q-T1", "TA-T1", "W-M1", with the last two links
        // made by the helper. The fuse path is "T-P1", "F-T1", "Q-T1", "W-M1". In any other mode
        // the fuse is left out and the choice is reported as open.
        if (relay) {
            connectChain(m_, {transformer, feeder});
            addProtectionCtAndRelay(feeder, cable, "T" + j, "I> / I>> · Trafoschutz", equip("relay"), sheet);
        } else if (fuse) {
            addSingleLineDevice(m_, "F-T" + j, "fuse", "HH-Sicherung Trafo", equip("protection"), sheet);
            connectChain(m_, {transformer, "F-T" + j, feeder, cable});
        } else {
            connectChain(m_, {transformer, feeder, cable});
            point(name + ": MS-Trafoabgangsschutz noch festlegen.");
        }
        addSingleLineDevice(m_, "Q-F" + j, "switch", "Sammelnetz-Abgang " + j, "Bemessung / Schaltzustand offen", "P1");
        connectChain(m_, {cable, "Q-F" + j, "X-SAM"});
        // The path runs from the low-voltage busbar towards the collector, so the transformer's
        // "out" port, where this branch starts, is its medium-voltage side.
        addEarthingSwitch("-T" + j, transformer, sheet, equip("earthing"));

        const std::pair<const char*, const char*> items[] = {{"ratio", "Bemessungsspannungen"},
                                                             {"vectorGroup", "Schaltgruppe"},
                                                             {"uk", "Kurzschlussspannung uk"},
                                                             {"protection", "MS-Schaltgerät / Bemessung"},
                                                             {"lvProtection", "NS-Schaltgerät / Bemessung"},
                                                             {"earthing", "Erdung / Verriegelung"}};
        for (const auto& [key, label] : items) {
            // Compares with the placeholder text for an empty entry. A planner who types "offen"
            // gets the same open point.
            if (equip(key) == "offen") point(name + ": " + label + " offen.");
        }
    }

    // 6. One inverter group: generator, inverters, AC outlet, group cable and
    // its station or collector busbar.
    void inverterGroup(std::size_t index) {
        const Json& block = blocks_[index];
        const std::string l = number(index + 1);
        // Two groups share a sheet: indexes 0 and 1 go to "E1", 2 and 3 to "E2".
        const std::string sheet = "E" + number(index / 2 + 1);
        const Json& allocations = listAt(block, "allocations");
        double modules = 0.0;
        for (const Json& allocation : allocations) {
            // Adds up strings times modules per string over the roof or field areas of the group.
            // Areas with 12 strings of 20 and 8 strings of 20 give 240 + 160 = 400 modules.
            modules += readNumber(jsonAt(allocation, "strings")) * readNumber(jsonAt(allocation, "modulesPerString"));
        }
        const std::string name = storedValueText(jsonAt(block, "name"));
        const std::string generator = "G-P" + l;
        const std::string inverter = "U-P" + l;
        const std::string cable = "W-P" + l;
        // Applies to low voltage only. Remote sensing counts too, because there the inverters
        // receive the external measurement and act on it themselves.
        const bool integratedProtection =
            !mv_ && (m_.settingIs("naMode", "integrated") || m_.settingIs("naMode", "remote"));

        addSingleLineDevice(m_, generator, "pv", "PV-Generatorgruppe",
                            figureText(std::trunc(modules), Figure::Count) + " Module · " +
                                countText(allocations.size(), "Teilfläche", "Teilflächen"),
                            sheet, SingleLinePorts{{"in", "dc"}, {"out", "dc"}});
        addSingleLineDevice(m_, inverter, "converter", name,
                            storedFigureText(jsonAt(block, "units"), Figure::Count) + " × " +
                                storedValueText(jsonAt(block, "model")) + " · " +
                                storedFigureText(jsonAt(block, "unitAcKw"), Figure::PowerKw) + " kW je Gerät" +
                                (integratedProtection ? " · integrierter NA-Schutz (Planangabe)" : ""),
                            sheet,
                            SingleLinePorts{{"dc", "dc"}, {"out", "ac"}, {"control", "control"},
                                            {"measure", "measurement"}});
        // The helper returns the id of the device it added, and the chain below must use that id.
        const std::string outlet = addProtectionDevice(m_, "P" + l, "pvProtection", "AC-Gruppenabgang", sheet);
        addCableDevice(cable, jsonAt(block, "acCableId"), sheet);

        connectPorts(m_, generator, "out", inverter, "dc", "dc");
        connectChain(m_, {inverter, outlet, cable});
        const Json& stationId = jsonAt(block, "stationId");
        // A medium-voltage park has to go through a station, so a group without a station id is
        // open there. At low voltage the same group connects straight to the collector busbar, but
        // a given id that matches no station is still open and does not fall back to the
        // collector.
        const bool toStation = (stationId.is_string() && !stationId.get_ref<const std::string&>().empty()) || mv_;
        std::string target;
        if (toStation) {
            if (stationId.is_string()) {
                const auto found = stationBusbars_.find(stationId.get<std::string>());
                if (found != stationBusbars_.end()) target = found->second;
            }
        } else {
            target = "X-SAM";
        }
        // The group and its cable are already drawn; only the last link is left out, so the loose
        // end matches the open point.
        if (target.empty()) {
            point(name + ": Stationsanschluss offen.");
        } else {
            connectPorts(m_, cable, "out", target, "in", "ac");
        }
    }

    // 7. Remote sensing of the NA protection for the inverter groups.
    void remoteSensing() {
        addSingleLineDevice(m_, "B-REMOTE", "sensor", "Externe NA-Messwerterfassung", open("naDevice"), "R1",
                            SingleLinePorts{{"measure", "measurement"}, {"out", "measurement"}});
        connectPorts(m_, "X-NAP", "sense", "B-REMOTE", "measure", "measurement");
        // Counts from 1 because the inverter ids do: index 0 was drawn as "U-P1".
        for (std::size_t l = 1; l <= blocks_.size(); ++l) {
            connectPorts(m_, "B-REMOTE", "out", "U-P" + number(l), "measure", "measurement");
        }
    }

    // 8. Market storage at the plant-side metering point.
    void storage() {
        const Json& record = jsonAt(jsonAt(park_, "market"), "storage");
        addSingleLineDevice(m_, "G-PBAT", "storageSystem", "Speichersystem · AC-Systemgrenze",
                            storedFigureText(jsonAt(record, "usableKwh"), Figure::CapacityKwh) + " kWh / " +
                                storedFigureText(jsonAt(record, "powerKw"), Figure::PowerKw) +
                                " kW · Umrichter / Spannungsanpassung / Anschlussnachweis offen",
                            "B1", SingleLinePorts{{"out", "ac"}, {"control", "control"}}, Json::object(), "unresolved");
        addSingleLineDevice(m_, "Q-PBAT", "breaker", "Speicher-Kuppelschalter", open("storageProtection"), "B1",
                            trippablePorts(), Json::object(), "unresolved");
        // The storage joins at the metering point, past the collector and the stations. This is
        // why it rules out a meter inside a station and needs its own trip line in decoupling().
        connectChain(m_, {"G-PBAT", "Q-PBAT", "X-PCC"});
        point("Speichersystem am anlagenseitigen Messbezug: Spannungsebene, eigener Umrichter / Trafo, Schutz und "
              "Leitungsbemessung sind noch nachzuweisen. Die Systemgrenze ist keine direkte Batterie an "
              "Mittelspannung.");
    }

    // 9. Decoupling protection of a medium-voltage connection.
    void decoupling() {
        const bool atMv = m_.settingIs("decouplingMode", "mv");
        const bool atLv = m_.settingIs("decouplingMode", "lv");
        if (atMv || atLv) {
            addSingleLineDevice(m_, "TV-S", "vt", "Schutzspannungswandler", open("vtData"), "N1",
                                SingleLinePorts{{"primary", "ac"}, {"secondary", "measurement"}});
            addRelay(m_, "B-EKS", "Übergeordneter Entkupplungsschutz", open("decouplingRelay"), "R1");
            connectPorts(m_, "X-MS", "out", "TV-S", "primary", "ac");
            connectPorts(m_, "TV-S", "secondary", "B-EKS", "measure", "measurement");
            // True only with relay protection, since mainSwitch() makes a plain switch in every
            // other medium-voltage mode.
            const bool mainIsBreaker = mainSwitchDevice().kind == "breaker";
            if (atMv && mainIsBreaker) {
                connectPorts(m_, "B-EKS", "trip", main_, "trip", "trip");
            } else if (atLv) {
                // Tripping the low-voltage side has to open every station's main switch, as each
                // one feeds the collector separately. With two stations the targets are "Q-LV1"
                // and "Q-LV2".
                for (std::size_t j = 1; j <= stations_.size(); ++j) {
                    connectPorts(m_, "B-EKS", "trip", "Q-LV" + number(j), "trip", "trip");
                }
                // The storage feeds in beyond the station switches, so opening those alone would
                // leave it connected.
                if (m_.hasDevice("Q-PBAT")) connectPorts(m_, "B-EKS", "trip", "Q-PBAT", "trip", "trip");
                if (stations_.empty()) {
                    point("Entkupplung auf NS-Seite: keine Trafostation / NS-Kuppelstelle zugeordnet.");
                }
            } else {
                // Reached only in mode "mv" when the main switch is no breaker. The relay stays in
                // the drawing without a trip line.
                point("Entkupplungsschutz: MS-Auslöseziel nicht verbunden. Eine auslösbare Leistungsschalterausführung "
                      "auswählen; eine Sicherung ist kein Auslöseziel.");
            }
        } else if (m_.settingIs("decouplingMode", "unknown")) {
            point("Übergeordneten Entkupplungsschutz mit Messpunkt und Auslöseziel festlegen.");
        }
    }

    // 10. Measuring, plant control and P_AV,E monitoring.
    void measuringAndControl() {
        const bool controller = m_.settingIs("controllerMode", "on");
        const bool pave = m_.settingIs("paveMode", "on");
        // Without a controller or P_AV,E monitoring nothing would use the shared sensor, so it is
        // not drawn.
        if (!controller && !pave) return;
        addSingleLineDevice(m_, "B-PQ", "sensor", "P / Q / U · Messwerterfassung", "Wandler / Kerne / Messgerät zuordnen",
                            "R1", SingleLinePorts{{"measure", "measurement"}, {"out", "measurement"}});
        if (controller) {
            addSingleLineDevice(m_, "A-EZA", "controller", "EZA-Regler", open("controllerData"), "R1",
                                SingleLinePorts{{"measure", "measurement"}, {"in", "control"}, {"out", "control"}});
            addSingleLineDevice(m_, "A-FWT", "controller", "Fernwirktechnik",
                                "Sollwerte / Rückmeldungen laut Netzbetreiber", "R1",
                                SingleLinePorts{{"out", "control"}});
        }
        if (pave) addRelay(m_, "B-PAVE", "P_AV,E-Überwachung", open("paveData"), "R1");
        // One sensor serves both functions. It measures at "X-PCC", where the collector and any
        // storage come together, so its values cover both.
        connectPorts(m_, "X-PCC", "sense", "B-PQ", "measure", "measurement");
        if (controller) {
            connectPorts(m_, "B-PQ", "out", "A-EZA", "measure", "measurement");
            connectPorts(m_, "A-FWT", "out", "A-EZA", "in", "control");
            // The target ids are collected before any line is added, which keeps the pass over the
            // device list separate from changes to the model. The prefix "U-P" is how inverters
            // are recognised, so no other kind of device may use it.
            std::vector<std::string> targets;
            for (const SingleLineDevice& device : m_.devices) {
                if (device.id.starts_with("U-P") || device.id == "G-PBAT") targets.push_back(device.id);
            }
            for (std::string& target : targets) connectPorts(m_, "A-EZA", "out", std::move(target), "control", "control");
        }
        if (pave) {
            connectPorts(m_, "B-PQ", "out", "B-PAVE", "measure", "measurement");
            // "Q-K1" exists only with central NA protection, and its coupling switches are then
            // the trip targets. Otherwise the main switch is used if it is a breaker; a fuse or
            // plain switch cannot be tripped and leaves an open point.
            if (!mv_ && m_.hasDevice("Q-K1")) {
                addTripLinesToCouplingSwitches(m_, "B-PAVE");
            } else if (mainSwitchDevice().kind == "breaker") {
                connectPorts(m_, "B-PAVE", "trip", main_, "trip", "trip");
            } else {
                point("P_AV,E: auslösbarer Hauptschalter fehlt; Wirkungslinie bleibt offen.");
            }
        }
    }

    // 11. Auxiliary supply of every relay.
    void auxiliarySupply() {
        std::vector<std::string> relays;
        for (const SingleLineDevice& device : m_.devices) {
            if (device.kind == "relay") relays.push_back(device.id);
        }
        // Without relays the supply would have no consumer, so neither the device nor a line is
        // added.
        if (relays.empty()) return;
        addSingleLineDevice(m_, "G-AUX", "auxiliary", "Schutz-Hilfsenergie", open("auxSupply"), "R1",
                            SingleLinePorts{{"out", "aux"}});
        for (std::string& relay : relays) connectPorts(m_, "G-AUX", "out", std::move(relay), "aux", "aux");
    }

    // 12. Six function lines to an "R" sheet, three earthing switches to a "PE" sheet.
    void distributeSheets() {
        std::unordered_set<std::string> met;
        std::size_t line = 0;
        for (const SingleLineConnection& c : m_.connections) {
            // Power and earthing lines are skipped and not counted, so the remaining measurement,
            // trip, control and auxiliary lines alone fill the sheets.
            if (c.type == "ac" || c.type == "dc" || c.type == "earth") continue;
            const std::string sheet = "R" + number(line / 6 + 1);
            ++line;
            for (const std::string* end : {&c.fromDevice, &c.toDevice}) {
                SingleLineDevice* device = m_.findDevice(*end);
                // The insertion stands first so that every end is recorded, even one that is not
                // moved. Devices on other sheets, such as a breaker on "N1", stay there; only
                // those provisionally put on "R1" are spread out.
                if (!met.insert(*end).second || !device || device->sheet != "R1") continue;
                device->sheet = sheet;
            }
        }
        std::vector<std::string> earthSwitches;
        for (const SingleLineDevice& device : m_.devices) {
            if (device.kind == "earthSwitch") earthSwitches.push_back(device.id);
        }
        for (std::size_t i = 0; i < earthSwitches.size(); ++i) {
            // Switches 0 to 2 go to "PE1", the fourth one starts "PE2".
            const std::string sheet = "PE" + number(i / 3 + 1);
            moveDeviceToSheet(m_, earthSwitches[i], sheet);
            for (const SingleLineConnection& c : m_.connections) {
                // The line from the power path has the switch as its target, so the first line
                // that starts at the switch is the one to its earth. Both then land on the same
                // sheet.
                if (c.fromDevice == earthSwitches[i]) {
                    moveDeviceToSheet(m_, c.toDevice, sheet);
                    break;
                }
            }
        }
    }

    // 13. Closing open points.
    void closingOpenPoints() {
        for (std::string& sentence : checkParkElectricalInfrastructure(m_.project())) point(std::move(sentence));
        if (m_.showGenerationMeter) {
            point("Separater Erzeugungszähler: noch keinem gemeinsamen Erzeugungspfad zugeordnet; Hauptmessung und "
                  "Erzeugungsmessung sind getrennt festzulegen.");
        }
        // This point and the next are added for every park, so the list of open points is never
        // empty after a run.
        point("Radiales anlageneigenes Sammelnetz; zwei Netzkabelfelder bilden keinen Ring innerhalb des Solarparks. "
              "Feldfolge, Kurzschlussfestigkeit, Selektivität, Wandlerkerne, Erdung und Verriegelungen nach örtlichen "
              "TAB prüfen.");
        point("Die Zeichnung ist ein Abstimmungsentwurf. Schalterstellungen sind symbolisch; Bemessungen und "
              "Schutzparameter werden nicht automatisch freigegeben.");
    }

    SingleLineModel& m_;
    const bool mv_;
    // This and the two lists below refer to data inside the project, or to a shared empty list,
    // and are not copies.
    const Json& park_;
    const Json& stations_;
    const Json& blocks_;
    const bool marketStorage_;
    const bool singleStation_;
    std::unordered_map<std::string, std::string> stationBusbars_;
    // Id of the main switch or main fuse, empty until mainSwitch() has run.
    std::string main_;
    // First device on the grid side of the metering point: the fuse set if there is one, otherwise
    // the same as main_.
    std::string plantSide_;
    bool mvFuses_ = false;
};

}  // namespace

// Changes the given model in place. The derivation object lives only for this call, so none of its
// references outlast it.
void deriveParkSingleLine(SingleLineModel& model) { ParkDerivation(model).run(); }

}  // namespace vantero
