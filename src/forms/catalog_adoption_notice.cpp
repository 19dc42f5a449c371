/*
 * Compares the records before and after a catalog adoption and puts the differences into German
 * sentences. catalogAdoptionSideChanges() goes through battery, costs, system and dropped entries
 * in a fixed order and collects one text for each difference it reports; the helpers turn single
 * values into words or a dash. catalogAdoptionNotice() appends these texts to the fixed opening.
 * Both functions only read the two records.
 */
#include "forms/catalog_adoption_notice.hpp"

#include <cmath>

#include "document/figure_text.hpp"

namespace vantero {

namespace {

// A missing flag or one that is not a boolean counts as off.
bool adoptionFlag(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Whole euros without cents, as typed; cents where there are some.
std::string adoptionEuro(const Json& value) {
    if (!value.is_number()) return "–";
    const double euros = value.get<double>();
    // 1200 equals its floor and is shown in whole euros; 1200.5 has the floor 1200 and is shown
    // with cents.
    return figureWithUnit(value, std::floor(euros) == euros ? Figure::EuroWhole : Figure::Euro);
}

std::string adoptionFigure(const Json& value, Figure kind) {
    return value.is_number() ? figureWithUnit(value, kind) : std::string("–");
}

std::string adoptionCoupling(const Json& value) {
    if (textIs(value, "ac")) return "AC";
    if (textIs(value, "dc")) return "DC";
    return "–";
}

std::string adoptionPhases(const Json& value) {
    if (numberIs(value, 1)) return "Einphasig";
    if (numberIs(value, 3)) return "Dreiphasig";
    return "–";
}

// Tells only of an entry that was there and is now null; one replaced by another value does not
// count as dropped.
bool droppedByAdoption(const Json& before, const Json& after, const char* key) {
    return !jsonAt(before, key).is_null() && jsonAt(after, key).is_null();
}

}  // namespace

std::vector<std::string> catalogAdoptionSideChanges(const Json& before, const Json& after) {
    std::vector<std::string> said;
    const Json& wasBattery = jsonAt(before, "battery");
    const Json& battery = jsonAt(after, "battery");
    const bool wasOn = adoptionFlag(jsonAt(wasBattery, "enabled"));
    const bool on = adoptionFlag(jsonAt(battery, "enabled"));
    if (wasOn && !on) said.emplace_back("Batteriespeicher ausgeschaltet: das Angebot hat keine Speicherposition.");
    if (!wasOn && on) said.emplace_back("Batteriespeicher eingeschaltet: das Angebot hat eine Speicherposition.");
    const auto number = [&](const char* key, const char* label, Figure kind) {
        const Json& was = jsonAt(wasBattery, key);
        const Json& now = jsonAt(battery, key);
        // The second test compares by value, so 10 and 10.0 are no change even if jsonEquals
        // should tell them apart. When one side is not a number, the change is reported with a
        // dash for that side.
        if (jsonEquals(was, now) || (was.is_number() && now.is_number() && readNumber(was) == readNumber(now))) return;
        said.push_back(std::string(label) + " " + adoptionFigure(was, kind) + " → " + adoptionFigure(now, kind));
    };
    number("usableKwh", "Nutzbare Kapazität", Figure::CapacityKwh);
    number("powerKw", "Lade-/Entladeleistung", Figure::PowerKw);
    if (!jsonEquals(jsonAt(wasBattery, "coupling"), jsonAt(battery, "coupling"))) {
        said.push_back("Speicheranbindung " + adoptionCoupling(jsonAt(wasBattery, "coupling")) + " → " +
                       adoptionCoupling(jsonAt(battery, "coupling")));
    }

    // A cost the offer holds no position for ends at 0 €: the typed price goes.
    const Json& wasEconomics = jsonAt(before, "economics");
    const Json& economics = jsonAt(after, "economics");
    for (const auto& [key, label] : {std::pair{"investBattery", "Speicherpreis"},
                                     std::pair{"investOther", "Sonstige Anlagenkosten"}}) {
        const Json& was = jsonAt(wasEconomics, key);
        const Json& now = jsonAt(economics, key);
        // From 5000 to 0 is reported, from 5000 to 4000 is not. A missing old price reads as 0 and
        // is passed over, and the new one must be a real number, so a null there is not taken for
        // 0 €.
        if (readNumber(was, 0) > 0 && now.is_number() && readNumber(now) == 0) {
            said.push_back(std::string(label) + " " + adoptionEuro(was) + " → " + adoptionEuro(now));
        }
    }

    const Json& wasSystem = jsonAt(before, "system");
    const Json& system = jsonAt(after, "system");
    if (!jsonEquals(jsonAt(wasSystem, "inverterKw"), jsonAt(system, "inverterKw"))) {
        said.push_back("Wechselrichterleistung AC " + adoptionFigure(jsonAt(wasSystem, "inverterKw"), Figure::PowerKw) +
                       " → " + adoptionFigure(jsonAt(system, "inverterKw"), Figure::PowerKw));
    }
    if (!jsonEquals(jsonAt(wasSystem, "phases"), jsonAt(system, "phases"))) {
        said.push_back("Netzanschluss " + adoptionPhases(jsonAt(wasSystem, "phases")) + " → " +
                       adoptionPhases(jsonAt(system, "phases")));
    }
    if (droppedByAdoption(before, after, "integratedStorage")) {
        said.emplace_back("Bestätigter integrierter Speicher entfernt: das Angebot hat kein All-in-One-Gerät.");
    }
    // Both entries share one sentence, so losing the two together is said once.
    if (droppedByAdoption(before, after, "batterySelection") || droppedByAdoption(before, after, "compatibilityStatus")) {
        said.emplace_back("Speicherauswahl und Kompatibilitätsprüfung entfernt.");
    }
    // Anything but an object afterwards counts as removed; a proposal replaced by another object
    // is not mentioned.
    if (jsonAt(before, "electrical").is_object() && !jsonAt(after, "electrical").is_object()) {
        said.emplace_back("Übernommener Verschaltungsvorschlag entfernt.");
    }
    return said;
}

std::string catalogAdoptionNotice(const Json& before, const Json& after) {
    std::string text = kCostsAdopted;
    for (std::string& sentence : catalogAdoptionSideChanges(before, after)) {
        // The texts with an arrow come without a full stop and get one here, while whole sentences
        // already end with theirs. An empty text is treated as ended, because back() must not be
        // called on an empty string.
        const char last = sentence.empty() ? '.' : sentence.back();
        text += " " + sentence + (last == '.' || last == ':' ? "" : ".");
    }
    return text;
}

}  // namespace vantero
