/*
 * Builds CSV text in one string, either from a material list under a profile or from the cables of
 * a project's electrician plan. Both writers append the byte order mark, a header row and then one
 * row per position or cable, and every cell goes through appendCsvCell for quoting. The material
 * writer validates list and profile first, resolves the profile's keys to Column values once and
 * walks those for each item. The cable writer has fixed columns and evaluates each cable while its
 * row is being written.
 */
#include "exports/csv_output.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "design/cable_run.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/trim_text.hpp"
#include "exports/csv_profile.hpp"
#include "exports/material_list.hpp"

namespace vantero {

namespace {

// With these bytes in front, spreadsheet programs read the umlauts as UTF-8 instead of a local
// code page.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// Same order as kCsvColumns: columnOf casts a table index to this type, and writeMaterialListCsv
// casts back to find the default header. A column added at different places in the two would put
// values under the wrong header.
enum class Column {
    formatVersion, fingerprint, generatedAt, projectId, projectNumber, customerName, customerStreet,
    customerCity, variantId, variantGroupId, variantName, positionId, source, category, manufacturer, name,
    articleNumber, quantity, unit, quantityOpen, notes,
};
// Compares the counts only: notes has index 20, so the table must hold 21 entries. The order has
// to be kept by hand.
static_assert(std::size(kCsvColumns) == static_cast<std::size_t>(Column::notes) + 1);

// Returns the table index as the enumerator, so "quantity" at index 17 becomes Column::quantity.
// It runs once per chosen column, not per row.
Column columnOf(std::string_view key) {
    for (std::size_t k = 0; k < std::size(kCsvColumns); ++k) {
        if (key == kCsvColumns[k].key) return static_cast<Column>(k);
    }
    // The profile validation admits catalogue keys only.
    throw FormatError("Unbekannte CSV-Spalte.");
}

// The text form of a cell value: a text as it is, null as "", any other
// value as its JSON text.
std::string cellText(const Json& value) { return valueText(value); }

// A string is passed on by reference, which spares a copy per text cell; other values are turned
// into text first.
void appendCellValue(std::string& out, const Json& value, bool guarded) {
    if (value.is_string()) {
        appendCsvCell(out, value.get_ref<const std::string&>(), guarded);
    } else {
        appendCsvCell(out, cellText(value), guarded);
    }
}

// Cells get the default guard, so a custom header that starts with "=" is written with an
// apostrophe too.
void appendRow(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k > 0) out += ';';
        appendCsvCell(out, cells[k]);
    }
    out += kLineEnd;
}

// Appends one value without a separator, which the caller writes. Project, customer and variant
// values come from the list and repeat in each row; the rest come from the item. The switch has no
// default, so a compiler's switch warning can point out a new column not handled here.
void appendMaterialCell(std::string& out, Column column, const Json& list, const Json& item, const Json& unitMap) {
    const Json& project = jsonAt(list, "project");
    switch (column) {
        case Column::formatVersion: return appendCellValue(out, jsonAt(list, "formatVersion"), true);
        case Column::fingerprint: return appendCellValue(out, jsonAt(list, "fingerprint"), true);
        case Column::generatedAt: return appendCellValue(out, jsonAt(list, "generatedAt"), true);
        case Column::projectId: return appendCellValue(out, jsonAt(project, "id"), true);
        case Column::projectNumber: return appendCellValue(out, jsonAt(project, "number"), true);
        case Column::customerName: return appendCellValue(out, jsonAt(jsonAt(project, "customer"), "name"), true);
        case Column::customerStreet:
            return appendCellValue(out, jsonAt(jsonAt(project, "customer"), "street"), true);
        case Column::customerCity: return appendCellValue(out, jsonAt(jsonAt(project, "customer"), "city"), true);
        case Column::variantId: return appendCellValue(out, jsonAt(jsonAt(project, "variant"), "id"), true);
        case Column::variantGroupId:
            return appendCellValue(out, jsonAt(jsonAt(project, "variant"), "groupId"), true);
        case Column::variantName: return appendCellValue(out, jsonAt(jsonAt(project, "variant"), "name"), true);
        case Column::positionId: return appendCellValue(out, jsonAt(item, "positionId"), true);
        // Two outcomes only: whatever is not "planning" is written as "Manuell".
        case Column::source:
            return appendCsvCell(out, textIs(jsonAt(item, "source"), "planning") ? "Planung" : "Manuell");
        case Column::category: return appendCellValue(out, jsonAt(item, "categoryLabel"), true);
        case Column::manufacturer: return appendCellValue(out, jsonAt(item, "manufacturer"), true);
        case Column::name: return appendCellValue(out, jsonAt(item, "name"), true);
        case Column::articleNumber: return appendCellValue(out, jsonAt(item, "articleNumber"), true);
        // A null quantity gives an empty cell; the quantityOpen column is what tells the reader
        // that it is open.
        case Column::quantity: {
            const Json& quantity = jsonAt(item, "quantity");
            return appendCsvCell(out, quantity.is_number() ? csvQuantityText(quantity) : cellText(quantity));
        }
        case Column::unit: {
            const Json& unit = jsonAt(item, "unit");
            if (unit.is_string()) {
                // The lookup needs the exact unit text and is done once: with {"Stück": "Stk"},
                // "Stück" becomes "Stk", while a unit without an entry keeps its own name.
                const Json& mapped = jsonAt(unitMap, unit.get_ref<const std::string&>());
                if (mapped.is_string()) return appendCellValue(out, mapped, true);
            }
            return appendCellValue(out, unit, true);
        }
        case Column::quantityOpen:
            return appendCsvCell(out, textIs(jsonAt(item, "quantityStatus"), "open") ? "ja" : "nein");
        case Column::notes: return appendCellValue(out, jsonAt(item, "notes"), true);
    }
}

// A cable value: numbers with the decimal comma and no formula guard, so a
// negative number keeps its minus sign; texts guarded.
void appendCableCell(std::string& out, const Json& value) {
    if (value.is_number()) return appendCsvCell(out, csvNumberText(value), false);
    appendCellValue(out, value, true);
}

// Writes seven stored values, three computed ones and the issues, eleven cells in the order of
// kCableListHeaders. Changing the keys here means changing the headers as well.
void appendCableRow(std::string& out, const Json& cable) {
    for (const char* key : {"id", "name", "from", "to", "circuit", "material", "section"}) {
        appendCableCell(out, jsonAt(cable, key));
        out += ';';
    }
    Json run;
    std::string issues;
    // Only a FormatError is turned into a row; any other exception leaves the function and ends
    // the export.
    try {
        run = evaluateCableRun(cable);
        const Json& list = jsonAt(run, "issues");
        if (list.is_array()) {
            for (std::size_t k = 0; k < list.size(); ++k) {
                // Several issues share one cell: "A" and "B" become "A | B".
                if (k > 0) issues += " | ";
                issues += valueText(list[k]);
            }
        }
    } catch (const FormatError& error) {
        // A run that cannot be evaluated (a segment without current or
        // voltage) still lists its cable; the reason is what is open.
        run = Json();
        // Replaces the text instead of adding to it, so the cell holds just the reason of the
        // failure.
        issues = error.sentence();
    }
    // After a failed evaluation run is null and these three cells come out empty, which keeps the
    // row at eleven cells.
    for (const char* key : {"length", "dropPercent", "lossW"}) {
        appendCableCell(out, jsonAt(run, key));
        out += ';';
    }
    appendCsvCell(out, issues);
    out += kLineEnd;
}

}  // namespace

// Swaps the point in the text from numberText, so the digits are not rounded again: 12.5 gives
// "12,5".
std::string csvNumberText(const Json& number) {
    std::string text = numberText(number);
    for (char& c : text) {
        if (c == '.') c = ',';
    }
    return text;
}

std::string csvQuantityText(const Json& quantity) {
    // A person reads the list in a spreadsheet: 24 modules, not "24,0".
    if (quantity.is_number_float()) {
        const double value = quantity.get<double>();
        // The finite test comes first because infinity equals its own truncation. Below 1e15 each
        // whole double is exact and fits a long long, so the cast is defined: 24.0 gives "24",
        // while 2.5 and 1e15 go on to csvNumberText.
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
            return std::to_string(static_cast<long long>(value));
    }
    return csvNumberText(quantity);
}

void appendCsvCell(std::string& out, std::string_view text, bool guarded) {
    out += '"';
    if (guarded) {
        // The test looks past leading white space, but the text is written untrimmed behind the
        // apostrophe: " =A1" becomes "' =A1" inside the quotes. The empty test must precede
        // front(), which is undefined on an empty view.
        const std::string_view rest = trimWhitespace(text);
        if (!rest.empty() && std::strchr("=+-@", rest.front()) != nullptr) out += '\'';
    }
    // run marks the start of the part not copied yet. For a"b the loop copies a" and adds a second
    // quote, then the final append copies b. If the text ends in a quote, run equals its size and
    // that append adds nothing.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        out.append(text, run, i + 1 - run);
        out += '"';
        run = i + 1;
    }
    out.append(text, run, std::string_view::npos);
    out += '"';
}

std::string writeMaterialListCsv(const Json& list, const Json* profile) {
    validateMaterialList(list);
    // The local copy must live to the end of the function, since headers and unitMap refer into
    // it. The validation below guarantees the keys that the [] lookups need.
    const Json chosen = profile ? *profile : defaultCsvProfile();
    validateCsvProfile(chosen);
    const Json& headers = chosen["headers"];
    const Json& unitMap = chosen["unitMap"];
    std::vector<Column> columns;
    std::vector<std::string> header;
    for (const Json& key : chosen["columns"]) {
        const std::string& name = key.get_ref<const std::string&>();
        const Column column = columnOf(name);
        columns.push_back(column);
        const Json& own = jsonAt(headers, name);
        header.push_back(own.is_string() ? own.get<std::string>()
                                         : std::string(kCsvColumns[static_cast<std::size_t>(column)].header));
    }
    const Json& items = list["items"];
    std::string out;
    // 64 bytes per cell is an estimate that only saves regrowth: 100 items in 21 columns reserve
    // 64 * 101 * 21 = 135744 bytes.
    out.reserve(64 * (items.size() + 1) * columns.size());
    out += kByteOrderMark;
    appendRow(out, header);
    for (const Json& item : items) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (k > 0) out += ';';
            appendMaterialCell(out, columns[k], list, item, unitMap);
        }
        out += kLineEnd;
    }
    return out;
}

std::string writeCableListCsv(const Json& project, const CancellationToken* cancel) {
    requireCondition(isElectricalDesignEnabled(project), kCableListNeedsPlan);
    const Json& stored = jsonAt(project, "electricalDesign");
    // A plan without a stored object is listed from the default design. It is kept in a local
    // because cables refers into it during the loop.
    const Json plan = stored.is_object() ? Json() : defaultElectricalDesign();
    const Json& cables = jsonAt(stored.is_object() ? stored : plan, "cables");
    std::string out;
    out += kByteOrderMark;
    appendRow(out, std::vector<std::string>(std::begin(kCableListHeaders), std::end(kCableListHeaders)));
    // Without a cable array the result is still a valid file with just the header row.
    if (!cables.is_array()) return out;
    for (const Json& cable : cables) {
        if (cancel) cancel->throwIfCancelled();
        appendCableRow(out, cable);
    }
    return out;
}

}  // namespace vantero
