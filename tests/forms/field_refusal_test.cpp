// Refusals at a field name the field's label, never the JSON key that the
// record validators use.
#include <gtest/gtest.h>

#include "forms/field_refusal.hpp"

namespace vantero {
namespace {

TEST(FieldRefusal, TheKeyAtTheStartBecomesTheLabel) {
    const std::vector<FieldLabel> labels = {
        {"meta.title", "Projekttitel"},
        {"peakTargetKw", "Ziel Netzbezug kW (0 ohne Spitzenziel)"},
        {"u0", "Faiman u0 (W/m²K)"},
        {"thermalSource", "Temperaturparameter: Quelle"},
    };
    struct Case {
        const char* name;
        const char* sentence;
        const char* shown;
    };
    const Case cases[] = {
        {"last step of a path", "title: Text mit höchstens 500 Zeichen erforderlich.",
         "Projekttitel: Text mit höchstens 500 Zeichen erforderlich."},
        {"the whole path", "meta.title: Text mit höchstens 500 Zeichen erforderlich.",
         "Projekttitel: Text mit höchstens 500 Zeichen erforderlich."},
        {"a note after the label is left off", "peakTargetKw: gültige Zahl von 0 bis 1.000.000 erforderlich.",
         "Ziel Netzbezug kW: gültige Zahl von 0 bis 1.000.000 erforderlich."},
        {"a unit after the label is left off", "u0: gültige Zahl von 1 bis 100 erforderlich.",
         "Faiman u0: gültige Zahl von 1 bis 100 erforderlich."},
        {"a label with a colon", "thermalSource: Text mit höchstens 2.000 Zeichen erforderlich.",
         "Temperaturparameter: Quelle: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"a sentence with its own label", "Faiman u0: gültige Zahl von 1 bis 100 erforderlich.",
         "Faiman u0: gültige Zahl von 1 bis 100 erforderlich."},
        {"a key only in the middle", "Wert title: ungültig.", "Wert title: ungültig."},
        {"a longer key that starts alike", "u0max: gültige Zahl von 1 bis 2 erforderlich.",
         "u0max: gültige Zahl von 1 bis 2 erforderlich."},
        {"no colon after the key", "title fehlt.", "title fehlt."},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(labelledRefusal(c.sentence, labels), c.shown) << c.name;
}

TEST(FieldRefusal, LabelsAsASentenceNamesThem) {
    EXPECT_EQ(refusalLabel("Faiman u0 (W/m²K)"), "Faiman u0");
    EXPECT_EQ(refusalLabel("Dachneigung"), "Dachneigung");
    EXPECT_EQ(refusalLabel(" Ladeleistung (kW) "), "Ladeleistung");
    // A label that is nothing but parentheses keeps them.
    EXPECT_EQ(refusalLabel("(kWh)"), "(kWh)");
}

}  // namespace
}  // namespace vantero
