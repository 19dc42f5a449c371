/*
 * Turns a finished calculation into the single result record that is handed on. assembleResultMap
 * drives it: small helpers each build one section from the inputs and the first year's totals, and
 * describeCalculationModel documents which models and reference energies were used. Sections that
 * do not apply, such as shading or bifacial gain, are left out rather than set to null. Large
 * parts are moved into the record, not copied, so the order matters: what reads the project or the
 * totals runs before they are moved away.
 */
#include "engine/energy/result_map.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "document/planning_predicates.hpp"
#include "document/schema_version.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "engine/energy/hour_series.hpp"
#include "engine/energy/module_response.hpp"
#include "engine/energy/price_series.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/yield_audit.hpp"
#include "results/park_result_texts.hpp"

namespace vantero {

namespace {

// The texts below are shown with the results and state the assumptions of the calculation. When a
// model changes, its text has to change with it.
constexpr const char* kElectricalPower =
    "Elektrisches Zellnetz / dokumentiertes Eindiodenmodell (De Soto oder PVsyst); geometrische Direktverschattung "
    "je Zelle, parallele Zellpfade und gemeinsame Bypassdioden; Serien-/Parallelsuperposition nach gespeicherter "
    "String-/MPPT-Zuordnung; globale MPP-Suche, Strom-/Spannungsgrenzen, I²R-Leitung, spannungs- und "
    "leistungsabhängiger Wirkungsgrad.";
constexpr const char* kElectricalLossBasis =
    "Der pauschale Anlagenverlust und das bisherige Modulmodell werden durch Zellnetz, Leitungen, Wirkungsgrad und "
    "ausdrücklich erfasste Restverluste ersetzt.";
constexpr const char* kTemperatureBasis =
    "Vor AC-Begrenzung und Speicher; dieselbe elektrische Kennlinie bei konstant 25 °C. Einstrahlungsgewichtete "
    "Zelltemperatur, keine gemessene Temperatur.";
constexpr const char* kModuleCurveBasis =
    "Vergleich mit linearer STC-Skalierung, vor AC-Begrenzung. Ein gemeinsames, auf die geplanten kWp normiertes "
    "Modulprofil. Außerhalb des Profilbereichs wird extrapoliert. Spektral- und Winkelverluste sind nicht "
    "gesondert erfasst.";
constexpr const char* kMarketCommercialModel =
    "8.760 aufeinanderfolgende Stunden in MEZ (UTC+1), ohne Sommerzeit und Schalttag. Preise und Fahrplangrenzen "
    "des Referenzjahrs werden jährlich wiederholt. Keine Viertelstundenabrechnung, Marktprämie oder "
    "Erlösoptimierung. Einspeisung unter der Preisgrenze wird abgeregelt. Speicher lädt ausschließlich aus PV am "
    "Netzanschlusspunkt: bei niedrigen Preisen oder sonst abgeregeltem Überschuss; Entladung oberhalb der "
    "Entladepreisgrenze. Keine gleichzeitige Ladung und Entladung. Wirkungsgrad einschließlich Umrichter und "
    "Speicheranschluss. Anfangsladung null; Restladung wird ins Folgejahr übertragen und am Projektende nicht "
    "vergütet.";
constexpr const char* kFixedPriceCommercialModel =
    "Festpreis für die tatsächlich eingespeiste Energie am Netzanschlusspunkt, volle "
    "Betriebsjahre ab Inbetriebnahme. Danach gilt der ausdrücklich erfasste Folgepreis. Keine zusätzliche "
    "EEG-Vergütung oder pauschale Negativpreisabzüge. Vermarktungsentgelt je eingespeister kWh gilt über den "
    "gesamten Betrachtungszeitraum. Rückbauzahlung am Ende des Betrachtungszeitraums, ohne Restwert.";
constexpr const char* kMetering =
    "Phasensaldierender Zähler: Gleichzeitige Erzeugung und Verbrauch werden über alle drei Phasen verrechnet. Bei "
    "gleicher AC-Leistung, gleichen Kosten und Verlusten ist die Wirtschaftlichkeit ein- und dreiphasig gleich.";
constexpr const char* kConnectionModel =
    "Intervallmodell mit saldierter Eigenverbrauchsregelung. Kurzzeitige Lastspitzen, Regelverzögerungen und "
    "einzelne Phasen werden nicht aufgelöst. Standby-Verbrauch nur bei ausdrücklich aktivierten Geräte- oder "
    "Parkmodellen. Gerade bei Balkonanlagen kann der Eigenverbrauch dadurch höher ausfallen als im realen "
    "Betrieb. Zählersaldierung vor Ort prüfen.";
constexpr const char* kShadingNote =
    "Separates optisches Vergleichsmodell mit pauschalem Modulfaktor. Die dargestellten Vergleichsenergien sind "
    "keine Teilbilanz des elektrischen Zellnetzes. Maßgeblich sind der elektrische Jahresertrag und dessen "
    "Verlustbilanz.";
constexpr const char* kBifacialNote =
    "Separates optisches Vorder-/Rückseiten-Referenzmodell. Der nutzbare elektrische Mehrertrag folgt aus "
    "Zellnetz und tatsächlichen Betriebsgrenzen; diese Vergleichsenergien sind keine elektrische Teilbilanz.";

// Comparing with a JSON true avoids a type check: null, numbers and text are simply unequal.
bool isTrue(const Json& value) { return value == Json(true); }

// a / b, or 0 when b is not above 0: results stay finite for a plant
// without modules or a year without energy.
double ratioOrZero(double a, double b) { return b > 0.0 ? a / b : 0.0; }

// Needs a full year of 8,760 hourly values, because sumMonthly throws for another length.
Json monthlyJson(const std::vector<double>& hourly) {
    const std::array<double, 12> sums = sumMonthly(hourly);
    Json list = Json::array();
    for (double v : sums) list.push_back(v);
    return list;
}

// The order of the tests is the order of precedence: the electrical model replaces the module
// profiles, profiles per surface come before the system-wide one, and the linear approach is left
// when no profile exists.
const char* powerText(const CalculationInputs& in, bool profile, bool ownProfiles) {
    if (in.electricalModel) return kElectricalPower;
    if (profile && ownProfiles) return "Flächenbezogene Modulkennlinien / Faiman / Stundenwetter";
    if (profile && isSapmPowerModel(jsonAt(jsonAt(in.project, "system"), "pvResponse"))) {
        return "Sandia-Modulkennlinie (SAPM) / Faiman / Stundenwetter";
    }
    if (profile) return "Temperaturabhängige Modulleistung / Faiman / Stundenwetter";
    return "Linearer Leistungsansatz mit pauschalem Verlustfaktor";
}

Json connectionRecord(const CalculationInputs& in) {
    Json c = Json::object();
    c["phases"] = jsonAt(jsonAt(in.project, "system"), "phases");
    c["metering"] = kMetering;
    c["model"] = kConnectionModel;
    Json advice = Json::array();
    for (const std::string& note : balconyPlantNotes(in.project)) advice.push_back(note);
    c["advice"] = std::move(advice);
    c["coupling"] = jsonAt(jsonAt(in.project, "battery"), "coupling");
    c["unpaidExport"] = in.unpaidExport;
    return c;
}

// Starts from a copy of the shading model's own record and adds the energy comparison to it. Call
// it only when in.shading is set, since it is dereferenced at once.
Json shadingRecord(const CalculationInputs& in) {
    Json record = *in.shading;
    if (!record.is_object()) record = Json::object();
    if (in.electricalModel) record["diagnosticNote"] = kShadingNote;
    // Without a separate unshaded series the front series stands in for it, so the loss comes out
    // as 0.
    const std::vector<double>& unshaded = in.unshadedSeries ? *in.unshadedSeries : in.frontSeries;
    const double unshadedKwh = sumSeries(unshaded);
    const double shadedKwh = sumSeries(in.frontSeries);
    record["unshadedKwh"] = unshadedKwh;
    record["shadedKwh"] = shadedKwh;
    // The share of the unshaded energy that is lost: 10,000 kWh unshaded and 9,200 kWh shaded give
    // 0.08. A year without energy gives 0 instead of a division by zero.
    record["lossFraction"] = unshadedKwh > 0.0 ? 1.0 - shadedKwh / unshadedKwh : 0.0;
    record["monthlyUnshaded"] = monthlyJson(unshaded);
    record["monthlyShaded"] = monthlyJson(in.frontSeries);
    record["beforeAcClipping"] = true;
    record["yieldOverrideActive"] = readNumber(jsonAt(jsonAt(in.project, "system"), "specificYieldOverride")) > 0.0;
    return record;
}

// Returns nothing unless at least one surface has bifacial switched on, and the caller then leaves
// the section out.
std::optional<Json> bifacialRecord(const CalculationInputs& in) {
    const Json& surfaces = jsonAt(jsonAt(in.project, "system"), "surfaces");
    Json assumptions = Json::array();
    if (surfaces.is_array()) {
        for (const Json& surface : surfaces) {
            const Json& bifacial = jsonAt(surface, "bifacial");
            if (!isTrue(jsonAt(bifacial, "enabled"))) continue;
            Json entry = Json::object();
            entry["name"] = jsonAt(surface, "name");
            assignEntries(entry, bifacial);
            assumptions.push_back(std::move(entry));
        }
    }
    if (assumptions.empty()) return std::nullopt;
    Json record = Json::object();
    if (in.electricalModel) record["diagnosticNote"] = kBifacialNote;
    const double front = sumSeries(in.frontSeries);
    const double total = sumSeries(in.pvSeries);
    record["frontKwh"] = front;
    // The rear side is not summed on its own but is what the PV series holds beyond the front
    // series. With 9,000 kWh front and 9,450 kWh in total, the rear gives 450 kWh and the gain is
    // 0.05.
    record["rearKwh"] = total - front;
    record["gainFraction"] = front > 0.0 ? total / front - 1.0 : 0.0;
    record["beforeAcClipping"] = true;
    record["assumptions"] = std::move(assumptions);
    return record;
}

// Splits the year's consumption by use. Heat pump and vehicles can come from a fixed series, from
// the coupled simulation in the totals, or from both, so the two sources are added.
Json loadRecord(const CalculationEngine& engine, const CalculationInputs& in, const Json& totals) {
    const Json& consumption = jsonAt(in.project, "consumption");
    Json record = Json::object();
    if (textIs(jsonAt(consumption, "profile"), "measured")) {
        const Json& measured = jsonAt(consumption, "measured");
        const Json& year = jsonAt(measured, "year");
        const Json& source = jsonAt(measured, "source");
        // Year and source fall back to empty text, so a measured profile without them still gets a
        // label.
        record["profileLabel"] = "Gemessener Lastgang (" + (year.is_number() ? numberText(year) : std::string()) +
                                 ", " + (source.is_string() ? source.get<std::string>() : std::string()) + ")";
    } else {
        const Json& profile = jsonAt(consumption, "profile");
        // A profile that is not a text gets a null label, because it cannot serve as a key into
        // the reference names.
        record["profileLabel"] =
            profile.is_string() ? jsonAt(jsonAt(engine.referenceData(), "profileNames"), profile.get<std::string>())
                                : Json(nullptr);
    }
    const Json& coupled = jsonAt(totals, "coupledLoads");
    double charged = 0.0;
    const Json& vehicles = jsonAt(coupled, "vehicles");
    if (vehicles.is_array()) {
        for (const Json& vehicle : vehicles) charged += readNumber(jsonAt(vehicle, "chargedKwh"));
    }
    record["base"] = sumSeries(in.baseLoad);
    record["heatPump"] = sumSeries(in.heatPumpLoad) + readNumber(jsonAt(jsonAt(coupled, "thermal"), "electricityKwh"));
    record["ev"] = sumSeries(in.evLoad) + charged;
    // Taken from the year's totals rather than added up from the three parts above.
    record["total"] = readNumber(jsonAt(totals, "load"));
    return record;
}

// Returns the yield factor of the first scenario with the key "mittel". Without one the result is
// 0, which also makes the factor handed to buildYieldAudit 0.
double mainYieldFactor(const Json& scenarios) {
    if (!scenarios.is_array()) return 0.0;
    for (const Json& scenario : scenarios) {
        if (textIs(jsonAt(scenario, "key"), "mittel")) return readNumber(jsonAt(scenario, "yieldFactor"));
    }
    return 0.0;
}

}  // namespace

Json describeCalculationModel(const CalculationInputs& in) {
    const Json& system = jsonAt(in.project, "system");
    const Json& audit = in.pvAudit;
    // Short reader for the audit's energy figures, used for the sums and ratios below.
    const auto a = [&audit](const char* key) { return readNumber(jsonAt(audit, key)); };
    const bool profile = hasModuleResponseProfile(system);
    const bool ownProfiles = usesPvResponse(in.project);
    const Json& systemProfile = jsonAt(system, "pvResponse");

    Json model = Json::object();
    model["version"] = 6;
    // Both the switch and the electrical record are needed, since the block copies its fields from
    // that record.
    if (in.electricalModel && in.electrical) {
        Json electrical = Json::object();
        for (const char* key : {"model", "limits", "moduleSource", "inverterSource", "statistics"}) {
            electrical[key] = jsonAt(*in.electrical, key);
        }
        if (isPresent(*in.electrical, "optimizer")) electrical["optimizer"] = (*in.electrical)["optimizer"];
        const Json& battery = jsonAt(in.project, "battery");
        // A battery that is switched off does not make the plant a hybrid, even if its coupling is
        // still set to "dc".
        electrical["hybrid"] = textIs(jsonAt(battery, "coupling"), "dc") && isTrue(jsonAt(battery, "enabled"));
        electrical["lossBasis"] = kElectricalLossBasis;
        model["electrical"] = std::move(electrical);
    }
    model["surfaces"] = jsonAt(audit, "surfaces");
    model["power"] = powerText(in, profile, ownProfiles);
    // Three cases: no profile leaves the source empty, profiles per surface point to the surface
    // record, and a system-wide profile names its own source if that is a text.
    if (!profile) {
        model["source"] = "";
    } else if (ownProfiles) {
        model["source"] = "Quellen und Parameter je Fläche siehe Flächennachweis.";
    } else {
        const Json& source = jsonAt(systemProfile, "source");
        model["source"] = source.is_string() ? source : Json("");
    }
    // The electrical model replaces this way of calculating, so the section is left out for it.
    // The test for a value above 0 also guards the plain division for effectFraction below.
    if (!in.electricalModel && a("reference25Kwh") > 0.0) {
        Json t = Json::object();
        t["minC"] = jsonAt(audit, "minTemperature");
        t["maxC"] = jsonAt(audit, "maxTemperature");
        // Dividing the energy-weighted temperature sum by the reference energy gives the mean:
        // 350,000 over 10,000 kWh is 35 °C.
        t["weightedMeanC"] = ratioOrZero(a("weightedTemperature"), a("referenceKwh"));
        t["referenceKwh"] = a("reference25Kwh");
        // What temperature alone changes against the same curve at 25 °C. With 9,700 kWh modelled
        // and 10,000 kWh at 25 °C the effect is −300 kWh, a fraction of −0.03.
        t["effectKwh"] = a("modelKwh") - a("reference25Kwh");
        t["effectFraction"] = a("modelKwh") / a("reference25Kwh") - 1.0;
        t["basis"] = kTemperatureBasis;
        model["temperature"] = std::move(t);
    }
    // Only a single SAPM curve for the whole system can be described here; with profiles per
    // surface there is no common curve to report.
    if (!in.electricalModel && profile && !ownProfiles && isSapmPowerModel(systemProfile)) {
        const Json& sapm = jsonAt(systemProfile, "profile");
        Json curve = Json::object();
        for (const char* key : {"module", "source", "referencePowerW"}) curve[key] = jsonAt(sapm, key);
        curve["range"] = jsonAt(sapm, "range");
        // The step before the temperature effect. With 10,200 kWh from linear scaling and 10,000
        // kWh at 25 °C this is −200 kWh; added to a temperature effect of −300 kWh it gives the
        // full way down to 9,700 kWh.
        curve["irradianceEffectKwh"] = a("reference25Kwh") - a("referenceKwh");
        curve["outsideProfileFraction"] = ratioOrZero(a("outsideProfileKwh"), a("referenceKwh"));
        curve["basis"] = kModuleCurveBasis;
        model["moduleCurve"] = std::move(curve);
    }
    model["storage"] = "Fortlaufender Ladezustand; Umwandlungsverluste und Restladung getrennt";
    // A missing shading record and a record without a model both end in the same fallback text.
    const Json* shadingModel = in.shading ? &jsonAt(*in.shading, "model") : nullptr;
    model["shading"] = shadingModel != nullptr && !shadingModel->is_null() ? *shadingModel
                                                                           : Json("Keine geometrische Verschattungsrechnung");
    model["limits"] = "Eine geschlossene Energiebilanz bestätigt die rechnerische Konsistenz, nicht die "
                      "Ertragsgenauigkeit am Standort.";
    return model;
}

// Uses up its arguments: afterwards in.project, loop.year1 and loop.results have been moved from,
// and the caller must read them from the returned record. loop.year1 must be set on entry, because
// it is dereferenced without a check.
Json assembleResultMap(const CalculationEngine& engine, CalculationInputs& in, ScenarioLoopResult& loop,
                       Json phaseComparison, Json noBattery) {
    // These references point into in.project and loop.year1 and make no copies, so they are meant
    // for use only until the moves at the end.
    const Json& project = in.project;
    const Json& totals = (*loop.year1)["totals"];
    const Json& reference = engine.referenceData();
    const bool groundProject = isGroundProject(project);

    // Room for every key, also those the pipeline adds: growing the entry
    // vector would copy year1 with its hourly series (const keys cannot move).
    Json r = Json::object();
    r.get_ref<Json::object_t&>().reserve(32);
    r["calculationModel"] = describeCalculationModel(in);
    if (in.groundPark) {
        Json park = Json::object();
        park["model"] = describeParkLossModel(project);
        park["commercialModel"] = in.marketPark ? kMarketCommercialModel : kFixedPriceCommercialModel;
        r["groundPark"] = std::move(park);
    }
    r["priceStatus"] = describePriceStatus(project);
    r["connection"] = connectionRecord(in);
    r["phaseComparison"] = std::move(phaseComparison);
    r["project"] = nullptr;  // filled last, when nothing reads the working project any more
    if (in.shading) r["shading"] = shadingRecord(in);
    if (std::optional<Json> bifacial = bifacialRecord(in)) r["bifacial"] = std::move(*bifacial);
    r["kwp"] = in.kwp;
    r["year"] = in.year;
    r["load"] = loadRecord(engine, in, totals);
    // Energy per installed kWp: 9,500 kWh from 10 kWp give 950. A plant without modules gives 0.
    r["specificYield"] = ratioOrZero(readNumber(jsonAt(totals, "pv")), in.kwp);
    r["baseSpecificYield"] = in.baseSpecificYield;
    r["tariffInfo"] = in.tariffInfo;
    // Ground projects do not use the reference tariff, so they name their contract or manual price
    // as the source and have no link.
    if (groundProject) {
        r["tariffSource"] = in.groundPark ? "Erfasster Stromabnahmevertrag am Netzanschlusspunkt"
                                          : "Projektbezogener manueller Einspeiseerlös";
        r["tariffSourceUrl"] = "";
    } else {
        r["tariffSource"] = jsonAt(reference, "eegSource");
        r["tariffSourceUrl"] = jsonAt(reference, "eegSourceUrl");
    }
    const double feed = readNumber(jsonAt(totals, "feed"));
    // A market park has no fixed tariff, so the average is worked out from the year: 4,200 € for
    // 60,000 kWh is 0.07 €/kWh, times 100 gives 7 ct/kWh. Without any feed-in the configured
    // tariff is reported.
    r["feedInTariff"] = in.marketPark && feed > 0.0 ? readNumber(jsonAt(totals, "marketRevenue")) / feed * 100.0
                                                    : in.feedInTariffCt;
    r["feedCap"] = in.exportLimitKw;
    // Has to run before year1 is moved below, because it still reads the totals. The last argument
    // combines the override factor with that of the middle scenario, for example 1.1 × 1.0 = 1.1.
    r["yieldAudit"] =
        buildYieldAudit(in.pvAudit, totals, in.groundPark, in.overrideFactor * mainYieldFactor(in.scenarios));
    // Sums however many monthly values the location holds; without a list the yearly figure is 0.
    double ghiYear = 0.0;
    const Json& ghi = jsonAt(jsonAt(project, "location"), "ghiMonthly");
    if (ghi.is_array()) {
        for (const Json& value : ghi) ghiYear += readNumber(value);
    }
    // Moved to spare a copy of the hourly series. New code that needs the totals belongs above
    // this line.
    r["year1"] = std::move(*loop.year1);
    r["results"] = std::move(loop.results);
    r["noBattery"] = std::move(noBattery);
    r["ghiYear"] = ghiYear;
    r["horizon"] = in.horizon;
    // Replaces the null set earlier, so the key keeps its place in the record. A helper that reads
    // in.project must not be called after this.
    r["project"] = std::move(in.project);
    return r;
}

}  // namespace vantero
