// Refusals at a field name the field's label, never the JSON key that the
// record validators use.
#include <cmath>
#include <gtest/gtest.h>

#include "forms/field_refusal.hpp"
#include "forms/form_field_definitions.hpp"

namespace vantero {
namespace {

// A key is replaced when it opens the sentence and a colon follows directly. It may be the whole
// path or the path's last step, so "title:" and "meta.title:" both become "Projekttitel:".
TEST(FieldRefusal, TheKeyAtTheStartBecomesTheLabel) {
    // Two labels end in parentheses and one contains a colon. The first kind loses its ending in
    // the sentence, the other is used whole.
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
    // The later rows guard against replacing too much: "u0max" begins with the key "u0" but is
    // another key, and "title fehlt." has no colon, so both stay as they are.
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

// Parentheses at the end and blanks around the label are removed, so " Ladeleistung (kW) " gives
// "Ladeleistung". The result is also what a sentence is matched against when its bounds are
// converted.
TEST(FieldRefusal, LabelsAsASentenceNamesThem) {
    EXPECT_EQ(refusalLabel("Faiman u0 (W/m²K)"), "Faiman u0");
    EXPECT_EQ(refusalLabel("Dachneigung"), "Dachneigung");
    EXPECT_EQ(refusalLabel(" Ladeleistung (kW) "), "Ladeleistung");
    // A label that is nothing but parentheses keeps them.
    EXPECT_EQ(refusalLabel("(kWh)"), "(kWh)");
}

// A range refusal shown at a field speaks in the unit the field is typed in.
TEST(FieldRefusal, RangeBoundsAreInTheFieldsShownUnit) {
    // Bounds are read as German numbers, multiplied by the field's scale and written back. Percent
    // turns 0,4 into 40 and 1.000 into 100.000; the per mille type turns 0,0005 into 0,5. A
    // negative result gets the typographic minus sign, though the sentence came with a hyphen.
    struct Case {
        const char* name;
        // The type supplies the scale through formFieldShownScale. A plain number field leaves the
        // sentence as it is.
        FormFieldType type;
        // The sentence has to begin with this label, without its unit, before its bounds are
        // converted; otherwise the written value decides.
        std::string label;
        std::string sentence;
        std::string shown;
        // The stored value that was refused, before scaling. NaN stands for not given and lets
        // most rows leave it out. It matters when the sentence uses a name other than the label:
        // 0.3 lies outside 0,5 to 1, so the sentence must be about this field and becomes 50 to
        // 100. 0.9 lies inside 0,1 to 10.000, so that sentence concerns something else and stays.
        double written = std::nan("");
    } cases[] = {
        {"percent", FormFieldType::Pct, "Pauschale Systemverluste",
         "Pauschale Systemverluste: gültige Zahl von 0 bis 0,4 erforderlich.",
         "Pauschale Systemverluste: gültige Zahl von 0 bis 40 erforderlich."},
        {"percent with the unit in the label", FormFieldType::Pct, "Jährliche Moduldegradation (%/a)",
         "Jährliche Moduldegradation: gültige Zahl von 0 bis 0,03 erforderlich.",
         "Jährliche Moduldegradation: gültige Zahl von 0 bis 3 erforderlich."},
        {"percent keeps the decimals below one percent", FormFieldType::Pct, "Anteil",
         "Anteil: gültige Zahl von 0,001 bis 1 erforderlich.", "Anteil: gültige Zahl von 0,1 bis 100 erforderlich."},
        {"percent below zero and grouped", FormFieldType::Pct, "Zins",
         "Zins: gültige Zahl von -0,5 bis 1.000 erforderlich.", "Zins: gültige Zahl von −50 bis 100.000 erforderlich."},
        {"per mille", FormFieldType::Scaled, "Faktor", "Faktor: gültige Zahl von 0,0005 bis 0,4 erforderlich.",
         "Faktor: gültige Zahl von 0,5 bis 400 erforderlich."},
        {"a way out after the sentence stays", FormFieldType::Pct, "Pauschale Systemverluste",
         "Pauschale Systemverluste: gültige Zahl von 0 bis 0,4 erforderlich. Unter Anlage & Verbrauch ändern.",
         "Pauschale Systemverluste: gültige Zahl von 0 bis 40 erforderlich. Unter Anlage & Verbrauch ändern."},
        {"a plain number field is unchanged", FormFieldType::Number, "Jahresverbrauch",
         "Jahresverbrauch: gültige Zahl von 0 bis 0,4 erforderlich.",
         "Jahresverbrauch: gültige Zahl von 0 bis 0,4 erforderlich."},
        {"another field's sentence is unchanged", FormFieldType::Pct, "Kalkulationszins",
         "Pauschale Systemverluste: gültige Zahl von 0 bis 0,4 erforderlich.",
         "Pauschale Systemverluste: gültige Zahl von 0 bis 0,4 erforderlich."},
        {"another rule of the field is unchanged", FormFieldType::Pct, "Kreditanteil",
         "Kreditanteil: Zahl erforderlich.", "Kreditanteil: Zahl erforderlich."},
        {"the rule's own name, bounds that refuse the value", FormFieldType::Pct, "Zyklenwirkungsgrad (%)",
         "Speicherwirkungsgrad: gültige Zahl von 0,5 bis 1 erforderlich.",
         "Speicherwirkungsgrad: gültige Zahl von 50 bis 100 erforderlich.", 0.3},
        {"another name, bounds that take the value", FormFieldType::Pct, "Zyklenwirkungsgrad (%)",
         "Speichergröße: gültige Zahl von 0,1 bis 10.000 erforderlich.",
         "Speichergröße: gültige Zahl von 0,1 bis 10.000 erforderlich.", 0.9},
        {"bounds that are no numbers are unchanged", FormFieldType::Pct, "Kreditanteil",
         "Kreditanteil: gültige Zahl von a bis b erforderlich.",
         "Kreditanteil: gültige Zahl von a bis b erforderlich."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalInShownScale(c.sentence, {c.label}, formFieldShownScale(c.type), c.written), c.shown)
            << c.name;
}

}  // namespace
}  // namespace vantero
