/*
 * Writes the current roof layout as a neutral request document and turns the answer into a new
 * project. Both directions rest on two links: a fingerprint that ties the answer to the plan it
 * was exported from, and roof ids made from the roof's position in the planner. The reading side
 * checks format and fingerprint first, then lays the modules on a copy of the planner, recomputes
 * it, adopts it into the project, and adds material rows and document records. The fingerprint of
 * the finished result is stored last.
 */
#include "handover/mounting_exchange.hpp"

#include <string>
#include <unordered_set>

#include "document/blank_text.hpp"
#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "document/material_extras.hpp"
#include "document/mounting_exchange.hpp"
#include "document/mounting_status.hpp"
#include "document/schema_version.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/layout_stamp.hpp"
#include "layout/planner_layout.hpp"

namespace vantero {
namespace {

constexpr const char* kCoordinateSystem =
    "WGS84 [latitude,longitude]; roofPlane XY metres as exported, rectangles [x,y,width,depth]";
constexpr const char* kScope =
    "Neutrales Vantero-Format. Eine bestätigte direkte Importschnittstelle zu K2 Base oder Schletter "
    "Configurator besteht nicht. Statik bleibt ein fachlich zu prüfender Fremdnachweis.";

// The id is the zero-based index, so the first roof is "roof-0". Writing and reading both build it
// here, and reordering roofs between the two would assign modules to the wrong face.
std::string exchangeRoofId(std::size_t position) { return "roof-" + std::to_string(position); }

const Json& roofsOf(const Json& planner) {
    // Static because a reference is returned: it must stay valid after the call when the planner
    // has no roof array.
    static const Json none = Json::array();
    const Json& roofs = jsonAt(planner, "roofs");
    return roofs.is_array() ? roofs : none;
}

// The layout steps change the planner they work on, so they get their own copy and the caller's
// project stays as it was. A planner that is not an object becomes an empty one.
Json plannerCopy(const Json& project) {
    const Json& planner = jsonAt(project, "planner");
    return planner.is_object() ? deepCopyJson(planner) : Json::object();
}

// Outline, tilt and azimuth come from the roof as entered, while orientation, plane and latlngs
// come from its computed result, so the planner must have been recomputed before. A missing data
// source is written as empty text instead of null.
Json requestRoof(const Json& roof, std::size_t position, const Json& planner) {
    const Json& result = jsonAt(roof, "result");
    const Json& dataSource = jsonAt(roof, "dataSource");
    return Json{{"id", exchangeRoofId(position)},
                {"originalId", jsonAt(roof, "id")},
                {"name", jsonAt(roof, "name")},
                {"polygon", jsonAt(roof, "polygon")},
                {"azimuth", jsonAt(roof, "azimuth")},
                {"tilt", jsonAt(roof, "tilt")},
                {"mounting", jsonAt(roof, "mounting")},
                {"geometryStamp", computeLayoutStamp(roof, planner)},
                {"orientation", jsonAt(result, "orientation")},
                {"plane", jsonAt(result, "plane")},
                {"latlngs", jsonAt(result, "latlngs")},
                {"dataSource", dataSource.is_null() ? Json("") : dataSource}};
}

bool isOneOf(const Json& value, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        if (textIs(value, text)) return true;
    }
    return false;
}

// Each rectangle is x, y, width, depth. The first two may lie anywhere within ±100000, also below
// zero; the last two must be 0.01 to 10, so [0, 0, 1.1, 1.7] passes and [0, 0, 0, 1.7] is refused
// for its width.
void requireModuleRectangles(const Json& modules) {
    requireCondition(modules.is_array() && modules.size() <= kMaxMountingModulesPerRoof, "Zu viele Modulpositionen.");
    for (const Json& rectangle : modules) {
        requireCondition(rectangle.is_array() && rectangle.size() == 4, "Modulposition benötigt x,y,Breite,Tiefe.");
        for (std::size_t i = 0; i < 4; ++i) {
            if (i < 2) {
                requireNumberInRange(rectangle[i], "Modulkoordinate", Json(-100000.0), Json(100000.0));
            } else {
                requireNumberInRange(rectangle[i], "Modulkoordinate", Json(0.01), Json(10.0));
            }
        }
    }
}

// Lays each response roof as manual layout onto its planner roof.
void applyResponseRoofs(Json& planner, const Json& responseRoofs) {
    Json& roofs = planner["roofs"];
    // Equal counts, together with the checks below for unique and known ids, mean that no roof is
    // left without an answer. With two roofs, an answer naming "roof-0" twice has the right count
    // but fails at the second insert.
    requireCondition(responseRoofs.is_array() && roofs.is_array() && responseRoofs.size() == roofs.size(),
                     "Rückgabe muss jede exportierte Fläche genau einmal zuordnen.");
    std::unordered_set<std::string> seen;
    for (const Json& answer : responseRoofs) {
        const Json& id = jsonAt(answer, "id");
        // The order of the conditions matters: the id is read as a string only after its type has
        // been checked.
        requireCondition(answer.is_object() && id.is_string() && seen.insert(id.get<std::string>()).second,
                         "Doppelte oder fehlende Flächenkennung.");
        std::size_t matches = 0;
        std::size_t position = 0;
        for (std::size_t p = 0; p < roofs.size(); ++p) {
            if (exchangeRoofId(p) == id.get_ref<const std::string&>()) {
                ++matches;
                position = p;
            }
        }
        // The position is used only after this check; without a match it would still be 0 and the
        // first roof would be overwritten.
        requireCondition(matches == 1, "Unbekannte Dachfläche in Rückgabe.");
        const Json& orientation = jsonAt(answer, "orientation");
        requireCondition(isOneOf(orientation, {"portrait", "landscape", "mixed"}), "Unbekanntes Modulformat.");
        const Json& modules = jsonAt(answer, "modules");
        requireModuleRectangles(modules);
        Json& roof = roofs[position];
        // The stamp comes from the same function as the request's geometryStamp and ties the
        // manual layout to the roof as it stands in this planner.
        roof["manualLayout"] = Json{{"stamp", computeLayoutStamp(roof, planner)},
                                    {"orientation", orientation},
                                    {"modules", modules}};
        // An aerialReview from before the import does not stay on a roof whose modules were just
        // replaced.
        roof.erase("aerialReview");
    }
}

// A material row id holds 180 characters; the prefix takes 9 of them.
constexpr std::size_t kMountingPartIdMax = 180 - std::char_traits<char>::length(kMountingPartPrefix);

// Rows already marked as mountingImport are left out and the response's parts take their place, so
// a second import replaces the first instead of adding to it. All other rows keep their order and
// come before the imported ones.
Json mergedMaterialRows(const Json& project, const Json& parts) {
    // Checked on the part before the row rules, so the sentence names the
    // part and the limit the prefix leaves, not the row's longer one.
    if (parts.is_array()) {
        for (const Json& part : parts) {
            const Json& id = jsonAt(part, "id");
            // The limit works out as 180 - 9 = 171, so an id of 171 characters passes and one of
            // 172 throws. Ids that are not text are passed over here and left to the row rules.
            if (!id.is_string() || utf16Length(id.get_ref<const std::string&>()) <= kMountingPartIdMax) continue;
            const Json& name = jsonAt(part, "name");
            throw FormatError("Montageposition „" + (name.is_string() ? name.get<std::string>() : std::string()) +
                              "“: Kennung mit höchstens " + std::to_string(kMountingPartIdMax) +
                              " Zeichen erforderlich.");
        }
    }
    // Runs before the loop below, which reads every part's id as text without a check of its own.
    validateMaterialExtras(parts);
    Json rows = Json::array();
    const Json& current = jsonAt(project, "materialExtras");
    if (current.is_array()) {
        for (const Json& row : current) {
            // Only the boolean true marks an imported row; a row without the key, or with the text
            // "true", is kept as the user's own.
            if (jsonAt(row, "mountingImport") != Json(true)) rows.push_back(row);
        }
    }
    for (const Json& part : parts) {
        Json row = part;
        // An id "clamp-1" becomes "mounting:clamp-1", which keeps it apart from a user's row with
        // the plain id "clamp-1".
        row["id"] = std::string(kMountingPartPrefix) + part["id"].get<std::string>();
        row["mountingImport"] = true;
        rows.push_back(std::move(row));
    }
    // The merged list is checked once more, because the parts have new ids by now and stand beside
    // the project's own rows.
    validateMaterialExtras(rows);
    return rows;
}

// The response brings no files, only references. Each must name an attachment the project already
// holds, by id and checksum together, and exactly one attachment may fit.
Json responseDocuments(const Json& project, const Json& documents) {
    requireCondition(documents.is_array() && documents.size() <= kMaxMountingDocuments, "Zu viele Montagenachweise.");
    const Json& attachments = jsonAt(jsonAt(project, "handoff"), "attachments");
    Json records = Json::array();
    for (const Json& document : documents) {
        const Json& kind = jsonAt(document, "kind");
        requireCondition(document.is_object() && isOneOf(kind, {"statics", "layout", "parts", "other"}),
                         "Art des Montagenachweises fehlt.");
        const Json& attachmentId = jsonAt(document, "attachmentId");
        const Json& sha256 = jsonAt(document, "sha256");
        const Json* match = nullptr;
        std::size_t matches = 0;
        if (attachments.is_array()) {
            for (const Json& attachment : attachments) {
                // Two missing values compare equal, so a document without id and checksum could
                // match an attachment lacking both. The type checks after the loop refuse that
                // case.
                if (jsonAt(attachment, "id") == attachmentId && jsonAt(attachment, "sha256") == sha256) {
                    ++matches;
                    match = &attachment;
                }
            }
        }
        requireCondition(matches == 1 && attachmentId.is_string() && sha256.is_string(),
                         "Montagenachweis fehlt oder Prüfsumme passt nicht. Datei zunächst unter "
                         "Projektunterlagen zuordnen.");
        // The name is taken from the project's attachment and not from the response. The pointer
        // is set here because exactly one match was required above.
        records.push_back(Json{{"attachmentId", attachmentId},
                               {"sha256", sha256},
                               {"kind", kind},
                               {"name", jsonAt(*match, "name")}});
    }
    return records;
}

}  // namespace

Json writeMountingRequest(const Json& project) {
    requireCondition(jsonAt(jsonAt(project, "planner"), "layoutReady") == Json(true), kMountingNeedsLayout);
    // The request describes freshly computed results, not the stored ones, and the recomputation
    // works on a copy.
    const Json planner = recomputePlannerLayout(plannerCopy(project));
    // A shallow copy that carries the recomputed planner, for the fingerprint.
    Json withPlanner = Json::object();
    // Only planner and electrical go into this object, while readMountingResponse takes the
    // fingerprint of the whole project. The two agree only as long as mountingFingerprint depends
    // on nothing else.
    withPlanner["planner"] = planner;
    withPlanner["electrical"] = jsonAt(project, "electrical");
    const std::string base = mountingFingerprint(withPlanner);

    Json roofs = Json::array();
    Json templateRoofs = Json::array();
    const Json& plannerRoofs = roofsOf(planner);
    for (std::size_t p = 0; p < plannerRoofs.size(); ++p) {
        const Json& roof = plannerRoofs[p];
        roofs.push_back(requestRoof(roof, p, planner));
        const Json& result = jsonAt(roof, "result");
        // The template starts with the present modules under the same ids as the request's roofs,
        // so the answering program changes rectangles and need not build the structure.
        templateRoofs.push_back(Json{{"id", exchangeRoofId(p)},
                                     {"originalId", jsonAt(roof, "id")},
                                     {"orientation", jsonAt(result, "orientation")},
                                     {"modules", jsonAt(jsonAt(result, "plane"), "modules")}});
    }
    // Provider and source are blank here and must be filled in, since readMountingResponse refuses
    // blank ones.
    Json responseTemplate = Json{{"format", kMountingExchangeFormat},
                                 {"version", 1},
                                 {"direction", "response"},
                                 {"baseFingerprint", base},
                                 {"provider", ""},
                                 {"source", ""},
                                 {"roofs", std::move(templateRoofs)},
                                 {"parts", Json::array()},
                                 {"documents", Json::array()}};
    const Json& projectNumber = jsonAt(jsonAt(project, "meta"), "projectNo");
    return Json{{"format", kMountingExchangeFormat},
                {"version", 1},
                {"direction", "request"},
                {"baseFingerprint", base},
                {"projectNumber", projectNumber},
                {"coordinateSystem", kCoordinateSystem},
                {"module", jsonAt(planner, "spec")},
                {"product", jsonAt(jsonAt(project, "electrical"), "module")},
                {"roofs", std::move(roofs)},
                {"obstacles", jsonAt(planner, "obstacles")},
                {"responseTemplate", std::move(responseTemplate)},
                {"scope", kScope}};
}

// Works on copies throughout and returns only at the end, so a response refused at any step leaves
// the given project untouched.
Json readMountingResponse(const Json& project, const Json& response) {
    checkImportedJson(response);
    requireCondition(response.is_object() && textIs(jsonAt(response, "format"), kMountingExchangeFormat) &&
                         numberIs(jsonAt(response, "version"), 1) && textIs(jsonAt(response, "direction"), "response"),
                     kMountingWrongFormat);
    // Compared with the project as it is now, so a response also fails when the plan behind it was
    // changed after the export.
    requireCondition(textIs(jsonAt(response, "baseFingerprint"), mountingFingerprint(project)), kMountingOtherPlan);
    for (const char* key : {"provider", "source"}) {
        // jsonAt copes with a missing key. Once both texts have passed here, the record below can
        // read them from the response directly.
        const Json& text = jsonAt(response, key);
        requireTextMaxLength(text, std::string("Montagerückgabe ") + key, 1000);
        requireCondition(!isBlankValue(text), "Montageprogramm und Nachweisquelle angeben.");
    }

    Json planner = plannerCopy(project);
    // The request of a plan without roofs has an empty roof list; with an empty array here, the
    // matching empty answer passes the count check.
    if (!planner.contains("roofs")) planner["roofs"] = Json::array();
    applyResponseRoofs(planner, jsonAt(response, "roofs"));
    // The results must follow the new manual layouts before the project adopts them.
    planner = recomputePlannerLayout(std::move(planner));
    Json next = adoptLayoutIntoProject(project, planner);

    next["materialExtras"] = mergedMaterialRows(project, jsonAt(response, "parts"));
    Json documents = responseDocuments(project, jsonAt(response, "documents"));

    // The record starts unreviewed, and appliedFingerprint stays empty until the rest of the
    // project is final.
    next["mountingExchange"] = Json{{"version", 1},
                                    {"provider", response["provider"]},
                                    {"source", response["source"]},
                                    {"receivedAt", utcNowIso()},
                                    {"baseFingerprint", response["baseFingerprint"]},
                                    {"responseSha256", sha256Hex(canonicalJson(response))},
                                    {"documents", std::move(documents)},
                                    {"reviewed", false},
                                    {"appliedFingerprint", ""}};
    raiseSchemaVersion(next);
    // The yield settings must be confirmed again for the new layout.
    if (next["system"].is_object() && next["system"].contains("electricalYield") &&
        next["system"]["electricalYield"].is_object()) {
        next["system"]["electricalYield"]["confirmed"] = false;
    }
    // Taken from the changed project, so it describes the plan with the imported modules, whereas
    // baseFingerprint describes the plan before them. A change to planner or electrical data after
    // this line could make it stale.
    next["mountingExchange"]["appliedFingerprint"] = mountingFingerprint(next);
    // Comes last so that the check sees the record with its final fingerprint.
    validateMountingExchange(next);
    return next;
}

}  // namespace vantero
