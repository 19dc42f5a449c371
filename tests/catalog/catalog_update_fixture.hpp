/*
 * Builds an update from the inside out: sample articles lose their price and are released, the
 * rule takes fingerprints of those finished articles, the payload is written to bytes, and the
 * bytes are signed and wrapped. The steps are separate functions, so a test can break one layer
 * and leave the others intact, for instance by putting changed bytes under an old signature. An
 * article has to be final before its rule is made, or the fingerprints no longer match. The
 * fixture class adds a fixed clock and new keys for each test.
 */
#pragma once
// Signed catalog updates for the tests: an Ed25519 key pair of the test's
// own, a valid payload of one module, inverter and battery with one rule,
// and the envelope around its bytes.
#include <sodium.h>

#include <string>

#include "catalog/catalog_update.hpp"
#include "document/base64.hpp"
#include "support/catalog_samples.hpp"

namespace vantero::testing_update {

struct KeyPair {
    std::string publicKey;  // base64
    std::string secretKey;  // raw bytes
};

inline KeyPair makeKeyPair() {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0) throw std::runtime_error("sodium");
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    return {encodeBase64(std::string(reinterpret_cast<char*>(pk), sizeof pk)),
            std::string(reinterpret_cast<char*>(sk), sizeof sk)};
}

// The signature is detached: 64 raw bytes without the message. The secret key must be the raw
// bytes from makeKeyPair, not Base64.
inline std::string signBytes(const std::string& bytes, const std::string& secretKey) {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         reinterpret_cast<const unsigned char*>(secretKey.data()));
    return std::string(reinterpret_cast<char*>(signature), sizeof signature);
}

// Drops the '=' padding, then swaps the two characters in which the alphabets differ.
inline std::string urlSafe(std::string text) {
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return text;
}

// Takes payload and signature separately and checks neither, so tests can combine bytes and
// signatures that do not belong together. Base64 text needs no JSON escaping, so plain joining is
// enough.
inline std::string envelopeAround(const std::string& payloadBytes, const std::string& signature,
                                  bool urlSafeAlphabet = false) {
    std::string payload = encodeBase64(payloadBytes);
    std::string sig = encodeBase64(signature);
    if (urlSafeAlphabet) {
        payload = urlSafe(payload);
        sig = urlSafe(sig);
    }
    return R"({"format":"vantero.catalog-update","version":1,"payload":")" + payload + R"(","signature":")" + sig +
           R"("})";
}

// The price goes first, because a publisher payload with a price is refused; released() then works
// on the article as it will be shipped.
inline Json technical(Json article) {
    article["price"] = nullptr;
    article["pricePending"] = true;
    return samples::released(std::move(article));
}

inline Json rulePair(const Json& inverter, const Json& battery, const std::string& id = "r1") {
    Json rule = parseJson(R"({"inverterId": "inv-10", "batteryId": "bat-9", "status": "released",
      "revision": 2, "source": "Kompatibilitätsliste", "documentVersion": "2026-01",
      "inverterFirmware": "1.2; 1.3", "batteryFirmware": "B-4", "accessories": "Zähler",
      "reviewer": "P. Prüfer", "reviewedAt": "2026-03-01", "reason": "",
      "minModules": 2, "maxModules": 6, "maxChargeKw": 5.0, "maxDischargeKw": 5.0})");
    rule["id"] = id;
    rule["inverterId"] = inverter["id"];
    rule["batteryId"] = battery["id"];
    // Both stamps come from the articles passed in, so these must be the very versions that the
    // payload ships.
    rule["inverterStamp"] = fingerprintProduct(inverter);
    rule["batteryStamp"] = fingerprintProduct(battery);
    return rule;
}

inline Json validPayload(const std::string& releasedAt = "2026-03-15T11:00:00Z", const std::string& releaseId = "2026-03") {
    // Inverter and battery are kept in variables because they go both into the product list and
    // into the rule's stamps.
    const Json inverter = technical(samples::inverterArticle());
    const Json battery = technical(samples::batteryArticle());
    Json payload = {{"kind", "solkit.catalog"},
                    {"schemaVersion", 3},
                    {"currency", "EUR"},
                    {"priceBasis", "gross"},
                    {"company", "Vantero Publisher"},
                    {"purpose", kCatalogUpdatePurpose},
                    {"publisherUpdate", true},
                    {"technicalUpdate", true},
                    {"releaseId", releaseId},
                    {"releasedAt", releasedAt},
                    {"products", Json::array({technical(samples::moduleArticle()), inverter, battery})},
                    {"compatibilityRules", Json::array({rulePair(inverter, battery)})},
                    {"revokedIds", Json::array()},
                    {"revokedRuleIds", Json::array()}};
    return payload;
}

inline std::string signedEnvelope(const Json& payload, const KeyPair& keys, bool urlSafeAlphabet = false) {
    // The signature covers exactly these bytes, so they are written once and used for both signing
    // and wrapping.
    const std::string bytes = writeJson(payload);
    return envelopeAround(bytes, signBytes(bytes, keys.secretKey), urlSafeAlphabet);
}

// The sample clock and a key pair of the test's own.
class SignedUpdateFixture : public ::testing::Test {
protected:
    // Declared before the scoped clock that refers to it, and so destroyed after it.
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
    KeyPair keys = makeKeyPair();
};

}  // namespace vantero::testing_update
