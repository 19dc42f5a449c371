/*
 * Turns JSON records of proposals, strings, articles and battery rules into German display text,
 * and decides whether a surface polygon has an extent to draw. Figures pass through a few small
 * helpers that settle what counts as a usable number and what a gap looks like. The string table
 * is built row by row from one proposal, while the module hint and the battery guidance choose
 * their wording from the result of the product release check. Nothing is kept between calls except
 * the constant header list, so the functions can be called in any order.
 */
#include "design/string_design_texts.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalog/product_release.hpp"
#include "design/product_checks.hpp"
#include "document/count_text.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"

namespace vantero {

namespace {

// The type test comes first, so a numeric string such as "12" counts as missing and readNumber
// sees only JSON numbers.
bool finite(const Json& value) { return value.is_number() && std::isfinite(readNumber(value)); }

// Strings pass unchanged and numbers become count figures. A number that is not finite gives a
// dash, but null, a boolean, an object or an array gives an empty text, so a missing id leaves its
// cell blank.
std::string text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return finite(value) ? figureText(value, Figure::Count) : "–";
    return "";
}

// "a / b unit" as figures of the kind, "–" when both are missing.
std::string pairCell(const Json& a, const Json& b, Figure kind) {
    // Only a pair with both values missing collapses to one dash without a unit. With one value
    // present, both go to the formatters and the unit stands once, after the second.
    if (!finite(a) && !finite(b)) return "–";
    return figureText(a, kind) + " / " + figureWithUnit(b, kind);
}

std::string singleCell(const Json& value, Figure kind) { return finite(value) ? figureWithUnit(value, kind) : "–"; }

// Anything that is not an array counts as zero, so a missing list is reported as no strings rather
// than by the size of some other JSON value.
std::size_t listSize(const Json& list) { return list.is_array() ? list.size() : 0; }

}  // namespace

// The order has to match the cells returned by stringsTableRow, since the two are linked by
// position only.
const std::array<const char*, 7>& stringsTableHeaders() {
    static const std::array<const char*, 7> headers = {"String",   "Fläche",          "Module",   "Modulfolge",
                                                       "Voc kalt", "MPP heiß / kalt", "Isc / Imp"};
    return headers;
}

// Module indices are stored from zero and shown from one: [0, 1, 5] becomes "1 - 2 - 6". An index
// that is not a finite number keeps its place as a dash, so the later modules do not move up in
// the sequence. A missing list leaves the cell empty.
StringsTableRow stringsTableRow(const Json& s) {
    std::string order;
    const Json& indices = jsonAt(s, "moduleIndices");
    if (indices.is_array()) {
        for (const Json& index : indices) {
            if (!order.empty()) order += " - ";
            order += finite(index) ? std::to_string(std::llround(readNumber(index)) + 1) : "–";
        }
    }
    return {text(jsonAt(s, "id")),
            text(jsonAt(s, "surface")),
            text(jsonAt(s, "length")),
            order,
            singleCell(jsonAt(s, "vocCold"), Figure::Voltage),
            pairCell(jsonAt(s, "vmpHot"), jsonAt(s, "vmpCold"), Figure::Voltage),
            pairCell(jsonAt(s, "isc"), jsonAt(s, "imp"), Figure::Current)};
}

// A proposal without a string array yields no rows, not one blank row.
std::vector<StringsTableRow> stringsTableRows(const Json& proposal) {
    std::vector<StringsTableRow> rows;
    const Json& strings = jsonAt(proposal, "strings");
    if (!strings.is_array()) return rows;
    rows.reserve(strings.size());
    for (const Json& s : strings) rows.push_back(stringsTableRow(s));
    return rows;
}

std::string proposalTitle(const Json& proposal) {
    return text(jsonAt(proposal, "units")) + " × " + text(jsonAt(jsonAt(proposal, "inverter"), "name"));
}

std::string proposalSubtitle(const Json& proposal) {
    return formatGermanNumber(jsonAt(proposal, "acKw"), 2) + " kW AC · " +
           countText(listSize(jsonAt(proposal, "strings")), "String", "Strings") + " · DC/AC " +
           formatGermanNumber(jsonAt(proposal, "dcAcRatio"), 2);
}

// The AC power and the strings come from the selected proposal inside the record, but kwp is read
// from the record itself.
std::string adoptedProposalLine(const Json& electrical) {
    const Json& selected = jsonAt(electrical, "selected");
    return formatGermanNumber(jsonAt(selected, "acKw"), 2) + " kW AC · " +
           formatGermanNumber(jsonAt(electrical, "kwp"), 2) + " kWp PV · " +
           countText(listSize(jsonAt(selected, "strings")), "String", "Strings");
}

std::vector<std::string> proposalWarnings(const Json& proposal) {
    std::vector<std::string> warnings;
    const Json& list = jsonAt(proposal, "warnings");
    if (!list.is_array()) return warnings;
    for (const Json& w : list) {
        // Entries that are not strings are skipped, because get would throw on them.
        if (w.is_string()) warnings.push_back(w.get<std::string>());
    }
    return warnings;
}

std::string rejectionCountText(std::size_t count) {
    // The 200 is written out in the sentence and has to agree with kShownRejections when that
    // limit changes.
    return countText(count, "Gerät", "Geräte") + " ausgeschlossen; angezeigt werden bis zu 200 Gründe.";
}

// Missing data and a refused release are separate findings, and either one is enough for a hint.
// The refusal leads when there is one, otherwise a general sentence does. Missing fields A and B
// then follow as "Noch zu ergänzen: A · B", and the last line says where the user can act.
std::optional<std::string> moduleDataHint(const Json& article) {
    const std::vector<std::string> missing = listMissingProductData(article);
    const std::optional<std::string> reason = checkProductRelease(article);
    if (missing.empty() && !reason) return std::nullopt;
    std::string hint = reason ? *reason : std::string("Produktdaten unvollständig.");
    if (!missing.empty()) {
        hint += "\nNoch zu ergänzen: ";
        for (std::size_t i = 0; i < missing.size(); ++i) hint += (i ? " · " : "") + missing[i];
    }
    // A catalog article awaiting its review is released only by a signed
    // update; editing it cannot help, an own copy can.
    hint += awaitsProductReview(article)
                ? "\nMit „Als eigenes Produkt anlegen“ die Daten in ein eigenes Produkt übernehmen, vervollständigen "
                  "und dort prüfen."
                : "\nUnter „Produkte & Datenblätter pflegen“ den Artikel öffnen, Daten vervollständigen und die "
                  "Produktprüfung abschließen.";
    return hint;
}

// Compares the refusal with the exact constant. A released article gives no reason and so yields
// false, as does an article refused for something else. The release check must keep returning this
// very text.
bool awaitsProductReview(const Json& article) {
    return checkProductRelease(article) == std::optional<std::string>(kProductReviewOpen);
}

std::string batteryCardGuidance(const Json& project, const Json& evaluation, bool batteryChosen) {
    constexpr const char* goesOn =
        "Bis dahin rechnet die Planung mit den allgemeinen Speicherangaben unter „Anlage & Verbrauch“ weiter.";
    std::vector<std::string> lines;
    // Only a literal true counts as planned; a missing, null or otherwise typed value brings the
    // notice. This line is independent of the rule texts below, so both can appear, joined by a
    // line break.
    if (batteryChosen && jsonAt(jsonAt(project, "battery"), "enabled") != Json(true)) {
        lines.emplace_back(
            "Der hier gewählte Speicher ist noch nicht geplant. Geplant ist ein Speicher mit „Batteriespeicher "
            "einplanen“ unter „Anlage & Verbrauch“ oder mit „Gerätekombination verwenden“.");
    }
    const std::string reason = text(jsonAt(evaluation, "reason"));
    // The two cases below differ by whether the evaluation carries a rule object. Without one, the
    // reason must equal the quoted sentence exactly, so rewording it where it is produced would
    // silence this guidance. An unknown status with any other reason adds nothing.
    const bool unknown = textIs(jsonAt(evaluation, "status"), "unknown");
    const std::string reviewOpen = std::string(": ") + kProductReviewOpen;
    if (unknown && !jsonAt(evaluation, "rule").is_object() &&
        reason == "Keine geprüfte Herstellerregel für diese konkrete Kombination.") {
        // The std::string wrapper is needed, as two plain character pointers cannot be joined with
        // +.
        lines.push_back(std::string("Geprüfte Herstellerregeln kommen mit dem Herstellerbestand und mit signierten "
                                    "Katalog-Updates („Produkte & Preise“ → „Katalog importieren“) und gelten für die "
                                    "dort freigegebenen Geräte, nicht für eigene Produkte. ") +
                        goesOn);
    } else if (unknown && jsonAt(evaluation, "rule").is_object() && reason.size() > reviewOpen.size() &&
               reason.compare(reason.size() - reviewOpen.size(), reviewOpen.size(), reviewOpen) == 0) {
        // Reached when a rule exists but the reason ends in a colon and the open review text. The
        // size test must run before compare: a shorter reason would make the unsigned start
        // position wrap around and compare throw. Being strict, it also demands some text before
        // the colon.
        lines.push_back(std::string("Die Herstellerregel für dieses Paar liegt vor. Sie gilt, sobald ein signiertes "
                                    "Katalog-Update („Produkte & Preise“ → „Katalog importieren“) beide Geräte "
                                    "freigibt. ") +
                        goesOn);
    }
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : "\n") + line;
    return joined;
}

// A missing text field leaves its label with nothing after it, so the number and order of the
// lines stay the same for every rule.
std::string batteryRuleFacts(const Json& rule) {
    const auto field = [&rule](const char* key) { return text(jsonAt(rule, key)); };
    return "Herstellerquelle: " + field("source") + "\nDokument: " + field("documentVersion") +
           "\nBatteriemodule: " + formatGermanNumber(jsonAt(rule, "minModules")) + "–" +
           formatGermanNumber(jsonAt(rule, "maxModules")) +
           "\nLaden / Entladen: " + formatGermanNumber(jsonAt(rule, "maxChargeKw"), 2) + " / " +
           formatGermanNumber(jsonAt(rule, "maxDischargeKw"), 2) + " kW" +
           "\nWechselrichter-Firmware: " + field("inverterFirmware") + "\nBMS-Firmware: " + field("batteryFirmware") +
           "\nZubehör: " + field("accessories");
}

// One malformed or non-finite point refuses the whole surface instead of being skipped, since a
// sketch of the remaining points would show a different shape.
bool canSketchSurface(const Json& surface) {
    const Json& polygon = jsonAt(surface, "polygon");
    if (!polygon.is_array() || polygon.empty()) return false;
    // Starting from opposite infinities lets the first point set both ends of each range.
    double minU = INFINITY, maxU = -INFINITY, minV = INFINITY, maxV = -INFINITY;
    for (const Json& p : polygon) {
        if (!p.is_array() || p.size() < 2 || !finite(p[0]) || !finite(p[1])) return false;
        minU = std::min(minU, readNumber(p[0]));
        maxU = std::max(maxU, readNumber(p[0]));
        minV = std::min(minV, readNumber(p[1]));
        maxV = std::max(maxV, readNumber(p[1]));
    }
    // Finite corners can still overflow when subtracted, for example 1e308 minus -1e308, so the
    // differences are tested again. Points (0,0), (4,0) and (2,0) give height 0 and are refused,
    // because no scale could be derived from it.
    const double width = maxU - minU;
    const double height = maxV - minV;
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

}  // namespace vantero
