#pragma once
// A stand-in for the electrical design checks the strict validators borrow,
// so the tests can drive the strict rules without a design search. Every
// check answers from the fields of one FakeDesign and records its calls.
#include <stdexcept>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "engine/electrical/electrical_design_checks.hpp"

namespace vantero::testing_support {

struct FakeDesign {
    bool selectionCurrent = true;
    std::string proposalRefusal;  // thrown by the adoption when not empty
    Json parkAssignment;          // the fresh park assignment
    std::string parkFingerprint = "park-stamp";
    std::string releaseRefusal;  // thrown by the release check when not empty
    std::string productFingerprintPrefix = "fp-";
    Json stringSurfaces;           // answer of collectStringSurfaces
    std::string stringFitRefusal;  // thrown by the optimizer string fit when not empty
    double stcPowerW = 400.0;

    // What the checks were called with.
    std::vector<double> stringFitVocCold;
    std::vector<double> stringFitIsc;
    int adoptions = 0;
    bool adoptionLoadLimitAccepted = false;
    int releaseChecks = 0;
};

// The single fake the function table reads; each test resets it.
FakeDesign& fakeDesign();
const ElectricalDesignChecks& fakeDesignChecks();

}  // namespace vantero::testing_support
