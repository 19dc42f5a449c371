#pragma once
// The signed publisher catalog update (".vtcatalog"): the envelope, the
// Ed25519 signature over the payload bytes, the payload rules and the
// freshness test against the release applied in the store. Nothing here
// writes anything.
#include <cstddef>
#include <string>

#include "document/json.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

inline constexpr std::size_t kCatalogUpdateMaxChars = 33554432;
inline constexpr const char* kCatalogUpdateFormat = "vantero.catalog-update";
inline constexpr const char* kCatalogUpdatePurpose = "vantero.catalog-update/v1";
inline constexpr const char* kCatalogUpdateStale = "Dieses Katalogupdate ist älter oder bereits eingelesen.";
inline constexpr const char* kPublisherRevokedReason = "Vom Publisher zurückgenommen";

struct VerifiedCatalogUpdate {
    // The file text exactly as read: receipt and setting signedCatalogEnvelope.
    std::string envelopeText;
    // The validated payload; readers take copies.
    Json payload;
};

// Checks envelope, signature (publisherKey: base64 of the 32-byte Ed25519
// public key) and payload. Pure and thread-safe: the import runs it in a
// background job.
VerifiedCatalogUpdate readSignedCatalogUpdate(const std::string& text, const std::string& publisherKey);

// The payload rules; returns a validated copy.
Json validateCatalogUpdatePayload(const Json& payload);

// Whether the payload's release is later than the store's applied release
// (or, with allowSameRelease, the same release once more).
bool isNewerCatalogUpdate(const ProjectStore& store, const Json& payload, bool allowSameRelease = false);
void requireNewerCatalogUpdate(const ProjectStore& store, const Json& payload, bool allowSameRelease = false);

}  // namespace vantero
