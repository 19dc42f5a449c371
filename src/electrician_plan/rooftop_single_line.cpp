/*
 * Turns the settings of a rooftop plant into the devices, busbars, connections and open points of
 * a single-line model. deriveRooftopSingleLine puts one RooftopDerivation on the caller's model,
 * and run takes it through twelve steps. The steps find each other through device ids such as
 * X-NAP, X-VOR, X-AC and X-GEN, which one step creates and later ones connect to. Some later steps
 * also search the devices added so far, so the order of the steps is part of the result.
 */
#include "electrician_plan/rooftop_single_line.hpp"

#include <string>
#include <vector>

#include "document/count_text.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "single_line/model_predicates.hpp"

namespace vantero {

namespace {

// Anything but a boolean true counts as false, so a number or a text in the field does not throw.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

std::string number(int n) { return std::to_string(n); }

// A sheet name such as "E2", appended piece by piece: g++ 12 warns falsely
// on "E" + std::to_string(n).
std::string sheetName(char letter, int n) {
    std::string name(1, letter);
    name += std::to_string(n);
    return name;
}

// The sheets draw the same number of switches.
int couplingCount(const SingleLineModel& model) { return centralCouplingSwitchCount(model); }

// The ports of a device that simply sits in a DC line. Converters list their own ports, because
// they need named DC inputs.
SingleLinePorts dcPorts() { return {{"in", "dc"}, {"out", "dc"}}; }

// Holds the facts that several steps branch on, read once at the start, and writes its results
// straight into the model. Within a step, devices are added before the connections that name them.
class RooftopDerivation {
public:
    // Members are initialised in the order they are declared below, so batteryOn_ has to stay
    // declared before dcBattery_, which reads it. planned_ is true only when a generation exists
    // and carries a true sldPlanned.
    explicit RooftopDerivation(SingleLineModel& model)
        : m_(model),
          mv_(isMediumVoltageConnection(model)),
          batteryOn_(isBatteryEnabled(model)),
          dcBattery_(batteryOn_ && isDcCoupledBattery(model)),
          batteryInverter_(batteryInverterIndex(model)),
          units_(inverterUnitCount(model)),
          planned_(model.generation && isTrue(jsonAt(*model.generation, "sldPlanned"))),
          advisor_(readMeteringAdvisorAnswers(model.project())) {}

    // The order matters in several places. Units and battery come before plantControl, which
    // searches the devices for converters. Grid protection comes before auxiliarySupply, which
    // searches for relays on S1 and MS2, and the closing points look for the same relays. A busbar
    // has to exist before a later step connects to it, for instance X-AC from mainProtection and
    // X-GEN from generationBusbar.
    void run() {
        gridConnectionPoint();
        if (mv_) mediumVoltageConnection();
        mainProtection();
        mainMetering();
        generationBusbar();
        for (int n = 1; n <= units_; ++n) generationUnit(n);
        if (batteryOn_) battery();
        gridProtection();
        plantControl();
        auxiliarySupply();
        sharedSupplyUnits();
        closingOpenPoints();
    }

private:
    // battery and closingOpenPoints compare this text with "offen" to detect an entry that still
    // has to be made.
    std::string open(std::string_view key) const { return planTextOrOpen(m_, key); }
    const Json& plan(std::string_view key) const { return jsonAt(m_.electricalDesign(), key); }
    bool planIs(std::string_view key, std::string_view value) const { return textIs(plan(key), value); }
    void point(std::string text) { m_.openPoints.push_back(std::move(text)); }

    // Units 1 and 2 share "E1" unless the generation is planned, which gives
    // each unit its own sheet.
    std::string generationSheet(int unit) const {
        // Integer division pairs the units: unit 3 gives (3 - 1) / 2 + 1 = 2 and shares E2 with
        // unit 4, while a planned unit 3 gets E3.
        return sheetName('E', planned_ ? unit : (unit - 1) / 2 + 1);
    }

    // Finds B-UMZ and B-EKS on MS2 and B-NA and B-PAVE on S1. Integrated relays such as B-NA1 sit
    // on generation or battery sheets and do not count. The answer is complete only after
    // gridProtection has run.
    bool relayOnProtectionSheets() const {
        for (const SingleLineDevice& device : m_.devices) {
            if (device.kind == "relay" && (device.sheet == "S1" || device.sheet == "MS2")) return true;
        }
        return false;
    }

    // 1. Grid connection point.
    void gridConnectionPoint() {
        const std::string sheet = mv_ ? "MS1" : "H1";
        // The two busbars stay unconnected here, because what lies between them depends on the
        // connection: the main protection on low voltage, the switchgear on medium voltage. X-NAP
        // also offers the sense port from which relays, controller and flow sensor measure.
        addBusbar(m_, "X-NETZ", mv_ ? "MS-Netzanschluss" : "Netzanschluss / HAK", sheet);
        addBusbar(m_, "X-NAP", "Messbezug am Netzanschlusspunkt", sheet);
    }

    // 2. Medium-voltage switchgear, transformer and, metered there, the main meter.
    void mediumVoltageConnection() {
        const bool fuse = m_.settingIs("mvProtectionMode", "fuse");
        const bool relay = m_.settingIs("mvProtectionMode", "relay");
        const bool ring = m_.settingIs("mvFeeder", "ring");
        const bool decoupling = m_.settingIs("decouplingMode", "mv") || m_.settingIs("decouplingMode", "lv");
        // The last device of the transformer feeder. With fuses the line runs Q-MS, F-MS and
        // onwards, otherwise it leaves Q-MS directly. The earthing switch and the line to X-NAP
        // both start from this id.
        const std::string u = fuse ? "F-MS" : "Q-MS";

        addSingleLineDevice(m_, "Q-MS-IN", "switch", "Einspeisefeld", "Bemessung offen", "MS1");
        addBusbar(m_, "X-MS", "MS-Sammelschiene", "MS1");
        if (ring) {
            addSingleLineDevice(m_, "Q-MS-RING", "switch", "Ringkabelfeld", "Schaltzustand offen", "MS1");
            addBusbar(m_, "X-RING", "Netzfortsetzung", "MS1");
        }
        // Q-MS gets a trip port in each variant, since B-UMZ and B-EKS can both be wired to it. It
        // is drawn as a breaker unless fuses are chosen, so an undecided mode shows a breaker too,
        // and an open point below calls it a placeholder.
        addSingleLineDevice(m_, "Q-MS", fuse ? "switch" : "breaker", "Übergabe / Trafoabgang", open("msProtection"),
                            "MS1", trippablePorts());
        if (fuse) addSingleLineDevice(m_, "F-MS", "fuse", "MS-Sicherungen", open("msProtection"), "MS1");
        addSingleLineDevice(m_, "Q-ERD", "earthSwitch", "Erdungsschalter", "Verriegelung offen", "MS1",
                            SingleLinePorts{{"in", "ac"}, {"earth", "earth"}});
        addSingleLineDevice(m_, "PE-MS", "earth", "Erdung", trimmedTextOrOpen(plan("protection")), "MS1",
                            SingleLinePorts{{"in", "earth"}});
        addSingleLineDevice(m_, "T1", "transformer", "Transformator", trimmedTextOrOpen(plan("transformer")), "MS1");

        connectChain(m_, {"X-NETZ", "Q-MS-IN", "X-MS"});
        if (ring) connectChain(m_, {"X-MS", "Q-MS-RING", "X-RING"});
        connectChain(m_, {"X-MS", "Q-MS"});
        if (fuse) connectChain(m_, {"Q-MS", "F-MS"});
        // The earthing switch is a side branch behind the fuses, if there are any, and not part of
        // the line to X-NAP.
        connectPorts(m_, u, "out", "Q-ERD", "in", "ac");
        connectPorts(m_, "Q-ERD", "earth", "PE-MS", "in", "earth");
        // With a relay the current transformer TA-S has to sit in this line, so the direct
        // connection is left out here and drawn below as feeder, TA-S, X-NAP. Drawing both would
        // lead a second path around TA-S.
        if (!relay) connectChain(m_, {u, "X-NAP"});
        // Metered on medium voltage, the main meter lies between X-NAP and T1. mainMetering asks
        // the same question later and then adds no second meter block.
        if (isMeterOnMediumVoltage(m_)) {
            addMainMeterBlock(m_, "X-NAP", "T1", "MS1", true);
        } else {
            connectChain(m_, {"X-NAP", "T1"});
        }
        if (relay) {
            addRelay(m_, "B-UMZ", "I> / I>> · UMZ", open("mvRelay"), "MS2");
            addSingleLineDevice(m_, "TA-S", "ct", "Schutzkern", open("ctData"), "MS1",
                                SingleLinePorts{{"in", "ac"}, {"out", "ac"}, {"secondary", "measurement"}});
        }
        if (decoupling) {
            addRelay(m_, "B-EKS", "U / f · üEKS", open("decouplingRelay"), "MS2");
            addSingleLineDevice(m_, "TV-S", "vt", "Schutzwicklung", open("vtData"), "MS2",
                                SingleLinePorts{{"primary", "ac"}, {"secondary", "measurement"}});
        }
        if (relay) {
            connectChain(m_, {u, "TA-S", "X-NAP"});
            connectPorts(m_, "TA-S", "secondary", "B-UMZ", "measure", "measurement");
            connectPorts(m_, "B-UMZ", "trip", "Q-MS", "trip", "trip");
        }
        if (decoupling) {
            // The voltage relay measures at X-NAP whichever switch it trips.
            connectPorts(m_, "X-NAP", "out", "TV-S", "primary", "ac");
            connectPorts(m_, "TV-S", "secondary", "B-EKS", "measure", "measurement");
            // In mode lv the trip lines wait for gridProtection, because the coupling switches do
            // not exist yet at this step.
            if (m_.settingIs("decouplingMode", "mv")) connectPorts(m_, "B-EKS", "trip", "Q-MS", "trip", "trip");
        }

        if (m_.settingIs("mvProtectionMode", "unknown")) {
            point("MS-Abgangsschutz auswählen: Leistungsschalter/UMZ oder abgestimmte Lastschalter-Sicherungs-"
                  "Kombination. Q-MS ist ein Platzhalter.");
        }
        // Reached with fuses as well as with an undecided protection mode, since neither is the
        // relay variant.
        if (m_.settingIs("decouplingMode", "mv") && !relay) {
            point("üEKS auf MS-Schalter: eine auslösbare, nachgewiesene Schalterausführung festlegen. Die Sicherung "
                  "ersetzt keine Auslösung.");
        }
        if (m_.settingIs("decouplingMode", "unknown")) {
            point("Übergeordneten Entkupplungsschutz, Messort und Auslöseziel nach Anschlusskonzept festlegen.");
        }
        point("MS: Kurzschlussfestigkeit, Schaltvermögen, Wandlerkerne/-wicklungen, Erdung, Verriegelungen, "
              "Hilfsenergie und Schutzstaffelung projektspezifisch nachweisen.");
    }

    // 3. Main protection and house connection.
    void mainProtection() {
        // On low voltage the protection comes before the metering reference: X-NETZ, protection,
        // X-NAP, X-VOR. On medium voltage X-NAP already lies ahead of the transformer, so the
        // protection follows it: T1, protection, X-VOR. Both lines end at X-VOR, where
        // mainMetering takes over.
        mainProtection_ = addProtectionDevice(m_, "0", "mainProtection", "Hauptschutz", "H1");
        if (mv_) {
            addBusbar(m_, "X-VOR", "Vor Hauptmessung", "H1");
        } else {
            connectChain(m_, {"X-NETZ", mainProtection_});
            connectChain(m_, {mainProtection_, "X-NAP"});
            addBusbar(m_, "X-VOR", "Vor Hauptmessung", "H1");
        }
        addBusbar(m_, "X-AC", isFullFeedInMetering(m_) ? "Einspeiseverteilung" : "Hauptverteilung", "H1");
        if (isCascadeMetering(m_)) addBusbar(m_, "X-KASK", "Zwischenmessung / Sonderverbrauch", "H1");
        if (mv_) {
            connectChain(m_, {"T1", mainProtection_, "X-VOR"});
        } else {
            connectChain(m_, {"X-NAP", "X-VOR"});
        }
    }

    // 4. Main metering, cascade, special consumer and load feeder.
    void mainMetering() {
        const bool cascade = isCascadeMetering(m_);
        const bool full = isFullFeedInMetering(m_);
        const bool separate = hasSeparateFeedInPath(m_);
        // In a cascade the main meter feeds X-KASK instead of X-AC, so that the special consumer
        // can branch off before the second meter.
        const std::string meterTarget = cascade ? "X-KASK" : "X-AC";
        if (isMeterOnMediumVoltage(m_)) {
            // The main meter is already drawn ahead of T1, so a plain connection is enough here.
            connectChain(m_, {"X-VOR", meterTarget});
        } else {
            addMainMeterBlock(m_, "X-VOR", meterTarget, "H1", isLvTransformerMetering(m_));
        }
        if (cascade) {
            // Z-HH lies between X-KASK and X-AC, behind the branch of the special consumer, whose
            // demand therefore passes the main meter but not Z-HH. It is bidirectional because
            // generation on X-AC can flow out through it while household demand flows in.
            addSingleLineDevice(m_, "Z-HH", "meter", "Haushalt / PV", open("secondMeterId"), "H1", std::nullopt,
                                Json::object({{"bidirectional", true}}));
            connectChain(m_, {"X-KASK", "Z-HH", "X-AC"});
        }
        if (cascade || separate) {
            const std::string protection = addProtectionDevice(m_, "SV", "specialProtection",
                                                               full ? "Bezugsabgang" : "Sonderverbrauch", "H1");
            addSingleLineDevice(m_, "UV-SV", "load", full ? "Haushalt · eigener Bezug" : "Sonderverbrauch",
                                open("specialLoad"), "H1");
            // A separate path starts at X-VOR, ahead of a main meter on low voltage, and has its
            // own meter Z-SV. In a cascade the branch starts behind the main meter at X-KASK and
            // gets no meter of its own. If both conditions hold, the separate path wins.
            if (separate) {
                addSingleLineDevice(m_, "Z-SV", "meter", full ? "Bezugszähler" : "Sonderverbrauch",
                                    open("secondMeterId"), "H1");
                connectChain(m_, {"X-VOR", "Z-SV", protection, "UV-SV"});
            } else {
                connectChain(m_, {"X-KASK", protection, "UV-SV"});
            }
        }
        // With full feed-in X-AC is the feed-in distribution and gets no ordinary load here. With
        // a shared supply the loads come unit by unit in sharedSupplyUnits.
        if (!full && !isSharedSupplyEnabled(m_)) {
            const std::string protection = addProtectionDevice(m_, "UV", "loadProtection", "Verbrauchsabgang", "H1");
            addSingleLineDevice(m_, "UV1", "load",
                                m_.drawsBackupBranch ? "Übrige Verbraucher · ohne Ersatzstrom" : "Verbrauch / Unterverteilung",
                                "", "H1");
            connectChain(m_, {"X-AC", protection, "UV1"});
        }
    }

    // 5. Generation busbar, central coupling switches and generation meter.
    void generationBusbar() {
        addBusbar(m_, "X-GEN", "Erzeuger-Sammelschiene", "E1");
        // Holds the id at the end of the line built so far, so optional parts can be appended one
        // after another. With two coupling switches and a generation meter the line is X-GEN,
        // Q-K1, Q-K2, Z-PV, X-AC; with neither it is X-GEN, X-AC.
        std::string last = "X-GEN";
        if (needsGridProtectionSheet(m_)) {
            const int count = couplingCount(m_);
            for (int k = 1; k <= count; ++k) {
                std::string id = "Q-K" + number(k);
                addCouplingSwitch(m_, id, "S1");
                connectChain(m_, {last, id});
                last = std::move(id);
            }
        }
        // A DC-coupled battery works through a PV inverter, so its power passes this meter too.
        // That changes the label and makes the meter bidirectional.
        if (m_.showGenerationMeter) {
            addSingleLineDevice(m_, "Z-PV", "meter", dcBattery_ ? "PV + DC-Speicher" : "PV-Erzeugung",
                                open("pvMeterId"), "H1", std::nullopt, Json::object({{"bidirectional", dcBattery_}}));
            connectChain(m_, {last, "Z-PV"});
            last = "Z-PV";
        }
        connectChain(m_, {last, "X-AC"});
    }

    // The strings of the generation record that feed unit n.
    Json unitStrings(int unit) const {
        // Devices count from zero in the generation while units count from one, so unit 1 collects
        // the strings with device 0. Without a generation, or when its strings are not an array,
        // the list is empty and the unit is still drawn.
        Json strings = Json::array();
        if (!m_.generation) return strings;
        const Json& all = jsonAt(*m_.generation, "strings");
        if (!all.is_array()) return strings;
        for (const Json& string : all) {
            if (numberIs(jsonAt(string, "device"), unit - 1)) strings.push_back(string);
        }
        return strings;
    }

    // The generation has a single inverter entry, so each unit shows the same name.
    std::string inverterDetail() const {
        if (!m_.generation) return "Auswahl offen";
        return trimmedTextOrOpen(jsonAt(jsonAt(*m_.generation, "inverter"), "name"));
    }

    // 6. One generation unit: generator or planned strings, DC isolators,
    // inverter, PV outlet and, with protection in the inverter, its coupling
    // switch and NA relay.
    void generationUnit(int n) {
        const std::string sheet = generationSheet(n);
        const std::string inverter = inverterDeviceId(n);
        const std::string unit = number(n);
        const Json strings = unitStrings(n);
        // A planned unit without strings falls back to the single generator symbol, so it still
        // has a DC source. The connections further down test the same flag, and both places have
        // to build the same ids.
        const bool stringDevices = planned_ && !strings.empty();
        // Inside this method the local hides the member function of the same name; battery does
        // the same.
        const bool gridProtection = hasInverterGridProtection(m_);

        if (!stringDevices) {
            const std::string detail =
                m_.generation ? countText(strings.size(), "String", "Strings") : std::string("Strings offen");
            addSingleLineDevice(m_, "G-PV" + unit, "pv", "PV-Generator " + unit, detail, sheet, dcPorts(),
                                Json::object({{"strings", strings}}));
            addSingleLineDevice(m_, "Q-DC" + unit, "switch", "DC-Trennschalter", "Ausführung offen", sheet, dcPorts());
        }
        // The port dc serves the single generator, and a planned unit adds one port per string.
        // Two planned strings give dc, dc1, dc2, battery, ac, measure, control. The numbered names
        // have to match those in the string connections below.
        SingleLinePorts ports = {{"dc", "dc"}};
        if (planned_) {
            for (std::size_t k = 1; k <= strings.size(); ++k) ports.push_back({"dc" + std::to_string(k), "dc"});
        }
        for (SingleLinePort port : SingleLinePorts{{"battery", "dc"},
                                                   {"ac", "ac"},
                                                   {"measure", "measurement"},
                                                   {"control", "control"}}) {
            ports.push_back(std::move(port));
        }
        Json data = Json::object({{"strings", strings}});
        if (planned_) data["sldPlanned"] = true;
        // An empty batteryInverter_ equals no number, so a DC battery without an assigned inverter
        // leaves each unit an ordinary inverter.
        const bool hybrid = dcBattery_ && batteryInverter_ == n;
        addSingleLineDevice(m_, inverter, "converter", (hybrid ? "Hybridwechselrichter " : "Wechselrichter ") + unit,
                            inverterDetail(), sheet, std::move(ports), std::move(data));
        if (stringDevices) {
            for (std::size_t k = 1; k <= strings.size(); ++k) {
                const Json& string = strings[k - 1];
                // The first string of unit 2 gets the suffix 2-1 and with it the devices G-PV2-1
                // and Q-DC2-1. The numbering follows the position in the unit's list, not the
                // string's own id, which appears only in the label.
                const std::string suffix = unit + "-" + std::to_string(k);
                // Trackers count from zero and the label from one, so tracker 0 reads MPPT 1.
                const long long tracker = static_cast<long long>(readNumber(jsonAt(string, "tracker")));
                addSingleLineDevice(m_, "G-PV" + suffix, "pv", "String " + storedValueText(jsonAt(string, "id")),
                                    storedFigureText(jsonAt(string, "length"), Figure::Count) + " Module · MPPT " +
                                        std::to_string(tracker + 1),
                                    sheet, dcPorts(), Json::object({{"sldPlanned", true}, {"string", string}}));
                addSingleLineDevice(m_, "Q-DC" + suffix, "switch", "DC-Trennpfad " + std::to_string(k),
                                    "Schaltgerät offen", sheet, dcPorts(),
                                    Json::object({{"sldPlanned", true}, {"functionalPole", true}}));
            }
        }
        const std::string outlet = addProtectionDevice(m_, "PV" + unit, "pvProtection", "PV-Abgang " + unit, sheet);
        if (gridProtection) {
            addCouplingSwitch(m_, "Q-INT" + unit, sheet);
            addRelay(m_, "B-NA" + unit, "U / f · NA integriert", open("naDevice"), sheet);
        }

        if (stringDevices) {
            for (std::size_t k = 1; k <= strings.size(); ++k) {
                const std::string suffix = unit + "-" + std::to_string(k);
                connectChain(m_, {"G-PV" + suffix, "Q-DC" + suffix}, "dc");
                connectPorts(m_, "Q-DC" + suffix, "out", inverter, "dc" + std::to_string(k), "dc");
            }
        } else {
            connectChain(m_, {"G-PV" + unit, "Q-DC" + unit}, "dc");
            connectPorts(m_, "Q-DC" + unit, "out", inverter, "dc", "dc");
        }
        // The coupling switch goes between inverter and outlet, so a trip of this relay cuts off
        // its own unit and leaves the others on X-GEN. In remote mode the relay measures at X-NAP,
        // otherwise at its inverter.
        if (gridProtection) {
            connectPorts(m_, inverter, "ac", "Q-INT" + unit, "in", "ac");
            connectChain(m_, {"Q-INT" + unit, outlet});
            connectPorts(m_, "B-NA" + unit, "trip", "Q-INT" + unit, "trip", "trip");
            if (m_.settingIs("naMode", "remote")) {
                connectPorts(m_, "X-NAP", "sense", "B-NA" + unit, "measure", "measurement");
            } else {
                connectPorts(m_, inverter, "measure", "B-NA" + unit, "measure", "measurement");
            }
        } else {
            connectPorts(m_, inverter, "ac", outlet, "in", "ac");
        }
        connectChain(m_, {outlet, "X-GEN"});
    }

    // 7. Battery: DC-coupled onto its hybrid inverter, or AC-coupled through
    // its own inverter onto the main distribution.
    void battery() {
        // A DC battery is drawn beside its hybrid inverter on the sheet of that unit. An AC
        // battery, or a DC battery without an assigned inverter, goes to B1.
        const std::string sheet = dcBattery_ && batteryInverter_ ? generationSheet(*batteryInverter_) : "B1";
        addSingleLineDevice(m_, "G-BAT", "battery", "Batteriespeicher",
                            storedFigureText(jsonAt(jsonAt(m_.project(), "battery"), "usableKwh"), Figure::CapacityKwh) +
                                " kWh · " +
                                (dcBattery_ ? "DC" : "AC"),
                            sheet, dcPorts());
        // The protection sits on the DC side of a DC battery but on the AC side of the storage
        // inverter otherwise, hence the choice of medium at the end.
        const std::string protection =
            addProtectionDevice(m_, "BAT", "storageProtection", "Speicherschutz", sheet, dcBattery_ ? "dc" : "ac");
        // This branch ends with a return: a DC battery gets no inverter or coupling switch of its
        // own, because it feeds in over the hybrid inverter's line to X-GEN.
        if (dcBattery_) {
            connectChain(m_, {"G-BAT", protection}, "dc");
            if (batteryInverter_) {
                // Each inverter built by generationUnit has a battery port, so the unit number
                // alone decides where this connection ends. A fixed id is enough, as the method
                // draws this connection at most once.
                connectPorts(m_, protection, "out", inverterDeviceId(*batteryInverter_), "battery", "dc",
                             "battery-dc-inverter");
            } else {
                point("DC-Speicher ist noch keinem gültigen Wechselrichter zugeordnet. Der Batterieanschluss bleibt im "
                      "Plan offen; keine Verbindung zu PV-Strings oder AC-Sammelschiene.");
            }
            // The point is added in either case; only its wording depends on whether an assignment
            // has been entered.
            point(std::string("DC-Speicher: konkreten Batterieanschluss, Herstellerkompatibilität und ") +
                  (open("batteryAssignment") == "offen" ? "Zuordnungsnachweis ergänzen" : "Zuordnungsnachweis prüfen") +
                  ".");
            return;
        }
        // The two switches are independent of each other. With both, the line runs U-BAT, Q-IB,
        // protection, Q-KB, X-AC; with neither, it runs U-BAT, protection, X-AC.
        const bool coupling = needsGridProtectionSheet(m_);
        const bool gridProtection = hasInverterGridProtection(m_);
        addSingleLineDevice(m_, "Q-BAT-DC", "switch", "DC-Trennschalter", "Ausführung offen", sheet, dcPorts());
        addSingleLineDevice(m_, "U-BAT", "converter", "Speicherwechselrichter", "Auswahl / Nachweis offen", sheet,
                            SingleLinePorts{{"dc", "dc"}, {"ac", "ac"}, {"measure", "measurement"},
                                            {"control", "control"}});
        if (coupling) addCouplingSwitch(m_, "Q-KB", sheet);
        if (gridProtection) {
            addCouplingSwitch(m_, "Q-IB", sheet);
            addRelay(m_, "B-NAB", "U / f · NA integriert", open("naDevice"), sheet);
        }
        connectChain(m_, {"G-BAT", "Q-BAT-DC"}, "dc");
        connectPorts(m_, "Q-BAT-DC", "out", "U-BAT", "dc", "dc");
        // The id is fetched before the connection is drawn and then passed in, so that exactly
        // this connection can be taken out again when Q-IB has to go in between.
        const std::string inverterLine = nextConnectionId(m_);
        connectPorts(m_, "U-BAT", "ac", protection, "in", "ac", inverterLine);
        if (coupling) {
            connectChain(m_, {protection, "Q-KB", "X-AC"});
        } else {
            connectChain(m_, {protection, "X-AC"});
        }
        if (gridProtection) {
            // The coupling switch takes the inverter's line; its number stays used.
            removeConnection(m_, inverterLine);
            connectPorts(m_, "U-BAT", "ac", "Q-IB", "in", "ac");
            connectChain(m_, {"Q-IB", protection});
            connectPorts(m_, "B-NAB", "trip", "Q-IB", "trip", "trip");
            // The same choice of measuring point as for the PV units, with U-BAT in the place of
            // the PV inverter.
            if (m_.settingIs("naMode", "remote")) {
                connectPorts(m_, "X-NAP", "sense", "B-NAB", "measure", "measurement");
            } else {
                connectPorts(m_, "U-BAT", "measure", "B-NAB", "measure", "measurement");
            }
        }
    }

    // 8. Central grid and plant protection.
    void gridProtection() {
        // Central protection and the P_AV,E shutdown are independent and may both be drawn. Each
        // relay measures at X-NAP and gets its own trip lines to the coupling switches, which
        // generationBusbar and battery have added by now.
        const bool central = m_.settingIs("naMode", "central");
        const bool pave = m_.settingIs("paveMode", "on");
        if (central) addRelay(m_, "B-NA", "U / f · zentraler NA-Schutz", open("naDevice"), "S1");
        if (pave) addRelay(m_, "B-PAVE", "P_AV,E · Abschaltung", open("paveData"), "S1");
        if (central) {
            connectPorts(m_, "X-NAP", "sense", "B-NA", "measure", "measurement");
            addTripLinesToCouplingSwitches(m_, "B-NA");
        }
        // B-EKS is created only on a medium-voltage connection, so mv_ has to be tested along with
        // the mode. For mode mv its trip line to Q-MS is already drawn.
        if (mv_ && m_.settingIs("decouplingMode", "lv")) addTripLinesToCouplingSwitches(m_, "B-EKS");
        if (pave) {
            connectPorts(m_, "X-NAP", "sense", "B-PAVE", "measure", "measurement");
            addTripLinesToCouplingSwitches(m_, "B-PAVE");
        }
    }

    // 9. Plant control and energy flow.
    void plantControl() {
        const bool controller = m_.settingIs("controllerMode", "on");
        // Without a battery the flow setting draws nothing, since there would be no storage
        // inverter to control.
        const bool flow = batteryOn_ && m_.settingIs("flowMode", "on");
        if (controller) {
            addSingleLineDevice(m_, "A-FWT", "controller", "Fernwirktechnik", open("controllerData"), "R1",
                                SingleLinePorts{{"out", "control"}});
            addSingleLineDevice(m_, "A-EZA", "controller", "EZA-Regler · P / Q", open("controllerData"), "R1",
                                SingleLinePorts{{"in", "control"}, {"out", "control"}, {"measure", "measurement"}});
        }
        if (flow) {
            addSingleLineDevice(m_, "B-FLOW", "sensor", "Energieflussrichtung", "Messpunkt X-NAP", "R1",
                                SingleLinePorts{{"measure", "measurement"}, {"out", "control"}});
        }
        if (controller) {
            connectPorts(m_, "A-FWT", "out", "A-EZA", "in", "control");
            connectPorts(m_, "X-NAP", "sense", "A-EZA", "measure", "measurement");
            // The ids are copied first and connected afterwards, so the model is not changed while
            // its devices are being walked. The list takes in the PV inverters and, with an AC
            // battery, U-BAT as well.
            std::vector<std::string> converters;
            for (const SingleLineDevice& device : m_.devices) {
                if (device.kind == "converter") converters.push_back(device.id);
            }
            for (std::string& converter : converters) {
                connectPorts(m_, "A-EZA", "out", std::move(converter), "control", "control");
            }
        }
        if (flow) {
            connectPorts(m_, "X-NAP", "sense", "B-FLOW", "measure", "measurement");
            // The sensor acts on the inverter that drives the battery: U-BAT for an AC battery,
            // the hybrid inverter for a DC one. A DC battery without an assigned inverter leaves
            // the sensor with its measuring line only.
            if (!dcBattery_) {
                connectPorts(m_, "B-FLOW", "out", "U-BAT", "control", "control");
            } else if (batteryInverter_) {
                connectPorts(m_, "B-FLOW", "out", inverterDeviceId(*batteryInverter_), "control", "control");
            }
        }
    }

    // 10. Auxiliary supply of the protection relays on "S1" and "MS2"; the
    // relays on generation and battery sheets get none.
    void auxiliarySupply() {
        // The ids are collected before G-AUX is added, so the device list does not grow during the
        // walk. Relays from mediumVoltageConnection come before those from gridProtection, as they
        // were added in that order.
        std::vector<std::string> relays;
        for (const SingleLineDevice& device : m_.devices) {
            if (device.kind == "relay" && (device.sheet == "S1" || device.sheet == "MS2")) relays.push_back(device.id);
        }
        // Without such a relay there is nothing to supply, so G-AUX is not drawn either.
        if (relays.empty()) return;
        addSingleLineDevice(m_, "G-AUX", "auxiliary", "Schutz-Hilfsenergie", open("auxSupply"), "A1",
                            SingleLinePorts{{"out", "aux"}});
        for (std::string& relay : relays) connectPorts(m_, "G-AUX", "out", std::move(relay), "aux", "aux");
    }

    // 11. The units of a shared building supply, four to a sheet.
    void sharedSupplyUnits() {
        // Numbers the units from one. Unit 5 gives (5 - 1) / 4 + 1 = 2 and lands on M2. The number
        // goes into the device ids as well, so reordering the units renumbers their devices; the
        // unitId in the meter's data still tells which unit is meant.
        int k = 0;
        for (const Json& unit : m_.unitMeters) {
            ++k;
            const std::string n = number(k);
            const std::string sheet = sheetName('M', (k - 1) / 4 + 1);
            const Json& meter = jsonAt(unit, "meter");
            const std::string kind = resolveProtectionKind(jsonAt(meter, "protectionType"), jsonAt(meter, "protection"));
            // The id follows the resolved kind: for the first unit F-1 with a fuse and Q-1 with
            // anything else.
            const std::string protection = (kind == "fuse" ? "F-" : "Q-") + n;
            addSingleLineDevice(m_, protection, kind, "Mietabgang " + n, trimmedTextOrOpen(jsonAt(meter, "protection")),
                                sheet);
            addSingleLineDevice(m_, "Z" + n, "meter", "Zähler " + storedValueText(jsonAt(unit, "name")),
                                trimmedTextOrOpen(jsonAt(meter, "meterId")), sheet, std::nullopt,
                                Json::object({{"unitId", jsonAt(unit, "id")},
                                              {"participating", jsonAt(unit, "participating")},
                                              {"provisional", jsonAt(unit, "provisional")}}));
            // The branch point behind the unit's meter. The wallbox line starts here rather than
            // at X-AC, so its demand is counted by the same meter as the unit's other load.
            addBusbar(m_, "X-U" + n, "Hinter Z" + n, sheet);
            addSingleLineDevice(m_, "UV" + n, "load", trimmedTextOrOpen(jsonAt(unit, "name")),
                                trimmedTextOrOpen(jsonAt(meter, "cableId")), sheet);
            const bool wallbox = isTrue(jsonAt(jsonAt(unit, "ev"), "enabled"));
            if (wallbox) {
                addSingleLineDevice(m_, "F-EV" + n, "fuse", "Wallboxschutz", "Bemessung offen", sheet);
                addSingleLineDevice(m_, "EV" + n, "load", "Wallbox", "Auslegung offen", sheet);
            }
            connectChain(m_, {"X-AC", protection, "Z" + n, "X-U" + n, "UV" + n});
            if (wallbox) connectChain(m_, {"X-U" + n, "F-EV" + n, "EV" + n});
        }
    }

    // Covers lines that can exist without a relay on S1 or MS2, such as those of remote
    // measurement, whose relays sit on the unit sheets. The medium-voltage relays are left to
    // relayOnProtectionSheets. The flow setting counts only with a battery, as in plantControl.
    bool hasFunctionLines() const {
        return needsGridProtectionSheet(m_) || m_.settingIs("naMode", "remote") || m_.settingIs("paveMode", "on") ||
               m_.settingIs("controllerMode", "on") || (batteryOn_ && m_.settingIs("flowMode", "on"));
    }

    // 12. The open points that close the derivation.
    void closingOpenPoints() {
        // A boundary on the low-voltage side of the transformer needs a transformer, which only
        // mediumVoltageConnection draws. The key goes into the text, so the reader sees which
        // setting to correct.
        for (const char* key : {"ownershipAt", "operatingAt"}) {
            if (m_.settingIs(key, "lv") && !mv_) {
                point(std::string("Grenze am Trafo-NS-Anschluss ist ohne MS-Station nicht darstellbar: ") + key +
                      " korrigieren.");
            }
        }
        if (planIs("metering", "unknown")) {
            point("Messkonzept ist noch offen; die gezeichnete Grundanordnung ist nicht bestätigt.");
        }
        if (m_.settingIs("naMode", "unknown")) {
            point("NA-Schutzart ist offen. Integrierte, zentrale oder zulässige Ausführung mit externer "
                  "Messwerterfassung anhand maximaler Scheinleistung, Nachweisen und Anschlussbedingungen auswählen; "
                  "keine automatische 30-kVA-Freigabe.");
        }
        if (m_.settingIs("naMode", "remote")) {
            point("Externe Messwerterfassung: zertifizierte Kombination, Messort, Kommunikationsweg und Verhalten bei "
                  "Kommunikationsausfall nachweisen.");
        }
        // With a separate feed-in path the custom concept is drawn as the Z-SV branch, and the
        // point is dropped.
        if (planIs("metering", "custom") && !hasSeparateFeedInPath(m_)) {
            point("Individuelles Messkonzept ist noch nicht vollständig abgebildet. Zusätzliche Erzeuger / "
                  "Abrechnungsbereiche benötigen ein projektspezifisches Ergänzungsblatt.");
        }
        const Json& separateConsumer = jsonAt(advisor_, "separateConsumer");
        if (isSharedSupplyEnabled(m_) && (textIs(separateConsumer, "with_pv") || textIs(separateConsumer, "without_pv"))) {
            point("GGV-Sonderverbraucher den jeweiligen Mietzählern zuordnen; die Haus-Kaskade wird bei GGV nicht "
                  "automatisch verwendet.");
        }
        if (isCascadeMetering(m_) && m_.mainMeterMode != "physical") {
            point("Die gezeichnete Haus-Kaskade benötigt zwei physische Abrechnungsmessstellen; Hauptmessung Z0 ist "
                  "nicht als physisch festgelegt.");
        }
        // Only a meter set to the low-voltage side is exempt, so an undecided location gets the
        // point as well.
        if (isCascadeMetering(m_) && mv_ && !m_.settingIs("meterLocation", "lv")) {
            point("Kaskade bei MS-Anschluss: Übersetzungen und Trafoverluste berücksichtigen; die einfache "
                  "NS-Differenzbildung gilt hier nicht ungeprüft.");
        }
        if (textIs(jsonAt(advisor_, "otherGenerators"), "yes")) {
            point("Weitere Erzeuger sind angegeben, aber noch nicht als eigene Betriebsmittel erfasst; der "
                  "Schaltplan ist insoweit unvollständig.");
        }
        const std::pair<const char*, const char*> boundaries[] = {{"ruleReference", "TAR-Ausgabe und Anwendungsbereich"},
                                                                  {"ownershipBoundary", "Eigentumsgrenze"},
                                                                  {"operatingBoundary", "Verfügungsgrenze"}};
        // Each entry is tested on its own, so between none and three points are added here.
        for (const auto& [key, label] : boundaries) {
            if (open(key) == "offen") point(std::string(label) + " projektspezifisch ergänzen.");
        }
        // Added once, however many function lines there are. The search for relays needs the
        // finished device list, so this has to stay after the steps that add relays.
        if (hasFunctionLines() || relayOnProtectionSheets()) {
            point("Gestrichelte Wirkungslinien zeigen Funktionen, keinen Klemmenplan. Wandler-/Messpunkte, "
                  "Ruhestromprinzip, Hilfsenergie, Auslösezeiten und Rückmeldungen im Ausführungsplan nachweisen.");
        }
    }

    // The caller's model, changed in place and not owned, so it has to outlive this object.
    SingleLineModel& m_;
    const bool mv_;
    const bool batteryOn_;
    const bool dcBattery_;
    // Empty when no inverter is assigned to the battery, so it has to be tested before it is
    // dereferenced.
    const std::optional<int> batteryInverter_;
    const int units_;
    const bool planned_;
    const Json advisor_;
    // Empty until mainProtection has run, which stores the id that addProtectionDevice returns and
    // uses it in its connections.
    std::string mainProtection_;
};

}  // namespace

// The derivation object lives only for this call; what remains is what it has written into the
// model.
void deriveRooftopSingleLine(SingleLineModel& model) { RooftopDerivation(model).run(); }

}  // namespace vantero
