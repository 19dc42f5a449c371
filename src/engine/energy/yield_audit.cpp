/*
 * Follows the first year's energy from a starting amount down to feed-in plus self-use, with one
 * row per loss or gain, and refuses the result when the two ends do not meet. buildYieldAudit
 * chooses one of two opening chains, depending on whether the totals carry an electrical network
 * record; the later stages are shared by both. A local Waterfall holds the running value, so the
 * order of its calls is the order of the rows and decides which stage an interaction is charged
 * to. The balance is checked before the record is built.
 */
#include "engine/energy/yield_audit.hpp"

#include <cmath>

namespace vantero {

namespace {

// The basis texts describe the row order to the reader, so a reordered or added stage below needs
// the matching text changed too.
constexpr const char* kIrradianceBasis =
    "Erstes Betriebsjahr, mittleres Szenario. Start: STC-Bezugsenergie aus unverschatteter Einstrahlung auf den "
    "Modulvorderseiten und installierten kWp. Die Reihenfolge ordnet Wechselwirkungen der jeweils späteren Stufe "
    "zu. Positive Werte sind Zugewinne, negative Abzüge. Restladung ist kein Verlust. Systemverluste bleiben ein "
    "Sammelansatz; nur explizit modellierte Leitungs- und Trafoverluste werden separat ausgewiesen.";
constexpr const char* kCellBasis =
    "Erstes Betriebsjahr: Start bei der Summe der unabhängig betriebenen Modul-MPPs unter tatsächlicher "
    "geometrischer Verschattung und Temperatur. Anschließend Optimierer, Strings, Leitungen, MPPT, Wechselrichter "
    "und Speicher. Die Anfangsenergie enthält bereits die Zell-/Bypassverluste innerhalb jedes Moduls.";

// The running value of the waterfall and its rows.
class Waterfall {
public:
    explicit Waterfall(double start) : value_(start) {}

    // Takes an absolute target, not an amount: with a running value of 1000 and a target of 940
    // the row's delta is -60. A target above the running value gives a gain.
    void level(const char* key, const char* label, double target) { add(key, label, target - value_); }
    void gain(const char* key, const char* label, double amount) { add(key, label, amount); }
    // 0 − amount, so that a loss of nothing is +0 and never writes "-0.0".
    void loss(const char* key, const char* label, double amount) { add(key, label, 0.0 - amount); }

    double value() const { return value_; }
    // Empties the waterfall's row list, so call it once and after the last step; value() stays
    // usable.
    Json takeRows() { return std::move(rows_); }

private:
    // Reads value_ before and after the addition, so each row starts exactly where the previous
    // one ended. Rounding value_ here would build up in the residual.
    void add(const char* key, const char* label, double delta) {
        Json row = Json::object();
        row["key"] = key;
        row["label"] = label;
        row["beforeKwh"] = value_;
        row["deltaKwh"] = delta;
        value_ += delta;
        row["afterKwh"] = value_;
        rows_.push_back(std::move(row));
    }

    // Equals the afterKwh of the last row, or the start value while there are no rows.
    double value_;
    Json rows_ = Json::array();
};

}  // namespace

Json buildYieldAudit(const Json& pvAudit, const Json& totals, bool groundPark, double scenarioFactor) {
    const auto total = [&totals](const char* key) { return readNumber(jsonAt(totals, key)); };
    const auto audit = [&pvAudit](const char* key) { return readNumber(jsonAt(pvAudit, key)); };
    const Json& network = jsonAt(totals, "electricalNetwork");
    // The presence of the network object selects the cell chain; no separate flag is read. An
    // absent record or another type falls back to the irradiance chain.
    const bool cellModel = network.is_object();

    const double start = cellModel ? readNumber(jsonAt(network, "independentDcKwh")) : audit("frontStcKwh");
    Waterfall w(start);
    if (cellModel) {
        // The JSON field name doubles as the row key, so renaming a network field also changes the
        // written audit.
        const auto networkLoss = [&](const char* key, const char* label) {
            w.loss(key, label, readNumber(jsonAt(network, key)));
        };
        networkLoss("optimizerLossKwh", "Optimierer: Umwandlung und Eingangsgrenzen");
        networkLoss("stringMismatchKwh", "Elektrischer String-Mismatch");
        networkLoss("cableLossKwh", "DC-Leitungen");
        networkLoss("mpptLossKwh", "Gemeinsamer MPPT und elektrische Grenzen");
        networkLoss("residualLossKwh", "Weitere bestätigte DC-Verluste");
        w.loss("inverter", "Wechselrichterumwandlung", total("electricalConversionLoss"));
    } else {
        // All steps but the rear gain set absolute intermediate energies. The curve target
        // therefore has to include the rear contribution already: front 1000, shaded 950, rear 40
        // and curve 970 give -50, +40 and -20.
        w.level("shading", "Geometrische Verschattung", audit("shadedStcKwh"));
        w.gain("rear", "Bifaziale Rückseite (effektiv)", audit("rearStcKwh"));
        w.level("curve", "Modulkennlinie bei 25 °C", audit("curveStcKwh"));
        w.level("temperature", "Modultemperatur", audit("thermalKwh"));
        w.level("moduleFactor", "Pauschaler Modulfaktor", audit("moduleFactorKwh"));
        w.level("system", "Übrige Systemverluste", audit("outputKwh"));
        // An output of 900 with a factor of 0.95 gives a target of 855 and a row of -45; a factor
        // above 1 gives a gain. The cell chain never reads scenarioFactor, so its network figures
        // must already contain it for the balance to close.
        w.level("scenario", "Ertragsvorgabe / Szenariofaktor", audit("outputKwh") * scenarioFactor);
    }

    // The cell chain has booked its DC lines through cableLossKwh, so parkDcLoss belongs to the
    // irradiance chain alone; booking both would deduct DC lines twice.
    if (groundPark && !cellModel) w.loss("dc", "DC-Leitungen", total("parkDcLoss"));
    if (groundPark && cellModel) w.loss("inverterAux", "Wechselrichter-Hilfsverbrauch", total("electricalAuxiliary"));
    w.loss("clipping", "Wechselrichterbegrenzung", total("acClipping"));
    if (groundPark) {
        w.loss("cables", "AC-Leitungen und Sammelnetz", total("parkCableLoss"));
        w.loss("transformer", "Transformatoren inkl. Leerlauf", total("parkTransformerLoss"));
        w.loss("station", "Stationsbegrenzung", total("parkStationClipping"));
        w.gain("auxImport", "Netzbezug für Parkbetrieb", total("parkAuxImport"));
        w.loss("storageAux", "Eigenbedarf Parkspeicher", total("parkStorageAuxLoad"));
    }
    // curtail includes the price-driven part, which gets its own row for parks. With curtail 50
    // and market curtailment 20 the rows take 30 and 20, not 50 and 20.
    w.loss("gridCurtail", "Netz- und Fahrplanbegrenzung", total("curtail") - total("parkMarketCurtail"));
    if (groundPark) w.loss("marketCurtail", "Preisbedingte Abregelung", total("parkMarketCurtail"));
    w.loss("storageLoss", "Speicherumwandlung / Kapazitätsverlust", total("batteryLoss"));
    // Energy still stored at year's end is deducted because it reached neither feed-in nor
    // self-use. A delta of -5, a store emptier than at the start, appears as +5.
    w.loss("storageDelta", "Änderung Speicherinhalt", total("storageDeltaKwh"));
    // Both rows appear as soon as either amount is non-zero, so a record never shows one without
    // the other.
    if (total("gridCharge") != 0.0 || total("gridDischarge") != 0.0) {
        w.gain("gridCharging", "Netzladung in den Speicher", total("gridCharge"));
        w.loss("gridDischarging", "Verbrauch aus gespeicherter Netzenergie (kein PV-Eigenverbrauch)",
               total("gridDischarge"));
    }

    const double feed = total("feed");
    const double selfUse = groundPark ? 0.0 : total("selfUse");
    const double useful = feed + selfUse;
    // What the rows fail to explain. The tolerance scales with the start value: about 0.1 kWh for
    // 1,000,000 kWh. The added 1 keeps it above zero when the start is 0, where rounding noise
    // could otherwise refuse an empty year.
    const double residual = w.value() - useful;
    // A NaN anywhere fails the comparison and so refuses the audit too.
    requireCondition(std::abs(residual) <= (std::abs(start) + 1.0) * 1e-7, kYieldAuditNotClosed);

    Json record = Json::object();
    record["version"] = 1;
    record["basis"] = cellModel ? kCellBasis : kIrradianceBasis;
    record["startLabel"] = cellModel ? "Unabhängige Modul-MPPs · tatsächliche Einstrahlung"
                                     : "STC-Bezugsenergie · Vorderseite";
    record["startKwh"] = start;
    record["rows"] = w.takeRows();
    record["usefulKwh"] = useful;
    record["feedKwh"] = feed;
    record["selfUseKwh"] = selfUse;
    record["residualKwh"] = residual;
    // Can only be true, because a balance that does not close has already left by exception.
    record["passed"] = true;
    record["endLabel"] = groundPark ? "Netzeinspeisung" : "Eigenverbrauch + Netzeinspeisung";
    return record;
}

}  // namespace vantero
