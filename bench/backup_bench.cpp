// Verifying a backup that holds 1,000 projects with 10 versions each: every
// document opened, the file hashed twice.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/clock.hpp"
#include "document/project_document.hpp"
#include "workspace/backup_verify.hpp"
#include "workspace/backups.hpp"
#include "workspace/project_store.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/stored_projects.hpp"
#include "support/bench_folder.hpp"

using namespace vantero;

namespace {

// "prefix" followed by n (GCC 12 warns wrongly on literal + to_string).
std::string numbered(const char* prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

// The eight keys all exist, as empty strings where there is no value, so a reader finds text under
// each of them.
Json profile() {
    Json p = Json::object();
    for (const char* key : {"name", "contact", "phone", "email", "web", "street", "city", "logo"}) p[key] = "";
    p["name"] = "Solar Nord GmbH";
    return p;
}

void BM_VerifyBackupOf1000ProjectsWith10Versions(benchmark::State& state) {
    const ProjectDocumentService documents(loadReferenceData(assetsDirectory()), profile());
    // Declared before the store, so the store is destroyed before the folder that holds its file.
    BenchFolder folder;
    ProjectStore store = openProjectStore((folder.path() / "vantero.sqlite").string());
    writeSetting(store, "companyId", "solar-nord");
    const Json base = documents.createProjectDocument();
    {
        // One transaction spans the 10,000 writes, which spares SQLite a commit for each. It is
        // committed and its scope closed before the next setting is written.
        WriteTransaction transaction(store.connection());
        for (int p = 0; p < 1000; ++p) {
            Json project = base;
            project["meta"]["customerName"] = numbered("Kunde ", p);
            for (int v = 0; v < 10; ++v) {
                // The changed number makes each of the ten writes under one id differ from the
                // last. As v stays below 100, numbers never repeat across projects: p = 7, v = 3
                // gives P-703.
                project["meta"]["projectNo"] = numbered("P-", p * 100 + v);
                writeProjectMap(store, numbered("p", p), project);
            }
        }
        transaction.commit();
    }
    writeSetting(store, "currentProject", "p7");
    const auto backup = createManualBackup(store, folder.path() / "backups", kBackupReasonManual);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(backup.file)) / 1e6;

    for (auto _ : state) {
        // The company id must be the one written to the store above. Building the store and its
        // backup lies outside the timing.
        VerifiedBackup verified = verifyBackupFile(backup.file, documents, "solar-nord");
        benchmark::DoNotOptimize(verified.history.rows.size());
    }
}
BENCHMARK(BM_VerifyBackupOf1000ProjectsWith10Versions)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
