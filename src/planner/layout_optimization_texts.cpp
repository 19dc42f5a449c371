/*
 * Turns the JSON answer of the layout search into the German texts of the dialog. layoutChoiceCard
 * assembles one card from top to bottom and leaves out lines for which the choice holds no data,
 * while the headline and the closing note are single texts. Nothing is stored between calls; each
 * text depends only on the arguments.
 */
#include "planner/layout_optimization_texts.hpp"

#include "document/german_number.hpp"
#include "reports/layout_pages.hpp"

namespace vantero {

namespace {

std::string german(const Json& value, int decimals) { return formatGermanNumber(value, decimals); }

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Missing numbers count as 0; a difference shows its own sign only.
std::string difference(const Json& choice, const Json& baseline, const char* key, int decimals) {
    // 9.5 kWp against a baseline of 12 gives -2.5. If the baseline lacks the value, the whole 9.5
    // appears as the difference.
    return formatGermanNumber(readNumber(jsonAt(choice, key)) - readNumber(jsonAt(baseline, key)), decimals);
}

std::string roofLine(const Json& roof) {
    // Paired tables face two ways but the roof carries one azimuth, so the text adds that the
    // other side lies opposite.
    const bool paired = textIs(jsonAt(roof, "mounting"), "eastWest");
    // The brackets around each choice between two texts are needed, because + binds more tightly
    // than the conditional operator. An orientation other than portrait, even a missing one, reads
    // as "Querformat".
    return textOf(jsonAt(roof, "name")) + ": " + (paired ? "Paarweise" : "Einseitig") + " · " +
           textOf(jsonAt(roof, "directions")) + " (" + german(jsonAt(roof, "azimuth"), 1) + "°" +
           (paired ? " / gegenüberliegend" : "") + ") · " + german(jsonAt(roof, "tilt"), 0) + "° Modulneigung · " +
           german(jsonAt(roof, "rowGap"), 2) + " m Abstand · " +
           (textIs(jsonAt(roof, "orientation"), "portrait") ? "Hochformat" : "Querformat");
}

}  // namespace

std::string layoutSearchHeadline(const Json& result) {
    return german(jsonAt(result, "tested"), 0) +
           " Varianten verglichen. Bestwerte innerhalb der geprüften Winkel und Raster; identische Empfehlungen sind "
           "möglich. kWp beschreibt die installierte Leistung, kWh/Jahr den modellierten Jahresertrag.";
}

LayoutChoiceCard layoutChoiceCard(const Json& choice, const Json& baseline, bool ground) {
    LayoutChoiceCard card;
    card.goal = textOf(jsonAt(choice, "goal"));
    card.detail = textOf(jsonAt(choice, "detail"));
    card.lines.push_back("Elektrische Prüfung: " + textOf(jsonAt(choice, "electricalStatus")) + " · " +
                         textOf(jsonAt(choice, "electricalReason")));
    const Json& roof = jsonAt(choice, "roof");
    // Without a roof object both the roof line and the table line are left out.
    if (roof.is_object()) {
        card.lines.push_back(roofLine(roof));
        if (isPresent(roof, "table")) card.lines.push_back(describeMountingTable(roof));
    }
    // Taken just before the total line is added, because the number of lines above it varies: 1
    // with the electrical check alone, 2 with a roof, 3 with a roof and a table.
    card.totalLine = card.lines.size();
    card.lines.push_back("Gesamtanlage: " + german(jsonAt(choice, "count"), 0) + " Module · " +
                         german(jsonAt(choice, "kwp"), 2) + " kWp · " +
                         (ground ? german(jsonAt(choice, "tables"), 0) + " Tische"
                                 : german(jsonAt(choice, "rows"), 0) + " Reihen") +
                         " · " + german(jsonAt(choice, "pv"), 0) + " kWh/Jahr");
    // This one flag governs the cost line, the cost differences and the button label, so the label
    // promises to adopt costs exactly when the card shows them.
    const bool withCost = isPresent(choice, "cost");
    if (withCost) {
        std::string line = "PV-Kosten " + german(jsonAt(choice, "cost"), 0) + " € · Kapitalwert " +
                           german(jsonAt(choice, "npv"), 0) + " €";
        if (ground) line += " · Gesamtinvestition " + german(jsonAt(choice, "specificCost"), 0) + " €/kWp";
        card.lines.push_back(std::move(line));
    }
    std::string delta = "Zur Ausgangsbelegung: " + difference(choice, baseline, "kwp", 2) + " kWp · " +
                        difference(choice, baseline, "pv", 0) + " kWh/Jahr";
    if (withCost) {
        delta += " · " + difference(choice, baseline, "cost", 0) + " € PV-Kosten · " +
                 difference(choice, baseline, "npv", 0) + " € Kapitalwert";
    }
    card.lines.push_back(std::move(delta));
    const Json& shading = jsonAt(choice, "shadingLoss");
    if (!shading.is_null()) {
        // The loss is a fraction: 0.034 becomes 3.4 percent. A value that is present but no number
        // stays null and is left to the formatter, whereas a null loss drops the line altogether.
        const Json percent = shading.is_number() ? Json(readNumber(shading) * 100.0) : Json();
        card.lines.push_back("Geometrischer Verschattungsverlust " + german(percent, 1) +
                             " % vor AC-Begrenzung · Wechselrichterbegrenzung " + german(jsonAt(choice, "clipping"), 0) +
                             " kWh/Jahr");
    }
    card.adoptLabel = withCost ? "Belegung und PV-Kosten übernehmen" : "Belegung übernehmen";
    return card;
}

std::string layoutSearchClosingNote(bool ground, bool economicsOn) {
    // The sentence is built in pieces: neither this part nor the two alternatives below end with a
    // full stop, which comes with the next fixed text. Changing one piece means reading both
    // resulting sentences again.
    std::string note = "Übernehmen ersetzt die Belegung";
    note += economicsOn ? " und PV-Investition"
                        : "; die bisherigen Kosten bleiben zunächst stehen und müssen zur neuen Belegung aktualisiert "
                          "werden";
    note += ". Angebotspositionen werden entkoppelt. ";
    note += ground ? "Als neue Variante speichern erhält die Ausgangsplanung. Die 3D-Verschattung wird übernommen. "
                     "Tischgeometrie, Gründung, Statik und Verschaltung anhand des Montagesystems prüfen."
                   : "Bei Flachdachoptimierung wird die geometrische Verschattung übernommen. Zulässige Winkel, "
                     "Ballastierung, Statik und Verschaltung anhand des gewählten Montagesystems prüfen.";
    note += " Verschattung bleibt eine geometrische Näherung ohne elektrische Teilverschattung.";
    // Ground projects are left out because their request carries separate table costs for
    // one-sided and east/west mounting; rooftops have one module cost for both.
    if (!ground && economicsOn) {
        note += "\nDer Kostenansatz gilt gleichermaßen für alle Montagearten. Unterschiedliche Material- und "
                "Montagepreise gegebenenfalls in getrennten Vergleichen prüfen.";
    }
    return note;
}

}  // namespace vantero
