// The walkthrough: one keystroke in a field of a page with 40 fields and 10
// photos, from the key to the refreshed page. The saves it queues run on
// the store thread; their answers are handled outside the timing.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/ui/survey_question_field.hpp"
#include "site_survey/ui/survey_walkthrough_screen.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {
namespace {

// Creates the one QApplication on the first call; widgets cannot exist without it. Qt needs argc
// and argv to stay valid for the object's whole life, so both are static. It is never deleted,
// which keeps it out of static destruction.
QApplication& application() {
    static int argc = 1;
    static char name[] = "survey_walkthrough_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Must be set before the constructor runs, because that is where Qt picks its platform
        // plugin; offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// One page "start" of 40 text fields (20 rows of two), then "closing".
SurveyTemplate fortyFieldTemplate() {
    std::string rows;
    for (int k = 0; k < 20; ++k) {
        if (k) rows += ",";
        // The raw strings close and reopen around each number: k = 0 gives a row with a0 (Angabe
        // A0) and b0 (Angabe B0). The last field is b19, which the benchmark types into as
        // p01_b19.
        rows += R"({"kind": "fields_row", "args": [[["a)" + std::to_string(k) + R"(", "Angabe A)" +
                std::to_string(k) + R"("], ["b)" + std::to_string(k) + R"(", "Angabe B)" + std::to_string(k) +
                R"("]]]})";
    }
    return surveyTemplateFromText(R"({"version": "bench", "sections": [
        {"id": "start", "title": "Objekt", "intro": "i", "blocks": [)" + rows + R"(]},
        {"id": "closing", "title": "Abschluss", "intro": "i", "blocks": []}],
      "fieldOptions": {}, "photoMotifs": [],
      "statuses": {"recorded": "Erfasst", "open": "Offen", "inaccessible": "Nicht zugänglich", "notApplicable": "Entfällt"},
      "evidence": {"measured": "Gemessen", "unknown": "Unbekannt"}, "references": []})");
}

std::string jpeg(int seed) {
    QImage image(1600, 1200, QImage::Format_RGB32);
    // Hues lie 30 degrees apart, so seeds 0 to 9 reach 270 and stay within the 0 to 359 that
    // fromHsv accepts. Different colours give different bytes, so files ends up with ten entries.
    image.fill(QColor::fromHsv(seed * 30, 120, 200));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

void BM_WalkthroughKeystroke40Fields10Photos(benchmark::State& state) {
    application();
    const auto folder = std::filesystem::temp_directory_path() / ("vantero-walkthrough-bench-" + newSurveyId());
    // Answers from the store thread are handled when this thread calls runUntil or runPending, so
    // the benchmark decides when that happens.
    auto dispatcher = std::make_shared<ManualDispatcher>();
    {
        auto worker = std::make_shared<SurveyStoreWorker>(dispatcher, surveyStoreKey("bench"), folder);
        Json document = newSurveyDocument("bench");
        SurveyFiles files;
        for (int k = 0; k < 10; ++k) {
            const std::string bytes = jpeg(k);
            const std::string hash = sha256Hex(bytes);
            files[hash] = bytes;
            // Appended, not concatenated: g++ 12 warns falsely on "m" + to_string.
            std::string id = "m";
            id += std::to_string(k);
            std::string name = "Foto";
            name += std::to_string(k);
            name += ".jpg";
            document["media"].push_back(Json::object({{"id", id}, {"sha256", hash},
                                                      {"size", bytes.size()}, {"name", name},
                                                      {"mime", "image/jpeg"}, {"section", "start"}, {"roofId", ""},
                                                      {"motif", ""}, {"caption", ""},
                                                      {"addedAt", "2026-03-04T09:00:00.000Z"},
                                                      {"annotations", Json::array()}}));
        }
        StoredSurvey stored{document};
        bool saved = false;
        // The first function works on its own copies; the second writes to locals by reference, so
        // those must not go out of scope before saved is set. The session below then opens on the
        // survey the store returned.
        runOnSurveyStore<StoredSurvey>(
            *worker, [stored, files](SurveyStore& store) { return saveSurvey(store, stored, files); },
            [&](StoredSurvey result, std::exception_ptr) {
                stored = std::move(result);
                saved = true;
            });
        dispatcher->runUntil([&] { return saved; });
        SurveySession session(worker, fortyFieldTemplate(), stored);
        SurveyWalkthroughScreen screen(session);
        screen.resize(1440, 900);
        screen.show();
        // Thumbnails in place before the first key.
        dispatcher->runUntil([&] { return !screen.thumbnails().loading(); });
        dispatcher->runPending();
        QPlainTextEdit* edit = screen.field("p01_b19")->valueInput();
        edit->setFocus();
        int n = 0;
        for (auto _ : state) {
            // sendEvent returns only when the handlers are done, so the work they do directly is
            // measured. It does not take ownership, so the event can live on the stack.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(edit, &press);
            state.PauseTiming();
            // Keeps the text from growing with the run: the field holds 0 to 49 characters when a
            // key arrives. The clearing, and any save it causes, falls into the paused time.
            if (++n % 50 == 0) {
                edit->clear();
            }
            // Drains the saves before timing resumes, so each key meets an idle session. Otherwise
            // work left over from one key could run into the measurement of the next.
            dispatcher->runUntil([&] { return session.pendingSaves() == 0; });
            dispatcher->runPending();
            state.ResumeTiming();
        }
        if (surveyAnswerText(session.stored().document, "p01_b19", "") != edit->toPlainText().toStdString()) {
            state.SkipWithError("the typed text was not stored");
        }
        state.SetLabel(std::to_string(screen.pageBuilds()) + " page builds");
    }
    // Comes after the inner block, so the screen, then the session, then this function's hold on
    // the worker are gone before the folder is deleted.
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WalkthroughKeystroke40Fields10Photos)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace vantero
