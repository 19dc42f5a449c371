/*
 * Turns JSON values into the wording and numbers report pages print, and builds ready-styled
 * blocks for headings, small print and links. The JSON helpers differ in strictness:
 * requireReportText throws on a wrong type, while listOrEmpty and isTrueValue fall back to an
 * empty list or false.
 */
#include "reports/page_texts.hpp"

#include <cmath>

#include "document/figure_text.hpp"
#include "reports/report_theme.hpp"

namespace vantero {

const std::vector<std::string>& reportMonthNames() {
    static const std::vector<std::string> names = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                                   "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    return names;
}

std::string requireReportText(const Json& value, const std::string& field) {
    if (!value.is_string()) throw FormatError("Bericht: „" + field + "“ ist kein Text.");
    return value.get<std::string>();
}

std::string factorText(const Json& value) { return figureText(value, Figure::Ratio); }

// The type test comes first, so get<bool> runs on booleans alone; the text "true" or the number 1
// counts as false.
bool isTrueValue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Returns a reference, either to the argument, which must outlive its use, or to one static empty
// array that stays valid between calls.
const Json& listOrEmpty(const Json& value) {
    static const Json empty = Json::array();
    return value.is_array() ? value : empty;
}

bool isNetBasis(const Json& project) { return textIs(jsonAt(jsonAt(project, "economics"), "priceBasis"), "net"); }

double sumOf(const Json& record, std::initializer_list<const char*> keys) {
    double sum = 0;
    for (const char* key : keys) sum += readNumber(jsonAt(record, key));
    return sum;
}

BlockPtr reportSubheading(const std::string& text) {
    BlockPtr b = textBlock(text, 14, true, kDarkBlueGrey);
    b->spaceAbove = 12;
    b->spaceBelow = 7;
    // A heading never ends a page without what it heads.
    b->keepWithNext = true;
    return b;
}

BlockPtr reportSmallPrint(const std::string& text) { return textBlock(text, 8.5, false, kBlack, 1.5); }

BlockPtr reportLink(const std::string& label, const std::string& uri) {
    BlockPtr box = boxBlock(textBlock(label, 8, false, kTeal));
    box->bottomRule = kTeal;
    box->bottomRuleWidth = 0.5;
    box->linkUri = uri;
    return box;
}

double reportTextWidth() { return PageSize::a4().width - 84; }

}  // namespace vantero
