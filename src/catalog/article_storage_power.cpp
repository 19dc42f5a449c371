/*
 * Scans both limits, skips any that is not a number above 0 and keeps the smaller: 5 and 4.6 give
 * 4.6.
 */
#include "catalog/article_storage_power.hpp"

namespace vantero {

Json articleStoragePowerKw(const Json& batterySpec) {
    Json power;
    for (const char* key : {"maxChargeKw", "maxDischargeKw"}) {
        const Json& limit = jsonAt(batterySpec, key);
        if (!limit.is_number() || !(readNumber(limit) > 0)) continue;
        if (power.is_null() || readNumber(limit) < readNumber(power)) power = limit;
    }
    return power;
}

}  // namespace vantero
