/*
 * Builds the page as one string, appended in reading order: head and style constants, heading, one
 * article per suggestion, footer. A suggestion carries only its goal and reason; the figures come
 * from the result row with the same id. Texts from the JSON go through textOf and then
 * escapeHtmlText, figures through formatHtmlNumber. The fixed pieces open and close tags across
 * their borders, so neither their order nor their ends can change alone.
 */
#include "design/customer_comparison_html.hpp"

#include <cmath>

#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/joined_parts.hpp"

namespace vantero {
namespace {

// Ends inside an open style element, which buildCustomerComparisonHtml closes after kStyle. The
// content policy blocks scripts, images and fonts and lets only inline styles through, so anything
// loaded from elsewhere would not show.
constexpr const char* kHead =
    "<!doctype html><html lang=\"de\"><meta charset=\"utf-8\"><meta name=\"viewport\" "
    "content=\"width=device-width, initial-scale=1\"><meta http-equiv=\"Content-Security-Policy\" "
    "content=\"default-src 'none'; style-src 'unsafe-inline'\"><title>Vantero · Anlagenvergleich</title><style>";
constexpr const char* kStyle =
    "body{font:16px system-ui,sans-serif;background:#f3f6f9;color:#173043;margin:0}main{max-width:1180px;margin:"
    "auto;padding:40px 24px}h1{font-size:36px;margin-bottom:8px}.grid{display:grid;grid-template-columns:repeat("
    "auto-fit,minmax(270px,1fr));gap:20px;margin:30px 0}article{background:white;border:1px solid #dde5e9;"
    "border-radius:16px;padding:25px}h2{font-size:20px}.tag{color:#146d57;font-size:14px;font-weight:700}dl{"
    "display:grid;grid-template-columns:1fr auto;gap:14px}dd{font-weight:650;margin:0}.note,footer{font-size:14px;"
    "color:#53636e;line-height:1.5}@media print{body{background:white}main{padding:0}article{break-inside:avoid}} ";
// Closes the paragraph that holds the scope text and leaves a new one open for the assumption
// differences, so it has to stand exactly between the two.
constexpr const char* kCaveats =
    "</p><p>Gleiche Vorschläge können mehrere Ziele erfüllen. Kapitalwerte beruhen auf den im Projekt bestätigten "
    "Kosten, Strompreis- und Ertragsannahmen; sie sind keine Renditezusage.</p><p>Abweichende Annahmen: ";

// A value turned into text: strings as they are, numbers by the number
// rule, anything else empty.
std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return numberText(value);
    return {};
}

// The first row with an equal id wins. The pointer refers into rows and holds only as long as rows
// does; it is null when rows is no array or nothing matches.
const Json* rowById(const Json& rows, const Json& id) {
    if (!rows.is_array()) return nullptr;
    for (const Json& row : rows) {
        if (jsonAt(row, "id") == id) return &row;
    }
    return nullptr;
}

void appendArticle(std::string& out, const Json& suggestion, const Json& rows) {
    // Static, because row and autarky are references that must stay valid when no row matches. The
    // card then still appears with goal and reason, an empty name and dashes for most figures.
    static const Json none = Json::object();
    const Json* found = rowById(rows, jsonAt(suggestion, "id"));
    const Json& row = found ? *found : none;
    const Json& autarky = jsonAt(row, "autarky");
    out += "<article><span class=\"tag\">";
    out += escapeHtmlText(textOf(jsonAt(suggestion, "goal")));
    out += "</span><h2>";
    out += escapeHtmlText(textOf(jsonAt(row, "name")));
    out += "</h2><dl><dt>PV-Leistung</dt><dd>";
    out += formatHtmlNumber(jsonAt(row, "kwp"), 2);
    out += " kWp</dd><dt>Speicher</dt><dd>";
    out += formatHtmlNumber(jsonAt(row, "storageKwh"), 1);
    out += " kWh</dd><dt>Investition</dt><dd>";
    out += formatHtmlNumber(jsonAt(row, "invest"), 0);
    out += " €</dd><dt>Jahreserzeugung</dt><dd>";
    out += formatHtmlNumber(jsonAt(row, "pv"), 0);
    out += " kWh</dd><dt>Eigenversorgung</dt><dd>";
    // The stored value is a share, so 0.734 becomes 73.4 and prints as "73,4". A missing share
    // prints as zero here, not as the dash the other figures use.
    out += formatHtmlNumber(Json(autarky.is_number() ? readNumber(autarky) * 100.0 : 0.0), 1);
    out += " %</dd><dt>Projektkapitalwert</dt><dd>";
    out += formatHtmlNumber(jsonAt(row, "npv"), 0);
    out += " €</dd></dl><p>";
    out += escapeHtmlText(textOf(jsonAt(suggestion, "reason")));
    out += "</p>";
    // Compares with the boolean itself: an absent value, a text or the number 1 does not bring up
    // the note.
    if (jsonAt(row, "storageAssumption") == Json(true)) {
        out += "<p class=\"note\">Speichergröße als Auslegungssensitivität; konkretes Gerät noch zu bestätigen.</p>";
    }
    out += "</article>";
}

}  // namespace

// One pass over the bytes, so the "&" of an entity just written is not escaped again: "A&B/C"
// becomes "A&amp;B&#47;C". Bytes of multi-byte UTF-8 characters match no case and pass through
// unchanged.
std::string escapeHtmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '/': out += "&#47;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string formatHtmlNumber(const Json& value, int decimals) {
    // The type is tested first, so readNumber only sees numbers; NaN and infinity then end in the
    // dash as well.
    if (!value.is_number() || !std::isfinite(readNumber(value))) return "–";
    return formatGermanNumber(readNumber(value), decimals);
}

std::string buildCustomerComparisonHtml(const Json& project, const Json& result, const std::string& date) {
    const Json& meta = jsonAt(project, "meta");
    std::string out;
    out.reserve(4096);
    out += kHead;
    out += kStyle;
    out += "</style><main><p class=\"tag\">Vantero · Ihre Anlagenvarianten</p><h1>";
    out += escapeHtmlText(textOf(jsonAt(meta, "title")));
    out += "</h1><p>";
    const std::string projectNo = textOf(jsonAt(meta, "projectNo"));
    // Without a project number the first part is empty, so the word "Projekt" does not stand
    // alone. The date is cut to ten characters, which drops a time that follows it; a shorter text
    // is taken whole.
    out += escapeHtmlText(joinedParts({projectNo.empty() ? "" : "Projekt " + projectNo,
                                       "Vergleich vom " + germanDateText(date.substr(0, 10))}));
    out += "</p><div class=\"grid\">";
    const Json& rows = jsonAt(result, "rows");
    const Json& suggestions = jsonAt(result, "suggestions");
    if (suggestions.is_array()) {
        for (const Json& suggestion : suggestions) appendArticle(out, suggestion, rows);
    }
    out += "</div><footer><p>";
    out += escapeHtmlText(textOf(jsonAt(result, "scope")));
    out += kCaveats;
    const Json& differences = jsonAt(result, "assumptionDifferences");
    std::string joined;
    if (differences.is_array()) {
        for (std::size_t i = 0; i < differences.size(); ++i) {
            if (i > 0) joined += ", ";
            joined += textOf(differences[i]);
        }
    }
    // The joined list is escaped once as a whole. An empty list and a value that is no array both
    // give the fixed sentence.
    out += escapeHtmlText(differences.is_array() && !differences.empty() ? joined
                                                                           : std::string("Keine in den verglichenen Bereichen"));
    out += "</p></footer></main></html>";
    return out;
}

}  // namespace vantero
