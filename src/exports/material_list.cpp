/*
 * Checks material lists, computes their fingerprint and writes their JSON text and file names.
 * validateMaterialList is the gate: the JSON text and the file stem call it first and work only on
 * a document that passed. It goes from the header through project and positions to the summary,
 * and compares the fingerprint last. The counts found while checking the positions are what the
 * summary is measured against.
 */
#include "exports/material_list.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_set>

#include "document/iso_date_time.hpp"
#include "document/trim_text.hpp"
#include "exports/handoff_section.hpp"

namespace vantero {
namespace {

// The value must be an object, as get_ref throws its own error for other types; the callers test
// this first. Missing keys pass here, since only unknown ones are refused.
bool onlyKeys(const Json& object, std::initializer_list<std::string_view> allowed) {
    for (const auto& entry : object.get_ref<const Json::object_t&>()) {
        if (std::find(allowed.begin(), allowed.end(), entry.first) == allowed.end()) return false;
    }
    return true;
}

// Returns a reference into the value or to one shared empty string. A value that is not text thus
// reads as empty and fails the checks for required text.
const std::string& textOf(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

// JSON may carry a whole number as a float, so 3 and 3.0 both pass while 3.5 does not. Infinity
// and NaN are refused by the finite test.
bool isWholeNumber(const Json& value) {
    if (value.is_number_integer()) return true;
    if (!value.is_number_float()) return false;
    const double v = value.get<double>();
    return std::isfinite(v) && v == std::trunc(v);
}

// Each object is tested for its type, then for unknown keys, then for its texts, and the first
// failing check sets the message.
void validateProjectRecord(const Json& project) {
    requireCondition(project.is_object(), "Projektangaben fehlen.");
    requireCondition(onlyKeys(project, {"id", "number", "title", "customer", "variant", "revision"}),
                     "Projektangaben enthalten unbekannte Felder.");
    for (const char* key : {"id", "number", "title"}) {
        requireTextMaxLength(jsonAt(project, key), std::string("Stückliste Projekt ") + key, 500);
    }
    // Of the three texts only the id must not be empty, because comparisons recognise the project
    // by it. The number and the title may be.
    requireCondition(!textOf(jsonAt(project, "id")).empty(), "Projektkennung fehlt.");

    const Json& customer = jsonAt(project, "customer");
    requireCondition(customer.is_object(), "Kundenangaben fehlen.");
    requireCondition(onlyKeys(customer, {"name", "street", "city"}), "Kundenangaben enthalten unbekannte Felder.");
    for (const char* key : {"name", "street", "city"}) {
        requireTextMaxLength(jsonAt(customer, key), std::string("Stückliste Kunde ") + key, 500);
    }

    const Json& variant = jsonAt(project, "variant");
    requireCondition(variant.is_object(), "Variantenangaben fehlen.");
    requireCondition(onlyKeys(variant, {"id", "groupId", "name"}), "Variantenangaben enthalten unbekannte Felder.");
    for (const char* key : {"id", "groupId", "name"}) {
        requireTextMaxLength(jsonAt(variant, key), std::string("Stückliste Variante ") + key, 180);
        // Unlike the customer's texts, all three variant texts must be filled.
        requireCondition(!textOf(jsonAt(variant, key)).empty(), "Variantenkennung und -name fehlen.");
    }

    const Json& revision = jsonAt(project, "revision");
    // The revision is optional, so null is accepted. When there is one, its id may be text or a
    // whole number.
    if (!revision.is_null()) {
        requireCondition(revision.is_object(), "Projektstand ungültig.");
        const Json& id = jsonAt(revision, "id");
        requireCondition(onlyKeys(revision, {"id", "created"}) && (id.is_string() || isWholeNumber(id)),
                         "Projektstand enthält unbekannte Felder.");
        requireTextMaxLength(jsonAt(revision, "created"), "Zeitpunkt des Projektstands", 80);
    }
}

// Tallied from the positions themselves, so that the summary's own figures are not taken on their
// word.
struct ItemCounts {
    std::size_t automatic = 0;
    std::size_t manual = 0;
    std::size_t open = 0;
};

ItemCounts validateItems(const Json& items) {
    // A list needs at least one position and may have 340, the same limit that the summary figures
    // have.
    requireCondition(items.is_array() && !items.empty() && items.size() <= 340, "Stücklistenpositionen ungültig.");
    ItemCounts counts;
    std::unordered_set<std::string> ids;
    for (const Json& item : items) {
        requireCondition(item.is_object(), "Stücklistenposition ungültig.");
        requireCondition(onlyKeys(item, {"positionId", "source", "productId", "category", "categoryLabel",
                                         "manufacturer", "articleNumber", "name", "quantity", "quantityStatus",
                                         "unit", "notes"}),
                         "Stücklistenposition enthält unbekannte Felder.");
        for (const char* key : {"positionId", "source", "productId", "category", "categoryLabel", "manufacturer",
                                "articleNumber", "name", "quantityStatus", "unit", "notes"}) {
            // Notes may be longer than the other texts: 1500 against 180.
            const std::size_t limit = std::string_view(key) == "notes" ? 1500 : 180;
            requireTextMaxLength(jsonAt(item, key), std::string("Stückliste ") + key, limit);
        }
        const std::string& positionId = textOf(jsonAt(item, "positionId"));
        // The insert reports false for an id already in the set, so one condition refuses both an
        // empty and a repeated id.
        requireCondition(!positionId.empty() && ids.insert(positionId).second,
                         "Stücklistenpositionen benötigen eindeutige Kennungen.");
        const Json& source = jsonAt(item, "source");
        requireCondition(textIs(source, "planning") || textIs(source, "manual"),
                         "Herkunft der Stücklistenposition ungültig.");
        const Json& status = jsonAt(item, "quantityStatus");
        const Json& quantity = jsonAt(item, "quantity");
        const bool open = textIs(status, "open");
        // Status and quantity must agree in both directions: "open" needs a null quantity and
        // "defined" needs one that is not null. "open" with 5 is refused, and so is "defined" with
        // null.
        requireCondition((open || textIs(status, "defined")) && open == quantity.is_null(),
                         "Mengenstatus der Stücklistenposition ungültig.");
        if (!quantity.is_null()) {
            // Zero lies outside the range, so an amount not yet known has to be given as "open"
            // with null and not as 0.
            requireNumberInRange(quantity, "Stücklistenmenge", Json(0.001), Json(1000000.0));
        }
        requireCondition(!textOf(jsonAt(item, "category")).empty() && !textOf(jsonAt(item, "categoryLabel")).empty() &&
                             !isBlankText(textOf(jsonAt(item, "name"))) && !isBlankText(textOf(jsonAt(item, "unit"))),
                         "Kategorie, Artikel und Einheit der Stücklistenposition fehlen.");
        // The source was limited to two values above, so the automatic and manual counts add up to
        // the number of positions. Open quantities are counted across both.
        if (textIs(source, "planning")) ++counts.automatic;
        if (textIs(source, "manual")) ++counts.manual;
        if (open) ++counts.open;
    }
    return counts;
}

}  // namespace

std::string computeMaterialListFingerprint(const Json& document) {
    // Works on a copy, so removing the revision leaves the document untouched. Erasing by key
    // throws on a value that is not an object, hence the test before it.
    Json project = jsonAt(document, "project");
    if (project.is_object()) project.erase("revision");
    const Json sealed = Json::object({{"format", jsonAt(document, "format")},
                                      {"formatVersion", jsonAt(document, "formatVersion")},
                                      {"project", std::move(project)},
                                      {"items", jsonAt(document, "items")}});
    return fingerprint(sealed);
}

// The order matters for the message: a document of another format is refused as such before its
// contents are judged. Export time, summary and notice lie outside the fingerprint, so only the
// checks here cover them.
void validateMaterialList(const Json& document) {
    requireCondition(document.is_object() && textIs(jsonAt(document, "format"), "vantero.material-list") &&
                         numberIs(jsonAt(document, "formatVersion"), 1),
                     "Stücklistenformat wird nicht unterstützt.");
    const Json& generatedAt = jsonAt(document, "generatedAt");
    requireTextMaxLength(generatedAt, "Exportzeitpunkt", 40);
    requireCondition(isIsoDateTime(textOf(generatedAt)), "Exportzeitpunkt ungültig.");
    const Json& stored = jsonAt(document, "fingerprint");
    requireTextMaxLength(stored, "Datenfingerabdruck", 64);
    requireCondition(isSha256Hex(stored), "Datenfingerabdruck ungültig.");
    requireCondition(onlyKeys(document, {"format", "formatVersion", "project", "items", "generatedAt", "fingerprint",
                                         "summary", "notice"}),
                     "Stückliste enthält unbekannte Felder.");
    validateProjectRecord(jsonAt(document, "project"));
    const Json& items = jsonAt(document, "items");
    const ItemCounts counts = validateItems(items);

    const Json& summary = jsonAt(document, "summary");
    requireCondition(summary.is_object(), "Stücklistenzusammenfassung fehlt.");
    requireCondition(onlyKeys(summary, {"positions", "automaticPositions", "manualPositions", "openQuantities"}),
                     "Stücklistenzusammenfassung enthält unbekannte Felder.");
    for (const char* key : {"positions", "automaticPositions", "manualPositions", "openQuantities"}) {
        requireNumberInRange(jsonAt(summary, key), std::string("Stücklistenzusammenfassung ") + key, Json(0.0),
                             Json(340.0), true);
    }
    // Five positions, three from planning and two manual, one of them open, need the figures 5, 3,
    // 2 and 1.
    requireCondition(numberIs(jsonAt(summary, "positions"), static_cast<double>(items.size())) &&
                         numberIs(jsonAt(summary, "automaticPositions"), static_cast<double>(counts.automatic)) &&
                         numberIs(jsonAt(summary, "manualPositions"), static_cast<double>(counts.manual)) &&
                         numberIs(jsonAt(summary, "openQuantities"), static_cast<double>(counts.open)),
                     "Stücklistenzusammenfassung stimmt nicht mit den Positionen überein.");
    requireTextMaxLength(jsonAt(document, "notice"), "Stücklistenhinweis", 500);
    // Comes last, when project and items are known to be well formed. A quantity edited by hand
    // from 2 to 3 passes the checks above and is refused here, because the stored fingerprint no
    // longer fits.
    requireCondition(computeMaterialListFingerprint(document) == textOf(stored),
                     "Datenfingerabdruck stimmt nicht mit der Stückliste überein.");
}

std::string materialListJsonText(const Json& document) {
    validateMaterialList(document);
    return writeJsonIndented(document) + "\n";
}

// Walks through the bytes once: an umlaut or "ß" is spelled out, an allowed character is copied,
// anything else joins the current run. "Müller & Söhne" becomes "Mueller-Soehne", the blank, "&"
// and blank giving a single "-".
std::string cleanHandoverFileNamePart(const Json& value) {
    std::string text;
    // Numbers and booleans use their JSON text. Null, arrays and objects leave the text empty, and
    // so the result.
    if (value.is_string()) text = value.get<std::string>();
    else if (value.is_number() || value.is_boolean()) text = writeJson(value);
    // The keys are the UTF-8 bytes of the letters, two each, so they are compared before the
    // single-byte test below could treat them as other characters.
    static constexpr std::pair<std::string_view, std::string_view> kSpelledOut[] = {
        {"\xC3\x84", "Ae"}, {"\xC3\x96", "Oe"}, {"\xC3\x9C", "Ue"}, {"\xC3\xA4", "ae"},
        {"\xC3\xB6", "oe"}, {"\xC3\xBC", "ue"}, {"\xC3\x9F", "ss"}};
    std::string out;
    bool inRun = false;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [from, to] : kSpelledOut) {
            if (text.compare(i, from.size(), from) == 0) {
                out += to;
                i += from.size();
                // A spelled-out letter ends the run, so that the next other character writes a new
                // "-".
                inRun = false;
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Explicit ASCII ranges keep the result independent of the locale.
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        if (kept) {
            out.push_back(static_cast<char>(c));
            inRun = false;
            ++i;
            continue;
        }
        // One "-" for the whole run, a multi-byte character counting once.
        if (!inRun) out.push_back('-');
        inRun = true;
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    auto edge = [](char c) { return c == '-' || c == '_' || c == '.'; };
    // The two ends move towards each other and stop when they meet, so a text made only of "-",
    // "_" and "." gives an empty part.
    std::size_t begin = 0;
    std::size_t end = out.size();
    while (begin < end && edge(out[begin])) ++begin;
    while (end > begin && edge(out[end - 1])) --end;
    return out.substr(begin, end - begin);
}

std::string materialListFileStem(const Json& document) {
    validateMaterialList(document);
    std::string stem = "Vantero-Stueckliste";
    auto append = [&stem](const Json& value) {
        std::string part = cleanHandoverFileNamePart(value);
        // The cleaned text is pure ASCII, so cutting at 40 bytes cannot split a character.
        if (part.size() > 40) part.resize(40);
        // An empty part adds no "-" either, so a project without a number leaves no gap in the
        // name.
        if (!part.empty()) stem += "-" + part;
    };
    const Json& project = jsonAt(document, "project");
    append(jsonAt(project, "number"));
    const Json& variantName = jsonAt(jsonAt(project, "variant"), "name");
    // The number "P 12/7" with the variant "Süd" gives "Vantero-Stueckliste-P-12-7-Sued"; with
    // "Ausgangsplanung" the name ends after the 7.
    if (!textIs(variantName, "Ausgangsplanung")) append(variantName);
    return stem;
}

}  // namespace vantero
