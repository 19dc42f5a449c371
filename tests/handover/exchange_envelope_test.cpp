/*
 * Pins down which exchange files are accepted and which German sentence a refused one yields.
 * Valid payloads come from the fixtures or from reportPayload; a case changes a value, wraps the
 * payload in an envelope and compares the resulting sentence. The first broken rule decides the
 * sentence, so the expected texts also fix the order in which the rules run. Rebuilding the
 * envelope gives a matching digest and leads on to the payload rules, while keeping the old digest
 * stands for a file altered after it was written.
 */
#include <gtest/gtest.h>

#include "document/base64.hpp"
#include "exchange_fixtures.hpp"
#include "handover/exchange_envelope.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using exchange_fixtures::envelope;
using exchange_fixtures::quotePayload;
using testing_support::sentenceOf;

// Hands back the error text of the quote return check so that cases can compare plain strings; an
// accepted file gives an empty one.
std::string checkQuote(const Json& file) {
    return sentenceOf([&] { validateExchangeEnvelope(file, kQuoteReturnKind); });
}

TEST(ExchangeEnvelope, StableTextAndDigest) {
    // Keys are sorted on each level, the array keeps its order, 5.0 is written as 5 and 1e-7 stays
    // as it is.
    const Json a = parseJson(R"({"b":5.0,"a":[1,{"d":"x","c":1e-7}]})");
    EXPECT_EQ(stableJsonText(a), R"({"a":[1,{"c":1e-7,"d":"x"}],"b":5})");
    // This text differs in key order, spacing and 5 against 5.0, yet the digest is the same,
    // because it depends on the stable text and not on the bytes of the file.
    EXPECT_EQ(payloadDigest(a), payloadDigest(parseJson(R"({ "a" : [1, {"c":1e-7, "d":"x"}], "b" : 5 })")));
}

TEST(ExchangeEnvelope, EnvelopeRulesInOrder) {
    const Json good = envelope(quotePayload(), kQuoteReturnKind);
    EXPECT_EQ(checkQuote(good), "");
    // An expected kind outside the known contracts has its own sentence, even for a valid file. A
    // known kind that differs from the file's format gives the version sentence instead.
    EXPECT_EQ(sentenceOf([&] { validateExchangeEnvelope(good, "quotara.other"); }), "Unbekannter Austauschvertrag.");
    EXPECT_EQ(sentenceOf([&] { validateExchangeEnvelope(good, kReportReturnKind); }),
              "Unbekanntes Austauschformat oder nicht unterstützte Version.");

    // The top level takes exactly format, version, payload and sha256; one key too many and one
    // too few end in the same sentence.
    Json fifth = good;
    fifth["note"] = 1;
    EXPECT_EQ(checkQuote(fifth), "Austauschdatei: unbekannte oder fehlende Felder.");
    Json noDigest = good;
    noDigest.erase("sha256");
    EXPECT_EQ(checkQuote(noDigest), "Austauschdatei: unbekannte oder fehlende Felder.");
    Json version2 = good;
    version2["version"] = 2;
    EXPECT_EQ(checkQuote(version2), "Unbekanntes Austauschformat oder nicht unterstützte Version.");
    // The digest still belongs to the old payload, yet the type sentence is expected, so the type
    // is checked before the digest is compared.
    Json listPayload = good;
    listPayload["payload"] = Json::array();
    EXPECT_EQ(checkQuote(listPayload), "Inhalt: Objekt erwartet.");
    // The length is right, but upper-case digits count as malformed and not as a mismatch.
    // Whatever writes the digest has to use lower case.
    Json upperDigest = good;
    upperDigest["sha256"] = std::string(64, 'A');
    EXPECT_EQ(checkQuote(upperDigest), "Inhalt: Prüfsumme ungültig.");

    Json tampered = good;
    tampered["payload"]["technicalIssues"][0] = "Zählerschrank ok";
    EXPECT_EQ(checkQuote(tampered), "Die Austauschdatei wurde verändert oder ist beschädigt.");
    // Re-ordered or re-spaced payload keeps its digest.
    EXPECT_EQ(checkQuote(parseJson(writeJsonIndented(good))), "");

    // The loop wraps an empty array 20 times, which makes 21 array levels; envelope, payload and
    // offer add three, 24 in all. The digest is stale too, so the expected sentence shows that
    // depth is judged before the digest.
    Json deep = good;
    Json nested = Json::array();
    for (int k = 0; k < 20; ++k) nested = Json::array({nested});
    deep["payload"]["offer"]["number"] = nested;
    EXPECT_EQ(checkQuote(deep), "Datei zu tief verschachtelt.");
}

// Hints are limited by characters and the file by bytes. 1000 of these letters take 3000 bytes and
// still pass as one hint, whereas a hint of 1001 characters is refused further down.
std::string euros(std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) text += "\u20ac";  // 3 bytes, 1 character
    return text;
}

TEST(ExchangeEnvelope, SizeLimitIsCountedOnCompactText) {
    // Issues of 1000 characters in 3-byte letters fill the envelope to
    // exactly 512,000 bytes of compact UTF-8.
    Json payload = quotePayload();
    payload["technicalIssues"] = Json::array({euros(1000)});
    // A further full issue costs 3000 bytes of text, two quotes and a comma, 3003 in all. The
    // digest has a fixed length, so rebuilding the envelope changes the size only by the issue
    // added.
    while (writeJson(envelope(payload, kQuoteReturnKind)).size() + 3003 <= 512000) {
        payload["technicalIssues"].push_back(euros(1000));
    }
    const std::size_t room = 512000 - writeJson(envelope(payload, kQuoteReturnKind)).size() - 3;  // quotes, comma
    // Fills the remaining space to the byte: with a room of 1000, 333 letters give 999 bytes and
    // one 'x' gives the last.
    payload["technicalIssues"].push_back(euros(room / 3) + std::string(room % 3, 'x'));
    Json file = envelope(payload, kQuoteReturnKind);
    ASSERT_EQ(writeJson(file).size(), 512000u);
    EXPECT_EQ(checkQuote(file), "");
    // Indentation makes the written text longer than the limit, but the parsed file is measured in
    // its compact form and still passes.
    EXPECT_EQ(checkQuote(parseJson(writeJsonIndented(file))), "");

    // One byte more makes 512,001. The envelope is built anew so that the digest matches and the
    // size rule is reached.
    payload["technicalIssues"].back().get_ref<std::string&>().push_back('z');
    file = envelope(payload, kQuoteReturnKind);
    EXPECT_EQ(checkQuote(file), "Austauschdatei ist zu groß.");
    // The same oversized file with a wrong digest gives the digest sentence, so the digest is
    // compared before the size.
    Json tampered = file;
    tampered["sha256"] = std::string(64, '0');
    EXPECT_EQ(checkQuote(tampered), "Die Austauschdatei wurde verändert oder ist beschädigt.");
}

TEST(ExchangeEnvelope, QuoteReturnRulesInOrder) {
    // The lines are well formed and their ids, 0 to 150, are distinct, so the count is what gets
    // refused.
    Json lines151 = Json::array();
    for (int k = 0; k < 151; ++k) {
        lines151.push_back(Json::object(
            {{"id", std::to_string(k)}, {"label", "x"}, {"category", "pv"}, {"netCents", 0}, {"grossCents", 0}}));
    }
    // A path joins keys and array indexes with dots: costs.1.id is the id of the second cost line.
    // The sentence is empty where the value is to be accepted.
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // The fixture's lines add up to 1400000 + 100000 = 1500000 cents, the gross sum of the offer.
    // 119000 in the second line makes 1519000 and breaks the sum, while 99999 already fails
    // against the line's net amount of 100000. Floats such as 2.0 and 100000.0 are refused
    // although they are whole. The id with a NUL is given its length of 3, since the literal alone
    // would end after the r.
    const Case cases[] = {
        {"extra", 1, "Angebotskosten: unbekannte oder fehlende Felder."},
        {"id", std::string(101, 'r'), "Rückgabe-ID fehlt oder ist ungültig."},
        {"id", "  ", "Rückgabe-ID fehlt oder ist ungültig."},
        {"id", std::string("r\0x", 3), "Rückgabe-ID fehlt oder ist ungültig."},
        {"createdAt", "2025-03-04T09:00:00+00:00", "UTC-Zeitpunkt erforderlich."},
        {"createdAt", "2025-03-04T09:00:00z", "UTC-Zeitpunkt erforderlich."},
        {"createdAt", "2025-02-30T09:00:00Z", "UTC-Zeitpunkt erforderlich."},
        {"createdAt", std::string(41, '2'), "Zeitpunkt fehlt oder ist ungültig."},
        {"source", "Vantero", "Planungsbezug: Objekt erwartet."},
        {"source.extra", 1, "Planungsbezug: unbekannte oder fehlende Felder."},
        {"source.application", "vantero", "Falsche Planungsanwendung."},
        {"source.revisionId", "", "Revisionskennung fehlt oder ist ungültig."},
        {"source.edition", "pro", "Unzulässige Ausgabe."},
        {"offer", Json::array(), "Angebot: Objekt erwartet."},
        {"offer.extra", 1, "Angebot: unbekannte oder fehlende Felder."},
        {"offer.companyName", std::string(241, 'c'), "Firmenname fehlt oder ist ungültig."},
        {"offer.number", "A-2025-17", ""},
        {"offer.number", nullptr, "Angebotsnummer fehlt oder ist ungültig."},
        {"offer.date", "2025-03-04T", "Angebotsdatum fehlt oder ist ungültig."},
        {"offer.date", "2023-02-29", "Angebotsdatum ungültig."},
        {"offer.revision", 0, "Angebotsrevision: gültige ganze Zahl erforderlich."},
        {"offer.revision", 2.0, "Angebotsrevision: gültige ganze Zahl erforderlich."},
        {"offer.currency", "CHF", "Nur EUR wird unterstützt."},
        {"offer.grossCents", -1, "Angebot brutto: gültige ganze Zahl erforderlich."},
        {"confirmed", false, "Angebotskosten und Leistungsumfang ausdrücklich bestätigen."},
        {"storageIncluded", "nein", "Angebotskosten und Leistungsumfang ausdrücklich bestätigen."},
        {"technicalIssues", "keine", "Technische Abweichungen ungültig."},
        {"technicalIssues.0", std::string(1001, 't'), "Technischer Hinweis fehlt oder ist ungültig."},
        {"costs", Json::array(), "1 bis 150 Kostenpositionen erforderlich."},
        {"costs", lines151, "1 bis 150 Kostenpositionen erforderlich."},
        {"costs.1", "Gerüst", "Kostenposition: Objekt erwartet."},
        {"costs.1.vat", 19, "Kostenposition: unbekannte oder fehlende Felder."},
        {"costs.1.id", "pv", "Doppelte Kostenposition."},
        {"costs.1.label", "", "Position fehlt oder ist ungültig."},
        {"costs.1.category", "mounting", "Kostenposition zuordnen."},
        {"costs.1.netCents", 100000.0, "Nettobetrag: gültige ganze Zahl erforderlich."},
        {"costs.1.grossCents", 1000000001, "Bruttobetrag: gültige ganze Zahl erforderlich."},
        {"costs.1.grossCents", 99999, "Bruttobetrag kleiner als Nettobetrag."},
        {"costs.1.grossCents", 119000, "Kostenpositionen passen nicht zur Angebotssumme."},
    };
    for (const Case& c : cases) {
        // A fresh payload for each case keeps the changes from adding up.
        Json payload = quotePayload();
        setValueAtPath(payload, c.path, c.value);
        EXPECT_EQ(checkQuote(envelope(payload, kQuoteReturnKind)), c.sentence) << c.path;
        // The direct call has to give the same sentence as the way through the envelope, so the
        // envelope check must pass payload errors on unchanged.
        EXPECT_EQ(sentenceOf([&] { validateQuoteReturn(payload); }), c.sentence) << c.path;
    }
}

// Size, digest and Base64 text are derived from the same bytes, so whatever is passed in gives a
// consistent pdf block. Offer id, revision and instance id repeat those of quotePayload.
Json reportPayload(const std::string& pdf) {
    return Json::object({{"quoteId", "ret-5"},
                         {"quoteSha256", sha256Hex("quote")},
                         {"createdAt", "2025-03-05T10:00:00.000Z"},
                         {"source", exchange_fixtures::planningReference()},
                         {"offerId", "off-1"},
                         {"offerRevision", 2},
                         {"instanceId", "inst-1"},
                         {"calculationSha256", sha256Hex("calc")},
                         {"priceBasis", "net"},
                         {"investmentCents", 1400000},
                         {"additionalCents", 0},
                         {"pdf", Json::object({{"name", "Kundenbericht.pdf"},
                                               {"size", pdf.size()},
                                               {"sha256", sha256Hex(pdf)},
                                               {"base64", encodeBase64(pdf)}})}});
}

TEST(ExchangeEnvelope, ReportReturnRules) {
    const std::string pdf = "%PDF-1.7\n1 0 obj";
    const auto check = [](const Json& payload) {
        return sentenceOf([&] { validateExchangeEnvelope(envelope(payload, kReportReturnKind), kReportReturnKind); });
    };
    EXPECT_EQ(check(reportPayload(pdf)), "");
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // The PDF text has 16 bytes. A size of 17 is therefore a permitted number that fails only
    // against the decoded content, whereas 4 is already refused as a number.
    const Case cases[] = {
        {"offerId", "", "Angebots-ID fehlt oder ist ungültig."},
        {"quoteSha256", "abc", "Angebotskosten: Prüfsumme ungültig."},
        {"calculationSha256", nullptr, "Berechnung: Prüfsumme ungültig."},
        {"offerRevision", 0, "Angebotsrevision: gültige ganze Zahl erforderlich."},
        {"priceBasis", "brutto", "Preisbasis fehlt."},
        {"investmentCents", 0, "Investition: gültige ganze Zahl erforderlich."},
        {"additionalCents", -5, "Weitere Kosten: gültige ganze Zahl erforderlich."},
        {"pdf.name", "Bericht.pdf", "Unerwarteter Berichtsname."},
        {"pdf.size", 4, "PDF-Größe: gültige ganze Zahl erforderlich."},
        {"pdf.sha256", "", "PDF: Prüfsumme ungültig."},
        {"pdf.base64", "JVBERi0=x", "PDF-Inhalt ist nicht gültig Base64-kodiert."},
        {"pdf.size", 17, "Kundenbericht beschädigt oder kein PDF."},
    };
    for (const Case& c : cases) {
        Json payload = reportPayload(pdf);
        setValueAtPath(payload, c.path, c.value);
        EXPECT_EQ(check(payload), c.sentence) << c.path;
    }
    // Size, digest and Base64 agree with these bytes, so the changed start, %PDX instead of %PDF,
    // is what gets refused.
    EXPECT_EQ(check(reportPayload("%PDX-1.7\n1 0 obj")), "Kundenbericht beschädigt oder kein PDF.");
}

}  // namespace
}  // namespace vantero
