// The main-thread faces of the technical documents: each reaches its
// builder in the worker under its kind, with the project carrying the
// current company profile.
#include "exports/technical_pdf_requests.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "exports/export_worker.hpp"

namespace vantero {
namespace {

// Runs the four request functions through the export worker with the builders replaced by lambdas
// that note their arguments in Seen and answer "pdf:" plus their kind. A request starts in the
// test, its builder runs inside the worker, and the answer arrives as a callback while the
// ManualDispatcher is pumped. Seen is written under its mutex and is read by the test after that
// callback, when the builder has finished.
struct Seen {
    std::mutex mutex;
    std::string kind;
    Json transfer, other, project;
    bool inside = false;
    std::string record(const char* k, const Json& t, const Json& o, const Json& p) {
        const std::lock_guard<std::mutex> lock(mutex);
        kind = k;
        transfer = t;
        other = o;
        project = p;
        // Has to be asked here, while the builder is running; asked in the test body it would
        // describe the wrong side.
        inside = insideExportWorker();
        return std::string("pdf:") + k;
    }
};

TEST(TechnicalPdfRequests, EachKindReachesItsBuilderWithTheCurrentInstaller) {
    Seen seen;
    ExportBuilders builders;
    builders.site = [&](const Json& t, const Json& h, const Json& p, const ExportFonts&) { return seen.record("site", t, h, p); };
    builders.points = [&](const Json& t, const Json& l, const Json& p, const ExportFonts&) { return seen.record("points", t, l, p); };
    builders.difference = [&](const Json& t, const Json& d, const Json& p, const ExportFonts&) {
        return seen.record("difference", t, d, p);
    };
    // This builder has no second document, so a null Json is noted, matching the null in its case
    // below.
    builders.materials = [&](const Json& t, const Json& p, const ExportFonts&) { return seen.record("materials", t, Json(), p); };
    // Declared after seen and therefore destroyed before it, so the lambdas are uninstalled while
    // the object they refer to still exists.
    const ScopedExportBuilders scoped(builders);

    auto dispatcher = std::make_shared<ManualDispatcher>();
    // The project's installer "Alt" differs from the profile on purpose, so the test can tell
    // whether the profile replaced it.
    const Json project = Json::object({{"meta", {{"projectNo", "7"}}}, {"installer", {{"name", "Alt"}}}});
    const Json profile = Json::object({{"name", "Sonnenbau GmbH"}});
    const TechnicalPdfRequest request{dispatcher, project, profile, {"regular", "bold"}};
    const Json transfer = Json::object({{"n", 1}});
    const Json other = Json::array({Json::object({{"id", "x"}})});
    const Json difference = Json::object({{"changes", Json::array()}});

    struct Case {
        const char* kind;
        std::function<void(ExportBytesCallback, JobFailureCallback)> start;
        Json other;
    };
    const Case cases[] = {
        {"site", [&](auto ok, auto fail) { requestSiteSheetPdf(request, transfer, Json::object({{"site", 1}}), ok, fail); },
         Json::object({{"site", 1}})},
        {"points", [&](auto ok, auto fail) { requestOpenPointsPdf(request, transfer, other, ok, fail); }, other},
        {"difference", [&](auto ok, auto fail) { requestMaterialChangesPdf(request, transfer, difference, ok, fail); },
         difference},
        {"materials", [&](auto ok, auto fail) { requestHandoverMaterialListPdf(request, transfer, ok, fail); }, Json()},
    };
    for (const Case& c : cases) {
        std::optional<std::string> bytes;
        bool failed = false;
        c.start([&](std::string b) { bytes = std::move(b); }, [&](std::exception_ptr) { failed = true; });
        // Pumps callbacks until either outcome. A failure also ends the wait; bytes is then still
        // empty and the next comparison reports it.
        ASSERT_TRUE(dispatcher->runUntil([&] { return bytes || failed; })) << c.kind;
        EXPECT_EQ(bytes, std::string("pdf:") + c.kind);
        EXPECT_EQ(seen.kind, c.kind);
        EXPECT_TRUE(seen.inside) << c.kind;
        EXPECT_EQ(seen.transfer, transfer) << c.kind;
        EXPECT_EQ(seen.other, c.other) << c.kind;
        EXPECT_EQ(seen.project["installer"], profile) << c.kind;
        // Swapping the installer must leave the rest of the project alone.
        EXPECT_EQ(seen.project["meta"], project["meta"]) << c.kind;
    }
    // The caller's project keeps its own installer.
    EXPECT_EQ(request.project["installer"]["name"], "Alt");
}

}  // namespace
}  // namespace vantero
