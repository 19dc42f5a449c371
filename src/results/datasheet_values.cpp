/*
 * Searches pasted text with five regular expressions, turns each hit with a readable number into a
 * suggestion row and later writes confirmed rows into the project. The steps are joined only by
 * the JSON record: extraction yields its rows, a copy with one changed flag replaces it on each
 * tick, and adoption reads the flags. The field names in the pattern table are the link between
 * both ends, since adoption compares them as literal text. Extraction and ticking leave the
 * project alone; adoption is what writes through the host.
 */
#include "results/datasheet_values.hpp"

// Must stand before the include: pcre2.h maps its generic names to the 8-bit functions by this
// width, which fits UTF-8 text held in char.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <unordered_set>
#include <vector>
#include <string>

#include "consumption/german_number_input.hpp"
#include "document/blank_text.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/format_error.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "results/analysis_workspace_store.hpp"

namespace vantero {
namespace {

// One searched quantity. The regex must capture the number as group 1, because allMatches reads no
// other group; further brackets therefore have to be non-capturing.
struct ValuePattern {
    const char* field;
    const char* label;
    const char* regex;
};

// The order here is the order of the rows. "Voc: 49,5 V" gives field voc with the quote "Voc: 49,5
// V" and the number "49,5". Renaming gammaPct or exportKw also needs a change in
// applyConfirmedDatasheetValues, which would otherwise pass over such rows silently.
constexpr ValuePattern kPatterns[] = {
    {"modulePowerWp", "Modulleistung Wp",
     R"((?:Pmax|PMPP|Nennleistung|Maximum Power)\s*[:=]?\s*([0-9]+(?:[.,][0-9]+)?)\s*(?:Wp|W))"},
    {"voc", "Leerlaufspannung V", R"((?:Voc|Leerlaufspannung)\s*[:=]?\s*([0-9]+(?:[.,][0-9]+)?)\s*V)"},
    {"isc", "Kurzschlussstrom A", R"((?:Isc|Kurzschlussstrom)\s*[:=]?\s*([0-9]+(?:[.,][0-9]+)?)\s*A)"},
    {"gammaPct", "Pmax-Temperaturkoeffizient %/K",
     R"((?:Temperaturkoeffizient\s*(?:Pmax|PMPP)|gamma\s*(?:Pmax|PMPP)|Temperature Coefficient\s*\(\s*(?:Pmax|PMPP)\s*\))\s*[:=]?\s*([-−]?[0-9]+(?:[.,][0-9]+)?)\s*%\s*/\s*(?:K|°C))"},
    {"exportKw", "Zulässige Einspeisung kW",
     R"((?:Einspeiseleistung|Wirkleistungsgrenze)\s*[:=]?\s*([0-9]+(?:[.,][0-9]+)?)\s*kW)"},
};
constexpr std::size_t kPatternCount = sizeof(kPatterns) / sizeof(kPatterns[0]);
constexpr std::size_t kMaxTextLength = 200000;
constexpr std::size_t kMaxRows = 100;
// Bounds the backtracking of one pcre2_match call, so an awkward text ends in an error code
// instead of a very long search.
constexpr uint32_t kMatchLimit = 1000000;

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using Code = std::unique_ptr<pcre2_code, CodeDeleter>;

struct CompiledPatterns {
    Code codes[kPatternCount];
    // UTF mode is needed because the minus sign and the degree sign in the patterns take several
    // bytes; without it the class [-−] would match single bytes. A pattern that fails to compile
    // stays null and later finds nothing. The JIT result is ignored because matching falls back to
    // the interpreter.
    CompiledPatterns() {
        for (std::size_t i = 0; i < kPatternCount; ++i) {
            int error = 0;
            PCRE2_SIZE offset = 0;
            codes[i].reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPatterns[i].regex), PCRE2_ZERO_TERMINATED,
                                         PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS, &error, &offset, nullptr));
            if (codes[i]) pcre2_jit_compile(codes[i].get(), PCRE2_JIT_COMPLETE);
        }
    }
};

// Compiled once; a compiled pattern is read-only and shared by threads.
const CompiledPatterns& compiledPatterns() {
    static const CompiledPatterns patterns;
    return patterns;
}

// The coefficient pattern also accepts the typographic minus U+2212, three bytes in UTF-8. It
// becomes a hyphen before parsing, so "−0,35" reaches parseGermanNumber as "-0,35"; other bytes
// are copied unchanged.
std::string withAsciiMinus(std::string_view text) {
    static constexpr std::string_view kMinus = "\xE2\x88\x92";
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at, kMinus.size()) == kMinus) {
            out.push_back('-');
            at += kMinus.size();
        } else {
            out.push_back(text[at++]);
        }
    }
    return out;
}

// Both texts are copies, so they don't depend on the match data, which the next search overwrites.
// The number stays empty if group 1 took no part.
struct Match {
    std::string quote;
    std::string number;
};

// Collects the non-overlapping hits from left to right, each search starting where the last hit
// ended. A null code gives an empty list, and an error part way through keeps the hits found so
// far.
std::vector<Match> allMatches(const pcre2_code* code, std::string_view text) {
    std::vector<Match> matches;
    if (code == nullptr) return matches;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code, nullptr), &pcre2_match_data_free);
    std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context(
        pcre2_match_context_create(nullptr), &pcre2_match_context_free);
    pcre2_set_match_limit(context.get(), kMatchLimit);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    PCRE2_SIZE start = 0;
    while (start <= text.size()) {
        const int rc = pcre2_match(code, subject, text.size(), start, 0, data.get(), context.get());
        if (rc < 0) break;  // no further match, or the limit was hit
        // The vector holds offset pairs: entries 0 and 1 bound the whole hit, 2 and 3 bound group
        // 1. A return code above 1 says that the second pair was set.
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        Match match;
        match.quote.assign(text.substr(ovector[0], ovector[1] - ovector[0]));
        if (rc > 1 && ovector[2] != PCRE2_UNSET) match.number.assign(text.substr(ovector[2], ovector[3] - ovector[2]));
        matches.push_back(std::move(match));
        // Every pattern consumes at least its label, so a match is never empty.
        start = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    return matches;
}

}  // namespace

Json extractDatasheetValues(std::string_view text, std::string_view reference) {
    if (utf16Length(text) > kMaxTextLength || isBlankValue(Json(std::string(reference)))) {
        throw FormatError("Quelltext bis 200.000 Zeichen und Dokumentreferenz erforderlich.");
    }
    const CompiledPatterns& compiled = compiledPatterns();
    Json rows = Json::array();
    for (std::size_t i = 0; i < kPatternCount; ++i) {
        const std::vector<Match> matches = allMatches(compiled.codes[i].get(), text);
        // Counted before the numbers are parsed, so a hit dropped below as unreadable still marks
        // the others as ambiguous. Two hits with the same value count as ambiguous too.
        const bool ambiguous = matches.size() > 1;
        for (const Match& match : matches) {
            const std::optional<double> value = parseGermanNumber(withAsciiMinus(match.number));
            if (!value) continue;
            rows.push_back(Json::object({{"field", kPatterns[i].field},
                                         {"label", kPatterns[i].label},
                                         {"value", *value},
                                         {"quote", match.quote},
                                         {"source", std::string(reference)},
                                         {"confirmed", false},
                                         {"ambiguous", ambiguous}}));
        }
    }
    // Checked once all patterns have run; too many hits fail the whole call rather than giving a
    // shortened list.
    if (rows.size() > kMaxRows) throw FormatError("Zu viele Treffer; betreffendes Datenblattmodell eingrenzen.");
    return rows;
}

Json suggestionRecordWithConfirmed(const Json& record, std::size_t index, bool confirmed) {
    Json copy = deepCopyJson(record);
    Json& rows = copy["rows"];
    if (rows.is_array() && index < rows.size()) rows[index]["confirmed"] = confirmed;
    return copy;
}

// Works in two passes so that a field confirmed twice is rejected before anything is written. With
// gammaPct, exportKw and voc confirmed the result is 2, because voc has no branch in the second
// pass.
int applyConfirmedDatasheetValues(AnalysisWorkspaceHost& host, const Json& record) {
    std::vector<const Json*> confirmed;
    std::unordered_set<std::string> fields;
    for (const Json& row : jsonAt(record, "rows")) {
        // Only the JSON value true counts as confirmed; a text or a number does not.
        if (jsonAt(row, "confirmed") != Json(true)) continue;
        confirmed.push_back(&row);
        const Json& field = jsonAt(row, "field");
        // A field that isn't a text counts as an empty name, so two such confirmed rows also
        // throw.
        if (!fields.insert(field.is_string() ? field.get<std::string>() : std::string()).second) {
            throw FormatError("Pro Feld genau einen zutreffenden Wert bestätigen.");
        }
    }
    int count = 0;
    for (const Json* row : confirmed) {
        const Json& field = jsonAt(*row, "field");
        const double value = readNumber(jsonAt(*row, "value"));
        if (textIs(field, "gammaPct")) {
            const Json& stored = jsonAt(jsonAt(host.currentProject(), "system"), "pvResponse");
            // Starts from a copy of the stored settings so that the other response values survive;
            // the default serves only when no object is stored.
            Json response = stored.is_object() ? deepCopyJson(stored) : defaultPvResponse();
            // Data sheets give percent per kelvin, the project keeps 1/K: -0.35 becomes -0.0035.
            response["gammaP"] = value / 100.0;
            response["source"] = jsonAt(*row, "source");
            response["confirmed"] = false;
            // Checked before the project is written, so a value out of range leaves the stored
            // settings as they were: -1.2 % gives -0.012 and throws.
            requireNumberInRange(response["gammaP"], "Gamma 1/K", Json(-0.01), Json(0.0));
            host.setProjectField("system.pvResponse", std::move(response));
            ++count;
        } else if (textIs(field, "exportKw")) {
            const Json& stored = jsonAt(host.currentProject(), "electricalDesign");
            Json design = stored.is_object() ? deepCopyJson(stored) : defaultElectricalDesign();
            design["exportKw"] = value;
            // The design is checked as a whole with the new limit in place, before it replaces the
            // stored one.
            validateElectricalDesign(design);
            host.setProjectField("electricalDesign", std::move(design));
            ++count;
        }
    }
    return count;
}

std::string adoptedDatasheetValuesText(int count) {
    return std::to_string(count) +
           " Temperatur-/Anschlussangaben übernommen. Modulkennwerte bleiben als geprüfte Quellvorschläge "
           "gespeichert; das konkrete Katalogprodukt unter Produkte bearbeiten. Montageparameter und vollständiges "
           "Datenblatt weiter prüfen.";
}

}  // namespace vantero
