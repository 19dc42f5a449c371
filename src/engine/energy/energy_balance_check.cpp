/*
 * Proves that the energy flows of a dispatch result add up in each interval, and throws at the
 * first one that does not. The length of the pv series sets the number of intervals, and
 * IntervalReader brings the other series to at least that length. Rooftop plants and ground parks
 * take separate loops because their PV side is made up of different flows. The largest residuals
 * are kept in a record, which energyBalanceRecordJson turns into JSON.
 */
#include "engine/energy/energy_balance_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantero {

namespace {

// Multiplied by the interval's throughput: at 10 kWh the residual may reach 1e-7 kWh.
constexpr double kRelativeTolerance = 1e-8;

// Read access to a series over the whole year without a test per value: an
// absent series, or the missing tail of a short one, reads from zeros. The
// buffers handed out keep their place when padded_ grows.
class IntervalReader {
public:
    explicit IntervalReader(std::size_t n) : n_(n) {}

    // The returned pointer is valid while both the reader and the dispatch series live. A longer
    // series is handed out as it is, and its surplus values go unread.
    const double* operator()(const SeriesMap& dispatch, const char* name) {
        const std::vector<double>* values = dispatch.find(name);
        if (values != nullptr && values->size() >= n_) return values->data();
        if (values == nullptr) {
            // Filled once and shared by the absent series, so pointers handed out earlier stay
            // valid.
            if (zeros_.empty()) zeros_.assign(n_, 0.0);
            return zeros_.data();
        }
        padded_.emplace_back(n_, 0.0);
        std::copy(values->begin(), values->end(), padded_.back().begin());
        return padded_.back().data();
    }

private:
    std::size_t n_;
    std::vector<double> zeros_;
    std::vector<std::vector<double>> padded_;
};

// i counts from 0 and the message from 1, so i = 0 is reported as Intervall 1.
[[noreturn]] void failInterval(std::size_t i) {
    throw FormatError("Energiebilanz im Intervall " + std::to_string(i + 1) +
                      " schließt nicht. Ergebnis nicht freigegeben.");
}

}  // namespace

EnergyBalanceRecord checkIntervalEnergyBalance(const SeriesMap& dispatch, bool groundPark) {
    const std::vector<double>* pvSeries = dispatch.find("pv");
    // Without pv there is no interval count to check against, so this is a caller's error and not
    // a refusal of the project.
    if (pvSeries == nullptr) throw std::invalid_argument("energy balance check needs the pv series");
    const std::size_t n = pvSeries->size();

    IntervalReader read(n);
    const double* pv = read(dispatch, "pv");
    const double* direct = read(dispatch, "direct");
    const double* charge = read(dispatch, "charge");
    const double* gridCharge = read(dispatch, "gridCharge");
    const double* discharge = read(dispatch, "discharge");
    const double* feed = read(dispatch, "feed");
    const double* imp = read(dispatch, "imp");
    const double* curtail = read(dispatch, "curtail");
    const double* load = read(dispatch, "load");
    const double* storageLoss = read(dispatch, "storageLoss");
    const double* storageChange = read(dispatch, "storageChange");

    EnergyBalanceRecord record;
    record.intervals = n;
    double maxEnergy = 0.0;
    double maxStorage = 0.0;

    if (!groundPark) {
        for (std::size_t i = 0; i < n; ++i) {
            // Charge from the grid is taken out of the PV side: pv 5, direct 2, charge 2 with
            // gridCharge 0.5 and feed 1.5 leave 5 - 2 - 1.5 - 1.5 = 0.
            const double r1 = pv[i] - direct[i] - (charge[i] - gridCharge[i]) - feed[i] - curtail[i];
            const double r2 = charge[i] - discharge[i] - storageLoss[i] - storageChange[i];
            // Import also covers the grid charge, so that is added back: load 3, direct 2, imp 1.5
            // and gridCharge 0.5 give 0.
            const double r3 = load[i] - direct[i] - discharge[i] - imp[i] + gridCharge[i];
            // The floor of 1 kWh keeps the limit from shrinking to nothing at night, when rounding
            // errors remain but hardly any energy flows.
            const double scale = std::max(1.0, pv[i] + load[i] + charge[i] + discharge[i]);
            // An infinite flow makes the limit infinite too, and an infinite residual would then
            // pass the comparison; hence the extra isfinite tests.
            const double limit = kRelativeTolerance * scale;
            // A not-a-number residual fails every comparison below.
            if (!(std::abs(r1) <= limit && std::abs(r2) <= limit && std::abs(r3) <= limit) ||
                !std::isfinite(r1) || !std::isfinite(r2) || !std::isfinite(r3)) {
                failInterval(i);
            }
            maxEnergy = std::max(maxEnergy, std::max(std::abs(r1), std::abs(r3)));
            maxStorage = std::max(maxStorage, std::abs(r2));
        }
    } else {
        const double* parkInput = read(dispatch, "parkInput");
        const double* parkAuxImport = read(dispatch, "parkAuxImport");
        const double* parkDcLoss = read(dispatch, "parkDcLoss");
        const double* acClipping = read(dispatch, "acClipping");
        const double* parkCableLoss = read(dispatch, "parkCableLoss");
        const double* parkTransformerLoss = read(dispatch, "parkTransformerLoss");
        const double* parkStationClipping = read(dispatch, "parkStationClipping");
        const double* parkStorageAuxLoad = read(dispatch, "parkStorageAuxLoad");
        for (std::size_t i = 0; i < n; ++i) {
            // Charge and discharge are internal to the park, so storage enters through its loss
            // and change. An input of 100 closes with feed 90, losses and clipping of 6 in total
            // and a storage change of 4.
            const double r1 = parkInput[i] + parkAuxImport[i] -
                              (feed[i] + curtail[i] + parkDcLoss[i] + acClipping[i] + parkCableLoss[i] +
                               parkTransformerLoss[i] + parkStationClipping[i] + parkStorageAuxLoad[i] +
                               storageLoss[i] + storageChange[i]);
            const double r2 = charge[i] - discharge[i] - storageLoss[i] - storageChange[i];
            // Not judged for a park, but it must still be a number.
            const double r3 = load[i] - direct[i] - discharge[i] - imp[i] + gridCharge[i];
            // parkInput takes the place of pv as the measure of throughput.
            const double scale = std::max(1.0, parkInput[i] + load[i] + charge[i] + discharge[i]);
            const double limit = kRelativeTolerance * scale;
            if (!(std::abs(r1) <= limit && std::abs(r2) <= limit) || !std::isfinite(r1) || !std::isfinite(r2) ||
                !std::isfinite(r3)) {
                failInterval(i);
            }
            maxEnergy = std::max(maxEnergy, std::abs(r1));
            maxStorage = std::max(maxStorage, std::abs(r2));
        }
    }
    record.maxEnergyResidualKwh = maxEnergy;
    record.maxStorageResidualKwh = maxStorage;
    return record;
}

Json energyBalanceRecordJson(const EnergyBalanceRecord& record) {
    Json out = Json::object();
    out["intervals"] = static_cast<std::int64_t>(record.intervals);
    out["maxEnergyResidualKwh"] = record.maxEnergyResidualKwh;
    out["maxStorageResidualKwh"] = record.maxStorageResidualKwh;
    // Still holds its default here, since a failing interval throws before a record is returned.
    out["passed"] = record.passed;
    return out;
}

}  // namespace vantero
