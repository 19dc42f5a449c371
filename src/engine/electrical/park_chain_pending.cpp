/*
 * Defines buildCableResistances and simulateParkChain with VANTERO_PENDING as their whole body,
 * each passing its own function name to the macro.
 */
#include "document/pending.hpp"
#include "engine/electrical/park_chain.hpp"

namespace vantero {

Json buildCableResistances(const Json&) { VANTERO_PENDING("buildCableResistances"); }

std::optional<SeriesMap> simulateParkChain(const Json&, const std::vector<std::vector<double>>&, const Json&,
                                           const std::vector<BlockAcResult>*, double) {
    VANTERO_PENDING("simulateParkChain");
}

}  // namespace vantero
