/*
 * Supplies a table of design checks whose functions read their answers from one shared FakeDesign
 * and partly record their calls in it. A test sets the fields, hands the table to the code under
 * test and then reads the counters. The state lives in a function-local static, so it carries over
 * between tests in one process until it is reset.
 */
#include "engine/electrical/design_checks_fake.hpp"

namespace vantero::testing_support {

namespace {

void refuse(const std::string& sentence) {
    if (!sentence.empty()) throw FormatError(sentence);
}

bool selectionCurrent(const Json&) { return fakeDesign().selectionCurrent; }

Json adopt(const Json& project, const Json&, const Json&, const Json&, bool loadLimitAccepted) {
    FakeDesign& f = fakeDesign();
    // Recorded before the possible refusal, so a refused adoption counts as well.
    ++f.adoptions;
    f.adoptionLoadLimitAccepted = loadLimitAccepted;
    refuse(f.proposalRefusal);
    return project;
}

Json assignPark(const Json&, const Json&, const Json&, const Json&) { return fakeDesign().parkAssignment; }

std::string parkFingerprint(const Json&, const Json&, const Json&, const Json&) { return fakeDesign().parkFingerprint; }

Json released(const Json& article) {
    FakeDesign& f = fakeDesign();
    ++f.releaseChecks;
    refuse(f.releaseRefusal);
    return jsonAt(article, "electrical");
}

std::string productFingerprint(const Json& article) {
    const Json& id = jsonAt(article, "id");
    return fakeDesign().productFingerprintPrefix + (id.is_string() ? id.get<std::string>() : std::string("?"));
}

Json surfaces(const Json&, const Json&) { return fakeDesign().stringSurfaces; }

void stringFit(const Json&, const Json&, const Json&, double vocCold, double isc) {
    FakeDesign& f = fakeDesign();
    f.stringFitVocCold.push_back(vocCold);
    f.stringFitIsc.push_back(isc);
    refuse(f.stringFitRefusal);
}

double stcPower(const Json&) { return fakeDesign().stcPowerW; }

}  // namespace

FakeDesign& fakeDesign() {
    static FakeDesign fake;
    return fake;
}

const ElectricalDesignChecks& fakeDesignChecks() {
    // The pointers are matched by position, so their order must follow the members of
    // ElectricalDesignChecks.
    static const ElectricalDesignChecks checks{&selectionCurrent,   &adopt,    &assignPark, &parkFingerprint, &released,
                                               &productFingerprint, &surfaces, &stringFit,  &stcPower};
    return checks;
}

}  // namespace vantero::testing_support
