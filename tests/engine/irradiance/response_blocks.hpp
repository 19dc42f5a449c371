#pragma once
// A confirmed SAPM module response block for the PV response tests: a
// profile of 66 cells with a range of 100 … 1100 W/m² and −10 … 75 °C.
#include "document/json.hpp"

namespace vantero::testing {

inline Json sapmBlock() {
    return parseJson(R"({"enabled":true,"version":2,"model":"sapm","gammaP":-0.004,"u0":25.0,"u1":6.84,
        "cellDeltaT":3.0,"source":"x","confirmed":true,"profile":{"kind":"vantero.sapm-profile","version":1,
        "module":"M","source":"S","referencePowerW":410,
        "range":{"irradianceMin":100,"irradianceMax":1100,"temperatureMin":-10,"temperatureMax":75},
        "coefficients":{"C0":1.02,"C1":-0.02,"C2":0.3,"C3":-2.0,"Aimp":0.0004,"Bvmpo":-0.15,
                        "Mbvmp":0.0,"N":1.1,"Cells_in_Series":66,"Vmpo":38.3}}})");
}

}  // namespace vantero::testing
