// The quote round trip: taking a quote over into a 5 MB project that already
// holds ten history entries (deep copy, history, both fingerprints), and the
// check of the largest report return the format allows (a 6,000,000-byte
// PDF as 8,000,000 Base64 characters: digest, size, decode and PDF digest).
#include <benchmark/benchmark.h>

#include "example_project.hpp"
#include "handover/exchange_envelope.hpp"
#include "handover/quote_costs.hpp"
#include "handover/quote_roundtrip.hpp"
#include "handover/report_return.hpp"

namespace vantero {
namespace {

Json quoteEnvelope(const std::string& id) {
    Json payload = parseJson(R"({
      "id": ")" + id + R"(", "createdAt": "2026-03-10T09:00:00.000Z",
      "source": {"application": "Vantero", "projectId": "p-17", "variantId": "p-17", "revisionId": "12",
                 "edition": "standard", "exportId": "exp-1"},
      "offer": {"id": "off-1", "instanceId": "inst-1", "companyName": "Solar Berg GmbH", "customerId": "c-9",
                "projectId": "qp-3", "revision": 2, "number": "A-17", "date": "2026-03-09", "currency": "EUR",
                "netCents": 1500000, "grossCents": 1785000},
      "costs": [{"id": "pv", "label": "PV", "category": "pv", "netCents": 1000000, "grossCents": 1190000},
                {"id": "bat", "label": "Speicher", "category": "battery", "netCents": 500000, "grossCents": 595000}],
      "technicalIssues": [], "storageIncluded": false, "confirmed": true})");
    std::string digest = payloadDigest(payload);
    return Json::object(
        {{"format", kQuoteReturnKind}, {"version", 1}, {"payload", std::move(payload)}, {"sha256", std::move(digest)}});
}

// The example grown to about 5 MB, with ten history entries: by a
// quarter-hourly measured series (numbers inside the technical fingerprint,
// the worst case) or by embedded files (text outside it).
Json largeProject(bool embedded = false) {
    Json p = bench::exampleProject();
    p["battery"]["enabled"] = true;
    if (embedded) {
        Json files = Json::array();
        for (int i = 0; i < 10; ++i) files.push_back(Json{{"name", "foto.jpg"}, {"data", std::string(500000, 'A')}});
        p["embeddedFiles"] = std::move(files);
    } else {
        Json profile = Json::array();
        for (int i = 0; i < 35040 * 11; ++i) profile.push_back(0.123456789 + i * 1e-7);
        p["consumption"]["measuredProfile"] = std::move(profile);
    }
    for (int k = 0; k < 11; ++k) p = applyQuoteCosts(p, "p-17", quoteEnvelope("ret-" + std::to_string(k)), Json(0), "net");
    return p;
}

void BM_ApplyQuoteCosts(benchmark::State& state) {
    const Json project = largeProject(state.range(0) == 1);
    const Json envelope = quoteEnvelope("ret-new");
    state.counters["projectBytes"] = static_cast<double>(writeJson(project).size());
    state.counters["history"] = static_cast<double>(project["quoteRoundtrip"]["history"].size());
    for (auto _ : state) {
        Json out = applyQuoteCosts(project, "p-17", envelope, Json(250000), "net");
        benchmark::DoNotOptimize(out);
    }
}
// 0: measured series, 1: embedded files.
BENCHMARK(BM_ApplyQuoteCosts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The share of the take-over that the technical fingerprint of the changed
// copy takes.
void BM_TechnicalFingerprint(benchmark::State& state) {
    const Json project = largeProject();
    for (auto _ : state) benchmark::DoNotOptimize(computeTechnicalFingerprint(project));
}
BENCHMARK(BM_TechnicalFingerprint)->Unit(benchmark::kMillisecond);

void BM_ValidateLargestReportReturn(benchmark::State& state) {
    Json project = bench::exampleProject();
    project = applyQuoteCosts(project, "p-17", quoteEnvelope("ret-1"), Json(0), "net");
    std::string pdf = "%PDF-1.7\n";
    pdf.resize(6000000, 'b');
    const Json envelope = buildReportReturnEnvelope(project, pdf, "2026-03-15T12:00:00.000Z");
    state.counters["envelopeBytes"] = static_cast<double>(writeJson(envelope).size());
    for (auto _ : state) benchmark::DoNotOptimize(&validateExchangeEnvelope(envelope, kReportReturnKind));
}
BENCHMARK(BM_ValidateLargestReportReturn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
