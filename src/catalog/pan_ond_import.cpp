/*
 * Turns the text of a PVsyst device file into a validated catalog article. The parser checks the
 * raw bytes, reads the fields, decides between module and inverter by the root object's kind, and
 * then lets one of two fillers complete the electrical block, the import record and the warnings.
 * Missing optional values become null or a warning, while contradictory or structurally broken
 * ones throw and end the import. The hash of the input text supplies the article id and goes into
 * the source text, so both stay tied to the exact file content.
 */
#include "catalog/pan_ond_import.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "catalog/catalog_article.hpp"
#include "catalog/device_file.hpp"
#include "catalog/product_templates.hpp"
#include "document/trim_text.hpp"
#include "engine/electrical/device_profiles.hpp"

namespace vantero {

namespace {

// In eV per kelvin, k·T has the same number as the thermal voltage in volts, so the diode formula
// needs no separate electron charge.
constexpr double kBoltzmannEvPerK = 8.617333262145e-5;
constexpr double kKelvin = 273.15;

constexpr const char* kNoDiodeModel =
    "Kein vollständiges unterstütztes Silizium-Kennlinienmodell in dieser Datei; Originalparameter bleiben erhalten.";
constexpr const char* kNoCurves =
    "Spannungsbezogene Wirkungsgradkennlinien bzw. Start-/Nachtleistung fehlen; Kennlinien unter „Analyse & "
    "Projektakte“ › „Elektrischer Jahresertrag“ bei den Wechselrichterkennlinien ergänzen.";

[[noreturn]] void fail(const std::string& sentence) { throw FormatError(sentence); }

// Keeps a missing number visible as JSON null instead of a made-up zero.
Json numberOrNull(const std::optional<double>& value) { return value ? Json(*value) : Json(); }

// Returns a pointer to the field's text, or null when the file lacks it; callers must test it
// before use.
const std::string* field(const DeviceFileFields& fields, const std::string& key) {
    return fields.find("PVObject_/" + key);
}

bool filled(const std::string* text) { return text && !text->empty(); }

// The single-diode reference of a silicon module from PVsyst's one-diode
// parameters: a = Ns·γ·k·T, and I0, IL from the short-circuit and open-circuit
// points. Nothing when the file lacks a parameter, the technology is no
// crystalline silicon, or hostile values leave I0, IL or a not finite or I0
// not positive.
std::optional<Json> moduleReference(const DeviceFileFields& fields) {
    // The order is binding, because the values are read back by position below: v[3] is GRef and
    // v[12] is Voc. NCelP and NDiode must be present as well, although the formulas do not use
    // them.
    const char* const keys[] = {"NCelS", "NCelP",  "NDiode", "GRef", "TRef", "Gamma", "muGamma", "RSerie",
                                "RShunt", "Rp_0", "Rp_Exp", "Isc",  "Voc",  "muISC", "VRevDiode"};
    std::vector<double> v;
    for (const char* key : keys) {
        const std::optional<double> value = readDeviceNumber(fields, key);
        if (!value) return std::nullopt;
        v.push_back(*value);
    }
    const std::string* technology = field(fields, "Technol");
    if (!technology || (*technology != "mtSiMono" && *technology != "mtSiPoly")) return std::nullopt;
    const double cells = v[0], gref = v[3], tref = v[4], gamma = v[5], muGamma = v[6], rs = v[7], rsh = v[8],
                 rsh0 = v[9], rshExp = v[10], isc = v[11], voc = v[12], muIsc = v[13], reverse = v[14];
    // For 60 cells, gamma 1 and 25 °C: 60 · 8.617e-5 · 298.15 gives about 1.54 V.
    const double a = cells * gamma * kBoltzmannEvPerK * (tref + kKelvin);
    // The one-diode equation is written once at short circuit (V = 0, I = Isc) and once at open
    // circuit (V = Voc, I = 0). Subtracting the two removes IL and leaves I0 as the only unknown.
    const double io = (isc + (isc * rs - voc) / rsh) / (std::exp(voc / a) - std::exp(isc * rs / a));
    // With I0 known, the open-circuit equation gives IL: no current leaves the module there, so IL
    // equals the diode current plus the shunt current Voc/Rsh.
    const double il = io * (std::exp(voc / a) - 1.0) + voc / rsh;
    // This has to follow the arithmetic, since a zero shunt resistance or a huge exponent shows up
    // just in the results. NaN fails the finite test as well, so the import goes on without a
    // diode model.
    if (!std::isfinite(a) || !std::isfinite(io) || !std::isfinite(il) || !(io > 0.0)) return std::nullopt;
    Json reference = Json::object();
    reference["model"] = "pvsyst";
    reference["a"] = a;
    reference["io"] = io;
    reference["il"] = il;
    reference["rs"] = rs;
    reference["rsh"] = rsh;
    reference["rsh0"] = rsh0;
    reference["rshExp"] = rshExp;
    // The file gives mA per °C and the reference takes A per °C: 5 becomes 0.005.
    reference["alpha"] = muIsc / 1000.0;
    // Drops the sign, so -0.7 and 0.7 are both stored as 0.7.
    reference["bypass"] = std::fabs(reverse);
    reference["gamma"] = gamma;
    reference["muGamma"] = muGamma;
    reference["cellsSeries"] = cells;
    reference["gref"] = gref;
    reference["tref"] = tref;
    reference["eg"] = 1.121;
    return reference;
}

// Fills the direct data-sheet values first, then the relative temperature coefficients derived
// from them, and last the optional diode model. A module without that model is still imported,
// with a warning in its place.
void fillModule(const DeviceFileFields& fields, Json& electrical, Json& warnings, Json& record) {
    const std::pair<const char*, const char*> values[] = {
        {"wp", "PNom"},   {"width", "PVObject_Commercial/Width"}, {"height", "PVObject_Commercial/Height"},
        {"voc", "Voc"},   {"vmp", "Vmp"},
        {"isc", "Isc"},   {"imp", "Imp"},
        {"maxSystemVoltage", "VMaxIEC"}, {"maxSeriesFuse", "FuseMax"},
    };
    // Must run before the coefficients below, which read voc and isc back from the electrical
    // block. An absent number overwrites the template's entry with null.
    for (const auto& [key, name] : values) electrical[key] = numberOrNull(readDeviceNumber(fields, name));
    // mV/°C and mA/°C over the STC value give %/°C; a quotient too large for a
    // double stays out, the range check would refuse it anyway.
    const auto percent = [&](const char* name, const char* base) -> Json {
        const std::optional<double> coefficient = readDeviceNumber(fields, name);
        const double reference = readNumber(electrical[base]);
        // Written as a negated comparison so that NaN is refused together with zero and negative
        // references, before the division.
        if (!coefficient || !(reference > 0.0)) return Json();
        // With muVocSpec -120 mV/°C and Voc 40 V: -120 / 10 / 40 = -0.3 %/°C. The 10 combines the
        // step from milli-units (1/1000) with the step to percent (100).
        const double value = *coefficient / 10.0 / reference;
        return std::isfinite(value) ? Json(value) : Json();
    };
    const Json betaVoc = percent("muVocSpec", "voc");
    // A coefficient that cannot be derived leaves the template's entry alone, unlike the direct
    // values above.
    if (!betaVoc.is_null()) electrical["betaVoc"] = betaVoc;
    const Json alphaIsc = percent("muISC", "isc");
    if (!alphaIsc.is_null()) electrical["alphaIsc"] = alphaIsc;
    warnings.push_back(
        "Vmp-Temperaturkoeffizient, Strangsicherung und tatsächliche Zell-/Bypassgeometrie am Herstellerbeleg "
        "ergänzen.");
    if (std::optional<Json> reference = moduleReference(fields)) {
        record["moduleReference"] = std::move(*reference);
        warnings.push_back(
            "Silizium-PVsyst-Modell: IL/I0 aus Isc/Voc und Rs/Rsh bestimmt; Bandlücke 1,121 eV. Zelllage wird nicht "
            "aus der Zellzahl erfunden.");
    } else {
        warnings.push_back(kNoDiodeModel);
    }
}

// Guards the counts that are later cast to int and used as loop limits. A missing value, a
// fraction such as 2.5 or a number outside the limits is refused; both limits themselves are
// allowed.
bool isWholeIn(const std::optional<double>& value, double min, double max) {
    return value && std::floor(*value) == *value && *value >= min && *value <= max;
}

// The voltages of Converter/VNomEff with their points [DC W, AC W / DC W].
Json readEfficiencyCurves(const DeviceFileFields& fields) {
    Json curves = Json::array();
    const std::string* list = field(fields, "Converter/VNomEff");
    // No voltage list is not an error: the empty result makes the caller warn and go on without
    // curves. Once a list exists, each entry in it must be complete.
    if (!list) return curves;
    std::size_t start = 0;
    int index = 0;
    while (start <= list->size()) {
        // Without a further comma the item runs to the end of the text. For "300, 400" the items
        // are "300" and " 400"; start then becomes 9, beyond the length 8, and the loop ends.
        const std::size_t comma = std::min(list->find(',', start), list->size());
        const std::string_view item = trimWhitespace(std::string_view(*list).substr(start, comma - start));
        start = comma + 1;
        // An empty item is skipped before the profile number is raised, so "300,,400" reads
        // profiles 1 and 2.
        if (item.empty()) continue;
        const std::optional<double> voltage = parseDeviceDecimal(item);
        if (!voltage) fail("Ungültige Zahl für Converter/VNomEff: " + std::string(item));
        // Profiles are numbered from 1 in list order, which ties each voltage to its block.
        // Sorting by voltage therefore has to wait until all blocks are read.
        const std::string block = "Converter/ProfilPIOV" + std::to_string(++index);
        const std::optional<double> count = readDeviceNumber(fields, block + "/NPtsEff");
        if (!isWholeIn(count, 2.0, 200.0)) fail("Unvollständige OND-Spannungskennlinie.");
        Json points = Json::array();
        for (int j = 1; j <= static_cast<int>(*count); ++j) {
            const std::string* point = field(fields, block + "/Point_" + std::to_string(j));
            // A missing point and one without a comma both leave dc and ac empty, so they end in
            // the same refusal as invalid numbers.
            const std::size_t split = point ? point->find(',') : std::string::npos;
            std::optional<double> dc, ac;
            if (split != std::string::npos) {
                dc = parseDeviceDecimal(std::string_view(*point).substr(0, split));
                ac = parseDeviceDecimal(std::string_view(*point).substr(split + 1));
            }
            // DC must be positive because it is the divisor below, and AC may not exceed DC, which
            // keeps the efficiency between 0 and 1.
            if (!dc || !ac || !(*dc > 0.0) || *ac < 0.0 || *ac > *dc) fail("OND-Kennlinie benötigt DC-Watt und AC-Watt.");
            // A point "1000,960" is stored as [1000, 0.96].
            points.push_back(Json::array({*dc, *ac / *dc}));
        }
        Json curve = Json::object();
        curve["voltage"] = *voltage;
        curve["points"] = std::move(points);
        curves.push_back(std::move(curve));
    }
    return curves;
}

// Ratings may be missing and become null, but the phase entry and the MPPT count are required,
// because no article can be built sensibly on a guess. Efficiency curves are taken over only
// together with standby and startup power.
void fillInverter(const DeviceFileFields& fields, const std::string& sourceText, Json& electrical, Json& warnings,
                  Json& record) {
    electrical["acKw"] = numberOrNull(readDeviceNumber(fields, "Converter/PNomConv"));
    electrical["maxPvKw"] = numberOrNull(readDeviceNumber(fields, "Converter/PMaxDC"));
    electrical["maxDcVoltage"] = numberOrNull(readDeviceNumber(fields, "Converter/VAbsMax"));
    const std::string* phases = field(fields, "Converter/MonoTri");
    if (!phases || (*phases != "Mono" && *phases != "Tri")) fail("OND-Phasenangabe fehlt oder ist nicht unterstützt.");
    // The check above leaves just two spellings, so anything other than "Mono" means three phases
    // here.
    electrical["phases"] = *phases == "Mono" ? 1 : 3;
    const std::optional<double> trackerCount = readDeviceNumber(fields, "NbMPPT");
    if (!isWholeIn(trackerCount, 1.0, 16.0)) fail("OND benötigt 1 bis 16 eindeutig benannte MPPTs.");
    // The file's one MPP window is copied to each tracker; the tracker's other entries stay as the
    // template has them.
    const Json minV = numberOrNull(readDeviceNumber(fields, "Converter/VMppMin"));
    const Json maxV = numberOrNull(readDeviceNumber(fields, "Converter/VMPPMax"));
    Json trackers = Json::array();
    for (int k = 0; k < static_cast<int>(*trackerCount); ++k) {
        Json tracker = newTrackerTemplate();
        tracker["minV"] = minV;
        tracker["maxV"] = maxV;
        trackers.push_back(std::move(tracker));
    }
    electrical["trackers"] = std::move(trackers);
    warnings.push_back(
        "Gesamtstrom und Gesamtanschlusszahl werden nicht gleichmäßig auf Tracker aufgeteilt. Anschlussgrenzen, "
        "Startspannung und Hybridstatus separat prüfen.");

    // Read before the completeness test, so a malformed curve stops the import even when standby
    // or startup power is missing.
    Json curves = readEfficiencyCurves(fields);
    const std::optional<double> standby = readDeviceNumber(fields, "Night_Loss");
    const std::optional<double> startup = readDeviceNumber(fields, "Converter/PSeuil");
    if (curves.empty() || !standby || !startup) {
        warnings.push_back(kNoCurves);
        // The inverter is still imported, just without an inverterCurve in its record.
        return;
    }
    // Puts the curves in ascending voltage; those with equal voltage keep the order of the file.
    std::stable_sort(curves.begin(), curves.end(), [](const Json& x, const Json& y) {
        return readNumber(x["voltage"]) < readNumber(y["voltage"]);
    });
    Json curve = Json::object();
    curve["version"] = 1;
    curve["source"] = sourceText;
    curve["standbyW"] = *standby;
    curve["startupW"] = *startup;
    curve["curves"] = std::move(curves);
    // Checked before it enters the record, so a curve set that breaks the rules ends the import
    // here.
    validateInverterCurve(curve);
    record["inverterCurve"] = std::move(curve);
    warnings.push_back(
        "OND-Stützpunkte werden linear im Wirkungsgrad interpoliert; keine Übernahme proprietärer kubischer "
        "Interpolation oder Temperatur-Abregelung.");
}

std::string joinLines(const Json& warnings) {
    std::string text;
    for (const Json& warning : warnings) {
        if (!text.empty()) text += '\n';
        text += warning.get<std::string>();
    }
    return text;
}

}  // namespace

Json parsePanOndDeviceFile(std::string_view text, const std::string& source) {
    // The byte check comes first, ahead of field parsing and hashing.
    checkDeviceFileBytes(text);
    requireTextMaxLength(Json(source), "Importquelle", 1000);
    if (isBlankText(source)) fail("Herstellerquelle und Dateistand angeben.");
    const DeviceFileFields fields = readDeviceFileFields(text);

    const std::string* kind = fields.find("PVObject_");
    // The value of the root object decides, not a file name or extension. A missing root gives a
    // null pointer, which both tests allow for and which ends in the refusal below.
    const bool module = kind && *kind == "pvModule";
    if (!module && !(kind && *kind == "pvGInverter")) {
        fail("Nur PAN-Modul- und OND-Wechselrichterobjekte werden unterstützt.");
    }
    const std::string* manufacturer = field(fields, "PVObject_Commercial/Manufacturer");
    const std::string* model = field(fields, "PVObject_Commercial/Model");
    if (!filled(manufacturer) || !filled(model)) fail("Hersteller oder Modell fehlen.");

    // Taken over the text as passed in, so the same content gives the same digest and a single
    // changed character gives another.
    const std::string digest = sha256Hex(text);
    const std::string sourceText = source + " · SHA-256 " + digest;
    const std::string category = module ? "module" : "inverter";
    Json electrical = newElectricalTemplate(category);
    electrical["source"] = sourceText;
    Json warnings = Json::array();
    Json record = Json::object();
    record["format"] = module ? "PAN" : "OND";
    const std::string* version = field(fields, "Version");
    record["version"] = version ? Json(*version) : Json();
    record["sha256"] = digest;
    record["source"] = source;
    record["originalText"] = std::string(text);
    record["fields"] = fields.toJson();
    record["warnings"] = Json::array();  // keeps its place before the reference or curve
    if (module) {
        fillModule(fields, electrical, warnings, record);
    } else {
        fillInverter(fields, sourceText, electrical, warnings, record);
    }
    // The fillers append to the local list, so the record gets the finished warnings only now. The
    // same list becomes the article's notes.
    record["warnings"] = warnings;

    Json article = Json::object();
    // Uses the first 24 hex digits, that is 96 bits of the hash. Source wording has no influence,
    // so importing the same file under another source text gives the same id.
    article["id"] = "device:" + digest.substr(0, 24);
    article["sku"] = *model;
    article["name"] = *manufacturer + " " + *model;
    article["manufacturer"] = *manufacturer;
    article["category"] = category;
    article["unit"] = "Stück";
    // The file supplies no price; null together with pricePending marks it as open rather than as
    // zero.
    article["price"] = nullptr;
    article["pricePending"] = true;
    article["notes"] = joinLines(warnings);
    article["electrical"] = std::move(electrical);
    Json sheet = Json::object();
    sheet["source"] = sourceText;
    sheet["deviceImport"] = std::move(record);
    article["manufacturerSpec"] = std::move(sheet);
    // Runs last because it judges the assembled article, including the values taken from the file.
    validateCatalogArticle(article);
    return article;
}

}  // namespace vantero
