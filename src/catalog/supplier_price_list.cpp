/*
 * Reads a supplier's CSV price list, matches its rows to catalog articles and writes the new
 * prices in a separate second step. buildPriceUpdatePreview only computes: it returns the changes,
 * the rows without a match and, for each change, the article's text as it was then.
 * applyPriceUpdates compares that text and the price basis with the database before it writes, so
 * a preview that has gone stale is refused. Errors in the file stop the whole preview, while rows
 * without a clear article are merely listed.
 */
#include "catalog/supplier_price_list.hpp"

#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "catalog/catalog_store.hpp"
#include "document/count_text.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {

namespace {

// One header record plus 10,000 data records.
constexpr std::size_t kMaxRecords = 10001;
constexpr const char* kBadQuotes = "Ungültige Anführungszeichen in der CSV-Datei.";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Empty text is no number, which also rejects cells such as ",50" that lack a whole part.
bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// 1234 · 1.234 · 1234,5 · 1.234,56 with the decimal comma; 1234.56 without.
std::optional<double> readPriceCell(const std::string& cell, bool decimalComma) {
    const char decimal = decimalComma ? ',' : '.';
    const std::size_t mark = cell.find(decimal);
    const std::string_view whole = std::string_view(cell).substr(0, mark);
    if (mark != std::string::npos) {
        const std::string_view fraction = std::string_view(cell).substr(mark + 1);
        // A decimal mark needs one or two digits after it. "12," and "1,234" are refused with the
        // decimal comma, so a misread thousands mark cannot turn into a price.
        if (fraction.size() < 1 || fraction.size() > 2 || !allDigits(fraction)) return std::nullopt;
    }
    bool wholeValid = allDigits(whole);
    if (!wholeValid && decimalComma) {
        // Groups of three after a first group of one to three digits.
        const std::size_t first = whole.find('.');
        wholeValid = first != std::string_view::npos && first >= 1 && first <= 3 && allDigits(whole.substr(0, first));
        // Each step covers a point and three digits. For "1.234.567" the points sit at 1 and 5,
        // and the loop ends at 9, the length. "1.23" fails because fewer than three digits follow
        // the point.
        for (std::size_t at = first; wholeValid && at < whole.size(); at += 4) {
            wholeValid = whole[at] == '.' && at + 4 <= whole.size() && allDigits(whole.substr(at + 1, 3));
        }
    }
    if (!wholeValid) return std::nullopt;
    std::string normal;
    for (const char c : cell) {
        // Points are only group marks here, so "1.234,56" becomes "1234.56" for strtod.
        if (c == '.' && decimalComma) continue;
        normal += c == ',' ? '.' : c;
    }
    return std::strtod(normal.c_str(), nullptr);
}

// Changes only A to Z and leaves the bytes of UTF-8 umlauts alone.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

constexpr const char* kAmbiguousRow =
    " · mehrere Artikel mit diesem Hersteller und dieser Artikelnummer; über die Spalte ID zuordnen";

// "Als eigenes Produkt anlegen" keeps the article number of the shipped
// article it copies, and the copy is the one planned with: of a shipped
// article and its own copies, the one own article answers the row. None
// when there is no own article or more than one.
const Json* ownCopyAmong(const std::vector<const Json*>& candidates) {
    const Json* own = nullptr;
    for (const Json* article : candidates) {
        // An article with a release record is a shipped one, so only those without it can be the
        // own copy.
        if (!jsonAt(*article, "release").is_null()) continue;
        if (own) return nullptr;
        own = article;
    }
    return own;
}

std::string recordLabel(std::size_t number) { return "Zeile " + std::to_string(number); }

const std::string& textOrEmpty(const Json& value) {
    // The static text gives the reference something lasting to point to when value is no string.
    // Otherwise the reference points into value and lives only as long as it does.
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

}  // namespace

// Walks the text once with three states: outside quotes, inside them, and after a closing quote.
// Separators and line breaks end a cell only when outside quotes, so a quoted cell may contain
// both.
std::vector<std::vector<std::string>> parsePriceListCsv(std::string_view text) {
    requireCondition(utf16Length(text) <= kPriceListMaxBytes, "CSV-Datei ist zu groß.");
    // A byte order mark left in place would become part of the first column name, which then would
    // not be recognised.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t firstLine = text.find('\n');
    // The first line alone decides, and a semicolon wins over a comma.
    // "Hersteller;Artikelnummer;Preis" therefore leaves the comma free for prices such as 12,50.
    const char separator = text.substr(0, firstLine).find(';') != std::string_view::npos ? ';' : ',';

    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string cell;
    enum class State { Outside, Quoted, AfterQuote } state = State::Outside;
    const auto endCell = [&] {
        // Blanks at the edges go from quoted cells too.
        record.emplace_back(trimWhitespace(cell));
        cell.clear();
        state = State::Outside;
    };
    const auto endRecord = [&] {
        endCell();
        bool blank = true;
        for (const std::string& c : record) blank = blank && c.empty();
        // Records with only empty cells are dropped, for example a blank line or ";;". They count
        // neither towards the limit nor as data.
        if (!blank) {
            records.push_back(std::move(record));
            requireCondition(records.size() <= kMaxRecords, "CSV benötigt Kopfzeile und 1–10.000 Datenzeilen.");
        }
        // The record may have been moved from, and clear brings it back to a known empty state.
        record.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (state == State::Quoted) {
            if (c != '"') {
                cell += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                // Two quotes inside a quoted cell stand for one, and the extra step skips the
                // second.
                cell += '"';
                ++i;
            } else {
                state = State::AfterQuote;
            }
            continue;
        }
        if (c == separator) {
            endCell();
        } else if (c == '\r' || c == '\n') {
            // A carriage return with a line feed counts as one line end.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRecord();
        } else if (state == State::AfterQuote) {
            // After a closing quote only a separator or a line end may follow. Even a blank is
            // refused.
            throw FormatError(kBadQuotes);
        } else if (c == '"') {
            // A quote may only open a cell, not appear within unquoted text.
            requireCondition(cell.empty(), kBadQuotes);
            state = State::Quoted;
        } else {
            cell += c;
        }
    }
    requireCondition(state != State::Quoted, "Nicht geschlossenes Anführungszeichen in der CSV-Datei.");
    // Closes a last record that has no line end. After a final line break this yields one empty
    // cell, which is dropped as blank.
    endRecord();
    requireCondition(records.size() >= 2, "CSV benötigt Kopfzeile und 1–10.000 Datenzeilen.");
    return records;
}

Json buildPriceUpdatePreview(std::string_view text, const Json& catalog, const std::string& basis,
                             bool decimalComma) {
    // Compared before parsing, because net and gross prices must not be mixed and nothing here
    // converts them.
    requireCondition(textIs(jsonAt(catalog, "priceBasis"), basis),
                     "Netto-/Bruttobasis stimmt nicht mit dem Katalog überein. Preise werden nicht automatisch "
                     "umgerechnet.");
    const auto records = parsePriceListCsv(text);

    const std::vector<std::string>& header = records.front();
    std::optional<std::size_t> idColumn, skuColumn, makerColumn, priceColumn;
    std::unordered_set<std::string> names;
    bool duplicate = false;
    for (std::size_t k = 0; k < header.size(); ++k) {
        const std::string name = lowerAscii(header[k]);
        // Only identical names count as duplicates. With both "sku" and "artikelnummer" in the
        // header, the first of them is used.
        duplicate = duplicate || !names.insert(name).second;
        if (name == "id" && !idColumn) idColumn = k;
        if ((name == "artikelnummer" || name == "sku") && !skuColumn) skuColumn = k;
        if ((name == "hersteller" || name == "manufacturer") && !makerColumn) makerColumn = k;
        if ((name == "preis" || name == "price") && !priceColumn) priceColumn = k;
    }
    // A price column alone is not enough: rows are found by ID or by article number together with
    // manufacturer.
    requireCondition(priceColumn && (idColumn || (skuColumn && makerColumn)),
                     "Kopfzeile: ID;Preis oder Hersteller;Artikelnummer;Preis.");
    requireCondition(!duplicate, "Doppelte Spalten in der Kopfzeile.");

    const Json& products = jsonAt(catalog, "products");
    // Each key keeps a list, so that an ambiguous match can be told from a unique one. The
    // pointers refer to catalog, which must outlive them.
    std::unordered_map<std::string, std::vector<const Json*>> byId;
    std::map<std::pair<std::string, std::string>, std::vector<const Json*>> bySkuAndMaker;
    if (products.is_array()) {
        for (const Json& article : products) {
            byId[textOrEmpty(jsonAt(article, "id"))].push_back(&article);
            bySkuAndMaker[{textOrEmpty(jsonAt(article, "sku")), textOrEmpty(jsonAt(article, "manufacturer"))}]
                .push_back(&article);
        }
    }

    Json preview = Json::object();
    preview["basis"] = basis;
    Json updates = Json::array();
    Json unmatched = Json::array();
    std::unordered_set<const Json*> matched;
    // A shared empty list lets the code below treat a row without a match like any other.
    static const std::vector<const Json*> none;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& record = records[r];
        const std::string label = recordLabel(r + 1);
        // Equal column counts make the later access by column index valid for each row.
        requireCondition(record.size() == header.size(), label + ": falsche Spaltenzahl.");
        const std::vector<const Json*>* candidates = &none;
        // A filled ID decides alone. If it is unknown, the row stays unmatched and manufacturer
        // and article number are not tried.
        if (idColumn && !record[*idColumn].empty()) {
            const auto found = byId.find(record[*idColumn]);
            if (found != byId.end()) candidates = &found->second;
        } else if (skuColumn && makerColumn && !record[*skuColumn].empty() && !record[*makerColumn].empty()) {
            const auto found = bySkuAndMaker.find({record[*skuColumn], record[*makerColumn]});
            if (found != bySkuAndMaker.end()) candidates = &found->second;
        }
        const Json* chosen = candidates->size() == 1 ? candidates->front() : nullptr;
        // Among several candidates only a single own article is accepted. Two shipped articles, or
        // two own ones, leave the row unmatched.
        if (candidates->size() > 1) chosen = ownCopyAmong(*candidates);
        // The price is checked before the match is looked at, so an unreadable price stops the
        // import even in a row without an article.
        const std::optional<double> price = readPriceCell(record[*priceColumn], decimalComma);
        requireCondition(price.has_value(), label + ": Preisformat stimmt nicht (ohne Währungszeichen).");
        requireNumberInRange(Json(*price), "Preis in " + label, Json(0.0), Json(10000000.0));
        if (!chosen) {
            std::string text = label + ": " +
                               (idColumn ? record[*idColumn] : record[*makerColumn] + " / " + record[*skuColumn]);
            if (!candidates->empty()) text += kAmbiguousRow;
            unmatched.push_back(std::move(text));
            continue;
        }
        const Json& article = *chosen;
        // Two rows for the same article stop the import, since it would be unclear which price
        // counts. The set also supplies the number of matched articles, including those whose
        // price stays the same.
        requireCondition(matched.insert(&article).second,
                         "Artikel " + valueText(jsonAt(article, "name")) + " kommt mehrfach vor.");
        const bool open = jsonAt(article, "pricePending") == Json(true);
        const Json& stored = jsonAt(article, "price");
        const double current = stored.is_number() ? stored.get<double>() : 0.0;
        // An equal price is no change, unless the stored one is open. Then the row is still needed
        // to close it.
        if (!open && current == *price) continue;
        Json update = Json::object();
        update["id"] = jsonAt(article, "id");
        update["name"] = jsonAt(article, "name");
        // Null marks an old price that was open or missing, which describePriceChange shows as
        // "offen".
        update["old"] = open || !stored.is_number() ? Json(nullptr) : stored;
        update["price"] = *price;
        // The canonical text of the whole article, so that applyPriceUpdates notices any change to
        // it and not just a new price.
        update["before"] = canonicalJson(article);
        updates.push_back(std::move(update));
    }
    preview["updates"] = std::move(updates);
    preview["unmatched"] = std::move(unmatched);
    preview["matched"] = matched.size();
    return preview;
}

void applyPriceUpdates(const ProjectStore& store, const Json& preview) {
    sqlite3* db = store.connection();
    // Checks and writes share one transaction, and commit is reached only after each update has
    // passed.
    WriteTransaction transaction(db);
    const std::optional<std::string> basis = readSetting(store, "priceBasis");
    // Without a stored setting the basis counts as gross.
    requireCondition(textIs(jsonAt(preview, "basis"), basis ? *basis : "gross"),
                     "Preisbasis wurde inzwischen geändert. Vorschau erneut öffnen.");
    for (const Json& update : jsonAt(preview, "updates")) {
        Statement st(db, "SELECT content FROM products WHERE id=?");
        st.bind(1, textOrEmpty(jsonAt(update, "id")));
        requireCondition(st.step(), "Artikel inzwischen entfernt. Import erneut prüfen.");
        Json article = parseJson(st.text(0));
        checkImportedJson(article);
        // Compares the article as stored now with the text from the preview, so that an edit made
        // in between is not overwritten.
        requireCondition(textIs(jsonAt(update, "before"), canonicalJson(article)),
                         "Artikel inzwischen geändert. Import erneut prüfen.");
        // The price comes from the preview passed in, so its range is tested again before writing.
        requireNumberInRange(jsonAt(update, "price"), "Preis", Json(0.0), Json(10000000.0));
        article["price"] = update["price"];
        // An imported price also closes an open one.
        article["pricePending"] = false;
        upsertCatalogArticle(store, article);
    }
    transaction.commit();
}

std::string describePricePreview(const Json& preview) {
    return countText(jsonAt(preview, "updates").size(), "Änderung", "Änderungen") + " · " +
           figureText(jsonAt(preview, "matched"), Figure::Count) + " zugeordnet · " +
           std::to_string(jsonAt(preview, "unmatched").size()) + " nicht zugeordnet · " +
           (textIs(jsonAt(preview, "basis"), "gross") ? "Brutto" : "Netto");
}

std::string describePriceChange(const Json& update) {
    const auto money = [](const Json& value) { return value.is_number() ? formatGermanNumber(value, 2) : "–"; };
    const Json& old = jsonAt(update, "old");
    const Json& price = jsonAt(update, "price");
    std::string text = (old.is_null() ? std::string("offen") : money(old) + " €") + " → " + money(price) + " €";
    // Zero lies within the permitted range and is imported, so the text draws attention to it.
    if (price.is_number() && price.get<double>() == 0.0) text += " · ACHTUNG: Nullpreis";
    return text;
}

// Starts with the byte order mark that parsePriceListCsv strips, and uses column names the preview
// recognises. The template needs at least one data row before it can be read back.
std::string priceTemplateBytes() { return "\xEF\xBB\xBFHersteller;Artikelnummer;Preis\r\n"; }

}  // namespace vantero
