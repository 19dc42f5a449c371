/*
 * Provides fixed JSON articles for a module, an inverter and a battery, a registry record, a fixed
 * point in time and two helpers for tests. The articles come back by value and without a release
 * entry, so a test changes its own copy first and then passes it to released(), which adds a
 * fingerprint of that content. sentenceOf() turns the FormatError of a call into text that can be
 * compared.
 */
#pragma once
// Sample catalog articles shared by the catalog, design and document tests.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "design/product_checks.hpp"
#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "document/json.hpp"

namespace vantero::samples {

// 2026-03-15T12:00:00Z; local time is UTC+1 unless a test says otherwise.
inline std::int64_t instant(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    // Counts in microseconds: twelve hours add 43200 seconds, or 43200000000. Nothing is
    // range-checked, so 90 minutes simply add 5400 seconds.
    return (daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000000LL;
}
inline const std::int64_t kNow = instant(2026, 3, 15, 12);

inline Json moduleArticle() {
    return parseJson(R"({
      "id": "mod-400", "sku": "SW-400", "name": "Sonnwerk 400", "unit": "Stück", "notes": "",
      "category": "module", "manufacturer": "Sonnwerk", "price": 120.5,
      "electrical": {"type": "module", "source": "Datenblatt Rev. 3", "checkedAt": "2026-01-10",
        "reviewed": true, "wp": 400, "width": 1.134, "height": 1.762, "voc": 48.0, "vmp": 40.0,
        "isc": 10.8, "imp": 10.0, "maxSeriesFuse": 20, "maxReverseCurrent": 0, "betaVoc": -0.26,
        "betaVmp": -0.3, "alphaIsc": 0.05, "maxSystemVoltage": 1500}})");
}

// The two trackers differ only in their number of inputs, one and two, and their 7.5 kW limits add
// up to the 15 kW of the whole device.
inline Json inverterArticle() {
    return parseJson(R"({
      "id": "inv-10", "sku": "HX-10", "name": "Hybrid 10", "unit": "Stück", "notes": "",
      "category": "inverter", "manufacturer": "Wandel", "price": 2400,
      "electrical": {"type": "inverter", "source": "Datenblatt 2025-11", "checkedAt": "2026-02-01",
        "reviewed": true, "acKw": 10.0, "maxPvKw": 15.0, "maxDcVoltage": 1000, "startVoltage": 150,
        "phases": 3, "hybrid": true,
        "trackers": [
          {"minV": 150, "maxV": 950, "maxI": 16, "maxIsc": 22, "inputI": 16, "inputIsc": 22, "inputs": 1, "maxPvKw": 7.5},
          {"minV": 150, "maxV": 950, "maxI": 16, "maxIsc": 22, "inputI": 16, "inputIsc": 22, "inputs": 2, "maxPvKw": 7.5}]}})");
}

// The battery keeps its data under batterySpec, unlike the module and inverter, which use
// electrical.
inline Json batteryArticle() {
    return parseJson(R"({
      "id": "bat-9", "sku": "ST-9.6", "name": "Speicher 9,6", "unit": "Stück", "notes": "",
      "category": "battery", "manufacturer": "Wandel", "price": 5200,
      "batterySpec": {"usableKwh": 9.6, "nominalKwh": 10.2, "minVoltage": 300, "maxVoltage": 500,
        "maxChargeKw": 5.0, "maxDischargeKw": 5.0, "moduleCount": 3, "source": "Datenblatt Speicher"}})");
}

// The validity dates enclose kNow, and the fetch lies about five days before it. The model is set
// after parsing, so quotes or other special characters in it need no escaping.
inline Json registryRecord(const std::string& model) {
    Json r = parseJson(R"({"zerezId": "ZE-2024-0001", "status": "Valid / Ongoing",
      "sourceUrl": "https://zerez.example/unit/1", "eligible": true, "verified": true,
      "fetchedAt": "2026-03-10T08:00:00Z", "validityStartDate": "2024-01-01T00:00:00Z",
      "validityEndDate": "2029-12-31T00:00:00Z"})");
    r["model"] = model;
    return r;
}

// Releases the article in its current state.
inline Json released(Json article) {
    // The right side is evaluated first, so for a fresh sample the fingerprint is taken before the
    // release entry exists. Changes made after this call leave the stored fingerprint as it was,
    // so make them beforehand unless the mismatch is what the test wants.
    article["release"] = {{"status", "released"}, {"reviewer", "A. Prüfer"}, {"reviewedAt", "2026-03-01"},
                          {"documentVersion", "Rev. 3"}, {"reason", ""}, {"revision", 1},
                          {"fingerprint", fingerprintProduct(article)}};
    return article;
}

// The German sentence a call throws, or "" when it passes.
inline std::string sentenceOf(const std::function<void()>& call) {
    // Other exception types are not caught and reach the calling test.
    try {
        call();
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

}  // namespace vantero::samples
