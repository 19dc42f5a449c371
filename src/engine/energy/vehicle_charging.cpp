/*
 * Simulates a year of charging in quarter hours, one vehicle after another, and returns the added
 * load, a record per vehicle and the final battery contents. Each stay is planned in a scratch
 * plan first and booked into the common load afterwards, so later vehicles see what earlier ones
 * draw. At departure the daily drive is taken from the battery. An energy balance closes each
 * vehicle before its state is stored for a following run.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <string>
#include <vector>

#include "engine/energy/coupled_loads.hpp"

namespace vantero {

namespace {

constexpr int kSlotsPerDay = 96;
// 365 days of 96 slots.
constexpr long kQuarterHours = 35040;

double numberAt(const Json& record, const char* key) { return readNumber(jsonAt(record, key)); }

std::string stateKey(const Json& id) { return id.is_string() ? id.get<std::string>() : writeJson(id); }

// Scratch of one stay, reused for every stay of every vehicle.
struct StayPlan {
    std::vector<double> planned;           // per slot of the stay
    std::vector<std::size_t> firstPlanned;  // slot offsets in the order they were first planned
    std::vector<std::size_t> order;         // slot offsets in allocation order
    double perSlotKwh = 0.0;
    double needKwh = 0.0;

    // need is energy drawn from the supply, charging losses included, not the energy that reaches
    // the battery.
    void reset(std::size_t slots, double rate, double need) {
        planned.assign(slots, 0.0);
        firstPlanned.clear();
        perSlotKwh = rate;
        needKwh = need;
    }
    // Grants at most what is offered, what the slot still has free and what the stay still needs.
    // At 2.75 kWh per slot, a slot that already holds 1.5 from PV can take only 1.25 more in the
    // second pass. An amount that is not a number is dropped as well.
    void allocate(std::size_t slot, double amount) {
        const double y = std::min({amount, perSlotKwh - planned[slot], needKwh});
        if (!(y > 0.0)) return;
        if (planned[slot] == 0.0) firstPlanned.push_back(slot);
        planned[slot] += y;
        needKwh -= y;
    }
};

}  // namespace

VehicleChargingRun simulateVehicleCharging(const Json& vehicles, const std::vector<double>& load,
                                           const std::vector<double>& pv, const std::vector<double>& prices,
                                           const Json& states) {
    const auto n = static_cast<std::size_t>(kQuarterHours);
    if (load.size() != n || pv.size() != n || prices.size() != n) {
        throw FormatError("Fahrzeuge benötigen eine vollständige Viertelstundenzeitachse.");
    }
    VehicleChargingRun run;
    run.load.assign(n, 0.0);
    run.states = states.is_object() ? states : Json::object();
    run.vehicles = Json::array();
    std::vector<double>& charging = run.load;
    StayPlan plan;
    plan.order.reserve(kSlotsPerDay);
    plan.firstPlanned.reserve(kSlotsPerDay);
    if (!vehicles.is_array()) return run;

    for (const Json& vehicle : vehicles) {
        const std::string key = stateKey(jsonAt(vehicle, "id"));
        const Json& carried = jsonAt(states, key);
        // A content carried over from an earlier run takes precedence over the vehicle's initial
        // value.
        const double startKwh = carried.is_number() ? carried.get<double>() : numberAt(vehicle, "initialKwh");
        const double targetKwh = numberAt(vehicle, "targetKwh");
        const double driveKwh = numberAt(vehicle, "dailyDriveKwh");
        // Power over a quarter hour as energy: 11 kW gives 2.75 kWh per slot.
        const double rate = numberAt(vehicle, "powerKw") / 4.0;
        const double minimumKwh = numberAt(vehicle, "minimumKw") / 4.0;
        const double eta = numberAt(vehicle, "efficiency");
        const std::string mode = jsonAt(vehicle, "mode").is_string() ? jsonAt(vehicle, "mode").get<std::string>() : "";
        const long a = static_cast<long>(numberAt(vehicle, "arrival"));
        const long b = static_cast<long>(numberAt(vehicle, "departure"));

        double v = startKwh;
        double charged = 0.0, driven = 0.0, unservedDriving = 0.0, unmetDeparture = 0.0;
        // Starts a day early to catch a stay that began before the year. Arrival 72 and departure
        // 28 give slots -24 to 28 for day -1, cut to 0 to 28; on day 364 the stay is cut at 35040
        // and keeps 24 slots.
        for (long d = -1; d < 365; ++d) {
            const long end = d * kSlotsPerDay + b + (b <= a ? kSlotsPerDay : 0);
            if (end <= 0) continue;
            const long start = d * kSlotsPerDay + a;
            if (start >= kQuarterHours) continue;
            const long first = std::max(start, 0L);
            const long last = std::min(end, kQuarterHours);
            const auto slots = static_cast<std::size_t>(std::max(0L, last - first));
            // Divided by the efficiency to cover the losses: 9 kWh missing at 0.9 need 10 kWh. A
            // battery above its target needs nothing.
            plan.reset(slots, rate, std::max(0.0, (targetKwh - v) / eta));
            if (mode == "pv") {
                for (std::size_t i = 0; i < slots; ++i) {
                    const std::size_t j = static_cast<std::size_t>(first) + i;
                    // What earlier vehicles already draw is subtracted, so the order of the
                    // vehicles decides who gets the surplus first.
                    const double surplus = std::max(0.0, pv[j] - load[j] - charging[j]);
                    if (surplus >= minimumKwh) plan.allocate(i, surplus);
                }
            }
            plan.order.resize(slots);
            std::iota(plan.order.begin(), plan.order.end(), std::size_t{0});
            // Modes other than immediate take the cheapest slots first, and the stable sort keeps
            // equal prices in time order. In pv mode this pass fills what the surplus left open.
            if (mode != "immediate") {
                const double* price = prices.data() + first;
                std::stable_sort(plan.order.begin(), plan.order.end(),
                                 [price](std::size_t x, std::size_t y) { return price[x] < price[y]; });
            }
            for (std::size_t i : plan.order) plan.allocate(i, rate);
            for (std::size_t i : plan.firstPlanned) {
                const double energy = plan.planned[i];
                charging[static_cast<std::size_t>(first) + i] += energy;
                charged += energy;
                v += energy * eta;
            }
            // A stay cut off by the end of the year has no departure yet, so it counts neither a
            // missed target nor a drive.
            if (end <= kQuarterHours) {
                unmetDeparture += std::max(0.0, targetKwh - v);
                // The battery cannot go below 0; the part of the drive it cannot cover is counted
                // as unserved.
                const double served = std::min(v, driveKwh);
                unservedDriving += driveKwh - served;
                driven += served;
                v -= served;
            }
        }
        const double residual = charged * eta + startKwh - driven - v;
        // The tolerance grows with the energy charged, about 0.0003 kWh at 3000 kWh. The negated
        // comparison also stops a residual that is not a number.
        if (!(std::abs(residual) < (charged + 1.0) * 1e-7)) {
            throw FormatError("Fahrzeug-Energiebilanz schließt nicht.");
        }
        run.states[key] = v;
        Json record = Json::object();
        record["id"] = jsonAt(vehicle, "id");
        record["name"] = jsonAt(vehicle, "name");
        record["chargedKwh"] = charged;
        record["drivingKwh"] = driven;
        record["chargingLossKwh"] = charged * (1.0 - eta);
        record["startKwh"] = startKwh;
        record["endKwh"] = v;
        record["unservedDrivingKwh"] = unservedDriving;
        record["unmetDepartureKwh"] = unmetDeparture;
        record["residualKwh"] = residual;
        run.vehicles.push_back(std::move(record));
    }
    return run;
}

}  // namespace vantero
