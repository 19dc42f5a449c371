/*
 * Runs a document export as a background job and picks the builder for its kind. runDocumentExport
 * registers the export, packs kind, input and fonts into one message, waits for the brand data and
 * starts the job. Inside the job, buildExportDocument checks the form of the input and calls the
 * builder, whose bytes return through the result callback. Each way out, be it success, failure or
 * cancellation before the start, must finish the registry token. The builder table sits behind a
 * process-wide pointer that can be replaced for a scope.
 */
#include "exports/export_runner.hpp"

#include <atomic>
#include <vector>

#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "exports/export_worker.hpp"
#include "reports/report_context.hpp"

namespace vantero {

namespace {

const ExportBuilders& defaultBuilders() {
    static const ExportBuilders builders;
    return builders;
}

// Null stands for the default builders. Atomic because a job may read it while another thread
// replaces it.
std::atomic<const ExportBuilders*> activeBuilders{nullptr};

const ExportBuilders& builders() {
    // Loaded once, so the test and the dereference see the same pointer even if it is replaced in
    // between.
    const ExportBuilders* b = activeBuilders.load();
    return b ? *b : defaultBuilders();
}

[[noreturn]] void badInput(const std::string& key) {
    throw FormatError("Export: Die Eingabe \"" + key + "\" fehlt oder hat eine falsche Form.");
}

// The result refers into input, which must outlive it.
const Json& mapAt(const Json& input, const std::string& key) {
    const Json& v = jsonAt(input, key);
    if (!v.is_object()) badInput(key);
    return v;
}

// Null means not given and is accepted; any other value that is not an object is still an error.
const Json* optionalMapAt(const Json& input, const std::string& key) {
    const Json& v = jsonAt(input, key);
    if (v.is_null()) return nullptr;
    if (!v.is_object()) badInput(key);
    return &v;
}

const Json& listOfMapsAt(const Json& input, const std::string& key) {
    const Json& v = jsonAt(input, key);
    if (!v.is_array()) badInput(key);
    for (const Json& e : v)
        if (!e.is_object()) badInput(key);
    return v;
}

// The fallback covers null only: a profile of 5 is refused, not read as "full".
std::string textAt(const Json& input, const std::string& key, const char* fallback = nullptr) {
    const Json& v = jsonAt(input, key);
    if (v.is_null() && fallback) return fallback;
    if (!v.is_string()) badInput(key);
    return v.get<std::string>();
}

// Strict on purpose of type: the text "true" or the number 1 counts as false and raises no error.
bool exactlyTrue(const Json& input, const std::string& key) {
    const Json& v = jsonAt(input, key);
    return v.is_boolean() && v.get<bool>();
}

std::string bytesAt(const Json& message, const std::string& key) {
    const Json& v = jsonAt(message, key);
    if (!v.is_binary()) badInput(key);
    const auto& bytes = v.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

Json binaryOf(const std::string& bytes) { return Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end())); }

// No lock guards this state, so loadBrandData has to be called on the thread that runs the
// dispatcher's posts.
struct BrandState {
    bool started = false;
    bool loaded = false;
    Json value = Json::object();
    std::vector<std::function<void(const Json&)>> waiting;
};

BrandState& brandState() {
    static BrandState state;
    return state;
}

}  // namespace

const ExportBuilders& exportBuilders() { return builders(); }

// exchange hands back the table active before, so scopes can nest if they end in reverse order.
// Only the address of b is kept, so b must outlive the scope.
ScopedExportBuilders::ScopedExportBuilders(const ExportBuilders& b) : previous_(activeBuilders.exchange(&b)) {}
ScopedExportBuilders::~ScopedExportBuilders() { activeBuilders.store(previous_); }

void updateExportStatus(const Json& value, BackgroundJobRegistry& registry) { registry.reportProgress(value); }

void loadBrandData(const std::shared_ptr<MainThreadDispatcher>& dispatcher, std::function<void(const Json&)> done) {
    BrandState& state = brandState();
    if (state.loaded) {
        // Awaiting a kept result still resumes on a later turn.
        dispatcher->post([done = std::move(done)] { done(brandState().value); });
        return;
    }
    // Queued before the started test, so a second caller that arrives ahead of the posted work is
    // served by it too.
    state.waiting.push_back(std::move(done));
    if (state.started) return;
    state.started = true;
    dispatcher->post([] {
        BrandState& s = brandState();
        // Set before the callbacks run: one that calls loadBrandData again then takes the kept
        // result instead of joining a queue that is not drained a second time.
        s.loaded = true;
        s.value = Json::object();
        // Moved to a local so that the loop does not walk a list held in shared state.
        auto waiting = std::move(s.waiting);
        s.waiting.clear();
        for (auto& callback : waiting) callback(s.value);
    });
}

// Returns before the document is built; the outcome arrives through onResult or onFailure. The
// registry is captured by reference and must outlive the job.
void runDocumentExport(std::shared_ptr<MainThreadDispatcher> dispatcher, const std::string& kind, Json input,
                       const std::string& regular, const std::string& bold, ExportBytesCallback onResult,
                       JobFailureCallback onFailure, BackgroundJobRegistry& registry) {
    const BackgroundJobRegistry::ExportToken token = registry.beginExport();
    auto finished = [&registry, token] { registry.finishExport(token); };
    Json message = Json::object();
    message["kind"] = kind;
    message["input"] = std::move(input);
    message["regular"] = binaryOf(regular);
    message["bold"] = binaryOf(bold);
    // Shared because the callback is stored in a std::function, which needs copyable captures;
    // copying it then copies a pointer, not the input and the fonts.
    auto shared = std::make_shared<Json>(std::move(message));
    loadBrandData(dispatcher, [dispatcher, shared, token, finished, &registry, onResult = std::move(onResult),
                               onFailure = std::move(onFailure)](const Json& brand) mutable {
        // The export can be dropped from the registry while the brand data is awaited. No job is
        // started then, and the caller hears of it as a cancellation.
        if (!registry.isRegistered(token)) {
            finished();
            onFailure(std::make_exception_ptr(BackgroundJobCancelled()));
            return;
        }
        (*shared)["brand"] = brand;
        BackgroundJob job;
        // The message is moved into the job, which leaves shared emptied; that works because the
        // brand callback runs once per export.
        runBackgroundJob(
            job, dispatcher,
            [](const Json& message, const JobProgress& progress, const CancellationToken& cancel) -> std::any {
                return buildExportDocument(message, progress, &cancel);
            },
            std::move(*shared), [&registry](const Json& value) { updateExportStatus(value, registry); },
            [finished, onResult](std::any value) {
                // The token is released before onResult runs, so the callback finds this export
                // already finished.
                finished();
                // The cast must name the exact type buildExportDocument returns; another type
                // would throw std::bad_any_cast here.
                onResult(std::any_cast<std::string>(std::move(value)));
            },
            [finished, onFailure](std::exception_ptr error) {
                finished();
                onFailure(std::move(error));
            });
        registry.attachJob(token, job);
    });
}

std::string buildExportDocument(const Json& message, const JobProgress& progress, const CancellationToken* cancel) {
    // Declared first so that it covers the progress report below and the whole run of the builder.
    const ExportWorkerScope scope(progress, cancel);
    if (!jsonAt(message, "brand").is_object()) badInput("brand");
    const Json& input = mapAt(message, "input");
    const ExportFonts fonts{bytesAt(message, "regular"), bytesAt(message, "bold")};
    reportExportProgress(kBuildingDocuments);
    const Json& kindValue = jsonAt(message, "kind");
    // A kind that is not text becomes "", matches no branch and ends in kUnknownExport.
    const std::string kind = kindValue.is_string() ? kindValue.get<std::string>() : std::string();
    const ExportBuilders& b = builders();
    if (kind == "single-line")
        return b.singleLine(mapAt(input, "project"), textAt(input, "profile", "full"), textAt(input, "paper", "auto"),
                            fonts);
    if (kind == "electrical-design") return b.electricalDesign(mapAt(input, "project"), fonts);
    if (kind == "planning-package")
        return b.planningPackage(mapAt(input, "project"), mapAt(input, "result"), mapAt(input, "catalog"),
                                 optionalMapAt(input, "check"), fonts);
    if (kind == "quotara") {
        // These calls are made for their checks and their results are dropped, because the builder
        // receives the whole input and does its own lookups.
        mapAt(input, "project");
        mapAt(input, "result");
        mapAt(input, "catalog");
        textAt(input, "projectId");
        std::int64_t micros = 0;
        // Only the success of the parse counts; micros is not used afterwards.
        if (!parseIsoInstant(textAt(input, "generatedAt"), micros)) badInput("generatedAt");
        const Json& kinds = mapAt(input, "meterKinds");
        for (const auto& [key, value] : kinds.items())
            if (!value.is_string()) badInput("meterKinds");
        optionalMapAt(input, "aerialSource");
        return b.quotara(input, fonts);
    }
    if (kind == "report") {
        ReportContextOptions options;
        options.demonstration = exactlyTrue(input, "demonstration");
        options.compact = exactlyTrue(input, "compact");
        if (const Json* roof = optionalMapAt(input, "roofView")) options.roofView = *roof;
        if (const Json* installer = optionalMapAt(input, "installer")) options.installer = *installer;
        // The context is built from the copied options and the result, and must exist before the
        // report builder, which takes it by reference.
        ReportContext context = initReportContext(mapAt(input, "result"), fonts.regular, fonts.bold, options);
        return b.report(context);
    }
    if (kind == "materials") return b.materials(mapAt(input, "transfer"), mapAt(input, "project"), fonts);
    if (kind == "montage")
        return b.montage(mapAt(input, "project"), mapAt(input, "catalog"), mapAt(input, "check"),
                         exactlyTrue(input, "installation"), fonts);
    if (kind == "difference")
        return b.difference(mapAt(input, "transfer"), mapAt(input, "difference"), mapAt(input, "project"), fonts);
    if (kind == "points")
        return b.points(mapAt(input, "transfer"), listOfMapsAt(input, "points"), mapAt(input, "project"), fonts);
    if (kind == "site") return b.site(mapAt(input, "transfer"), mapAt(input, "handoff"), mapAt(input, "project"), fonts);
    if (kind == "variants") return b.variants(listOfMapsAt(input, "rows"), mapAt(input, "installer"), fonts);
    if (kind == "package") {
        // Checked in separate statements, so the first bad key in this order is the one reported.
        // Here check is required, whereas "planning-package" accepts a null one.
        mapAt(input, "transfer");
        mapAt(input, "difference");
        listOfMapsAt(input, "points");
        mapAt(input, "handoff");
        mapAt(input, "project");
        mapAt(input, "catalog");
        mapAt(input, "check");
        return b.package(input, fonts);
    }
    throw FormatError(kUnknownExport);
}

}  // namespace vantero
