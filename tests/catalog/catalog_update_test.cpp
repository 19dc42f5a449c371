/*
 * Checks how a signed update is read and refused, layer by layer: envelope, Base64, signature,
 * purpose, payload rules and finally freshness against the store. Each refusal has its own
 * sentence, and comparing sentences shows which check stopped the file, not just that one did. The
 * tests start from the fixture's good payload and damage one thing at a time. Cases about the
 * content alone call validateCatalogUpdatePayload directly and need no signature.
 */
#include "catalog/catalog_update.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "catalog_update_fixture.hpp"

namespace vantero {
namespace {

using namespace testing_update;
using samples::sentenceOf;

class SignedUpdateTest : public SignedUpdateFixture {
protected:

    // Gives the text of the refusal, or an empty string when the update is accepted.
    std::string readSentence(const std::string& text) const {
        return sentenceOf([&] { readSignedCatalogUpdate(text, keys.publicKey); });
    }
    // Signs the payload as it stands, so the signature holds and a refusal must come from the
    // content.
    std::string payloadSentence(const Json& payload) const {
        return readSentence(signedEnvelope(payload, keys));
    }
};

TEST_F(SignedUpdateTest, ValidFileVerifiesInBothAlphabets) {
    const Json payload = validPayload();
    const std::string text = signedEnvelope(payload, keys);
    const VerifiedCatalogUpdate update = readSignedCatalogUpdate(text, keys.publicKey);
    EXPECT_EQ(update.envelopeText, text);
    EXPECT_EQ(update.payload["releaseId"], "2026-03");
    EXPECT_EQ(update.payload["products"].size(), 3u);
    // The same payload bytes in the URL-safe alphabet.
    EXPECT_NO_THROW(readSignedCatalogUpdate(signedEnvelope(payload, keys, true), keys.publicKey));
}

TEST_F(SignedUpdateTest, EnvelopeRefusals) {
    struct Case {
        const char* name;
        std::string text;
        std::string sentence;
    };
    // The parts are prepared separately because several cases write the envelope by hand around
    // one bad part.
    const std::string bytes = writeJson(validPayload());
    const std::string good = encodeBase64(bytes);
    const std::string sig = encodeBase64(signBytes(bytes, keys.secretKey));
    const KeyPair other = makeKeyPair();
    const std::string mixed = [&] {
        // One character of each alphabet in one text.
        std::string t = good;
        // '-' belongs to one alphabet and '+' to the other. The text must fail as Base64, before
        // the signature is looked at.
        t[0] = '-';
        t[1] = '+';
        return t;
    }();
    // The foreign signature is well formed and fails only in verification, while the one of 63
    // bytes is one short of Ed25519's 64 and gets a different sentence.
    const Case cases[] = {
        {"version 2", R"({"format":"vantero.catalog-update","version":2,"payload":")" + good + R"(","signature":")" + sig + R"("})",
         "Signiertes Vantero-Katalogupdate erwartet."},
        {"payload object", R"({"format":"vantero.catalog-update","version":1,"payload":{},"signature":")" + sig + R"("})",
         "Signatur oder Inhalt fehlt."},
        {"other key", envelopeAround(bytes, signBytes(bytes, other.secretKey)),
         "Katalogsignatur ungültig. Datei verändert oder falscher Herausgeber."},
        {"short signature", envelopeAround(bytes, std::string(63, 'x')), "Schlüssel oder Signatur ungültig."},
        {"mixed alphabets", R"({"format":"vantero.catalog-update","version":1,"payload":")" + mixed + R"(","signature":")" + sig + R"("})",
         "Text ist nicht gültig Base64-kodiert."},
        {"blank in base64", R"({"format":"vantero.catalog-update","version":1,"payload":" )" + good + R"(","signature":")" + sig + R"("})",
         "Text ist nicht gültig Base64-kodiert."},
    };
    for (const Case& c : cases) EXPECT_EQ(readSentence(c.text), c.sentence) << c.name;
    // One character over the limit. Blanks alone are no JSON either, so this sentence shows that
    // the length is checked before parsing.
    EXPECT_EQ(sentenceOf([&] { readSignedCatalogUpdate(std::string(kCatalogUpdateMaxChars + 1, ' '), keys.publicKey); }),
              "Katalogupdate ist zu groß.");
}

TEST_F(SignedUpdateTest, PurposeBindsTheSignature) {
    Json payload = validPayload();
    // The signature is still correct here. Without the purpose, something else signed with the
    // same key could pass as a catalog update.
    payload.erase("purpose");
    EXPECT_EQ(payloadSentence(payload), "Signatur gehört nicht zu einem Katalogupdate.");
    // The byte C3 opens a two-byte UTF-8 sequence, but a quote follows. The bytes are signed
    // correctly, so only the encoding check can refuse them.
    const std::string notUtf8 = "{\"purpose\":\"\xC3\"}";
    EXPECT_EQ(readSentence(envelopeAround(notUtf8, signBytes(notUtf8, keys.secretKey))),
              "Katalogupdate-Inhalt ist kein gültiger UTF-8-Text.");
}

// Every changed byte of the file, and every changed byte of the payload
// before encoding, is refused. The payload is padded so that no swap of one
// alphabet character for its URL-safe twin can give the same bytes.
TEST_F(SignedUpdateTest, EveryChangedByteIsRefused) {
    Json payload = validPayload();
    payload["company"] = "Vantero Publisher";
    std::string bytes = writeJson(payload);
    // A length of 300 becomes 301, whose Base64 text ends in "==". The added blank is whitespace
    // after the JSON and does not disturb parsing.
    if (bytes.size() % 3 == 0) bytes += ' ';
    const std::string text = envelopeAround(bytes, signBytes(bytes, keys.secretKey));
    ASSERT_NO_THROW(readSignedCatalogUpdate(text, keys.publicKey));
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string changed = text;
        // Flipping the lowest bit always gives a different byte: '1' becomes '0', 'A' becomes '@'.
        // The loop also covers the envelope's own keys and punctuation.
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        ASSERT_THROW(readSignedCatalogUpdate(changed, keys.publicKey), FormatError) << "file byte " << i;
        // Reads from the untouched text, which undoes the bit flip and tries a second change at
        // the same place: the twin from the other alphabet, or '=' for other characters.
        changed[i] = static_cast<char>(text[i] == '-' ? '+' : text[i] == '+' ? '-' : text[i] == '/' ? '_' : '=');
        // Where the file already has '=', the swap changes nothing and the file would rightly be
        // accepted.
        if (changed[i] != text[i]) {
            ASSERT_THROW(readSignedCatalogUpdate(changed, keys.publicKey), FormatError) << "file byte " << i;
        }
    }
    // Made once from the original bytes and reused below, so each changed payload carries a
    // signature that no longer fits.
    const std::string signature = signBytes(bytes, keys.secretKey);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        // This bit turns 'a' into 'A' and '{' into '['. Even where the JSON breaks, the signature
        // sentence is expected, so verification has to come before parsing.
        changed[i] = static_cast<char>(changed[i] ^ 0x20);
        ASSERT_EQ(readSentence(envelopeAround(changed, signature)),
                  "Katalogsignatur ungültig. Datei verändert oder falscher Herausgeber.")
            << "payload byte " << i;
    }
}

TEST_F(SignedUpdateTest, ReleaseTimeMayLeadTheClockByFiveMinutes) {
    // 12:04 is accepted and 12:06 refused, which puts the limit between them. The fixture's fixed
    // clock keeps the result independent of the real date.
    EXPECT_EQ(payloadSentence(validPayload("2026-03-15T12:04:00Z")), "");
    EXPECT_EQ(payloadSentence(validPayload("2026-03-15T12:06:00Z")), "Katalogfreigabe liegt in der Zukunft.");
}

TEST_F(SignedUpdateTest, PayloadRefusals) {
    struct Case {
        const char* name;
        // Damages a good payload in one respect, so that the expected sentence can have only one
        // cause.
        std::function<void(Json&)> change;
        std::string sentence;
    };
    // An id that is both shipped and revoked and an id listed twice share one sentence, for both
    // are contradictions within the withdrawal lists.
    const Case cases[] = {
        {"no publisher flag", [](Json& p) { p["publisherUpdate"] = false; }, "Kein Publisher-Katalogupdate."},
        {"empty release id", [](Json& p) { p["releaseId"] = ""; }, "Aktualisierungskennung fehlt."},
        {"priced article", [](Json& p) { p["products"][0]["price"] = 100; p["products"][0]["pricePending"] = false; },
         "Publisher verteilt keine Kundenpreise."},
        {"other category",
         [](Json& p) {
             p["products"][0]["category"] = "other";
             p["products"][0].erase("electrical");
         },
         "Unerwartete technische Produktkategorie."},
        {"draft article", [](Json& p) { p["products"][0]["release"]["status"] = "draft"; },
         "Sonnwerk 400: Produktprüfung offen."},
        {"draft rule", [](Json& p) { p["compatibilityRules"][0]["status"] = "draft"; },
         "Doppelte oder ungeprüfte Regel."},
        {"two rules per pair",
         [](Json& p) {
             // The copy gets its own id, so only the pair of inverter and battery is repeated, not
             // the rule id.
             Json second = p["compatibilityRules"][0];
             second["id"] = "r2";
             p["compatibilityRules"].push_back(second);
         },
         "Mehrere Regeln für dieselbe Kombination."},
        {"rule to unknown article", [](Json& p) { p["compatibilityRules"][0]["batteryId"] = "bat-x"; },
         "Regel verweist auf nicht freigegebene Produkte."},
        {"rules missing", [](Json& p) { p.erase("compatibilityRules"); },
         "Kompatibilitätsbestand fehlt oder ist zu groß."},
        {"revoked shipped id", [](Json& p) { p["revokedIds"] = Json::array({"mod-400"}); },
         "Widersprüchliche Rücknahmeliste."},
        {"revoked twice", [](Json& p) { p["revokedIds"] = Json::array({"x", "x"}); },
         "Widersprüchliche Rücknahmeliste."},
        {"revoked shipped rule", [](Json& p) { p["revokedRuleIds"] = Json::array({"r1"}); },
         "Widersprüchliche Rücknahmeliste."},
        {"revoked rules missing", [](Json& p) { p.erase("revokedRuleIds"); },
         "Rücknahmeliste fehlt oder ist zu groß."},
        {"stale stamp", [](Json& p) { p["compatibilityRules"][0]["inverterStamp"] = "0"; },
         "Kompatibilitätsregel passt nicht zu den Produktdaten: Produktdaten geändert; Kompatibilitätsregel erneut "
         "prüfen."},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that changes do not add up.
        Json payload = validPayload();
        c.change(payload);
        EXPECT_EQ(sentenceOf([&] { validateCatalogUpdatePayload(payload); }), c.sentence) << c.name;
    }
    Json expired = validPayload();
    // The register check is off: an expired certificate does not refuse the update.
    Json& inverter = expired["products"][1];
    inverter["registry"] = samples::registryRecord("HX-10");
    inverter["registry"]["validityEndDate"] = "2025-01-01T00:00:00Z";
    // The reference writes into the payload itself, so the newly released inverter is the one
    // being validated.
    inverter = samples::released(inverter);
    // The stamp is taken again from the changed inverter, so a mismatch as in the stale stamp case
    // cannot decide the outcome.
    expired["compatibilityRules"][0]["inverterStamp"] = fingerprintProduct(inverter);
    EXPECT_EQ(sentenceOf([&] { validateCatalogUpdatePayload(expired); }), "");
}

TEST_F(SignedUpdateTest, FreshnessAgainstTheAppliedRelease) {
    ProjectStore store = openProjectStore(kInMemoryStorePath);
    EXPECT_TRUE(isNewerCatalogUpdate(store, validPayload()));
    // Only the equipment date is set here. 12:00+02:00 is the same instant as 10:00Z, so the
    // update is not newer: instants are compared, not texts.
    writeSetting(store, "equipmentReleasedAt", "2024-05-01T10:00:00Z");
    EXPECT_FALSE(isNewerCatalogUpdate(store, validPayload("2024-05-01T12:00:00+02:00")));
    // From here on the store also knows a signed release, with a time and an id.
    writeSetting(store, "signedCatalogReleasedAt", "2024-05-01T10:00:00Z");
    writeSetting(store, "signedCatalogReleaseId", "A");
    struct Case {
        const char* name;
        std::string at;
        std::string id;
        bool allowSame;
        bool passes;
    };
    // A repeat passes only when it is allowed and both instant and id match. Being allowed does
    // not help another id at the same instant or an earlier time, while one second later passes by
    // itself.
    const Case cases[] = {
        {"same instant", "2024-05-01T10:00:00Z", "A", false, false},
        {"same instant, same id, again", "2024-05-01T12:00:00+02:00", "A", true, true},
        {"same instant, other id, again", "2024-05-01T10:00:00Z", "B", true, false},
        {"one second later", "2024-05-01T10:00:01Z", "B", false, true},
        {"earlier", "2024-05-01T09:59:59Z", "A", true, false},
    };
    for (const Case& c : cases) {
        const Json payload = validPayload(c.at, c.id);
        EXPECT_EQ(sentenceOf([&] { requireNewerCatalogUpdate(store, payload, c.allowSame); }),
                  c.passes ? "" : kCatalogUpdateStale)
            << c.name;
    }
}

}  // namespace
}  // namespace vantero
