// The label table of the document's fields and the lookup the rule helpers
// use to name a field in a refusal. Labels follow the screens: the form
// definitions (assets/form_fields.json) and the editors' own field lists,
// without a trailing unit.
#include "document/field_labels.hpp"

#include <unordered_map>
#include <vector>

namespace vantero {

namespace {

// One row of the two tables below. Both pointers refer to string literals, which live as long as
// the program. The index keeps views of them and the lookups hand such views out, so a row must
// not point at a temporary string.
struct LabelEntry {
    const char* path;  // a dotted path tail or a bare key
    const char* label;
};

// Paths that the form definitions label; a test holds them to the asset.
constexpr LabelEntry kFormFieldLabels[] = {
    {"meta.title", "Projekttitel"},
    {"meta.customerName", "Kunde"},
    {"meta.customerStreet", "Straße und Hausnummer"},
    {"meta.customerCity", "PLZ und Ort"},
    {"meta.projectNo", "Projektnummer"},
    {"meta.date", "Berichtsdatum"},
    {"location.city", "Ort"},
    {"location.lat", "Breitengrad"},
    {"location.lon", "Längengrad"},
    {"system.installationType", "Anlagenart"},
    {"system.phases", "Netzanschluss"},
    {"system.balconyConnection", "Anschlussart"},
    {"system.maxInverterKva", "Maximale Geräte-Scheinleistung"},
    {"system.moduleCount", "Modulanzahl"},
    {"system.modulePowerWp", "Modulleistung"},
    {"system.inverterKw", "Wechselrichterleistung AC"},
    {"system.commissioningDate", "Inbetriebnahme"},
    {"system.losses", "Pauschale Systemverluste"},
    {"system.degradation", "Jährliche Moduldegradation"},
    {"system.specificYieldOverride", "Manueller spezifischer Ertrag"},
    {"system.feedInLimit", "Einspeisung auf 60 % der Modulleistung begrenzen"},
    {"consumption.annualKwh", "Jahresverbrauch"},
    {"consumption.profile", "Lastprofil"},
    {"consumption.heatPump.enabled", "Wärmepumpe berücksichtigen"},
    {"consumption.heatPump.annualKwh", "Strombedarf Wärmepumpe"},
    {"consumption.heatPump.dhwShare", "Anteil Warmwasser"},
    {"consumption.ev.enabled", "E-Auto berücksichtigen"},
    {"consumption.ev.kmPerYear", "Fahrleistung"},
    {"consumption.ev.kwhPer100km", "Verbrauch"},
    {"consumption.ev.homeShare", "Ladeanteil zu Hause"},
    {"consumption.ev.mode", "Ladezeitfenster"},
    {"battery.enabled", "Batteriespeicher einplanen"},
    {"battery.coupling", "Speicheranbindung"},
    {"battery.usableKwh", "Nutzbare Kapazität"},
    {"battery.powerKw", "Lade-/Entladeleistung"},
    {"battery.roundTripEff", "Speicherwirkungsgrad"},
    {"battery.annualDegradation", "Jährliche Speicheralterung"},
    {"economics.invest", "PV-Gesamtpreis"},
    {"economics.investBattery", "Speicherpreis"},
    {"economics.investOther", "Sonstige Anlagenkosten"},
    {"economics.priceBasis", "Preisbasis"},
    {"economics.electricityPrice", "Strompreis"},
    {"economics.opexFixed", "Feste Betriebskosten"},
    {"economics.opexRate", "Betriebskosten in % der Investition"},
    {"economics.unpaidExport", "Unvergütete Überschusseinspeisung"},
    {"economics.fullFeedIn", "Volleinspeisung"},
    {"economics.horizon", "Betrachtungszeitraum"},
    {"economics.co2Factor", "CO₂-Faktor Netzstrom"},
    {"economics.opexInflation", "Jährliche Steigerung der Betriebskosten"},
    {"economics.discountRate", "Kalkulationszins"},
    {"economics.postEegValue", "Erlös nach Ende der Vergütung"},
    {"economics.loanShare", "Kreditanteil"},
    {"economics.loanRate", "Kreditzins"},
    {"economics.loanYears", "Kreditlaufzeit"},
    {"economics.inverterYear", "Wechselrichtertausch im Betriebsjahr"},
    {"economics.inverterCost", "Kosten des Wechselrichtertauschs"},
    {"economics.batteryReplaceYear", "Speichertausch im Betriebsjahr"},
    {"economics.batteryReplaceCost", "Kosten des Speichertauschs"},
    {"economics.manualTariffEnabled", "Einspeisevergütung manuell festlegen"},
    {"economics.feedInTariffManual", "Einspeisevergütung"},
    {"phaseComparison.enabled", "Ein- und dreiphasige Ausführung vergleichen"},
    {"phaseComparison.singlePhaseKw", "AC-Leistung einphasig"},
    {"phaseComparison.singlePhaseInvest", "PV-Investition einphasig"},
    {"phaseComparison.threePhaseKw", "AC-Leistung dreiphasig"},
    {"phaseComparison.threePhaseInvest", "PV-Investition dreiphasig"},
};

// Fields the editors label in code, sections, and keys without a field of
// their own.
constexpr LabelEntry kOtherLabels[] = {
    // sections of the document
    {"meta", "Projektdaten"},
    {"installer", "Firmendaten"},
    {"location", "Standort"},
    {"system", "Anlage"},
    {"consumption", "Verbrauch"},
    {"battery", "Speicher"},
    {"economics", "Wirtschaftlichkeit"},
    {"scenarios", "Szenarien"},
    {"planner", "Belegungsplanung"},
    {"roofs", "Dachflächen"},
    {"surfaces", "Dachflächen"},
    {"obstacles", "Sperrflächen"},
    {"weather", "Wetterdaten"},
    {"ggv", "Gemeinschaftliche Gebäudeversorgung"},
    {"groundSite", "Freiflächen-Nachweise"},
    {"groundPark", "Solarpark"},
    {"electricalDesign", "Elektroplanung"},
    {"electrical", "Stringplanung"},
    {"selected", "Gewählte Auslegung"},
    {"consumption.heatPump", "Wärmepumpe"},
    {"consumption.ev", "E-Auto"},
    {"phaseComparison", "Phasenvergleich"},
    // the company profile
    {"installer.name", "Firmenname"},
    {"installer.contact", "Ansprechpartner"},
    {"installer.phone", "Telefon"},
    {"installer.email", "E-Mail"},
    {"installer.web", "Website"},
    {"installer.street", "Straße und Hausnummer"},
    {"installer.city", "PLZ und Ort"},
    {"installer.logo", "Logo"},
    {"contact", "Ansprechpartner"},
    {"phone", "Telefon"},
    {"email", "E-Mail"},
    {"web", "Website"},
    {"street", "Straße und Hausnummer"},
    // the system
    {"system.albedo", "Albedo"},
    {"system.moduleFactor", "Modulfaktor"},
    // the electrician's plan
    {"gridOperator", "Zuständiger Netzbetreiber"},
    {"tabSource", "TAB / Anschlussvereinbarung"},
    {"tabDate", "Ausgabe / gültiger Stand der TAB"},
    {"connectionKw", "Vereinbarte Bezugsleistung"},
    {"exportKw", "Vereinbarte Einspeiseleistung"},
    {"networkSystem", "Netzsystem"},
    {"meteringReference", "Netzbetreiber-Messkonzept-ID, Ausgabe und Freigabenachweis"},
    {"electricalDesign.cabinet", "Zählerschrank / Hauptverteilung"},
    {"electricalDesign.transformer", "Übergabestation / Trafo / MS-Schaltanlage"},
    {"electricalDesign.protection", "Schutzkonzept / NA-Schutz / Erdung"},
    {"electricalDesign.referencePoint", "Bezugspunkt für Trassenkoordinaten"},
    {"electricalDesign.metering", "Art des Messkonzepts"},
    // the building check and the planner's spacing
    {"browserWorkflow.source", "Quelle der Gebäudezuordnung / Aufmaß"},
    {"browserWorkflow.sourceDate", "Quellenstand"},
    {"browserWorkflow.method", "Grundlage der Dachgrenzen"},
    {"browserWorkflow.notes", "Genauigkeit und offene Punkte"},
    {"planner.margin", "Randabstand"},
    {"planner.gap", "Modulabstand"},
    // the quarter-hour balance
    {"consumption.timeline.enabled", "Durchgängige Viertelstundenbilanz"},
    {"consumption.timeline.thermal.enabled", "Gekoppelte Wärmepumpe und Wasserpuffer"},
    {"findings", "Konkreter Befund am vorhandenen Schrank"},
    {"measures", "Vorgesehene Maßnahmen / Umfang der Arbeiten"},
    {"replacementReason", "Begründung des Austauschs"},
    {"reviewer", "Prüfer"},
    {"cabinetAssessment.reviewer", "Prüfende Elektrofachkraft"},
    {"cabinetAssessment.source", "Prüfprotokoll / Dokumentreferenz"},
    {"cabinetAssessment.date", "Prüfdatum der Zählerschrankbewertung"},
    {"cabinetAssessment.stamp", "Prüfstand der Zählerschrankbewertung"},
    // cables
    {"cables.name", "Leitungsbezeichnung"},
    {"cables.id", "Leitungskennung"},
    {"from", "Leitung von"},
    {"to", "Leitung nach"},
    {"installation", "Leitungstyp, Verlegeart und Korrekturen"},
    {"cables.source", "Hersteller / Tabelle / Prüfquelle"},
    {"section", "Querschnitt"},
    {"length", "Einfache Länge ohne Zuschlag"},
    {"allowance", "Längenzuschlag"},
    {"voltage", "Betriebsspannung"},
    {"current", "Betriebsstrom Ib"},
    {"temperature", "Temperatur"},
    {"cosPhi", "Leistungsfaktor cos φ"},
    {"reactance", "Reaktanz"},
    {"r20OhmKm", "Hersteller R20"},
    {"dropLimit", "Eigene Grenze Spannungsänderung"},
    {"iz", "Korrigierte Strombelastbarkeit Iz"},
    {"in", "Schutzbemessungsstrom In"},
    {"i2", "Auslösestrom I2"},
    {"faultKa", "Kurzschlussstrom"},
    {"tripSeconds", "Abschaltzeit"},
    {"k", "Faktor k"},
    {"installationFactor", "Verlegefaktor"},
    {"parallel", "Parallele Leiter"},
    // the ground park
    {"stationId", "Trafostation"},
    {"acCableId", "AC-Leitung"},
    {"mvCableId", "MS-Leitung"},
    {"counterparty", "Vertragspartner"},
    {"contract.reference", "Vertragsreferenz"},
    {"priceCt", "Vertragspreis"},
    {"afterCt", "Erlös nach Vertragsende"},
    {"feeCt", "Vermarktungsentgelt"},
    {"connectionInvest", "Zusätzliche Anschlusskosten"},
    {"leaseAnnual", "Zusätzliche Pacht im 1. Jahr"},
    {"careAnnual", "Zusätzliche Pflege im 1. Jahr"},
    {"marketingAnnual", "Zusätzliches fixes Vermarktungsentgelt"},
    {"decommissioning", "Rückbau am Ende"},
    {"importPriceCt", "Bezugsstrom für Parkverluste"},
    {"pricesCt", "Stündlicher Marktpreis"},
    {"exportLimitsKw", "Stündliche Einspeisegrenze"},
    {"chargeBelowCt", "Laden unter"},
    {"dischargeAboveCt", "Entladen über"},
    {"storage.usableKwh", "Nutzbare Kapazität"},
    {"storage.powerKw", "Lade-/Entladeleistung"},
    {"storage.roundTripEff", "Zyklenwirkungsgrad"},
    {"storage.annualDegradation", "Jährliche Speicheralterung"},
    {"use", "Landwirtschaftliche Nutzung / Kultur"},
    {"agri.reference", "Nutzungsplan / Quelle / Stand"},
    {"pathReference", "Nachweis freier Fahrwege und Wendebereiche"},
    {"restrictions", "Nutzungseinschränkungen"},
    {"clearanceM", "Erforderliche Durchfahrtshöhe"},
    {"rowGapM", "Mindestabstand zwischen Tischreihen"},
    {"sideGapM", "Mindestabstand seitlich zwischen Tischen"},
    // network studies
    {"kv", "Nennspannung"},
    {"rOhm", "Resistanz R"},
    {"xOhm", "Reaktanz X"},
    {"pKw", "Wirkleistung P"},
    {"qKvar", "Blindleistung Q"},
    // weather
    {"provider", "Anbieter"},
    {"sourceUrl", "Quelladresse"},
    {"fetchedAt", "Abrufzeit"},
    {"rawSha256", "Quellprüfsumme"},
    {"radiationDatabase", "Strahlungsdatenbank"},
    {"meteoDatabase", "Meteorologische Datenbank"},
    {"ghi", "Globalstrahlung"},
    {"dni", "Direktnormalstrahlung"},
    {"dhi", "Diffusstrahlung"},
    {"wind", "Windgeschwindigkeit"},
    // product records
    {"reviewedAt", "Freigabedatum"},
    {"documentVersion", "Datenblattstand"},
    {"release.reviewer", "Prüfer der Freigabe"},
    {"release.reason", "Begründung der Freigabe"},
    {"nominalKwh", "Nennkapazität"},
    {"minVoltage", "Minimale Spannung"},
    {"maxVoltage", "Maximale Spannung"},
    {"maxChargeKw", "Maximale Ladeleistung"},
    {"maxDischargeKw", "Maximale Entladeleistung"},
    {"moduleId", "Modul"},
    {"inverterId", "Wechselrichter"},
    {"batteryId", "Speicher"},
    {"inverterFirmware", "Firmware des Wechselrichters"},
    {"batteryFirmware", "Firmware des Speichers"},
    {"verificationNote", "Prüfvermerk"},
    {"ruleStamp", "Regelstand"},
    // the electrical yield settings
    {"lossSource", "Quelle der Restverluste"},
    {"thermalSource", "Quelle der Temperaturparameter"},
    {"residualLoss", "Weitere DC-Verluste"},
    // studies, timelines, operating rules and device settings
    {"arrival", "Tägliche Ankunft"},
    {"peakTargetKw", "Ziel Netzbezug"},
    {"volumeL", "Netto-Wasservolumen des Puffers"},
    {"upstreamName", "Vorgeordnetes Gerät / Einstellung"},
    {"replacementCost", "Tauschkosten"},
    {"mvEuroM", "MS-Leitungskosten"},
    {"minString", "Mindestlänge je String"},
    {"minModules", "Mindestanzahl Module"},
    {"minAutarkyPercent", "Minimale Eigenversorgung"},
    {"maximumC", "PV-Solltemperatur höchstens"},
    {"maxDcKw", "Max. nutzbare DC-Leistung"},
    {"maxClippingPercent", "Maximaler AC-Begrenzungsverlust"},
    {"maxAcKw", "Maximale AC-Leistung"},
    {"budget", "Maximale Gesamtinvestition"},
    {"inputs", "Anzahl Stringanschlüsse"},
    {"inputMinV", "MPPT-Eingang mindestens"},
    {"inputIsc", "Max. Kurzschlussstrom je Anschluss"},
    {"heatingLimitC", "Heizgrenztemperatur"},
    {"capacityKwh", "Nutzbare Fahrzeugbatterie"},
    {"betaVoc", "Temperaturkoeffizient Voc"},
    {"betaVmp", "Temperaturkoeffizient Vmp"},
    {"alphaIsc", "Temperaturkoeffizient Isc"},
    {"voc", "Leerlaufspannung Voc"},
    {"vmp", "MPP-Spannung"},
    {"isc", "Kurzschlussstrom Isc"},
    {"annualSpaceKwh", "Jährlicher Raumwärmebedarf"},
    {"accessoryCost", "Zusätzlicher Zubehör-/Montagepreis"},
    {"acKw", "AC-Nennleistung"},
    {"maxStringW", "Zulässige angeschlossene Leistung je String"},
    {"maxString", "Höchstlänge je String"},
    {"inputMaxV", "Eingang / kalte Leerlaufspannung höchstens"},
    {"inputMaxI", "Maximaler Betriebsstrom Eingang"},
    {"inputMaxIsc", "Zulässiger Modul-Kurzschlussstrom"},
    {"inputMaxW", "Zulässige Modulleistung"},
    {"outputMaxV", "Maximale Ausgangsspannung"},
    {"outputMaxI", "Maximaler Ausgangsstrom"},
    {"fixedVoltage", "Feste Stringspannung"},
    {"systemMaxVoltage", "Maximale Systemspannung"},
    {"stringIsc", "Maximaler String-Kurzschlussstrom am WR"},
    {"unitCost", "Zusätzlicher Preis pro Optimierer"},
    {"inverterStamp", "Prüfstand des Wechselrichters"},
    {"batteryAssignment", "DC-Speicher · Zuordnungsnachweis"},
    {"ctData", "Stromwandler"},
    {"drawingNo", "Plannummer"},
    {"earthing", "Erdung / Verriegelung"},
    {"uk", "Kurzschlussspannung uk"},
    {"basis", "Wetterbasis"},
    {"correlationSource", "Beleg für zeitliche Korrelation"},
    {"wp", "Nennleistung"},
    {"width", "Breite"},
    {"power", "Leistung"},
    {"efficiency", "Wirkungsgrad"},
    {"imp", "MPP-Strom"},
    {"feed", "Vergütbare Netzeinspeisung"},
    {"poa", "Einstrahlung in Modulebene"},
    {"field", "Datenblattfeld"},
    {"quote", "Datenblattzitat"},
    {"path", "Dateipfad"},
    {"addedAt", "Hinzugefügt am"},
    {"fileName", "Dateiname"},
    {"version", "Version"},
    {"city", "PLZ und Ort"},
    {"productKey", "Produktschlüssel"},
    {"productId", "Produkt"},
    {"separateConsumer", "Separater Verbraucher"},
    {"otherGenerators", "Weitere Erzeuger oder Anlagen mit anderer Vergütung"},
    {"gridCharging", "Speicher darf Strom aus dem öffentlichen Netz laden"},
    {"storageExport", "Speicher darf in das öffentliche Netz einspeisen"},
    {"fault", "Kurzschluss"},
    {"network", "Netz"},
    {"accessories", "Erforderliches Zubehör / Überwachung"},
    {"batteryStamp", "Prüfstand des Speichers"},
    {"reviewScope", "Prüfumfang"},
    {"zerezId", "ZEREZ-ID"},
    {"usableKwh", "Nutzbare Kapazität"},
    {"moduleCount", "Modulanzahl"},
    {"compatibilitySource", "Kompatibilitätsquelle"},
    {"priceSource", "Preisquelle"},
    {"minimumVersion", "Mindestversion"},
    {"sha256", "Prüfsumme"},
    {"module", "Modul"},
    {"acEuroM", "NS-Leitungskosten"},
    {"trenchEuroM", "Gemeinsame Erdarbeiten"},
    {"capacity", "Nutzkapazität"},
    {"cost", "Vollständige Speicherinvestition"},
    {"status", "Status"},
    {"validityStartDate", "Gültig ab"},
    {"validityEndDate", "Gültig bis"},
    {"downstream", "Nachgeordneter Schutz"},
    {"upstream", "Vorgeordneter Schutz"},
    // exchange records
    {"quoteId", "Angebotskennung"},
    {"offerId", "Angebots-ID"},
    {"offerRevision", "Angebotsstand"},
    {"instanceId", "Installationskennung"},
    {"companyName", "Firmenname"},
    {"customerId", "Kundennummer"},
    {"projectId", "Projektkennung"},
    {"variantId", "Variantenkennung"},
    {"revisionId", "Revisionskennung"},
    {"exportId", "Exportkennung"},
    {"application", "Anwendung"},
    {"edition", "Ausgabe"},
    {"quoteSha256", "Angebot"},
    {"calculationSha256", "Berechnung"},
    {"reportSha256", "Bericht"},
    {"pdfSha256", "PDF"},
    {"technicalSha256", "Technischer Planungsstand"},
    {"costSha256", "Kostenstand"},
    {"number", "Nummer"},
    {"positionId", "Positionskennung"},
    {"articleNumber", "Artikelnummer"},
    // hand-over and aerial records
    {"receivedAt", "Empfangszeit"},
    {"alignmentStamp", "Ausrichtungsstand"},
    {"attribution", "Bildnachweis"},
    // variants
    {"groupId", "Variantengruppe"},
    {"variant.name", "Variantenname"},
    // keys of many records, named after the record's own word
    {"id", "Kennung"},
    {"name", "Name"},
    {"model", "Modell"},
    {"source", "Quelle"},
    {"date", "Datum"},
    {"stamp", "Prüfstand"},
    {"reference", "Nachweis"},
    {"notes", "Notizen"},
    {"unit", "Einheit"},
    {"sku", "Artikelnummer"},
    {"title", "Titel"},
    {"manufacturer", "Hersteller"},
    {"label", "Bezeichnung"},
    {"protection", "Schutz"},
    {"reason", "Begründung"},
};

// Two lookups over the same rows. A bare key such as "voltage" is simply a path of one step, so it
// stands in both maps. A longer row can also be reached by its final step alone: "location.lat" is
// found under "lat" as well.
struct LabelIndex {
    // Path exactly as the table writes it → label. The views are hashed and compared by content,
    // so a tail assembled at run time finds its row.
    std::unordered_map<std::string_view, std::string_view> byPath;
    // Last step → label, empty where the step means more than one field.
    std::unordered_map<std::string_view, std::string_view> byLastStep;
};

// The text after the last dot, or the whole path when it has no dot: "consumption.ev.mode" gives
// "mode", "voltage" gives "voltage". The result is a view into the argument and lives no longer
// than the text behind it.
std::string_view lastPathStep(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

// Enters one row under its full path and under its last step. The two maps treat a repeat
// differently: byPath keeps the first label, byLastStep gives up the step when the labels
// disagree.
void addLabelEntry(LabelIndex& index, const LabelEntry& entry) {
    index.byPath.emplace(entry.path, entry.label);
    const std::string_view step = lastPathStep(entry.path);
    const auto [it, fresh] = index.byLastStep.emplace(step, entry.label);
    // Blanking marks the step as ambiguous instead of letting one row win. "consumption.annualKwh"
    // ("Jahresverbrauch") followed by "consumption.heatPump.annualKwh" ("Strombedarf Wärmepumpe")
    // leaves "annualKwh" empty. A further row cannot revive it, because its label differs from the
    // empty one and blanks it again. Rows that agree, such as "system.moduleCount" and
    // "moduleCount", keep their shared label.
    if (!fresh && it->second != entry.label) it->second = {};
}

// The one index that the lookups share. It is built from both tables on the first call and is only
// read after that.
const LabelIndex& labelIndex() {
    // A function-local static is initialised once, even when several threads arrive together; the
    // others wait until the lambda has returned. Being const afterwards, the maps can be searched
    // from several threads without a lock.
    static const LabelIndex index = [] {
        LabelIndex built;
        // The form rows go in first. Since emplace does not replace an existing key, a path listed
        // in both tables would keep the label of the form.
        for (const LabelEntry& entry : kFormFieldLabels) addLabelEntry(built, entry);
        for (const LabelEntry& entry : kOtherLabels) addLabelEntry(built, entry);
        return built;
    }();
    return index;
}

// True for a step of ASCII digits only, which is how a path writes a position in a list: the "0"
// in "roofs.0.name". Anything else, "-1" or "a1" included, counts as a name.
bool isListStep(std::string_view step) {
    // The loop below would let an empty step through as a number. documentPathText would then pass
    // an empty string to std::stoul, which throws.
    if (step.empty()) return false;
    for (const char c : step) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Splits a path at its dots and drops the list positions, so that one table row serves every
// element of a list: "electricalDesign.cables.3.length" becomes electricalDesign, cables, length.
// The views point into the argument, which must outlive the vector. An empty path yields one empty
// step; the vector is empty only when every step is a number, as in "3" or "3.1".
std::vector<std::string_view> namedSteps(std::string_view path) {
    std::vector<std::string_view> steps;
    std::size_t start = 0;
    // With <= the step after a trailing dot is still visited: for "a." start reaches 2, the size
    // of the path, where substr is allowed and gives an empty step. An empty path enters the loop
    // once for the same reason.
    while (start <= path.size()) {
        const std::size_t dot = path.find('.', start);
        // Without a further dot the length is npos, which substr cuts down to the rest of the
        // path.
        const std::string_view step = path.substr(start, dot == std::string_view::npos ? path.npos : dot - start);
        if (!isListStep(step)) steps.push_back(step);
        // The last step has been handled. Going on would compute npos + 1, which wraps to 0, and
        // the loop would start over at the beginning without end.
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return steps;
}

// A word a key is written as: ASCII letters, digits, "_" and ".", starting
// with a lower-case letter. German labels start upper-case or hold other letters.
bool looksLikeKeyText(std::string_view text) {
    // The empty test must come first, because front() on an empty view is undefined. The first
    // letter does most of the sorting: "Strompreis" is turned away here, "voltage" goes on to the
    // loop.
    if (text.empty() || text.front() < 'a' || text.front() > 'z') return false;
    // Plain ranges keep the answer independent of the locale. A space, a hyphen or a byte of a
    // UTF-8 umlaut falls outside them, so "größe" is not taken for a key although it starts in
    // lower case.
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// Finds the label by trying the whole path first and then ever shorter tails, with the last-step
// map as the final resort. "electricalDesign.cables.2.source" loses its list position, misses as
// "electricalDesign.cables.source" and matches as "cables.source", giving "Hersteller / Tabelle /
// Prüfquelle". An unknown or ambiguous field gives an empty view, and the callers below then show
// the key itself.
std::string_view documentFieldLabel(std::string_view keyOrPath) {
    const LabelIndex& index = labelIndex();
    const std::vector<std::string_view> steps = namedSteps(keyOrPath);
    // A path of list positions alone, such as "4", leaves no steps, and steps.back() further down
    // must not be called on an empty vector.
    if (steps.empty()) return {};
    std::string tail;
    // Steps are dropped from the front, so the most specific row wins. "installer.name" matches in
    // full and gives "Firmenname"; "roofs.0.name" has no row as "roofs.name" and falls through to
    // the general "name" with "Name". Trying short tails first would hide the specific labels.
    for (std::size_t first = 0; first < steps.size(); ++first) {
        tail.clear();
        for (std::size_t s = first; s < steps.size(); ++s) {
            if (!tail.empty()) tail += '.';
            tail += steps[s];
        }
        // The view returned here refers to the table's literal and not to the local tail, so it
        // stays valid after the return.
        if (const auto it = index.byPath.find(tail); it != index.byPath.end()) return it->second;
    }
    // Reached only when no tail has a row of its own. "lat" is then found through "location.lat"
    // as "Breitengrad", while "annualKwh" finds the blanked entry and gives the same empty view as
    // an unknown key.
    const auto it = index.byLastStep.find(steps.back());
    return it == index.byLastStep.end() ? std::string_view() : it->second;
}

namespace {

// Exact lookup in byPath, without shortening and without the last-step map. refusalFieldName needs
// this strictness for the last word of a phrase: the wider search would turn a trailing "profile"
// into "Lastprofil", although that word has no row of its own. An empty view means no such row.
std::string_view bareKeyLabel(std::string_view key) {
    const LabelIndex& index = labelIndex();
    const auto it = index.byPath.find(key);
    return it == index.byPath.end() ? std::string_view() : it->second;
}

}  // namespace

// Takes a key, a finished label, or a phrase that ends in a key, and returns the wording for a
// refusal. "voltage" becomes "Betriebsspannung", "Dach voltage" becomes "Dach Betriebsspannung",
// and "Feste Betriebskosten" comes back unchanged because its last word starts in upper case. The
// result is a string of its own and does not depend on the argument's lifetime.
std::string refusalFieldName(std::string_view labelOrKey) {
    if (looksLikeKeyText(labelOrKey)) {
        const std::string_view label = documentFieldLabel(labelOrKey);
        // A key without a clear label is returned as it came, so the sentence still names a field.
        // Text without spaces that passes the key test ends here and does not reach the phrase
        // handling below.
        return std::string(label.empty() ? labelOrKey : label);
    }
    // Only the last word of a phrase is tried as a key; a key in the middle stays as written.
    const std::size_t space = labelOrKey.rfind(' ');
    if (space != std::string_view::npos) {
        // With a trailing space this view is empty, and the size test below rejects it.
        const std::string_view last = labelOrKey.substr(space + 1);
        // Only a key with an entry of its own: a one-letter symbol after a
        // German word ("Faktor k") is part of the label.
        if (last.size() >= 2 && looksLikeKeyText(last)) {
            const std::string_view label = bareKeyLabel(last);
            // The cut is made after the space, so the leading words and their separator are kept
            // and only the key is exchanged.
            if (!label.empty()) return std::string(labelOrKey.substr(0, space + 1)) + std::string(label);
        }
    }
    // Finished labels arrive here, and so do phrases whose last word is too short, is no key or
    // has no row.
    return std::string(labelOrKey);
}

// Writes a whole path for a reader, step by step, where documentFieldLabel names only its end.
// "roofs.0.name" becomes "Dachflächen › Nr. 1 › Name", and "consumption.heatPump.annualKwh"
// becomes "Verbrauch › Wärmepumpe › Strombedarf Wärmepumpe". An empty path gives an empty text.
std::string documentPathText(std::string_view path) {
    std::string text;
    std::string prefix;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t dot = path.find('.', start);
        const std::string_view step = path.substr(start, dot == std::string_view::npos ? path.npos : dot - start);
        // The separator goes in front of a step once there is text, so neither the start nor the
        // end of the result carries a stray one.
        if (!text.empty()) text += " › ";
        if (isListStep(step)) {
            // Paths count list positions from 0, readers from 1: step "0" is shown as "Nr. 1".
            // isListStep has already ensured that there are digits and nothing else, so std::stoul
            // finds a number to read.
            text += "Nr. " + std::to_string(std::stoul(std::string(step)) + 1);
        } else {
            // The prefix collects the named steps so far, because a step is often clear only with
            // its parents. "enabled" alone is ambiguous, but "battery.enabled" gives
            // "Batteriespeicher einplanen". List positions stay out of it, just as namedSteps
            // would drop them.
            prefix += prefix.empty() ? std::string(step) : "." + std::string(step);
            const std::string_view label = documentFieldLabel(prefix);
            // A step without a label appears under its raw key, so the reader still sees each
            // level of the path.
            text += label.empty() ? std::string(step) : std::string(label);
        }
        // Leaves before dot + 1 can wrap to 0, as in namedSteps; here a further round would also
        // append the same steps to the text again.
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return text;
}

}  // namespace vantero
