// Validating a full catalog: 5,000 articles (the products table's limit),
// a realistic mix of released modules, inverters with register records and
// backup data, batteries and accessories.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "catalog/catalog_article.hpp"
#include "document/company_logo.hpp"
#include "design/product_checks.hpp"
#include "document/clock.hpp"
#include "document/json.hpp"

namespace {

using vantero::Json;

// The fingerprint is taken from the article as passed in, so the article's other fields must be
// final before this is called.
Json releaseOf(const Json& article) {
    return {{"status", "released"}, {"reviewer", "A. Prüfer"}, {"reviewedAt", "2026-03-01"},
            {"documentVersion", "Rev. 3"}, {"reason", ""}, {"revision", 1},
            {"fingerprint", vantero::fingerprintProduct(article)}};
}

// The index decides everything that varies, so each run validates the same data. Article 41, for
// example, is an inverter (41 % 4 = 1) of "Hersteller 1" (41 % 40 = 1) at 100 + 41 * 0.25 =
// 110.25.
Json article(int i) {
    Json a = {{"id", "art-" + std::to_string(i)}, {"sku", "SKU-" + std::to_string(i)},
              {"name", "Artikel " + std::to_string(i)}, {"unit", "Stück"}, {"notes", "Lager A, Regal 3"},
              {"manufacturer", "Hersteller " + std::to_string(i % 40)}, {"price", 100.0 + i * 0.25}};
    // Over 5,000 consecutive indices the four kinds come out equal, at 1,250 articles each.
    switch (i % 4) {
    case 0:
        a["category"] = "module";
        a["electrical"] = vantero::parseJson(R"({"type": "module", "source": "Datenblatt Rev. 3",
          "checkedAt": "2026-01-10", "reviewed": true, "wp": 400, "width": 1.134, "height": 1.762,
          "voc": 48.0, "vmp": 40.0, "isc": 10.8, "imp": 10.0, "maxSeriesFuse": 20, "maxReverseCurrent": 0,
          "betaVoc": -0.26, "betaVmp": -0.3, "alphaIsc": 0.05, "maxSystemVoltage": 1500})");
        break;
    case 1:
        a["category"] = "inverter";
        a["electrical"] = vantero::parseJson(R"({"type": "inverter", "source": "Datenblatt 2025-11",
          "checkedAt": "2026-02-01", "reviewed": true, "acKw": 10.0, "maxPvKw": 15.0, "maxDcVoltage": 1000,
          "startVoltage": 150, "phases": 3, "hybrid": true,
          "backup": {"mode": "backup", "phases": 3, "reviewed": true, "requiresBattery": true,
            "source": "Handbuch S. 42", "checkedAt": "2026-03-01", "continuousKw": 10, "continuousKva": 10},
          "trackers": [
            {"minV": 150, "maxV": 950, "maxI": 16, "maxIsc": 22, "inputI": 16, "inputIsc": 22, "inputs": 1, "maxPvKw": 7.5},
            {"minV": 150, "maxV": 950, "maxI": 16, "maxIsc": 22, "inputI": 16, "inputIsc": 22, "inputs": 2, "maxPvKw": 7.5}]})");
        // The model repeats the article's own sku, so the register record and the article name the
        // same device.
        a["registry"] = {{"zerezId", "ZE-" + std::to_string(i)}, {"model", a["sku"]},
                         {"status", "Valid / Ongoing"}, {"sourceUrl", "https://zerez.example/" + std::to_string(i)},
                         {"eligible", true}, {"fetchedAt", "2026-03-10T08:00:00+01:00"},
                         {"validityStartDate", "2024-01-01T00:00:00Z"}, {"validityEndDate", "2029-12-31T00:00:00Z"}};
        break;
    case 2:
        a["category"] = "battery";
        a["batterySpec"] = {{"usableKwh", 9.6}, {"nominalKwh", 10.2}, {"minVoltage", 300}, {"maxVoltage", 500},
                            {"maxChargeKw", 5.0}, {"maxDischargeKw", 5.0}, {"moduleCount", 3},
                            {"source", "Datenblatt Speicher"}};
        break;
    default:
        a["category"] = "pv";
        a["manufacturerSpec"] = {{"source", "Katalog 2026"}, {"reviewScope", "Montagesystem"}};
        break;
    }
    // Comes last, because a field changed after this point would no longer be covered by the
    // stored fingerprint.
    a["release"] = releaseOf(a);
    return a;
}

void BM_ValidateCatalogArticles(benchmark::State& state) {
    // The fixed time lies after the check, review and fetch dates in the articles and inside the
    // register record's validity period. With the real clock, the outcome of a date check could
    // depend on the day of the run. The clock is declared before the ScopedClock that is given it,
    // and so outlives it.
    const vantero::FixedClock clock(1773576000000000LL, 3600);  // 2026-03-15T12:00:00Z
    const vantero::ScopedClock scoped(clock);
    std::vector<Json> articles;
    for (int i = 0; i < 5000; ++i) articles.push_back(article(i));
    for (auto _ : state) {
        // Nothing is returned to keep here, and an exception from a rejected article would end the
        // benchmark. The articles are built beforehand and stay outside the timing.
        for (const Json& a : articles) vantero::validateCatalogArticle(a);
        benchmark::ClobberMemory();
    }
    // Reports throughput in single articles, so one iteration counts as 5,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(articles.size()));
}
BENCHMARK(BM_ValidateCatalogArticles)->Unit(benchmark::kMillisecond);

// The largest logo a company profile may hold, matched in one pass.
void BM_ValidateLogo3MiB(benchmark::State& state) {
    const std::string head = "data:image/png;base64,";
    // Head, filler and the two padding signs add up to exactly 3 * 1024 * 1024 = 3,145,728 bytes:
    // 22 + 3,145,704 + 2. Changing the head leaves the total as it is, since the filler is worked
    // out from it.
    const Json logo = head + std::string(3145728 - head.size() - 2, 'Q') + "==";
    for (auto _ : state) vantero::validateLogoDataUrl(logo);
    state.SetBytesProcessed(state.iterations() * 3145728);
}
BENCHMARK(BM_ValidateLogo3MiB)->Unit(benchmark::kMillisecond);

}  // namespace
