// "Rückgabe prüfen und übernehmen" against a scripted screen: what happens
// at each wait (file pick, confirmation, backup) and which responses are
// refused before anything is asked.
#include "exports/mounting_return.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "document/clock.hpp"
#include "support/format_failure.hpp"
#include "support/mounting_fixture.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

// These bytes are written to disk and also give the attachment its stored hash and size, so the
// file and the project agree until a test changes one of them.
const std::string kStaticsPdf = "%PDF-1.7\nStatik\n%%EOF\n";

// Stands in for the screen. It records what is asked of it, and its hooks change the state in the
// middle of a wait. File pick and confirmation answer at once, whereas a backup stays open until
// the test calls backupDone.
struct ScriptedScreen final : MountingReturnHost {
    Json project;
    // Goes up with each edit and each replacement, so a changed project can be told from the one
    // the return was picked for.
    std::int64_t revision = 7;
    bool isShown = true;
    // Empty stands for a cancelled file dialog.
    std::optional<std::string> file;
    std::function<void(ScriptedScreen&)> whilePicking;
    std::function<void(ScriptedScreen&)> whileConfirming;
    bool answer = true;
    std::vector<std::string> questions;
    std::vector<std::string> backups;
    std::vector<bool> busyStates;
    // Kept from createBackup. Calling it ends the backup: null for success, an exception for
    // failure.
    Done backupDone;
    int replaced = 0;

    bool shown() const override { return isShown; }
    const Json& currentProject() const override { return project; }
    std::string currentProjectId() const override { return "p-3"; }
    std::int64_t editRevision() const override { return revision; }
    std::optional<std::string> pickReturnFile() override {
        // The hook runs before the file is handed over, as if something happened while the dialog
        // was open.
        if (whilePicking) whilePicking(*this);
        return file;
    }
    bool confirm(const std::string& question) override {
        // Recorded before the hook runs, so a question still counts when the screen closes or the
        // project changes during it.
        questions.push_back(question);
        if (whileConfirming) whileConfirming(*this);
        return answer;
    }
    void setBusy(bool busy) override { busyStates.push_back(busy); }
    // Only stores the request and returns, so the test decides what happens before the backup
    // ends.
    void createBackup(const std::string& reason, Done done) override {
        backups.push_back(reason);
        backupDone = std::move(done);
    }
    void replaceCurrentProject(const Json& next, const std::string& id) override {
        EXPECT_EQ(id, "p-3");
        project = next;
        ++revision;
        ++replaced;
    }
    // An edit of any field.
    void edit() {
        // Changes the content and the revision together, as a real edit would.
        project["meta"]["title"] = "geändert";
        ++revision;
    }
};

class MountingReturn : public ::testing::Test {
protected:
    // Declared before scoped, which is built with it. Members are destroyed in reverse order, so
    // the clock outlives its user.
    FixedClock clock{1773576000000000LL};
    ScopedClock scoped{clock};
    test::TempDir dir;
    std::shared_ptr<ScriptedScreen> screen = std::make_shared<ScriptedScreen>();
    // Stays unset until the callback has run, which tells "still waiting" apart from "finished
    // without an error".
    std::optional<std::string> outcome;  // "" for success, else the sentence

    // The tests with case tables also call this by hand to fill a new screen. It writes the PDF
    // again and builds a project whose hash and size match it.
    void SetUp() override {
        const std::filesystem::path pdf = dir.path() / "Statik.pdf";
        test::writeBytes(pdf.string(), kStaticsPdf);
        const Json statics = Json{{"id", "statik-1"},
                                  {"name", "Statik.pdf"},
                                  {"path", pdf.string()},
                                  {"category", "other"},
                                  {"sha256", sha256Hex(kStaticsPdf)},
                                  {"addedAt", "2026-03-14T10:00:00.000Z"},
                                  {"size", kStaticsPdf.size()}};
        // The project has to come first, as the response is filled in from it and belongs to this
        // plan state only.
        screen->project = test::mountingProject(statics);
        screen->file = writeJson(test::filledMountingResponse(screen->project));
    }
    // Returns with outcome unset when the backup is still open; the callback then fires later,
    // from backupDone. Clearing outcome first makes the "done twice" check hold for each run by
    // itself.
    void run() {
        outcome.reset();
        applyMountingReturn(screen, [this](std::exception_ptr error) {
            EXPECT_FALSE(outcome.has_value()) << "done twice";
            outcome = "";
            if (!error) return;
            // An exception_ptr gives access to its message only by being thrown again.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                outcome = e.what();
            }
        });
    }
};

TEST_F(MountingReturn, ConfirmedReturnIsAppliedAfterTheBackup) {
    const Json before = screen->project;
    run();
    ASSERT_EQ(screen->questions.size(), 1u);
    // Read from the same response and the project as it was before, so the expected count follows
    // the fixture and is not fixed here.
    const int modules = readMountingResponse(before, parseJson(*screen->file))["system"]["moduleCount"];
    EXPECT_EQ(screen->questions[0],
              "Geprüfte Rückgabe von Montageplaner 7 übernehmen? " + std::to_string(modules) +
                  (modules == 1 ? " Modul" : " Module") +
                  ", 1 Montageposition und 1 Nachweis. Anschließend Belegung am Originalbild und "
                  "Verschaltung erneut prüfen. Die fachliche Statikprüfung bleibt offen.");
    EXPECT_EQ(screen->backups, std::vector<std::string>{"vor-montagerueckgabe"});
    // Nothing is applied while the backup runs, and the screen shows busy.
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(screen->project, before);
    EXPECT_EQ(screen->busyStates, std::vector<bool>{true});

    // The backup succeeds, and only now is the project replaced, exactly once, and busy switched
    // off.
    screen->backupDone(nullptr);
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(screen->busyStates, (std::vector<bool>{true, false}));
    EXPECT_EQ(screen->replaced, 1);
    EXPECT_EQ(screen->project["mountingExchange"]["provider"], "Montageplaner 7");
    // Taking over the return does not count as reviewing it; the flag starts as false.
    EXPECT_EQ(screen->project["mountingExchange"]["reviewed"], false);
}

// Cancelling, declining and closing the screen end quietly with an empty sentence. An edit during
// a wait is reported, because the return was picked for an older state. In no case is a backup
// started.
TEST_F(MountingReturn, WaitsThatEndWithoutAChange) {
    struct Case {
        const char* name;
        std::function<void(ScriptedScreen&)> script;
        std::string sentence;
        std::size_t questions;
    };
    const Case cases[] = {
        {"file dialog cancelled", [](ScriptedScreen& s) { s.file.reset(); }, "", 0},
        {"screen closed while picking",
         [](ScriptedScreen& s) { s.whilePicking = [](ScriptedScreen& x) { x.isShown = false; }; }, "", 0},
        {"edit while picking", [](ScriptedScreen& s) { s.whilePicking = [](ScriptedScreen& x) { x.edit(); }; },
         "Projekt wurde geändert. Rückgabe erneut auswählen.", 0},
        {"declined", [](ScriptedScreen& s) { s.answer = false; }, "", 1},
        {"screen closed while confirming",
         [](ScriptedScreen& s) { s.whileConfirming = [](ScriptedScreen& x) { x.isShown = false; }; }, "", 1},
        {"edit while confirming", [](ScriptedScreen& s) { s.whileConfirming = [](ScriptedScreen& x) { x.edit(); }; },
         "Projekt wurde inzwischen geändert. Rückgabe erneut auswählen.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp once for a test, not for each row, so every row builds its own
        // screen. The script comes after it, because SetUp would overwrite the file that the first
        // row removes.
        screen = std::make_shared<ScriptedScreen>();
        SetUp();
        c.script(*screen);
        const Json before = screen->project;
        run();
        EXPECT_EQ(outcome, c.sentence);
        EXPECT_EQ(screen->questions.size(), c.questions);
        EXPECT_TRUE(screen->backups.empty());
        EXPECT_EQ(screen->replaced, 0);
        EXPECT_FALSE(screen->project.contains("mountingExchange"));
        // Compares this part and not the whole project, since some rows edit the title on purpose.
        EXPECT_EQ(screen->project["materialExtras"], before["materialExtras"]);
    }
}

TEST_F(MountingReturn, HostileOrForeignFilesAreRefusedBeforeTheQuestion) {
    std::string deep = "{\"format\":";
    // With the outer object, 17 arrays make 18 levels. Brackets are opened and closed in equal
    // number, so the text is valid JSON and fails for its depth alone.
    for (int i = 0; i < 17; ++i) deep += "[";
    deep += "1";
    for (int i = 0; i < 17; ++i) deep += "]";
    deep += "}";
    Json proto = test::filledMountingResponse(screen->project);
    // Put in as text right behind the opening brace. The rest of the response is valid, so the key
    // itself is the reason for the refusal.
    const std::string protoText = writeJson(proto).insert(1, "\"__proto__\":{},");
    Json foreign = proto;
    // Nothing but the base fingerprint differs from the fitting response, so the refusal comes
    // from the comparison with the plan state.
    foreign["baseFingerprint"] = std::string(64, '0');
    const std::pair<std::string, std::string> cases[] = {
        {deep, "Datei zu tief verschachtelt."},
        {protoText, "Ungültiger Importschlüssel."},
        {"[1, 2]", "Kein unterstütztes Montage-Rückgabeformat."},
        {"{\"format\": ", "JSON"},
        {writeJson(foreign),
         "Montagerückgabe gehört zu einem anderen oder inzwischen geänderten Planstand. Neu exportieren."},
    };
    for (const auto& [text, sentence] : cases) {
        SCOPED_TRACE(sentence);
        screen->file = text;
        run();
        ASSERT_TRUE(outcome.has_value());
        // "JSON" is a marker in the table and not an expected sentence: for broken text any
        // message will do.
        if (sentence == "JSON") {
            EXPECT_NE(*outcome, "");  // the reader's own message for broken text
        } else {
            EXPECT_EQ(*outcome, sentence);
        }
        // All rows share one screen and its questions are never cleared, so an empty list here
        // covers the earlier rows too.
        EXPECT_TRUE(screen->questions.empty());
    }
}

TEST_F(MountingReturn, AnEvidenceFileChangedOnDiskIsRefusedBeforeTheQuestion) {
    // The new content has the same length as the old one, so the size still matches and only the
    // hash can show the change.
    test::writeBytes(screen->project["handoff"]["attachments"][0]["path"].get<std::string>(),
                     "%PDF-1.7\nStatiX\n%%EOF\n");
    run();
    EXPECT_EQ(outcome, "Statik.pdf: Dateiinhalt wurde seit der Zuordnung verändert.");
    EXPECT_TRUE(screen->questions.empty());
    EXPECT_TRUE(screen->backups.empty());
}

// The backup is the last wait before the project is replaced. A failure, an edit or a closed
// screen during it must each leave the project without the return.
TEST_F(MountingReturn, WhatHappensDuringTheBackup) {
    struct Case {
        const char* name;
        std::function<void(ScriptedScreen&)> meanwhile;
        bool backupFails;
        std::string sentence;
    };
    const Case cases[] = {
        {"backup fails", [](ScriptedScreen&) {}, true, "Sicherung fehlgeschlagen."},
        {"edit while the backup runs", [](ScriptedScreen& s) { s.edit(); }, false,
         "Projekt wurde inzwischen geändert. Rückgabe erneut auswählen."},
        {"screen closed while the backup runs", [](ScriptedScreen& s) { s.isShown = false; }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = std::make_shared<ScriptedScreen>();
        SetUp();
        run();
        // Proves that the run got as far as the backup; without a stored callback the calls below
        // would have nothing to finish.
        ASSERT_TRUE(screen->backupDone);
        // Runs between the start and the end of the backup, after the checks that followed the
        // question, so the state has to be checked again when the backup ends.
        c.meanwhile(*screen);
        // In the rows without a failure the backup itself succeeds, so what stops the replacement
        // there is the edit or the closed screen.
        screen->backupDone(c.backupFails ? std::make_exception_ptr(FormatError("Sicherung fehlgeschlagen."))
                                         : nullptr);
        EXPECT_EQ(outcome, c.sentence);
        EXPECT_EQ(screen->replaced, 0);
        EXPECT_FALSE(screen->project.contains("mountingExchange"));
    }
}

TEST(MountingReturnQuestion, CountsReadInSingularForOne) {
    struct Case {
        int modules, parts, documents;
        std::string counts;
    };
    // One takes the singular, while zero takes the plural like any other number: "0
    // Montagepositionen".
    for (const Case& c : {Case{1, 1, 1, "1 Modul, 1 Montageposition und 1 Nachweis"},
                          Case{12, 0, 2, "12 Module, 0 Montagepositionen und 2 Nachweise"}}) {
        Json response = {{"provider", "Montageplaner 7"}, {"parts", Json::array()}, {"documents", Json::array()}};
        // Empty objects are enough, because the question uses only the number of entries.
        for (int i = 0; i < c.parts; ++i) response["parts"].push_back(Json::object());
        for (int i = 0; i < c.documents; ++i) response["documents"].push_back(Json::object());
        // The module count comes from the project, whereas parts and documents are counted in the
        // response.
        const Json project = {{"system", {{"moduleCount", c.modules}}}};
        EXPECT_EQ(mountingReturnQuestion(response, project),
                  "Geprüfte Rückgabe von Montageplaner 7 übernehmen? " + c.counts +
                      ". Anschließend Belegung am Originalbild und Verschaltung erneut prüfen. Die fachliche "
                      "Statikprüfung bleibt offen.");
    }
}

}  // namespace
}  // namespace vantero
