/*
 * Makes signed program-update proofs together with the context that is meant to accept them. A
 * TestPublisher creates its own key pair; testUpdateContext takes the public half, and proof()
 * signs a payload with the secret half. Both must come from the same publisher for the signature
 * to fit. The default payload and the context agree in product, platform, architecture, package
 * name and database range, so a test can start from a matching pair and change one value.
 */
#pragma once
// A publisher key pair of the test's own and signed update proofs made
// with it.
#include <sodium.h>

#include <string>

#include "document/base64.hpp"
#include "document/json.hpp"
#include "workspace/program_update.hpp"

namespace vantero::test {

// 2024-03-05T06:07:08Z
inline constexpr std::int64_t kUpdateNow = 1709618828000000;

struct TestPublisher {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];

    TestPublisher() {
        // A repeated sodium_init returns 1, so only a negative result is a failure and several
        // publishers can exist in one program.
        if (sodium_init() < 0) throw std::runtime_error("sodium");
        crypto_sign_keypair(publicKey, secretKey);
    }
    // sodium_memzero is used because the compiler may drop a plain memset on memory about to go
    // out of use.
    ~TestPublisher() { sodium_memzero(secretKey, sizeof secretKey); }

    std::string publicKeyBase64() const {
        return encodeBase64(std::string(reinterpret_cast<const char*>(publicKey), sizeof publicKey));
    }
    std::string sign(const std::string& bytes) const {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             secretKey);
        return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
    }
    // The proof text over exactly these payload bytes.
    std::string proofOverBytes(const std::string& payloadBytes) const {
        // The signature covers the raw payload bytes, not their Base64 text. Taking bytes instead
        // of Json lets a test sign text that writeJson would not produce, such as malformed JSON.
        Json proof = Json::object();
        proof["format"] = "vantero.program-update";
        proof["version"] = 1;
        proof["payload"] = encodeBase64(payloadBytes);
        proof["signature"] = encodeBase64(sign(payloadBytes));
        return writeJson(proof);
    }
    std::string proof(const Json& payload) const { return proofOverBytes(writeJson(payload)); }
};

inline ProgramUpdateContext testUpdateContext(const TestPublisher& publisher) {
    ProgramUpdateContext context;
    context.publisherKey = publisher.publicKeyBase64();
    // Older than the 0.53.0+80 of the default payload and newer than its minimum of 0.40.0+1,
    // while database version 3 is the upper end of its range of 1 to 3.
    context.applicationVersion = "0.52.2+75";
    context.productName = "Vantero";
    context.productFamily = {"Vantero", "Vantero Park"};
    context.platform = "windows";
    context.architecture = "x64";
    context.databaseVersion = 3;
    context.updateBaseUrl = "http://127.0.0.1/";
    context.listingFormat = "vantero.release-listing";
    context.packagePrefix = "Vantero-windows-x64-";
    return context;
}

inline Json updatePayload(const std::string& version = "0.53.0+80") {
    Json payload = Json::object();
    payload["purpose"] = "vantero.program-update/v1";
    payload["product"] = "Vantero";
    payload["platform"] = "windows";
    payload["architecture"] = "x64";
    payload["version"] = version;
    payload["minimumVersion"] = "0.40.0+1";
    // Built from the version, so a payload for another version still has a matching file name.
    payload["fileName"] = "Vantero-windows-x64-" + version + ".zip";
    payload["sha256"] = std::string(64, 'a');
    payload["notes"] = "Neue Speicherauslegung.";
    payload["bytes"] = 12;
    payload["minDatabaseSchema"] = 1;
    payload["maxDatabaseSchema"] = 3;
    payload["createdAt"] = "2024-03-05T06:00:00Z";
    return payload;
}

}  // namespace vantero::test
