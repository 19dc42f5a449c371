// Importing and exporting project files from the project menu: plain
// project files, transfer files with their attachments, and every kind of
// bad file refused without touching the open or the stored project.
#include <gtest/gtest.h>

#include "exports/project_attachments.hpp"
#include "workspace/files.hpp"
#include "workspace/project_files.hpp"
#include "workspace/scripted_screen.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Imports and exports run here through the real menu action on a started workspace. The scripted
// screen supplies the chosen file and records what was saved, so a test can feed an export
// straight back in.
class ProjectImport : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
    }

    // Runs a menu action and returns its error text ("" when it passed).
    std::string run(const std::string& key) {
        // The callback writes to these locals by reference, so it has to be called before run()
        // returns. The check on finished makes sure of that; an action that ends later needs its
        // outcome kept outside this function.
        bool finished = false;
        std::string error;
        runProjectMenuAction(*controller, screen, key, [&](std::exception_ptr e) {
            finished = true;
            error = test::errorText(e);
        });
        EXPECT_TRUE(finished);
        return error;
    }

    // Puts the bytes into the temporary folder and makes that path the file dialog's next answer.
    // Using a name again overwrites the earlier file.
    std::string importFile(const std::string& name, const std::string& bytes) {
        const std::string file = dir.file(name);
        test::writeBytes(file, bytes);
        screen->files.answer = file;
        return run("import");
    }

    std::filesystem::path companyFolder() const { return support / kDefaultCompanyId; }

    // A hand-over attachment for a file written with the bytes.
    Json attach(const std::string& name, const std::string& bytes, const std::string& id) {
        // Size and checksum are taken from the bytes given here. If a test changes the file
        // afterwards, the entry no longer matches it, which is how the export notices the change.
        const std::string file = dir.file(name);
        test::writeBytes(file, bytes);
        return Json{{"id", id},          {"name", name},           {"path", file},
                    {"category", "photo"}, {"sha256", sha256Hex(bytes)}, {"addedAt", "2026-03-01T10:00:00Z"},
                    {"size", bytes.size()}, {"notes", ""}};
    }

    // The transfer file text of the open project as the menu writes it.
    std::string exportedTransfer() {
        // Cleared first so that the one entry found below belongs to this export. The at() calls
        // throw if nothing was saved, where plain indexing would read past the end.
        screen->saved.clear();
        EXPECT_EQ(run("transfer"), "");
        EXPECT_EQ(screen->saved.size(), 1u);
        EXPECT_EQ(screen->saved.at(0).first, "Vantero-Projekt.vtproject");
        return projectTransferText(screen->saved.at(0).second);
    }

    std::shared_ptr<test::ScriptedScreen> screen = std::make_shared<test::ScriptedScreen>();
};

TEST_F(ProjectImport, APlainProjectFileOpensUnderANewIdAfterTheOpenProjectWasStored) {
    editCustomer("Familie Export");
    ASSERT_EQ(run("export"), "");
    ASSERT_EQ(screen->saved.size(), 1u);
    EXPECT_EQ(screen->saved[0].first, "Vantero-Projekt.json");
    const std::string exported = writeJsonIndented(screen->saved[0].second);
    const std::string exportedId = controller->projectId();

    // The open project gets another name after the export. That tells the two apart later: the old
    // id must hold "Familie Offen" and the new one "Familie Export".
    editCustomer("Familie Offen");
    // Project ids depend on the clock, so time has to move on for the imported project to get an
    // id of its own.
    tick();
    ASSERT_EQ(importFile("projekt.json", exported), "");
    EXPECT_EQ(screen->files.askedLabel, "Vantero-Datei");
    EXPECT_EQ(screen->files.askedExtensions, (std::vector<std::string>{"json", "txt", "vtproject"}));
    EXPECT_NE(controller->projectId(), exportedId);
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json("Familie Export"));
    EXPECT_EQ(screen->sections, std::vector<int>{0});
    // Stored first, then replaced.
    EXPECT_EQ(storedProject(exportedId).value()["meta"]["customerName"], Json("Familie Offen"));
    EXPECT_EQ(storedProject(controller->projectId()).value()["meta"]["customerName"], Json("Familie Export"));

    // Nothing chosen ends the action without a change.
    const std::string id = controller->projectId();
    screen->files.answer.reset();
    EXPECT_EQ(run("import"), "");
    EXPECT_EQ(controller->projectId(), id);
}

TEST_F(ProjectImport, BadFilesAreRefusedWithTheirMessageAndChangeNothing) {
    editCustomer("Familie Bestand");
    // Stores this name now; a later edit stays unsaved. The two names show whether a refused
    // import wrote anything to the store.
    controller->saveProjectNow();
    const std::string transfer = exportedTransfer();
    // Changes the project inside the transfer but leaves the recorded checksum as it was, so the
    // two disagree.
    Json changed = parseJson(transfer);
    changed["project"]["meta"]["customerName"] = "Manipuliert";
    // This raises the version of the transfer wrapper, while newerProject below raises the version
    // of the project document itself. Each has its own message.
    Json newer = parseJson(transfer);
    newer["formatVersion"] = 2;
    Json newerProject = controller->project();
    newerProject["schemaVersion"] = 999;
    Json otherKind = controller->project();
    otherKind["kind"] = "solkit.catalog";
    std::string brackets;
    // 104857600 is 100 times 1024 times 1024. The brackets are never closed, so the nesting guard
    // has to stop at the depth and not follow it to the end, where a recursive reader could run
    // out of stack.
    brackets.resize(104857600, '[');
    std::string deep;
    // Builds 17 objects inside each other around the number 1 and then closes all 17. The text is
    // valid JSON, so the depth is the one thing wrong with it.
    for (int i = 0; i < 17; ++i) deep += R"({"a":)";
    deep += '1';
    deep.append(17, '}');

    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // Each file must fail for the reason named in its row. In "{nope" the brace is fine and the
    // "n" is the first wrong character, hence position 2.
    const Case cases[] = {
        {"not JSON", "{nope", "Ungültiges JSON (Zeichen 2)."},
        {"a JSON array", "[1,2]", "Projektobjekt erwartet."},
        {"another kind", writeJson(otherKind), "Keine Vantero-Projektdatei."},
        {"a newer format version", writeJson(newerProject), "Projektversion wird nicht unterstützt."},
        {"a newer transfer format", writeJsonIndented(newer), "Transferformat wird nicht unterstützt."},
        {"a broken checksum", writeJsonIndented(changed), "Projektprüfsumme stimmt nicht."},
        {"a forbidden key", R"({"__proto__":{},"meta":{}})", "Ungültiger Importschlüssel."},
        {"too deep for the guard", deep, "Datei zu tief verschachtelt."},
        {"100 MiB of brackets", brackets, "Datei zu tief verschachtelt."},
    };

    // Leaves an edit waiting for its save timer. A good import stores the open project first, so a
    // bad file has to be refused before that step, or this name would reach the store.
    editCustomer("Ungespeichert");
    const std::string id = controller->projectId();
    const Json listed = queryProjectList(controller->store());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importFile("kaputt.json", c.bytes), c.message);
        EXPECT_EQ(controller->projectId(), id);
        EXPECT_EQ(controller->project()["meta"]["customerName"], Json("Ungespeichert"));
        // The edit must still be due for saving: a refused import may neither write it nor cancel
        // its timer.
        EXPECT_TRUE(controller->saveTimerPending());
        EXPECT_EQ(queryProjectList(controller->store()), listed);
        EXPECT_EQ(storedProject(id).value()["meta"]["customerName"], Json("Familie Bestand"));
    }
    EXPECT_TRUE(screen->sections.empty());
}

TEST_F(ProjectImport, AFileAboveTheTransferLimitIsTooLargeAndOneBelowTheOldLimitIsRead) {
    const std::string file = dir.file("gross.vtproject");
    test::writeBytes(file, "");
    // Growing an empty file fills it with zero bytes, so the test needs no buffer of that size.
    // One byte over the limit is enough to be refused.
    std::filesystem::resize_file(file, kProjectTransferMaxBytes + 1);
    screen->files.answer = file;
    EXPECT_EQ(run("import"), "Datei ist zu groß.");
    // Past the former 100 MiB limit the file is read (and then refused as
    // no JSON, since it holds zero bytes).
    std::filesystem::resize_file(file, 104857601);
    EXPECT_EQ(run("import"), "Ungültiges JSON (Zeichen 1).");
}

TEST_F(ProjectImport, ATransferFileRestoresItsAttachmentFiles) {
    // The first byte, 0x89, cannot begin a UTF-8 character, so the content has to travel as raw
    // bytes and would be damaged if treated as text.
    const std::string photo = "\x89PNG Dachfoto Süd";
    Json& handoff = controller->project()["handoff"];
    // Two entries with different names and ids but the same bytes. The transfer carries such
    // content once, which is why one embedded file is expected below.
    handoff["attachments"] = Json::array({attach("dach.png", photo, "a1"), attach("kopie.png", photo, "a2")});
    editCustomer("Familie Anhang");
    const std::string transfer = exportedTransfer();
    const Json written = parseJson(transfer);
    EXPECT_EQ(written["project"]["embeddedFiles"].size(), 1u);
    // With both originals gone, the bytes can come back from nowhere but the transfer file.
    std::filesystem::remove(dir.file("dach.png"));
    std::filesystem::remove(dir.file("kopie.png"));

    const std::string sourceId = controller->projectId();
    tick();
    ASSERT_EQ(importFile("projekt.vtproject", transfer), "");
    EXPECT_NE(controller->projectId(), sourceId);
    // The restored file is named after the checksum of its content, so both attachments end up
    // pointing to the same path.
    const std::filesystem::path stored = companyFolder() / "project-attachments" / sha256Hex(photo);
    EXPECT_EQ(test::fileBytes(stored.string()), photo);
    const Json& attachments = controller->project()["handoff"]["attachments"];
    ASSERT_EQ(attachments.size(), 2u);
    for (const Json& attachment : attachments) {
        EXPECT_EQ(attachment["path"], Json(stored.string()));
        EXPECT_EQ(readVerifiedAttachment(attachment), photo);
    }
    // The embedded bytes belong to the transfer format. They become files on import and must not
    // stay in the open project.
    EXPECT_FALSE(controller->project().contains("embeddedFiles"));
    EXPECT_EQ(storedProject(controller->projectId()).value()["handoff"]["attachments"][0]["path"],
              Json(stored.string()));

    // A second import finds the file intact; a damaged one is replaced by
    // the transfer's verified bytes, so the attachments read back again.
    ASSERT_EQ(importFile("projekt.vtproject", transfer), "");
    // The file keeps its checksum name but no longer has that content. The next import must
    // compare the content and not rely on the file being there.
    test::writeBytes(stored.string(), "verändert");
    ASSERT_EQ(importFile("projekt.vtproject", transfer), "");
    EXPECT_EQ(test::fileBytes(stored.string()), photo);
    EXPECT_EQ(readVerifiedAttachment(controller->project()["handoff"]["attachments"][0]), photo);
    // A leftover ".tmp-" name would mean that a replacement was started and not finished or
    // cleaned up.
    for (const auto& entry : std::filesystem::directory_iterator(stored.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(ProjectImport, TheTransferExportReadsEveryAttachmentVerified) {
    controller->project()["handoff"]["attachments"] = Json::array({attach("plan.pdf", "Plan", "p1")});
    editCustomer("Familie Plan");
    // The recorded size is 4 bytes and the file now has 5, so the size is reported. "Plon" below
    // has 4 bytes again and is caught by its checksum.
    test::writeBytes(dir.file("plan.pdf"), "Plan!");
    EXPECT_EQ(run("transfer"), "plan.pdf: Dateigröße wurde verändert.");
    test::writeBytes(dir.file("plan.pdf"), "Plon");
    EXPECT_EQ(run("transfer"), "plan.pdf: Dateiinhalt wurde seit der Zuordnung verändert.");
    std::filesystem::remove(dir.file("plan.pdf"));
    EXPECT_EQ(run("transfer"), "plan.pdf: Quelldatei fehlt.");
    // None of the three failed exports may have offered a file to save.
    EXPECT_TRUE(screen->saved.empty());
}

// The export writes transfer files up to 192 MiB; one well past the former
// 100 MiB import limit comes back in whole.
TEST_F(ProjectImport, ATransferFileLargerThan100MiBIsImported) {
    Json attachments = Json::array();
    for (int i = 0; i < 4; ++i) {
        // Four files of 20 MiB are 80 MiB raw and grow past 100 MiB once embedded as text, which
        // ASSERT_GT confirms. Each file repeats a different letter; equal content would be
        // embedded once and the transfer would stay too small.
        attachments.push_back(attach(test::numbered("datei-", i), std::string(20971520, static_cast<char>('a' + i)),
                                     test::numbered("f", i)));
    }
    controller->project()["handoff"]["attachments"] = attachments;
    editCustomer("Familie Groß");
    const std::string transfer = exportedTransfer();
    ASSERT_GT(transfer.size(), 104857600u);
    tick();
    ASSERT_EQ(importFile("gross.vtproject", transfer), "");
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json("Familie Groß"));
    EXPECT_EQ(controller->project()["handoff"]["attachments"].size(), 4u);
}

}  // namespace
}  // namespace vantero
