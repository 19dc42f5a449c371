// The checks the response editors run before storing a changed block or
// bifacial record.
#include <gtest/gtest.h>

#include <functional>

#include "engine/electrical/pv_response_settings.hpp"
#include "engine/electrical/response_edit_checks.hpp"

namespace vantero {
namespace {

// The checks return the refusal as text, and an empty string means the change may be stored. They
// take the block alone, without a project, so a project format cannot be a reason to refuse
// version 2 here.
TEST(ResponseEditChecks, PvResponseBlockRules) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string refusal;
    };
    // The sentences are those of the block validator, so an editor and a project check word the
    // same fault alike.
    const std::vector<Case> cases = {
        {"default", [](Json&) {}, ""},
        // Leniently checked: an enabled, unconfirmed block without source may be stored.
        {"enabled unconfirmed", [](Json& b) { b["enabled"] = true; }, ""},
        // The format version is raised by the workspace afterwards.
        {"version 2 linear", [](Json& b) { b["version"] = 2; b["model"] = "linear"; }, ""},
        {"emptied u0", [](Json& b) { b["u0"] = nullptr; },
         "Wärmeverlustfaktor U0: gültige Zahl von 5 bis 100 erforderlich."},
        {"gamma too high", [](Json& b) { b["gammaP"] = 0.01; },
         "Temperaturkoeffizient Pmax (1/K): gültige Zahl von −0,01 bis 0 erforderlich."},
        {"sapm without profile", [](Json& b) { b["version"] = 2; b["model"] = "sapm"; },
         "SAPM benötigt ein belegtes Modulkennlinienprofil."},
        {"long source", [](Json& b) { b["source"] = std::string(1501, 'x'); },
         "Quelle der Modul-/Montageparameter: Text mit höchstens 1.500 Zeichen erforderlich."},
    };
    for (const Case& c : cases) {
        // A fresh default block for each case keeps the refusal tied to that case's change. An
        // emptied field arrives as null and fails its range check.
        Json block = defaultPvResponse();
        c.change(block);
        EXPECT_EQ(pvResponseEditRefusal(block), c.refusal) << c.name;
    }
}

TEST(ResponseEditChecks, BifacialRecordRules) {
    Json bifacial = {{"enabled", true}, {"factor", 0.7}, {"albedo", 0.2}, {"rearLoss", 0.1}, {"source", ""},
                     {"confirmed", false}};
    EXPECT_EQ(bifacialEditRefusal(bifacial), "");
    // Enabled without source or confirmation passed above. Null is refused rather than read as 0,
    // which would claim that there are no rear losses.
    bifacial["rearLoss"] = nullptr;
    EXPECT_EQ(bifacialEditRefusal(bifacial),
              "Zusätzliche Rückseitenverluste: gültige Zahl von 0 bis 1 erforderlich.");
}

}  // namespace
}  // namespace vantero
