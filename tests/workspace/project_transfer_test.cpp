/*
 * Follows a project through its transfer format: packing embeds the attachment files, building
 * wraps the result with a fingerprint, and reading checks the envelope and returns the project.
 * Most tests start from sample(), whose checksums are computed from its own bytes, and damage one
 * aspect at a time. The size tests work out limits from the lengths of real output, so they hit
 * the exact byte at which a file is refused. The last test runs the whole path through the
 * document service.
 */
#include "workspace/project_transfer.hpp"

#include <gtest/gtest.h>

#include "document/base64.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

// Returns the message of a FormatError, or a fixed text if nothing was thrown, so a missing
// refusal shows up as a readable mismatch. Other exceptions pass through and fail the test.
std::string formatMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

// A project with two hand-over attachments whose files are given apart.
struct Sample {
    Json project;
    std::vector<EmbeddedFile> files;
};

// The photo begins with a byte that is not valid UTF-8 on its own, so it could not go into JSON as
// raw text. The escape ends before 'P', which is no hex digit.
Sample sample() {
    const std::string photo = "\x89PNG Dachfoto";
    const std::string sheet = "Datenblatt Wechselrichter";
    Sample s;
    s.project = Json::object();
    s.project["kind"] = "solkit.project";
    s.project["meta"] = {{"customerName", "Familie Weiß"}, {"projectNo", "P 2024/17"}};
    s.project["handoff"] = Json::object();
    s.project["handoff"]["attachments"] = Json::array({
        {{"name", "Dach.png"}, {"size", photo.size()}, {"sha256", sha256Hex(photo)}, {"path", "/home/a/Dach.png"}},
        {{"name", "WR.pdf"}, {"size", sheet.size()}, {"sha256", sha256Hex(sheet)}, {"path", "C:\\WR.pdf"}},
    });
    // Same order as the attachments: files[0] is Dach.png and files[1] is WR.pdf.
    s.files = {{sha256Hex(photo), photo}, {sha256Hex(sheet), sheet}};
    return s;
}

TEST(ProjectTransfer, PackEmbedsFilesAndPointsAttachmentsAtThem) {
    const Sample s = sample();
    const Json packed = packTransferProject(s.project, s.files);
    // Packing works on a copy: the source project gains no embedded files and keeps its local
    // paths.
    EXPECT_FALSE(s.project.contains("embeddedFiles"));
    EXPECT_EQ(s.project["handoff"]["attachments"][0]["path"], "/home/a/Dach.png");
    const Json& attachments = packed["handoff"]["attachments"];
    EXPECT_EQ(attachments[0]["path"], "embedded:" + s.files[0].sha256);
    EXPECT_EQ(attachments[1]["path"], "embedded:" + s.files[1].sha256);
    EXPECT_EQ(packed["embeddedFiles"][s.files[1].sha256], encodeBase64(s.files[1].bytes));
    EXPECT_EQ(validateEmbeddedFiles(packed), s.files);
}

TEST(ProjectTransfer, PackRefusesMissingFile) {
    const Sample s = sample();
    // Only the photo is supplied, so the error has to name the second attachment.
    EXPECT_EQ(formatMessage([&] { packTransferProject(s.project, {s.files[0]}); }),
              "WR.pdf: Dateiinhalt fehlt im Transfer.");
}

TEST(ProjectTransfer, BuildWrapsThePackedProjectWithItsFingerprint) {
    const Sample s = sample();
    const Json transfer = buildProjectTransfer(packTransferProject(s.project, s.files));
    std::vector<std::string> keys;
    // Keys are compared in sequence, so the order in which the envelope is written is part of the
    // format.
    for (const auto& [key, value] : transfer.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "formatVersion", "applicationVersion", "project", "projectSha256"}));
    EXPECT_EQ(transfer["kind"], "vantero.project-transfer");
    EXPECT_EQ(transfer["formatVersion"], 1);
    EXPECT_EQ(transfer["applicationVersion"], VANTERO_APP_VERSION);
    EXPECT_EQ(transfer["projectSha256"], fingerprint(transfer["project"]));
    // What is written reads back to the same project.
    EXPECT_EQ(readProjectTransferEnvelope(projectTransferText(transfer)), transfer["project"]);
}

TEST(ProjectTransfer, EnvelopeChecksRunInOrder) {
    const Sample s = sample();
    const Json transfer = buildProjectTransfer(packTransferProject(s.project, s.files));

    // An envelope that differs in form only must be accepted: members in another order, the
    // project's top-level keys reversed, the version as 1.0 and an applicationVersion of the wrong
    // type. The checksum is copied unchanged, so the fingerprint cannot depend on key order.
    Json reordered = Json::object();
    reordered["projectSha256"] = transfer["projectSha256"];
    reordered["project"] = Json::object();
    const Json& original = transfer["project"];
    for (auto it = original.rbegin(); it != original.rend(); ++it) reordered["project"][it.key()] = it.value();
    reordered["kind"] = "vantero.project-transfer";
    reordered["formatVersion"] = 1.0;
    reordered["applicationVersion"] = Json::array();
    EXPECT_NO_THROW(readProjectTransferEnvelope(writeJson(reordered)));

    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* message;
    };
    // Each message shows which check came first. In the format 2 case the checksum is wrong as
    // well, yet the format is reported. The forbidden key comes with a recomputed fingerprint, so
    // the checksum passes and the key itself has to cause the refusal. Upper-case digits fail
    // because the checksum is compared exactly.
    const Case cases[] = {
        {"changed value", [](Json& t) { t["project"]["meta"]["customerName"] = "Familie Weiss"; },
         "Projektprüfsumme stimmt nicht."},
        {"upper-case digits",
         [](Json& t) {
             std::string sha = t["projectSha256"];
             for (char& c : sha) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             t["projectSha256"] = sha;
         },
         "Projektprüfsumme stimmt nicht."},
        {"format 2 before checksum",
         [](Json& t) {
             t["formatVersion"] = 2;
             t["projectSha256"] = "0";
         },
         "Transferformat wird nicht unterstützt."},
        {"project no object", [](Json& t) { t["project"] = Json::array(); }, "Transferformat wird nicht unterstützt."},
        {"forbidden key", [](Json& t) {
             t["project"]["constructor"] = 1;
             t["projectSha256"] = fingerprint(t["project"]);
         },
         "Ungültiger Importschlüssel."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json changed = transfer;
        c.change(changed);
        EXPECT_EQ(formatMessage([&] { readProjectTransferEnvelope(writeJsonIndented(changed)); }), c.message);
    }
    // Valid JSON that is not an object gets its own message, while text cut off in the middle also
    // surfaces as a FormatError.
    EXPECT_EQ(formatMessage([] { readProjectTransferEnvelope("[1,2]"); }), "Projektdatei erwartet.");
    EXPECT_THROW(readProjectTransferEnvelope("{\"kind\":"), FormatError);
}

TEST(ProjectTransfer, PlainProjectFileIsReadWithoutChecksum) {
    const Sample s = sample();
    const Json packed = packTransferProject(s.project, s.files);
    // The kind here is "solkit.project", not that of a transfer, so the file is taken as the
    // project itself.
    EXPECT_EQ(readProjectTransferEnvelope(writeJson(packed)), packed);
}

TEST(ProjectTransfer, SizeLimitOnPackedProjectFileTextAndWrittenFile) {
    const Sample s = sample();
    // The limit is inclusive: exactly this many bytes pass and one byte less is refused. The same
    // holds for reading below.
    const std::size_t plain = writeJson(packTransferProject(s.project, s.files)).size();
    const char* tooLarge = "Projekttransfer überschreitet 192 MB.";
    EXPECT_EQ(formatMessage([&] { packTransferProject(s.project, s.files, plain - 1); }), tooLarge);
    EXPECT_NO_THROW(packTransferProject(s.project, s.files, plain));
    // The written file is indented and wrapped: a project that fits as plain
    // text but not as a file is refused when writing, not when reading back.
    EXPECT_EQ(formatMessage([&] { buildProjectTransfer(packTransferProject(s.project, s.files), plain); }), tooLarge);
    const std::string text = projectTransferText(buildProjectTransfer(packTransferProject(s.project, s.files)));
    EXPECT_NO_THROW(readProjectTransferEnvelope(text, text.size()));
    EXPECT_EQ(formatMessage([&] { readProjectTransferEnvelope(text, text.size() - 1); }), tooLarge);
}

// The real limit: every file the program writes can be imported again.
TEST(ProjectTransfer, FullSizeFileWrittenIsReadBack) {
    Json project = Json::object();
    project["meta"] = {{"customerName", "Groß"}};
    project["notes"] = "";
    // File size with empty notes. Each 'n' needs no escaping and the fingerprint is assumed to
    // keep its length, so every character added makes the file one byte longer.
    const std::size_t base = writeJsonIndented(buildProjectTransfer(project)).size();
    // Fill the project so the plain text fits while the file would not.
    const std::size_t fill = kProjectTransferMaxBytes - writeJson(packTransferProject(project, {})).size();
    project["notes"] = std::string(fill, 'n');
    EXPECT_EQ(formatMessage([&] { buildProjectTransfer(project); }), "Projekttransfer überschreitet 192 MB.");

    // The largest file that can be written reads back.
    project["notes"] = std::string(kProjectTransferMaxBytes - base, 'n');
    const std::string text = projectTransferText(buildProjectTransfer(project));
    EXPECT_EQ(text.size(), kProjectTransferMaxBytes);
    // get_ref reads the length without copying a string of nearly the full limit.
    EXPECT_EQ(readProjectTransferEnvelope(text)["notes"].get_ref<const std::string&>().size(),
              kProjectTransferMaxBytes - base);
}

TEST(ProjectTransfer, ReadOpensAndRepacksTheProject) {
    const Json reference = loadReferenceData(assetsDirectory());
    const ProjectDocumentService service(reference, parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"","web":"","street":"","city":"","logo":""})"));
    Sample s = sample();
    Json project = reference["exampleProject"];
    project["handoff"] = s.project["handoff"];
    int n = 0;
    // Completes the sample's attachments with the fields it leaves out; the ids become "a1" and
    // "a2".
    for (auto& a : project["handoff"]["attachments"]) {
        a["id"] = std::string(1, 'a').append(std::to_string(++n));
        a["category"] = "photo";
        a["addedAt"] = "2025-03-02T08:30:00.123Z";
    }
    Json packed = packTransferProject(project, s.files);
    // Changed after packing but before the fingerprint is taken, so the checksum still fits. The
    // embedded path in the result can then only come from reading, which points the attachment at
    // its file again.
    packed["handoff"]["attachments"][0]["path"] = "anderswo";
    const Json read = readProjectTransfer(writeJsonIndented(buildProjectTransfer(packed)), service);
    EXPECT_EQ(read["handoff"]["attachments"][0]["path"], "embedded:" + s.files[0].sha256);
    // The installer matches the company profile given to the service above.
    EXPECT_EQ(read["installer"]["name"], "Solar Nord GmbH");
    EXPECT_EQ(validateEmbeddedFiles(read), s.files);
}

}  // namespace
}  // namespace vantero
