// A signed catalog update of 5,000 articles and 10,000 rules: read and
// verified, then applied to a full store; and a price list of 10,000 rows
// previewed against a full catalog.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <string>

#include "catalog/catalog_store.hpp"
#include "catalog/catalog_update.hpp"
#include "catalog/catalog_update_apply.hpp"
#include "catalog/supplier_price_list.hpp"
#include "design/product_checks.hpp"
#include "document/base64.hpp"
#include "workspace/catalog_snapshot.hpp"
#include "workspace/sqlite_statement.hpp"

using namespace vantero;

namespace {

std::string numbered(const char* prefix, int n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

// Turns a finished article into a released one without a price. The price fields are set before
// the fingerprint is taken, so it is computed from the article in the state in which it is sent.
// Callers must set id, name and sku beforehand for the same reason.
Json released(Json article) {
    article["price"] = nullptr;
    article["pricePending"] = true;
    article["release"] = {{"status", "released"}, {"reviewer", "A. Prüfer"}, {"reviewedAt", "2026-03-01"},
                          {"documentVersion", "Rev. 3"}, {"reason", ""}, {"revision", 1},
                          {"fingerprint", fingerprintProduct(article)}};
    return article;
}

// Only id and name vary with n; the sku stays the same for each inverter. The rules refer to
// inverters by id, so the id is what has to be unique.
Json inverter(int n) {
    Json a = parseJson(R"({"sku": "HX-10", "name": "Hybrid 10", "unit": "Stück", "notes": "",
      "category": "inverter", "manufacturer": "Wandel",
      "electrical": {"type": "inverter", "source": "Datenblatt 2025-11", "checkedAt": "2026-02-01",
        "reviewed": true, "acKw": 10.0, "maxPvKw": 15.0, "maxDcVoltage": 1000, "startVoltage": 150,
        "phases": 3, "hybrid": true,
        "trackers": [{"minV": 150, "maxV": 950, "maxI": 16, "maxIsc": 22, "inputI": 16, "inputIsc": 22, "inputs": 1, "maxPvKw": 7.5}]}})");
    a["id"] = numbered("inv-", n);
    a["name"] = numbered("Hybrid ", n);
    return released(a);
}

Json battery(int n) {
    Json a = parseJson(R"({"sku": "ST-9.6", "name": "Speicher", "unit": "Stück", "notes": "",
      "category": "battery", "manufacturer": "Wandel",
      "batterySpec": {"usableKwh": 9.6, "nominalKwh": 10.2, "minVoltage": 300, "maxVoltage": 500,
        "maxChargeKw": 5.0, "maxDischargeKw": 5.0, "moduleCount": 3, "source": "Datenblatt Speicher"}})");
    a["id"] = numbered("bat-", n);
    a["name"] = numbered("Speicher ", n);
    return released(a);
}

// Unlike the inverters and batteries, each module gets its own sku, because the price list
// benchmark names its articles by that number.
Json module(int n) {
    Json a = parseJson(R"({"sku": "SW-400", "name": "Sonnwerk 400", "unit": "Stück", "notes": "",
      "category": "module", "manufacturer": "Sonnwerk",
      "electrical": {"type": "module", "source": "Datenblatt Rev. 3", "checkedAt": "2026-01-10",
        "reviewed": true, "wp": 400, "width": 1.134, "height": 1.762, "voc": 48.0, "vmp": 40.0,
        "isc": 10.8, "imp": 10.0, "maxSeriesFuse": 20, "maxReverseCurrent": 0, "betaVoc": -0.26,
        "betaVmp": -0.3, "alphaIsc": 0.05, "maxSystemVoltage": 1500}})");
    a["id"] = numbered("mod-", n);
    a["sku"] = numbered("SW-", n);
    a["name"] = numbered("Sonnwerk ", n);
    return released(a);
}

// What a receiver needs to check an update: the public key in Base64 and the envelope as JSON
// text.
struct SignedUpdate {
    std::string publicKey;
    std::string text;
};

// Built on the first call and then shared by the benchmarks that use it. They fetch it before
// their timed loop, so the costly construction and signing are not measured.
const SignedUpdate& bigUpdate() {
    static const SignedUpdate update = [] {
        Json products = Json::array();
        Json rules = Json::array();
        // Position i holds the fingerprint of the article with number i, taken after its release,
        // so the rules below can look it up by the same index they put into the ids.
        std::vector<std::string> inverterStamps, batteryStamps;
        for (int i = 0; i < 100; ++i) {
            products.push_back(inverter(i));
            inverterStamps.push_back(fingerprintProduct(products.back()));
        }
        for (int b = 0; b < 100; ++b) {
            products.push_back(battery(b));
            batteryStamps.push_back(fingerprintProduct(products.back()));
        }
        // With the 100 inverters and 100 batteries before them, 4,800 modules bring the catalog to
        // 5,000 articles.
        for (int m = 0; m < 4800; ++m) products.push_back(module(m));
        for (int i = 0; i < 100; ++i) {
            for (int b = 0; b < 100; ++b) {
                Json rule = parseJson(R"({"status": "released", "revision": 1, "source": "Liste",
                  "documentVersion": "2026-01", "inverterFirmware": "1.2", "batteryFirmware": "B-4",
                  "accessories": "Zähler", "reviewer": "P. Prüfer", "reviewedAt": "2026-03-01", "reason": "",
                  "minModules": 2, "maxModules": 6, "maxChargeKw": 5.0, "maxDischargeKw": 5.0})");
                // Each inverter is paired with each battery, which gives 10,000 rules. Since b
                // stays below 100, the ids are unique: i = 3 and b = 7 give "r-307".
                rule["id"] = numbered("r-", i * 100 + b);
                rule["inverterId"] = numbered("inv-", i);
                rule["batteryId"] = numbered("bat-", b);
                rule["inverterStamp"] = inverterStamps[i];
                rule["batteryStamp"] = batteryStamps[b];
                rules.push_back(std::move(rule));
            }
        }
        const Json payload = {{"kind", "solkit.catalog"},  {"schemaVersion", 3},
                              {"currency", "EUR"},         {"priceBasis", "gross"},
                              {"company", "Publisher"},    {"purpose", kCatalogUpdatePurpose},
                              {"publisherUpdate", true},   {"technicalUpdate", true},
                              {"releaseId", "bench"},      {"releasedAt", "2026-01-01T00:00:00Z"},
                              {"products", products},      {"compatibilityRules", rules},
                              {"revokedIds", Json::array()}, {"revokedRuleIds", Json::array()}};
        // sodium_init returns 0 on success and 1 if the library was already set up, so only a
        // negative value is a failure. It has to run before the other libsodium calls.
        if (sodium_init() < 0) std::abort();
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES], sig[crypto_sign_BYTES];
        // The pair is new in each process, so key and signature differ from run to run. The secret
        // key never leaves this function.
        crypto_sign_keypair(pk, sk);
        // Serialized once, and the same bytes are both signed and encoded. Writing the JSON a
        // second time with any difference in spacing or order would make the signature fail.
        const std::string bytes = writeJson(payload);
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sk);
        // Base64 contains neither quotes nor backslashes, so payload and signature can be placed
        // into the JSON text without escaping.
        const std::string envelope = R"({"format":"vantero.catalog-update","version":1,"payload":")" +
                                     encodeBase64(bytes) + R"(","signature":")" +
                                     encodeBase64(std::string(reinterpret_cast<char*>(sig), sizeof sig)) + R"("})";
        return SignedUpdate{encodeBase64(std::string(reinterpret_cast<char*>(pk), sizeof pk)), envelope};
    }();
    return update;
}

// Target: under 2 s.
void BM_ReadAndVerifyCatalogUpdate(benchmark::State& state) {
    const SignedUpdate& update = bigUpdate();
    for (auto _ : state) benchmark::DoNotOptimize(readSignedCatalogUpdate(update.text, update.publicKey));
}
BENCHMARK(BM_ReadAndVerifyCatalogUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

// Target: under 2 s, on a store whose 5,000 rows the update all names.
void BM_ApplyCatalogUpdateToFullStore(benchmark::State& state) {
    const SignedUpdate& signedUpdate = bigUpdate();
    // Read and verified once before the loop, so only applying the update is timed.
    const VerifiedCatalogUpdate update = readSignedCatalogUpdate(signedUpdate.text, signedUpdate.publicKey);
    for (auto _ : state) {
        // Applying changes the store, so each iteration gets a new one in memory, filled with the
        // update's own articles. The filling is committed while the timer is paused.
        state.PauseTiming();
        ProjectStore store = openProjectStore(kInMemoryStorePath);
        {
            WriteTransaction tx(store.connection());
            for (const Json& article : update.payload["products"]) upsertCatalogArticle(store, article);
            tx.commit();
        }
        state.ResumeTiming();
        applySignedCatalogUpdate(store, update);
    }
}
BENCHMARK(BM_ApplyCatalogUpdateToFullStore)->Unit(benchmark::kMillisecond)->Iterations(3);

// Target: under 200 ms.
void BM_PreviewPriceListOf10000Rows(benchmark::State& state) {
    // The first 5,000 rows name modules that are in this catalog: row 42 asks for "SW-42", the sku
    // that module(42) carries. Their price "1.234,56" uses the German notation with a point for
    // thousands and a comma for decimals, so the parser has to handle both signs.
    Json catalog = {{"kind", "solkit.catalog"}, {"priceBasis", "gross"}, {"products", Json::array()}};
    std::string csv = "Hersteller;Artikelnummer;Preis\r\n";
    for (int m = 0; m < 5000; ++m) {
        catalog["products"].push_back(module(m));
        csv += "Sonnwerk;" + numbered("SW-", m) + ";1.234,56\r\n";
    }
    // No article in the catalog has these numbers, SW-5000 to SW-9999, so half of the 10,000 rows
    // are looked up without a match.
    for (int m = 5000; m < 10000; ++m) csv += "Sonnwerk;" + numbered("SW-", m) + ";99\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(buildPriceUpdatePreview(csv, catalog, "gross", true));
}
BENCHMARK(BM_PreviewPriceListOf10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
