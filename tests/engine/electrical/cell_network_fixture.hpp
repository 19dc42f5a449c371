#pragma once
// A module cell network for the yield tests: rows × columns cells numbered
// row after row, in three bypass stages of `paths` parallel paths, with the
// reference module il 9.5, io 1e-10, a 1.6, rs 0.3, alpha 0.004, bypass 0.5.
#include "document/json.hpp"

namespace vantero::testing_support {

inline Json cellNetwork(int paths = 1, double rsh = 300.0, int rows = 6, int columns = 10) {
    const int cellsPerPath = rows * columns / 3 / paths;
    Json stages = Json::array();
    int cell = 0;
    for (int s = 0; s < 3; ++s) {
        Json stage = Json::array();
        for (int p = 0; p < paths; ++p) {
            Json path = Json::array();
            for (int c = 0; c < cellsPerPath; ++c) path.push_back(cell++);
            stage.push_back(path);
        }
        stages.push_back(stage);
    }
    Json network = parseJson(R"({"version": 1, "source": "Herstellerkennlinie",
        "reference": {"il": 9.5, "io": 1e-10, "a": 1.6, "rs": 0.3, "alpha": 0.004, "bypass": 0.5}})");
    network["rows"] = rows;
    network["columns"] = columns;
    network["reference"]["rsh"] = rsh;
    network["stages"] = stages;
    return network;
}

}  // namespace vantero::testing_support
