/*
 * Gives the GGV card tolerant reads of the section's JSON, lookups of a unit by id, and setters
 * for its widgets. The readers turn a value of the wrong type into false, an empty text or null,
 * so rendering needs no type tests of its own. The widget setters change a control only when it
 * differs and block its signals meanwhile, which keeps rendering from looking like user input.
 */
#pragma once
// Small helpers and texts shared by the two halves of the GGV card: the
// card itself (ggv_form.cpp) and its per-meter unit cards (ggv_unit_cards.cpp).
#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <QString>
#include <string>

#include "document/json.hpp"
#include "forms/field_spec.hpp"

namespace vantero::ggv_parts {

inline QString qt(const std::string& text) { return QString::fromStdString(text); }

// Only a JSON true counts; a missing value, the number 1 or the text "true" reads as false.
inline bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// A number is not converted: an id stored as 5 reads as an empty text and does not match "5".
inline std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Whether the section's check walks its units.
inline bool checksUnits(const Json& section) {
    return isTrue(jsonAt(section, "enabled")) && textIs(jsonAt(section, "inputMode"), "units");
}

inline constexpr const char* kModeNote =
    "Beide Eingabewege bleiben erhalten. Im Gebäudemodus alle Verbraucher im Gesamtverbrauch angeben. Bei "
    "Einzelzählern können Wallboxen zusätzlich mit eigenen Ladezeiten erfasst werden. Bei fehlenden Einzelwerten "
    "genügt eine gekennzeichnete Schätzung.";
inline constexpr const char* kCostNote =
    "Preis- und Kostenbasis wie im Projekt. Fehlende Tarif- oder Messkostenangaben lassen die Energieplanung zu; "
    "Betreiberwirtschaftlichkeit bleibt dann offen. Bereits kalkulierte Kosten nicht erneut eintragen.";
inline constexpr const char* kVehicleNote =
    "Anwesenheit und Abfahrtsziel werden in 15 Minuten gerechnet. Für die Ladeplanung wird zunächst ein gleicher "
    "PV-Anteil je Teilnehmer angenommen; die anschließende Zuteilung verwendet den gewählten GGV-Schlüssel.";
inline constexpr const char* kWallboxNote =
    "Mehrere Autos am selben Zähler: gemeinsame Fahrleistung und durchschnittlichen Verbrauch angeben. Zeitfenster "
    "ist eine Annahme, keine Ladesteuerung.";

// The unit with that id, or null.
inline Json* unitById(Json& section, const std::string& id) {
    // Indexing a mutable section adds a null entry when units is missing, so this is meant for a
    // section being edited; findUnit reads without changing it.
    Json& units = section["units"];
    if (!units.is_array()) return nullptr;
    for (Json& unit : units) {
        if (textOf(jsonAt(unit, "id")) == id) return &unit;
    }
    return nullptr;
}

inline const Json* findUnit(const Json& section, const std::string& id) {
    const Json& units = jsonAt(section, "units");
    if (!units.is_array()) return nullptr;
    for (const Json& unit : units) {
        if (textOf(jsonAt(unit, "id")) == id) return &unit;
    }
    return nullptr;
}

// homeShare is a fraction, so 0.8 stands for 80 %. The mode must be one of the keys in kEvModes,
// or the drop-down finds no entry for it.
inline Json defaultUnitEv() {
    Json ev = Json::object();
    ev["enabled"] = true;
    ev["kmPerYear"] = 12000;
    ev["kwhPer100km"] = 18;
    ev["homeShare"] = 0.8;
    ev["mode"] = "daytime";
    return ev;
}

// The label is shown and the key is kept as item data, which selectChoice searches.
inline QComboBox* makeChoice(const FieldOptions& options, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (const auto& [key, label] : options) combo->addItem(qt(label), qt(key));
    return combo;
}

inline void selectChoice(QComboBox* combo, const Json& value) {
    // An unknown or missing key usually gives -1, and setting that index leaves the box without a
    // selection instead of showing a wrong one.
    const int index = combo->findData(qt(textOf(value)));
    if (combo->currentIndex() != index) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
    }
}

inline void setChecked(QAbstractButton* button, bool on) {
    if (button->isChecked() != on) {
        const QSignalBlocker blocker(button);
        button->setChecked(on);
    }
}

// The first text of each pair is the stored key, the second only its label; changing a key would
// orphan values already stored.
inline const FieldOptions kEvModes = {{"daytime", "Tagsüber (10 bis 16 Uhr)"},
                               {"evening", "Abends (18 bis 24 Uhr)"},
                               {"mixed", "Werktags abends, sonst tagsüber"}};


}  // namespace vantero::ggv_parts
