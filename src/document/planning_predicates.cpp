/*
 * Answers small questions about the project JSON: which notes a plug-in balcony plant gets, and
 * which values of a roof still lack confirmation. Everything is derived from the arguments on each
 * call and no state is kept. The storage note has its own function, which the full list calls too,
 * so both carry one wording. The two roof functions share the exception for plain east-west
 * racking, and the item list relies on the azimuth test for its first entry.
 */
#include "document/planning_predicates.hpp"

#include "document/roof_review.hpp"

namespace vantero {

namespace {

// Only a stored boolean true counts; a number or a text such as "true" reads as not confirmed.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// East-west racking without a pair azimuth takes its direction and tilt
// from the rack, so there is nothing to confirm.
bool isPlainEastWest(const Json& roof) {
    return textIs(jsonAt(roof, "mounting"), "eastWest") && jsonAt(roof, "pairAzimuth").is_null();
}

}  // namespace

std::vector<std::string> balconyPlantNotes(const Json& project) {
    std::vector<std::string> notes;
    const Json& system = jsonAt(project, "system");
    if (!textIs(jsonAt(system, "installationType"), "balcony")) return notes;
    double kwp = 0;
    const Json& surfaces = jsonAt(system, "surfaces");
    // Summed over all surfaces because the limit holds for the devices together: three surfaces of
    // 0.8 kWp give 2.4 and exceed the 2.0 below.
    if (surfaces.is_array()) {
        for (const Json& surface : surfaces) kwp += readNumber(jsonAt(surface, "kwp"));
    }
    const double maxKva = readNumber(jsonAt(system, "maxInverterKva"));
    const double inverterKw = readNumber(jsonAt(system, "inverterKw"));
    notes.emplace_back(
        "EEG-Sonderregeln für Steckersolar: insgesamt höchstens 2.000 Wp und 800 VA hinter derselben "
        "Entnahmestelle, unentgeltliche Abnahme und Registrierung im Marktstammdatenregister. Die Grenze gilt für "
        "alle Geräte zusammen, nicht je Phase.");
    // The comparisons are strict, so exactly 2.0 kWp or 0.8 kVA raises no note. One exceeded value
    // is enough.
    if (kwp > 2.0 || maxKva > 0.8 || inverterKw > 0.8) {
        notes.emplace_back(
            "Die eingegebenen Leistungen liegen außerhalb der Steckersolar-Sonderregeln. Regulären Netzanschluss "
            "und Anmeldung prüfen.");
    }
    // Written as a negation so that NaN lands here too, along with zero and negative values.
    if (!(maxKva > 0)) {
        notes.emplace_back(
            "Maximale wählbare Scheinleistung aller Wechselrichter fehlt. Eine bloße Drosselung auf 800 W belegt "
            "die 800-VA-Eigenschaft nicht.");
    }
    if (textIs(jsonAt(system, "balconyConnection"), "household") && kwp > 0.96) {
        notes.emplace_back(
            "Mehr als 960 Wp: Die aktuelle Steckersolar-Produktnorm sieht diese Modulleistung nicht für den "
            "Haushaltsstecker vor.");
    }
    notes.emplace_back(
        "Haushaltsstecker nach DIN VDE V 0126-95: zusätzliche Schutzmaßnahmen am kompletten Gerät und höchstens "
        "960 Wp; spezieller Energiestecker bis 2.000 Wp. Anschlussart und vollständiges System separat prüfen "
        "(Stand 01.10.2026).");
    if (std::string storage = balconyStorageNote(project); !storage.empty()) notes.push_back(std::move(storage));
    return notes;
}

std::string balconyStorageNote(const Json& project) {
    if (!textIs(jsonAt(jsonAt(project, "system"), "installationType"), "balcony") ||
        !isTrue(jsonAt(jsonAt(project, "battery"), "enabled"))) {
        return {};
    }
    return "Ein Speicher ist keine automatische Steckersolar-Freigabe. Netzanschluss, Registrierung und "
           "Herstellerfreigabe des Gesamtsystems prüfen.";
}

bool isRoofAzimuthConfirmed(const Json& roof) {
    // A reported edge deviation outranks everything below: even azimuthConfirmed true or plain
    // east-west racking then counts as unconfirmed.
    if (edgeAzimuthDeviation(roof).has_value()) return false;
    if (isPlainEastWest(roof)) return true;
    const Json& confirmed = jsonAt(roof, "azimuthConfirmed");
    // Without an explicit answer, a direction entered by hand counts as confirmed. A stored false
    // wins over the manual source.
    if (confirmed.is_null()) return textIs(jsonAt(roof, "azimuthSource"), "manual");
    return isTrue(confirmed);
}

std::vector<std::string> unconfirmedRoofItems(const Json& roof) {
    std::vector<std::string> items;
    if (!isRoofAzimuthConfirmed(roof)) items.emplace_back("Ausrichtung");
    if (!isPlainEastWest(roof) && !isTrue(jsonAt(roof, "tiltConfirmed"))) items.emplace_back("Neigung");
    // The height is asked only of a record with dormerKind; other roofs never list it.
    if (isPresent(roof, "dormerKind") && !isTrue(jsonAt(roof, "heightConfirmed"))) items.emplace_back("Gaubenhöhe");
    return items;
}

}  // namespace vantero
