/*
 * Builds the planning record, the material list and the data-sheet files of one variant as a
 * single JSON triple. The material list comes first, because its items decide which products
 * exist; binding attachments to those items yields the products, offer lines and documents, and
 * the energy, surface and meter blocks are read from the project and its calculated result.
 * Contradictions that would make the record wrong stop the build through requireCondition, while
 * gaps a person can still close are collected as open issues with a severity. The blocks are
 * assembled separately and moved into the record at the end, so anything read from them must be
 * read before that.
 */
#include "handover/quotara_planning.hpp"

#include <cmath>
#include <regex>
#include <unordered_map>
#include <vector>

#include "consumption/demand_helpers.hpp"
#include "design/backup_statements.hpp"
#include "document/json_fingerprint.hpp"
#include "document/trim_text.hpp"
#include "exports/handoff_section.hpp"
#include "handover/handover_positions.hpp"

namespace vantero {
namespace {

constexpr const char* kNotice =
    "Technische Vorplanung, kein Angebot. Preise im Bericht sind Simulationsannahmen. Preise, Steuern und "
    "vollständigen Leistungsumfang in Quotara prüfen.";
constexpr const char* kScopeReview =
    "Montage DC und Montage AC getrennt kalkulieren. Bedarf, Umfang, Mengen und Abrechnungseinheiten der "
    "Montagepositionen prüfen, insbesondere Gerüst, Zählerschrank sowie Not- bzw. Ersatzstrom. Vorhandene "
    "Material-, Montage- und Wallboxpositionen nicht doppelt übernehmen.";
// At most this many data-sheet details, so the record stays readable.
constexpr std::size_t kMaxDatasheetDetails = 190;
// The quote folder takes the customer report and at most 19 data sheets.
constexpr std::size_t kMaxDocuments = 19;

// Anything that is not a string reads as empty text, so a numeric id 7 becomes "" and not "7".
// Callers therefore need no type check of their own.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Folds only A to Z. The bytes of UTF-8 umlauts pass through unchanged, which is enough for the
// two words looked up here, ".pdf" and "allgemein".
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The length test has to come first: for a text shorter than the tail the subtraction would wrap
// around and compare would throw.
bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A JSON text of the value, or null for an empty text.
Json textOrNull(const Json& value) { return textOf(value).empty() ? Json(nullptr) : value; }

// The code doubles as the issue's id, so callers that raise one kind repeatedly append a number or
// a product key to it.
Json openIssue(const std::string& code, const char* severity, const std::string& message,
               Json positionIds = Json::array(), Json productIds = Json::array()) {
    Json issue = Json::object();
    issue["id"] = code;
    issue["severity"] = severity;
    issue["code"] = code;
    issue["message"] = message;
    issue["positionIds"] = std::move(positionIds);
    issue["productIds"] = std::move(productIds);
    return issue;
}

// An explicit choice wins over the name, and one that is not a string turns into "" and fails the
// check below. Without a choice, "Allgemeinstrom" gives "common" and "Wohnung 3" gives "dwelling";
// "charging" and "other" can only be chosen.
std::string meterKindOf(const Json& unit, const Json& meterKinds) {
    const Json& chosen = jsonAt(meterKinds, textOf(jsonAt(unit, "id")));
    std::string kind;
    if (!chosen.is_null()) {
        kind = textOf(chosen);
    } else {
        kind = lowerAscii(textOf(jsonAt(unit, "name"))).find("allgemein") != std::string::npos ? "common" : "dwelling";
    }
    // Checked against the shared list in the header, so a new kind has to be added there before it
    // is accepted here.
    bool known = false;
    for (const char* k : kMeterKinds) known = known || kind == k;
    requireCondition(known, "Zählerart ungültig.");
    return kind;
}

struct SiteParts {
    std::string postalCode;
    std::string city;
};

// "12345 Musterstadt" splits into "12345" and "Musterstadt". Text without exactly five leading
// digits followed by a space goes whole into the city with an empty postal code, so nothing the
// user typed is lost.
SiteParts splitCustomerCity(const Json& value) {
    static const std::regex pattern(R"(^(\d{5})\s+(.+)$)");
    const std::string trimmed(trimWhitespace(textOf(value)));
    std::smatch match;
    if (std::regex_match(trimmed, match, pattern)) return {match[1].str(), match[2].str()};
    return {"", trimmed};
}

// Every surface with power and a whole module count adding up to the
// plant's count, or none at all.
Json buildSurfaces(const Json& system, double moduleCount) {
    Json surfaces = Json::array();
    const Json& list = jsonAt(system, "surfaces");
    if (!list.is_array()) return surfaces;
    const double modulePowerWp = readNumber(jsonAt(system, "modulePowerWp"));
    double sum = 0;
    for (std::size_t j = 0; j < list.size(); ++j) {
        const Json& surface = list[j];
        const Json& kwp = jsonAt(surface, "kwp");
        const double power = kwp.is_number() ? kwp.get<double>() : 0.0;
        // Written as a negation so that NaN is skipped too. A surface without power is left out
        // and does not void the list.
        if (!(power > 0)) continue;
        const Json& modules = jsonAt(surface, "modules");
        // Without a stored count it is derived from the power: 8.8 kWp with 440 Wp modules gives
        // 8.8 * 1000 / 440 = 20. A module power of 0 gives infinity, which the next check catches.
        const double m = modules.is_number() ? modules.get<double>() : power * 1000 / modulePowerWp;
        // The tolerance absorbs floating-point noise from the division only. A surface that works
        // out at 20.4 modules discards the whole list, because a partial one would not match the
        // plant.
        if (!std::isfinite(m) || m < 1 || std::fabs(m - std::round(m)) > 0.00001) return Json::array();
        const double n = std::round(m);
        sum += n;
        Json entry = Json::object();
        // Numbered by the place in the project's list, not in the output: if the second of three
        // surfaces has no power, the ids are surface-1 and surface-3.
        entry["id"] = "surface-" + std::to_string(j + 1);
        entry["name"] = jsonAt(surface, "name");
        entry["moduleCount"] = static_cast<std::int64_t>(n);
        entry["pvPowerKwp"] = kwp;
        entry["tiltDeg"] = jsonAt(surface, "tilt");
        entry["azimuthCompassDeg"] = azimuthCompassDeg(readNumber(jsonAt(surface, "azimuth")));
        surfaces.push_back(std::move(entry));
    }
    // Exact comparison is sound because the sum consists of whole numbers. With surfaces of 12 and
    // 8 modules a plant of 20 passes and one of 21 gets an empty list.
    if (sum != moduleCount) return Json::array();
    return surfaces;
}

// Products and offer lines hold one entry per material item, in item order. Documents hold one
// entry per distinct PDF, and unassigned counts the data sheets that no selected item claimed.
struct DatasheetBinding {
    Json products = Json::array();
    Json offerLines = Json::array();
    Json documents = Json::array();
    std::size_t unassigned = 0;
};

// Indexes the catalog by article id, then walks the material items and collects for each the
// attachments bound to it. Every item yields a product and an offer line, even without a catalog
// article or a sheet; documents grow only when a PDF is met for the first time.
DatasheetBinding bindDatasheets(const Json& items, const Json& catalog, const Json& attachments) {
    std::unordered_map<std::string, const Json*> articles;
    const Json& catalogProducts = jsonAt(catalog, "products");
    if (catalogProducts.is_array()) {
        for (const Json& article : catalogProducts) {
            const Json& id = jsonAt(article, "id");
            // The map points into the catalog instead of copying articles, so the catalog must
            // stay unchanged during this call. For a duplicate id the first article stays.
            if (id.is_string()) articles.emplace(id.get<std::string>(), &article);
        }
    }
    DatasheetBinding out;
    // One flag per attachment. When attachments is not an array the vector is empty, and since
    // both loops below run over its size, they never index into a non-array.
    std::vector<bool> assigned(attachments.is_array() ? attachments.size() : 0, false);
    std::unordered_map<std::string, std::size_t> documentIndex;
    for (const Json& item : items) {
        const auto found = articles.find(textOf(jsonAt(item, "productId")));
        const Json product = buildOfferProductPosition(item, found == articles.end() ? nullptr : found->second);
        const std::string productId = product["id"].get<std::string>();
        const bool selected = product["selected"] == Json(true);
        Json documentIds = Json::array();
        // The selected flag is part of the loop condition: an unselected item binds no sheets, and
        // a sheet bound only to such an item ends up in the unassigned count.
        for (std::size_t a = 0; a < assigned.size() && selected; ++a) {
            const Json& attachment = attachments[a];
            if (!textIs(jsonAt(attachment, "category"), "datasheet")) continue;
            bool bound = false;
            const Json& bindings = jsonAt(attachment, "productBindings");
            if (bindings.is_array()) {
                for (const Json& binding : bindings) {
                    // Position and product key must both match. A sheet bound to the product that
                    // formerly stood at this position no longer applies, and the same product at a
                    // second position needs a binding of its own.
                    bound = bound || (jsonEquals(jsonAt(binding, "positionId"), jsonAt(item, "positionId")) &&
                                      jsonEquals(jsonAt(binding, "productKey"), product["productKey"]));
                }
            }
            if (!bound) continue;
            // Tested only for sheets that are really bound, so an unbound file of another type
            // does not stop the export.
            requireCondition(endsWith(lowerAscii(textOf(jsonAt(attachment, "name"))), ".pdf"),
                             "Produktdatenblätter für Quotara müssen PDFs sein.");
            // The id comes from the content hash, so the same PDF attached twice under different
            // names counts as one document.
            const std::string documentId = "datasheet-" + textOf(jsonAt(attachment, "sha256"));
            if (std::find(documentIds.begin(), documentIds.end(), Json(documentId)) == documentIds.end()) {
                documentIds.push_back(documentId);
            }
            assigned[a] = true;
            // A PDF shared by several products is stored once and gains further product ids. The
            // map keeps indexes instead of references, because push_back may move the documents.
            const auto known = documentIndex.find(documentId);
            if (known == documentIndex.end()) {
                documentIndex.emplace(documentId, out.documents.size());
                Json document = Json::object();
                document["documentId"] = documentId;
                document["attachment"] = attachment;
                document["productIds"] = Json::array({productId});
                out.documents.push_back(std::move(document));
            } else {
                Json& ids = out.documents[known->second]["productIds"];
                if (std::find(ids.begin(), ids.end(), Json(productId)) == ids.end()) ids.push_back(productId);
            }
        }

        const std::string category = textOf(product["category"]);
        // A selected product needs a sheet whatever its category. The four device categories need
        // one even while no concrete product is selected, so the gap shows up as missing; other
        // free positions are not required to have one.
        const bool needsSheet =
            selected || category == "module" || category == "inverter" || category == "battery" || category == "wallbox";
        Json datasheet = Json::object();
        if (!documentIds.empty()) {
            datasheet["status"] = "attached";
            datasheet["documentIds"] = std::move(documentIds);
            datasheet["reason"] = "Dem konkreten Produkt zugeordnetes Original-PDF.";
        } else if (needsSheet) {
            datasheet["status"] = "missing";
            datasheet["documentIds"] = Json::array();
            datasheet["reason"] = "Passendes Produktdatenblatt noch nicht zugeordnet oder Produktstand geändert.";
        } else {
            datasheet["status"] = "not_required";
            datasheet["documentIds"] = Json::array();
            datasheet["reason"] = "Freie Material-/Leistungsposition ohne konkretes Herstellerprodukt.";
        }
        Json entry = Json::object();
        entry["id"] = productId;
        entry["category"] = product["category"];
        entry["selectionStatus"] = selected ? "selected" : "unselected";
        entry["catalogProductId"] = textOrNull(jsonAt(item, "productId"));
        entry["manufacturer"] = textOrNull(jsonAt(item, "manufacturer"));
        // The model is named only for a selected product; otherwise the item's name is withheld
        // and null marks the model as open.
        entry["model"] = selected ? jsonAt(item, "name") : Json(nullptr);
        entry["manufacturerArticleNumber"] = textOrNull(jsonAt(item, "articleNumber"));
        entry["gtin"] = nullptr;
        entry["datasheet"] = std::move(datasheet);
        out.products.push_back(std::move(entry));

        Json line = Json::object();
        line["positionId"] = jsonAt(item, "positionId");
        line["productId"] = productId;
        line["offerGroup"] = offerGroupOf(item);
        out.offerLines.push_back(std::move(line));
    }
    // Counted after all items are done, since a later item may still claim a sheet that the
    // earlier ones passed over.
    for (std::size_t a = 0; a < assigned.size(); ++a) {
        if (!assigned[a] && textIs(jsonAt(attachments[a], "category"), "datasheet")) ++out.unassigned;
    }
    return out;
}

// Result rows carry no unit id that is checked here; they are matched by order, and only
// participating units use one up. With units A (participating), B (not) and C (participating),
// rows[0] belongs to A and rows[1] to C. The units must therefore come in the order the
// calculation used, or energy is credited to the wrong meter.
Json buildMeters(const Json& project, const Json& ggvRecord, const Json& meterKinds) {
    const Json& rows = jsonAt(ggvRecord, "rows");
    std::size_t k = 0;
    Json meters = Json::array();
    for (const Json& unit : listSharedSupplyUnits(project)) {
        const std::string kind = meterKindOf(unit, meterKinds);
        const bool participating = isParticipatingUnit(unit);
        double allocated = 0;
        if (participating) {
            // Reading a missing row as zero would hide a stale result.
            requireCondition(rows.is_array() && k < rows.size(),
                             "Ergebnis der Gebäudeversorgung ist unvollständig. Planung neu berechnen.");
            allocated = readNumber(jsonAt(rows[k], "allocated"));
            ++k;
        }
        const Json& base = jsonAt(unit, "annualKwh");
        const double total = unitAnnualDemandKwh(unit);
        Json meter = Json::object();
        meter["id"] = jsonAt(unit, "id");
        meter["name"] = jsonAt(unit, "name");
        meter["kind"] = kind;
        meter["participating"] = jsonAt(unit, "participating");
        meter["baseDemandKwh"] = base.is_number() ? base.get<double>() : 0.0;
        meter["evHomeDemandKwh"] = evHomeChargingKwh(unit);
        meter["totalDemandKwh"] = total;
        meter["allocatedPvKwh"] = allocated;
        // A meter with 3500 kWh demand and 1200 kWh allocated imports 2300 kWh. A unit that does
        // not participate keeps allocated at 0 and imports its whole demand.
        meter["gridImportKwh"] = total - allocated;
        meters.push_back(std::move(meter));
    }
    return meters;
}

// The 60 minutes repeat resolutionMinutes of the energy block, so the two have to change together.
// The flag only switches the text of the charging entry; both entries are present either way.
Json buildAssumptions(bool wallboxes) {
    Json resolution = Json::object();
    resolution["id"] = "resolution";
    resolution["label"] = "Zeitauflösung";
    resolution["value"] = 60;
    resolution["unit"] = "Minuten";
    resolution["basis"] = "derived";
    resolution["note"] = "Stündliche Vorplanung, keine GGV-Abrechnung.";
    Json ev = Json::object();
    ev["id"] = "ev-load";
    ev["label"] = "Ladeprofile";
    ev["value"] = wallboxes ? "Separat erfasste Heimladung" : "Keine Wallboxen";
    ev["unit"] = "";
    ev["basis"] = "user";
    ev["note"] = "Verbrauch inklusive Ladeverlusten und Anwesenheit sind Planungsannahmen.";
    return Json::array({std::move(resolution), std::move(ev)});
}

}  // namespace

double azimuthCompassDeg(double azimuthDeg) {
    // fmod keeps the sign of its input, so a negative remainder is lifted by 360: -200 gives -20
    // and then 340, while east at -90 gives 90 directly.
    double compass = std::fmod(azimuthDeg + 180.0, 360.0);
    if (compass < 0) compass += 360.0;
    // A remainder a hair below zero can round to exactly 360 in the addition above; folding it to
    // 0 keeps the result below 360.
    return compass == 360.0 ? 0.0 : compass;
}

Json buildQuotaraPlanning(const Json& catalog, std::int64_t generatedAtMicros, const Json& project,
                          const std::string& projectId, const Json& result, const Json& meterKinds) {
    Json materials = buildMaterialListWithExtras(project, catalog, projectId, generatedAtMicros);

    const Json& system = jsonAt(project, "system");
    const double moduleCount = readNumber(jsonAt(system, "moduleCount"));
    // The module count is the basis of the power check and of the surface sum below, so an unknown
    // count ends the build here.
    requireCondition(moduleCount > 0,
                     "Für Quotara ist eine bekannte Modulanzahl erforderlich. Dachbelegung übernehmen oder "
                     "Modulanzahl ergänzen.");
    // Compares in kWp with a tolerance of one watt: 20 modules of 440 Wp make 8.8 kWp, so a result
    // of 8.8 passes and one of 8.85 is refused. This catches a result calculated before the
    // modules were changed.
    const double difference =
        std::fabs(readNumber(jsonAt(result, "kwp")) - moduleCount * readNumber(jsonAt(system, "modulePowerWp")) / 1000);
    requireCondition(difference < 0.001,
                     "Modulanzahl, Modulleistung und Anlagenleistung passen nicht zusammen. Planung vor dem Export "
                     "abgleichen.");

    const Json handoff = readHandoffSection(project);
    DatasheetBinding binding = bindDatasheets(materials["items"], catalog, jsonAt(handoff, "attachments"));
    // The limit applies after identical PDFs have been merged, so one sheet used by five products
    // takes a single place.
    requireCondition(binding.documents.size() <= kMaxDocuments,
                     "Für Quotara höchstens 19 unterschiedliche Datenblätter neben dem Kundenbericht auswählen.");

    Json wallboxes = listPlannedWallboxes(project);
    // Taken now because the list itself is moved into the record later, while the count is still
    // needed for the plant block and the assumptions.
    const std::size_t wallboxCount = wallboxes.size();
    // The names are stripped here, so the record describes the wallboxes without them.
    for (Json& wallbox : wallboxes) wallbox.erase("name");

    const Json& ggvRecord = jsonAt(result, "ggv");
    // The result decides the mode, not the project's switch. The check below covers the opposite
    // case, a project with shared supply enabled whose result has no such block.
    const bool shared = ggvRecord.is_object();
    if (jsonAt(jsonAt(project, "ggv"), "enabled") == Json(true)) {
        requireCondition(shared, "Ergebnis der Gebäudeversorgung ist unvollständig. Planung neu berechnen.");
    }
    const Json meters = buildMeters(project, ggvRecord, meterKinds);

    const Json& totals = jsonAt(jsonAt(result, "year1"), "totals");
    double demand = 0;
    double used = 0;
    double feed = 0;
    // In shared supply the demand is the sum over the meters and the used energy is what was
    // allocated to them. Otherwise all three figures come from the first-year totals. The PV yield
    // is taken from those totals in both modes.
    if (shared) {
        for (const Json& meter : meters) demand += meter["totalDemandKwh"].get<double>();
        used = readNumber(jsonAt(ggvRecord, "allocated"));
        feed = readNumber(jsonAt(ggvRecord, "feed"));
    } else {
        demand = readNumber(jsonAt(totals, "load"));
        used = readNumber(jsonAt(totals, "selfUse"));
        feed = readNumber(jsonAt(totals, "feed"));
    }
    const double pv = readNumber(jsonAt(totals, "pv"));
    Json energy = Json::object();
    energy["period"] = "first_year";
    energy["resolutionMinutes"] = 60;
    energy["annualDemandKwh"] = demand;
    energy["annualPvYieldKwh"] = pv;
    energy["annualPvUsedKwh"] = used;
    energy["annualFeedInKwh"] = feed;
    // With 5000 kWh demand, 8000 kWh yield and 2000 kWh used, the import is 3000 kWh, autarky 0.4
    // and self-consumption 0.25. Both ratios fall back to 0 where the divisor would be 0.
    energy["annualGridImportKwh"] = demand - used;
    energy["autarkyRatio"] = demand > 0 ? used / demand : 0.0;
    energy["selfConsumptionRatio"] = pv > 0 ? used / pv : 0.0;

    Json surfaces = buildSurfaces(system, moduleCount);

    Json issues = Json::array();
    const std::vector<std::string> backup = describeBackupPower(project);
    for (std::size_t n = 0; n < backup.size(); ++n) {
        issues.push_back(openIssue("BACKUP_REQUIREMENT_" + std::to_string(n + 1), "warning", backup[n]));
    }
    // All products without a sheet share one issue, which lists their ids, and it is raised only
    // if there is at least one.
    Json missing = Json::array();
    for (const Json& product : binding.products) {
        if (textIs(product["datasheet"]["status"], "missing")) missing.push_back(product["id"]);
    }
    if (!missing.empty()) {
        issues.push_back(openIssue("DATASHEETS_MISSING", "blocking",
                                   "Konkrete Produktmodelle und passende Datenblätter ergänzen.", Json::array(),
                                   std::move(missing)));
    }
    // These details come from the project's stored selection, not from the binding above, and add
    // the reason per product as a warning.
    const Json& selection = jsonAt(jsonAt(handoff, "datasheets"), "products");
    if (selection.is_array()) {
        std::size_t details = 0;
        for (const Json& entry : selection) {
            // The limit counts issues written, not entries read, since attached entries are
            // skipped before the counter moves.
            if (details == kMaxDatasheetDetails) break;
            if (textIs(jsonAt(entry, "status"), "attached")) continue;
            ++details;
            issues.push_back(openIssue("DATASHEET_DETAIL_" + textOf(jsonAt(entry, "productKey")), "warning",
                                       textOf(jsonAt(entry, "name")) + ": " + textOf(jsonAt(entry, "reason"))));
        }
    }
    Json open = Json::array();
    for (const Json& item : materials["items"]) {
        // A null quantity means the amount is still open; a quantity of 0 is a known value and
        // does not count.
        if (item["quantity"].is_null()) open.push_back(item["positionId"]);
    }
    if (!open.empty()) {
        issues.push_back(openIssue("QUANTITIES_OPEN", "blocking", "Offene Mengen vor Angebotserstellung klären.",
                                   std::move(open)));
    }
    if (binding.unassigned > 0) {
        issues.push_back(openIssue("DATASHEETS_UNASSIGNED", "blocking",
                                   std::to_string(binding.unassigned) +
                                       " Datenblätter sind keinem aktuellen Produkt zugeordnet und werden nicht "
                                       "mitgegeben. Zuordnung unter Projektunterlagen prüfen."));
    }
    // This issue and the customer assignment after it are raised for every plan, so the list is
    // never empty and always holds blocking entries.
    Json scope = Json::array();
    for (const Json& position : buildInstallationScopePositions(project)) scope.push_back(position["id"]);
    issues.push_back(openIssue("SCOPE_REVIEW", "blocking", kScopeReview, std::move(scope)));
    issues.push_back(
        openIssue("CUSTOMER_ASSIGNMENT", "blocking", "Montageort und tatsächlichen Angebotskunden in Quotara zuordnen."));
    if (!isPresent(project, "roof")) {
        issues.push_back(openIssue("ROOF_LAYOUT_MISSING", "warning",
                                   "Keine Dachbelegung übernommen; der Bericht enthält keine Dachansicht."));
    }

    const Json& meta = jsonAt(project, "meta");
    const SiteParts site = splitCustomerCity(jsonAt(meta, "customerCity"));
    const Json& location = jsonAt(project, "location");

    // Shared supply has its own financial block; otherwise the figures come from the "mittel"
    // scenario.
    const Json& source = shared ? jsonAt(ggvRecord, "financial") : jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "econ");
    // Stays null unless the source says it is available, which keeps missing figures apart from a
    // calculated value of zero.
    Json economics = nullptr;
    if (jsonAt(source, "available") == Json(true)) {
        const Json& npvProject = jsonAt(source, "npvProject");
        const Json& npv = jsonAt(source, "npv");
        economics = Json::object();
        economics["usage"] = "simulation_only_not_offer_prices";
        economics["currency"] = "EUR";
        economics["horizonYears"] = jsonAt(jsonAt(project, "economics"), "horizon");
        // The project value takes precedence, then the plain one; 0 stands in only when neither is
        // a number.
        economics["operatorNpvEur"] = npvProject.is_number() ? npvProject.get<double>()
                                      : npv.is_number()      ? npv.get<double>()
                                                             : 0.0;
        economics["paybackYears"] = jsonAt(source, "paybackYearProject");
        economics["storageComparison"] = Json::array();
    }

    Json identity = Json::object();
    identity["projectId"] = projectId;
    identity["variantId"] = materials["project"]["variant"]["id"];
    // The hash covers the project without its quoteRoundtrip section, so storing a returned quote
    // there does not by itself make a new revision. Any change to the rest that alters the
    // fingerprint does.
    identity["revisionId"] = "sha256:" + fingerprintJson(objectWithout(project, {"quoteRoundtrip"}));
    identity["projectNumber"] = jsonAt(meta, "projectNo");
    identity["title"] = jsonAt(meta, "title");

    Json customer = Json::object();
    customer["name"] = jsonAt(meta, "customerName");
    // Goes with the blocking CUSTOMER_ASSIGNMENT issue: the name is passed on, but the link to a
    // customer is left to the quoting tool.
    customer["assignmentStatus"] = "unassigned";
    customer["externalReference"] = nullptr;

    Json siteBlock = Json::object();
    siteBlock["street"] = jsonAt(meta, "customerStreet");
    siteBlock["postalCode"] = site.postalCode;
    siteBlock["city"] = site.city;
    siteBlock["countryCode"] = "DE";
    siteBlock["latitude"] = jsonAt(location, "lat");
    siteBlock["longitude"] = jsonAt(location, "lon");

    const Json& electrical = jsonAt(project, "electrical");
    const Json& battery = jsonAt(project, "battery");
    Json plant = Json::object();
    // Shared supply is tested first and so wins over a full feed-in setting that is still stored
    // in the project.
    plant["operationMode"] = shared ? "ggv"
                             : jsonAt(jsonAt(project, "economics"), "fullFeedIn") == Json(true) ? "full_feed_in"
                                                                                                : "self_consumption";
    plant["moduleCount"] = static_cast<std::int64_t>(std::trunc(moduleCount));
    plant["modulePowerWp"] = jsonAt(system, "modulePowerWp");
    plant["pvPowerKwp"] = jsonAt(result, "kwp");
    plant["inverterTotalAcKw"] = jsonAt(system, "inverterKw");
    const Json& selected = jsonAt(electrical, "selected");
    // Null means that no inverter has been selected, as opposed to a count of zero.
    plant["inverterCount"] = selected.is_null() ? Json(nullptr) : jsonAt(selected, "units");
    // A switched-off battery can still have a stored capacity, so the switch decides and the
    // figure becomes 0.
    plant["storageUsableKwh"] = jsonAt(battery, "enabled") == Json(true) ? jsonAt(battery, "usableKwh") : Json(0);
    plant["wallboxCount"] = wallboxCount;
    plant["roofType"] = "unknown";

    Json ggvBlock = nullptr;
    if (shared) {
        // Dwellings are counted whether or not they take part, so the dwelling count can exceed
        // the participating one.
        std::size_t dwellings = 0;
        std::size_t participating = 0;
        for (const Json& meter : meters) {
            if (textIs(meter["kind"], "dwelling")) ++dwellings;
            if (meter["participating"] == Json(true)) ++participating;
        }
        ggvBlock = Json::object();
        ggvBlock["dwellingCount"] = dwellings;
        ggvBlock["meterCount"] = meters.size();
        ggvBlock["participatingMeterCount"] = participating;
        ggvBlock["allocationMode"] = jsonAt(jsonAt(project, "ggv"), "allocation");
        ggvBlock["meters"] = meters;
    }

    Json planning = Json::object();
    planning["format"] = "vantero.quotara-planning";
    planning["formatVersion"] = 1;
    planning["identity"] = std::move(identity);
    planning["customer"] = std::move(customer);
    planning["site"] = std::move(siteBlock);
    planning["planningStatus"] = "preliminary";
    planning["system"] = std::move(plant);
    planning["surfaces"] = std::move(surfaces);
    planning["energy"] = std::move(energy);
    planning["ggv"] = std::move(ggvBlock);
    planning["wallboxes"] = std::move(wallboxes);
    planning["products"] = binding.products;
    planning["offerLines"] = std::move(binding.offerLines);
    // Left empty at this point; the bound PDFs leave this function through sheets, next to the
    // record.
    planning["documents"] = Json::array();
    planning["assumptions"] = buildAssumptions(wallboxCount > 0);
    planning["openIssues"] = std::move(issues);
    planning["economics"] = std::move(economics);
    planning["pricingPolicy"] = "set_in_quotara";
    planning["notice"] = kNotice;

    // Has to run before the record is moved into the triple, because it reads the products out of
    // it.
    Json sheets = buildDatasheetSheets(binding.documents, planning["products"]);
    Json triple = Json::object();
    triple["planning"] = std::move(planning);
    triple["materials"] = std::move(materials);
    triple["sheets"] = std::move(sheets);
    return triple;
}

}  // namespace vantero
