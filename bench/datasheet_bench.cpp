// Data sheets: the PDF test of a 10 MiB file, listing and selection key of
// 100 positions against a 5,000-article catalog, and a collection of 20
// PDFs that are all in the cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalog/datasheet_policy.hpp"
#include "catalog/product_datasheets.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

const Json kMeta = {{"projectNo", "B-1"}, {"title", "Bench"}, {"customerName", "K"}, {"customerStreet", "S"},
                    {"customerCity", "C"}};

// "prefix" followed by n (GCC 12 warns wrongly on literal + to_string).
std::string numbered(const char* prefix, long long n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

// The seed goes into the first line, so files of equal size still differ in content and hash. The
// rest is filler, and a size shorter than that first line would cut it off.
std::string pdfOfSize(std::size_t size, int seed) {
    std::string bytes = numbered("%PDF-", seed) + "\n";
    bytes.resize(size, 'x');
    return bytes;
}

// The same URL stands as the electrical source and in the evidence entry that carries the hash,
// which ties the article's sheet to its expected SHA-256.
Json article(int i, const std::string& sha) {
    const std::string id = numbered("art-", i);
    const std::string url = "https://hersteller.example.com/" + id + ".pdf";
    return {{"id", id},
            {"sku", numbered("SKU-", i)},
            {"name", numbered("Artikel ", i)},
            {"manufacturer", "Hersteller"},
            {"category", "other"},
            {"electrical", {{"source", url}}},
            {"provenance", {{"evidence", Json::array({{{"url", url}, {"sha256", sha}}})}}}};
}

void BM_CheckDatasheetPdf10MiB(benchmark::State& state) {
    const std::string bytes = pdfOfSize(kMaxDatasheetBytes, 1);
    // Hashed before the loop, so the timing covers the check alone, run with a hash that fits the
    // bytes.
    const std::string sha = sha256Hex(bytes);
    for (auto _ : state) {
        checkDatasheetPdf(bytes, sha);
        // No result of the check is used, so this barrier makes the compiler assume memory is
        // observed here.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckDatasheetPdf10MiB)->Unit(benchmark::kMillisecond);

void BM_ListingAndSelectionKey100Positions(benchmark::State& state) {
    Json catalog = {{"products", Json::array()}};
    // The 64 letters have the length of a SHA-256 in hex but are not computed from a PDF; this
    // case builds no files.
    for (int i = 0; i < 5000; ++i) catalog["products"].push_back(article(i, std::string(64, 'a')));
    Json project = {{"meta", kMeta}, {"system", {{"moduleCount", 20}, {"modulePowerWp", 430}}},
                    {"battery", {{"enabled", false}}}};
    Json extras = Json::array();
    for (int i = 0; i < 98; ++i) {
        // These rows use ids like row-0 and SKUs like T0, while the articles have art-0 and SKU-0,
        // so no row shares an id or SKU with the catalog.
        extras.push_back({{"id", numbered("row-", i)}, {"kind", "accessory"}, {"name", numbered("Teil ", i)},
                          {"manufacturer", "Hersteller"}, {"sku", numbered("T", i)}, {"quantity", 2},
                          {"unit", "Stück"}, {"notes", ""}});
    }
    project["materialExtras"] = extras;
    for (auto _ : state) {
        benchmark::DoNotOptimize(listDatasheetProducts(project, catalog));
        benchmark::DoNotOptimize(datasheetSelectionKey(project, catalog));
    }
}
BENCHMARK(BM_ListingAndSelectionKey100Positions)->Unit(benchmark::kMillisecond);

void BM_CollectTwentyCachedPdfs(benchmark::State& state) {
    // The process id keeps two runs at the same time from sharing, and at the end deleting, one
    // folder.
    const fs::path folder = fs::temp_directory_path() / (numbered("vantero-datasheet-bench-", ::getpid()));
    fs::create_directories(folder);
    Json catalog = {{"products", Json::array()}};
    Json project = {{"meta", kMeta}, {"system", {{"moduleCount", 0}}}, {"battery", {{"enabled", false}}},
                    {"offerItems", Json::array()}};
    for (int i = 0; i < 20; ++i) {
        // Each file is 1 MiB. The seed i gives twenty different hashes and so twenty file names;
        // with one fixed seed they would overwrite each other.
        const std::string bytes = pdfOfSize(1 << 20, i);
        const std::string sha = sha256Hex(bytes);
        // The temporary stream is closed at the end of this statement, so the PDF is completely
        // written before the collection reads the folder.
        std::ofstream(folder / (sha + ".pdf"), std::ios::binary) << bytes;
        Json a = article(i, sha);
        catalog["products"].push_back(a);
        // Set after the catalog took its copy, so only the offer item has a quantity.
        a["quantity"] = 1;
        project["offerItems"].push_back(a);
    }
    DatasheetDownloader downloader;
    downloader.cacheFolder = folder;
    // Creating a client throws, so a sheet not served from the cache cannot be fetched over the
    // network and timed as if it had been cached.
    downloader.clientFactory = []() -> std::unique_ptr<DatasheetHttpClient> { throw std::runtime_error("offline"); };
    for (auto _ : state) {
        const Json section = collectProductDatasheets(downloader, project, catalog, nullptr);
        if (section["attachments"].size() != 20) state.SkipWithError("not all attached");
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_CollectTwentyCachedPdfs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
