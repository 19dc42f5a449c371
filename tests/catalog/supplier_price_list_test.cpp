/*
 * Takes a supplier's price list from CSV text into the catalog store and checks each stage. The
 * parser cuts the text into trimmed records, the preview matches records to articles by id or by
 * manufacturer and article number, and the apply step writes the previewed prices. The preview is
 * plain Json, so the tests can look at it, change the store behind it and then try to apply it. A
 * refusal comes as an exception whose German sentence is compared word for word. Applying must
 * follow the preview without a change of price basis or of a listed article in between.
 */
#include "catalog/supplier_price_list.hpp"

#include <gtest/gtest.h>

#include "catalog/catalog_store.hpp"
#include "catalog/product_templates.hpp"
#include "product_rows.hpp"
#include "support/catalog_samples.hpp"
#include "workspace/catalog_snapshot.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;
using Records = std::vector<std::vector<std::string>>;

Json article(const std::string& id, const std::string& sku, const std::string& maker, Json price) {
    Json a = samples::moduleArticle();
    a["id"] = id;
    a["sku"] = sku;
    a["manufacturer"] = maker;
    a["name"] = "Artikel " + id;
    // Read before the move below: once price has been moved from, it no longer tells whether it
    // was null. A null price thus makes an article with an open price.
    a["pricePending"] = price.is_null();
    a["price"] = std::move(price);
    return a;
}

// The basis given here must equal the one passed to buildPriceUpdatePreview, or the preview
// refuses before it gives any result.
Json catalogOf(Json products, const std::string& basis = "gross") {
    return {{"kind", "solkit.catalog"}, {"priceBasis", basis}, {"products", std::move(products)}};
}

TEST(PriceListCsv, QuotesSeparatorsAndBlankRecords) {
    // The byte order mark is a literal of its own because "a" is a hex digit and would be read
    // into the escape "\xBF". The text traces as follows: the mark is dropped, the blank line and
    // ";;" leave no record, the doubled quotes become one quote, the ";" inside quotes stays in
    // its cell, "  2 " is trimmed to "2", and a lone "\r" ends the last record.
    EXPECT_EQ(parsePriceListCsv("\xEF\xBB\xBF" "a;b\r\n\r\n;;\n\"x \"\"y\"\";z\";  2 \r"),
              (Records{{"a", "b"}, {"x \"y\";z", "2"}}));
    // No ";" in the first line: "," separates, also where later lines hold ";".
    EXPECT_EQ(parsePriceListCsv("id,preis\nx;1,2"), (Records{{"id", "preis"}, {"x;1", "2"}}));
    struct Case {
        const char* name;
        std::string text;
        std::string sentence;
    };
    // Each text breaks one rule. "header only" also shows that a blank line does not count as a
    // data row, and "too large" is one byte over the limit.
    const Case cases[] = {
        {"quote inside cell", "id;preis\na\"b;1", "Ungültige Anführungszeichen in der CSV-Datei."},
        {"text after closing quote", "id;preis\n\"a\"b;1", "Ungültige Anführungszeichen in der CSV-Datei."},
        {"open quote", "id;preis\n\"a;1", "Nicht geschlossenes Anführungszeichen in der CSV-Datei."},
        {"header only", "id;preis\n\n", "CSV benötigt Kopfzeile und 1–10.000 Datenzeilen."},
        {"too large", std::string(kPriceListMaxBytes + 1, 'a'), "CSV-Datei ist zu groß."},
    };
    for (const Case& c : cases) EXPECT_EQ(sentenceOf([&] { parsePriceListCsv(c.text); }), c.sentence) << c.name;
    // 10,000 data rows are the most accepted and give 10,001 records, since the header is one of
    // them. The added "y;1" is data row 10,001 and refuses the whole text.
    std::string many = "id;preis\n";
    for (int k = 0; k < 10000; ++k) many += test::numbered("x", k) + ";1\n";
    EXPECT_EQ(parsePriceListCsv(many).size(), 10001u);
    EXPECT_EQ(sentenceOf([&] { parsePriceListCsv(many + "y;1\n"); }), "CSV benötigt Kopfzeile und 1–10.000 Datenzeilen.");
}

TEST(PriceUpdatePreview, TemplateWithOneRecordUpdatesTheMatchingArticle) {
    // Both articles carry the number SW-1, so the number alone would be ambiguous; the
    // manufacturer decides for "a".
    const Json catalog = catalogOf({article("a", "SW-1", "Sonnwerk", nullptr), article("b", "SW-1", "Andere", 5)});
    // The record is appended straight to the template, which therefore has to end with a finished
    // header line. With the decimal comma on, "1.234,56" is read as 1234.56.
    const Json preview = buildPriceUpdatePreview(priceTemplateBytes() + "Sonnwerk;SW-1;1.234,56\r\n", catalog,
                                                 "gross", true);
    ASSERT_EQ(preview["updates"].size(), 1u);
    EXPECT_EQ(preview["updates"][0]["id"], "a");
    EXPECT_EQ(preview["updates"][0]["price"], Json(1234.56));
    EXPECT_TRUE(preview["updates"][0]["old"].is_null());
    EXPECT_EQ(preview["matched"], 1);
}

TEST(PriceUpdatePreview, PriceFormats) {
    // The stored price 1 differs from every accepted price below. An unchanged price would give no
    // entry in "updates" to compare with.
    const Json catalog = catalogOf({article("a", "s", "m", 1)});
    struct Case {
        const char* cell;
        bool decimalComma;
        Json price;  // null: refused
    };
    // With a decimal comma, "." may only part groups of three digits: "1.234" is 1234, while
    // "12.34" and "1234.5678" are refused. A comma followed by three digits is refused in both
    // modes, because it could as well part thousands. With a decimal point, "1.234" is refused for
    // the same reason. Signs and currency marks are refused too.
    const Case cases[] = {
        {"1234", true, 1234},        {"1.234", true, 1234},      {"1234,5", true, 1234.5},
        {"1.234,56", true, 1234.56}, {"1234.56", false, 1234.56}, {"1.234", false, nullptr},
        {"1,234", true, nullptr},    {"1,234", false, nullptr},   {"12,345", true, nullptr},
        {"-5", true, nullptr},       {"5 €", true, nullptr},      {"1234.5678", true, nullptr},
        {"12.34", true, nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("ID;Preis\na;") + c.cell + "\n";
        // Stays empty when the preview accepts the cell, so one variable tells both outcomes
        // apart. An exception of another type is not caught and fails the test.
        std::string sentence;
        Json preview;
        try {
            preview = buildPriceUpdatePreview(text, catalog, "gross", c.decimalComma);
        } catch (const FormatError& e) {
            sentence = e.what();
        }
        if (c.price.is_null()) {
            EXPECT_EQ(sentence, "Zeile 2: Preisformat stimmt nicht (ohne Währungszeichen).") << c.cell;
        } else {
            ASSERT_EQ(sentence, "") << c.cell;
            EXPECT_EQ(preview["updates"][0]["price"], c.price) << c.cell;
        }
    }
    // Well formed but one above the upper limit, so the sentence names the range and not the
    // format.
    EXPECT_EQ(sentenceOf([&] { buildPriceUpdatePreview("ID;Preis\na;10000001\n", catalog, "gross", true); }),
              "Preis in Zeile 2: gültige Zahl von 0 bis 10.000.000 erforderlich.");
}

TEST(PriceUpdatePreview, HeadersMatchingAndRefusals) {
    const Json catalog = catalogOf({article("a", "s1", "m", 10), article("b", "s2", "m", nullptr),
                                    article("c", "dup", "m", 1), article("d", "dup", "m", 2)});
    // Columns may come in any order and letter case, and the unknown column "Frei" is ignored.
    // Article a is matched but already costs 10, so it counts in "matched" and not in "updates".
    const Json preview =
        buildPriceUpdatePreview("preis;Frei;ID\n10;x;a\n\n3;y;b\n4;z;fehlt\n", catalog, "gross", true);
    EXPECT_EQ(preview["matched"], 2);
    ASSERT_EQ(preview["updates"].size(), 1u);
    EXPECT_EQ(preview["updates"][0]["id"], "b");
    // Row numbers count the records kept, with the header as 1: a is 2, b is 3 and "fehlt" is 4,
    // although the blank line puts it on the fifth line of the text.
    EXPECT_EQ(preview["unmatched"], Json::array({"Zeile 4: fehlt"}));
    // The preview carries the article's canonical text as it stood when the preview was made.
    EXPECT_EQ(preview["updates"][0]["before"], canonicalJson(catalog["products"][1]));
    struct Case {
        const char* name;
        std::string text;
        std::string basis;
        std::string sentence;
    };
    // "id twice" shows that header names are compared without regard to case. "twice" doubles the
    // word "Artikel" because the sentence quotes the article's name, here "Artikel a". "unmatched
    // bad price" shows that a price is checked even where no article answers the row.
    const Case cases[] = {
        {"other basis", "id;preis\na;1", "net",
         "Netto-/Bruttobasis stimmt nicht mit dem Katalog überein. Preise werden nicht automatisch umgerechnet."},
        {"no price column", "id;artikelnummer\na;1", "gross", "Kopfzeile: ID;Preis oder Hersteller;Artikelnummer;Preis."},
        {"id twice", "ID;id;preis\na;a;1", "gross", "Doppelte Spalten in der Kopfzeile."},
        {"cell count", "id;preis\na;1;2", "gross", "Zeile 2: falsche Spaltenzahl."},
        {"twice", "id;preis\na;1\na;1", "gross", "Artikel Artikel a kommt mehrfach vor."},
        {"unmatched bad price", "id;preis\nfehlt;1€", "gross", "Zeile 2: Preisformat stimmt nicht (ohne Währungszeichen)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { buildPriceUpdatePreview(c.text, catalog, c.basis, true); }), c.sentence) << c.name;
    }
    // Without an ID column an unmatched row is named by manufacturer and number. The price 0 is
    // valid, so the row fails on matching alone.
    const Json byMaker = buildPriceUpdatePreview("Hersteller;Artikelnummer;Preis\nm;s9;0\n", catalog, "gross", true);
    EXPECT_EQ(byMaker["unmatched"], Json::array({"Zeile 2: m / s9"}));
}

// "Als eigenes Produkt anlegen" keeps the shipped article's number: the row
// of that number prices the own copy, the one planned with; a row that
// still matches several articles is skipped with its reason, and the other
// rows are taken over.
TEST(PriceUpdatePreview, OwnCopyAnswersTheRowOfItsShippedArticle) {
    const Json shipped = samples::released(article("shipped", "SW-400", "Sonnwerk", 100));
    Json copy = newOwnArticleFrom(shipped);
    copy["id"] = "own";
    Json second = copy;
    second["id"] = "own-2";
    const Json other = article("other", "SW-500", "Sonnwerk", 200);
    // SW-500 stands before SW-400, so the expected ids are "other", then "own", whatever the order
    // in the catalog. SW-400 is record 3, which gives "Zeile 3" in the skipped sentence.
    const std::string rows = "Hersteller;Artikelnummer;Preis\nSonnwerk;SW-500;210\nSonnwerk;SW-400;111\n";
    const std::string skipped =
        "Zeile 3: Sonnwerk / SW-400 · mehrere Artikel mit diesem Hersteller und dieser Artikelnummer; über die "
        "Spalte ID zuordnen";
    struct Case {
        const char* name;
        Json products;
        Json updated;    // ids in file order
        Json unmatched;
    };
    // One shipped article with one copy resolves to the copy, in either catalog order. Two copies,
    // or two shipped articles without a copy, leave no single answer, so the row is skipped while
    // "other" is still updated.
    const Case cases[] = {
        {"shipped and its copy", Json::array({shipped, copy, other}), Json::array({"other", "own"}), Json::array()},
        {"copy before shipped", Json::array({copy, other, shipped}), Json::array({"other", "own"}), Json::array()},
        {"two own copies", Json::array({shipped, copy, second, other}), Json::array({"other"}), Json::array({skipped})},
        {"two shipped", Json::array({shipped, [&] { Json s = shipped; s["id"] = "shipped-2"; return s; }(), other}),
         Json::array({"other"}), Json::array({skipped})},
    };
    for (const Case& c : cases) {
        const Json preview = buildPriceUpdatePreview(rows, catalogOf(c.products), "gross", true);
        Json ids = Json::array();
        for (const Json& update : preview["updates"]) ids.push_back(update["id"]);
        EXPECT_EQ(ids, c.updated) << c.name;
        EXPECT_EQ(preview["unmatched"], c.unmatched) << c.name;
        // A skipped row is not counted as matched. Each matched row here also changes a price, so
        // the length of the id list gives the expected count.
        EXPECT_EQ(preview["matched"], c.updated.size()) << c.name;
    }
    // The skipped row's price is still read: a bad one refuses the file.
    EXPECT_EQ(sentenceOf([&] {
                  buildPriceUpdatePreview("Hersteller;Artikelnummer;Preis\nSonnwerk;SW-400;1€\n",
                                          catalogOf(Json::array({shipped, copy, second})), "gross", true);
              }),
              "Zeile 2: Preisformat stimmt nicht (ohne Währungszeichen).");
}

// Holds an in-memory store with article a at an open price and article b at 7. The planned import
// sets a to 0 and b to 8.
class ApplyPrices : public ::testing::Test {
protected:
    ProjectStore store = openProjectStore(kInMemoryStorePath);
    // Also called by hand in the refusal test, after the store has been reopened.
    void SetUp() override {
        upsertCatalogArticle(store, article("a", "s1", "m", nullptr));
        upsertCatalogArticle(store, article("b", "s2", "m", 7));
    }
    // Reads the store at the moment of the call, so a test that changes the store has to call this
    // first and keep the result.
    Json preview() { return buildPriceUpdatePreview("id;preis\na;0\nb;8\n", loadCatalogSnapshot(store, "F"), "gross", true); }
    Json stored(const std::string& id) { return test::storedArticle(store, id); }
};

TEST_F(ApplyPrices, WritesEveryPriceOrNone) {
    const Json planned = preview();
    applyPriceUpdates(store, planned);
    // 0 is a real price and not an open one: the article stops being pending.
    EXPECT_EQ(stored("a")["price"], Json(0.0));
    EXPECT_EQ(stored("a")["pricePending"], Json(false));
    EXPECT_EQ(stored("b")["price"], Json(8.0));
}

TEST_F(ApplyPrices, ChangesSincePreviewRefuseTheWholeImport) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string sentence;
    };
    // The changes capture by reference and reach the store through the fixture, so they act on the
    // store reopened for their case.
    const Case cases[] = {
        {"basis", [&] { writeSetting(store, "priceBasis", "net"); },
         "Preisbasis wurde inzwischen geändert. Vorschau erneut öffnen."},
        {"article changed", [&] { upsertCatalogArticle(store, article("b", "s2", "m", 9)); },
         "Artikel inzwischen geändert. Import erneut prüfen."},
        {"article removed", [&] { execSql(store.connection(), "DELETE FROM products WHERE id='b'"); },
         "Artikel inzwischen entfernt. Import erneut prüfen."},
    };
    for (const Case& c : cases) {
        // A fresh store for each case; otherwise the basis switched to "net" by the first case
        // would refuse the later ones.
        store = openProjectStore(kInMemoryStorePath);
        SetUp();
        const Json planned = preview();
        c.change();
        EXPECT_EQ(sentenceOf([&] { applyPriceUpdates(store, planned); }), c.sentence) << c.name;
        // Article a is untouched by any of the changes, yet its price must stay open: one outdated
        // entry stops the other writes too.
        EXPECT_TRUE(stored("a")["price"].is_null()) << c.name;
    }
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

TEST(PriceUpdatePreview, DialogTexts) {
    // Built by hand with the fields these texts need. Three rows matched but two changes means
    // that one matched price was the same as before.
    const Json preview = {{"basis", "net"},
                          {"updates", Json::array({Json{{"old", nullptr}, {"price", 1234.5}}, Json{{"old", 7}, {"price", 0}}})},
                          {"unmatched", Json::array({"Zeile 4: x"})},
                          {"matched", 3}};
    EXPECT_EQ(describePricePreview(preview), "2 Änderungen · 3 zugeordnet · 1 nicht zugeordnet · Netto");
    // A null old price reads "offen", and a new price of 0 adds the warning.
    EXPECT_EQ(describePriceChange(preview["updates"][0]), "offen → 1.234,50 €");
    EXPECT_EQ(describePriceChange(preview["updates"][1]), "7,00 € → 0,00 € · ACHTUNG: Nullpreis");
}

}  // namespace
}  // namespace vantero
