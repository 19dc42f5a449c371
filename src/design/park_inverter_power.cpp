/*
 * Multiplies and adds block by block, so 3 × 100 and 2 × 50 give 400; without a blocks array it
 * returns 0.
 */
#include "design/park_inverter_power.hpp"

namespace vantero {

double sumParkInverterAcKw(const Json& groundPark) {
    const Json& blocks = jsonAt(groundPark, "blocks");
    if (!blocks.is_array()) return 0.0;
    double sum = 0.0;
    for (const Json& block : blocks) {
        sum += readNumber(jsonAt(block, "units")) * readNumber(jsonAt(block, "unitAcKw"));
    }
    return sum;
}

}  // namespace vantero
