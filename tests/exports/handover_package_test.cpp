/*
 * Builds handover packages as ZIP bytes in memory and reads them back to compare names, order,
 * contents, times and the manifest with the inputs. The fixture tests replace the PDF builders
 * with stubs that return a short text, so a member shows which builder ran and with which
 * arguments; the HandoverPackageKind tests lay out real PDFs. Attachments are written to a
 * temporary directory first, since the package reads them from disk and holds them against the
 * size and digest in their record. The remaining tests cover the parts alone: file names, MIME
 * types, the ZIP writer, the archive check and the attachment check.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>

#include "design/electrician_plan_defaults.hpp"
#include "document/clock.hpp"
#include "document/json.hpp"
#include "export_fixtures.hpp"
#include "exports/export_runner.hpp"
#include "exports/export_worker.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handover_package.hpp"
#include "exports/material_comparison.hpp"
#include "exports/material_list.hpp"
#include "exports/open_points.hpp"
#include "technical_pdf_fixtures.hpp"
#include "exports/package_archive.hpp"
#include "exports/package_zip_writer.hpp"
#include "reports/adopted_layout_fixture.hpp"
#include "reports/report_fixture.hpp"
#include "geodata/zip_writer.hpp"
#include "support/format_failure.hpp"
#include "support/scoped_zone.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// The part after the last slash or backslash is kept, umlauts are spelled out, a run of other
// signs becomes one hyphen, and signs at the edges are trimmed. In "Angebot (final).pdf" the blank
// and bracket together give one hyphen and the closing bracket another. If nothing remains, the
// name is "Unterlage".
TEST(SanitizeAttachmentFileName, CleansByCase) {
    // 126 letters and ".pdf" make 130 characters. Keeping the last 100, from index 30 on, saves
    // the extension, which the MIME type depends on.
    const std::string long130 = std::string(126, 'a') + ".pdf";
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    } cases[] = {
        {"blanks and brackets", "Angebot (final).pdf", "Angebot-final-.pdf"},
        {"Windows path", "C:\\Daten\\Kunde\\Zähler Foto.JPG", "Zaehler-Foto.JPG"},
        {"POSIX path", "/home/a/Pläne/Süd.Ost.pdf", "Sued.Ost.pdf"},
        {"umlauts and sharp s", "Übergabe ÄÖÜäöüß.txt", "Uebergabe-AeOeUeaeoeuess.txt"},
        {"edges trimmed", "__--..Plan..--__", "Plan"},
        {"only blanks", "   ", "Unterlage"},
        {"only signs", "(!) [?]", "Unterlage"},
        {"empty", "", "Unterlage"},
        {"trailing separator", "C:\\Daten\\", "Unterlage"},
        {"130 characters keep the last 100", long130, long130.substr(30)},
    };
    for (const Case& c : cases) EXPECT_EQ(sanitizeAttachmentFileName(c.value), c.expected) << c.name;
}

// The text after the last dot decides, so "tar.gz" is looked up as "gz". An unlisted extension or
// none at all gives the general binary type.
TEST(AttachmentMimeType, ByLowerCasedExtension) {
    struct Case {
        const char* entry;
        const char* mime;
    } cases[] = {
        {"a-Foto.JPG", "image/jpeg"},
        {"a-Foto.jpeg", "image/jpeg"},
        {"a-Plan.Pdf", "application/pdf"},
        {"a-Bild.webp", "image/webp"},
        {"a-Brief.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"a-Tabelle.xls", "application/vnd.ms-excel"},
        {"a-Liste.csv", "text/csv"},
        {"a-Notiz.txt", "text/plain"},
        {"a-Archiv.tar.gz", "application/octet-stream"},
        {"a-Unterlage", "application/octet-stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(attachmentMimeType(c.entry), c.mime) << c.entry;
}

Json attachmentNamed(const std::string& id, const std::string& name) {
    return Json::object({{"id", id}, {"name", name}});
}

// The object remembers the names it has given out, so each expectation depends on the calls before
// it. An entry name starts with the first eight characters of the id, and the three ids here share
// them. The third call finds both the plain name and the one with 2 taken, ignoring case, and gets
// 3.
TEST(AttachmentEntryNames, CountsUpWhileTheNameIsTakenInAnyCase) {
    AttachmentEntryNames names;
    EXPECT_EQ(names.next(attachmentNamed("abcdefgh1", "Plan.pdf")), "abcdefgh-Plan.pdf");
    EXPECT_EQ(names.next(attachmentNamed("abcdefgh2", "plan.PDF")), "abcdefgh-2-plan.PDF");
    EXPECT_EQ(names.next(attachmentNamed("abcdefgh3", "Plan.pdf")), "abcdefgh-3-Plan.pdf");
    // Another id prefix already makes the name unique, so no number is added.
    EXPECT_EQ(names.next(attachmentNamed("zz", "Plan.pdf")), "zz-Plan.pdf");
    // An id prefix that could shape the path is cleaned like a file name.
    EXPECT_EQ(names.next(attachmentNamed("../../xy", "Plan.pdf")), "xy-Plan.pdf");
    // Nothing of this id survives cleaning, so the prefix falls back to the same word as an empty
    // file name.
    EXPECT_EQ(names.next(attachmentNamed("..\\", "Plan.pdf")), "Unterlage-Plan.pdf");
}

struct Member {
    std::string name;
    std::string bytes;
    std::time_t mtime;
};

// Returns the entries in archive order, which lets the tests check positions by index. An archive
// that does not open is reported as a test failure and gives an empty list.
std::vector<Member> membersOf(const std::string& zip) {
    std::vector<Member> members;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. The source points into the caller's string, which
    // must stay alive until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive with contradictory
    // headers fails to open here.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!archive) {
        // A successful open hands the source over to the archive. After a failed one it still
        // belongs to the caller and must be freed here.
        zip_source_free(source);
        ADD_FAILURE() << "not a ZIP archive";
        return members;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
        // Metadata comes from libzip by index, the content from readArchiveEntry by name. The name
        // is copied into a string because stat.name points into the archive, which is closed
        // below.
        members.push_back({stat.name, *readArchiveEntry(zip, stat.name), stat.mtime});
    }
    // Closes the archive without writing anything and releases the source with it.
    zip_discard(archive);
    return members;
}

std::vector<std::string> namesOf(const std::vector<Member>& members) {
    std::vector<std::string> names;
    for (const Member& m : members) names.push_back(m.name);
    return names;
}

// PDF builders that name their document, so the members show which one
// went where without laying out pages.
ExportBuilders stubBuilders() {
    ExportBuilders b;
    b.materials = [](const Json&, const Json&, const ExportFonts&) { return std::string("%PDF materials"); };
    b.difference = [](const Json&, const Json&, const Json&, const ExportFonts&) { return std::string("%PDF changes"); };
    // Puts the number of points into the text, so a test can tell that the list reached the
    // builder.
    b.points = [](const Json&, const Json& points, const Json&, const ExportFonts&) {
        return "%PDF points " + std::to_string(points.size());
    };
    b.site = [](const Json&, const Json&, const Json&, const ExportFonts&) { return std::string("%PDF site"); };
    // One builder serves two documents, and the flag tells them apart. The package test expects
    // "%PDF montage", so the flag must be false there.
    b.montage = [](const Json&, const Json&, const Json&, bool installation, const ExportFonts&) {
        return std::string(installation ? "%PDF installation" : "%PDF montage");
    };
    b.singleLine = [](const Json&, const std::string& profile, const std::string& paper, const ExportFonts&) {
        return "%PDF single-line " + profile + " " + paper;
    };
    b.electricalDesign = [](const Json&, const ExportFonts&) { return std::string("%PDF pre-planning"); };
    return b;
}

// Holds the inputs of a valid package as members. A test changes list_, handoff_ or check_ first
// and then calls build, which reads them as they are at that moment.
class HandoverPackage : public testing::Test {
protected:
    HandoverPackage() : scoped_(builders_) {}

    // Size and digest are taken from the bytes just written, so the record is accepted until a
    // test rewrites the file. The file on disk is named after the id, which shows that the entry
    // name in the package comes from "name" and not from "path".
    Json attachmentFile(const std::string& id, const std::string& name, const std::string& bytes) {
        const std::string path = dir_.file(id + ".bin");
        test::writeBytes(path, bytes);
        Json record = export_fixtures::attachment(id, static_cast<double>(bytes.size()));
        record["name"] = name;
        record["path"] = path;
        record["sha256"] = sha256Hex(bytes);
        record["category"] = "other";
        return record;
    }

    // Passes no changes and exactly one open point. Empty fonts are enough because the stub
    // builders ignore them.
    std::string build(const Json& project) {
        return buildHandoverPackageZip(list_, Json::object({{"changes", Json::array()}}),
                                       Json::array({Json::object({{"id", "p1"}})}), handoff_, project,
                                       Json::object({{"products", Json::array()}}), check_, ExportFonts{});
    }

    // Must be declared before scoped_: members are initialised in declaration order, and the
    // constructor hands builders_ to scoped_. It is also destroyed later, so it outlives the
    // scope.
    ExportBuilders builders_ = stubBuilders();
    ScopedExportBuilders scoped_;
    test::TempDir dir_;
    Json list_ = export_fixtures::materialList();
    Json handoff_ = defaultHandoffSection();
    // Two warnings do not block a package, while a single error does, as the refusal test shows.
    Json check_ = Json::object({{"errors", 0}, {"warnings", 2}, {"issues", Json::array()}});
};

TEST_F(HandoverPackage, HoldsItsMembersInOrderWithTheManifestLast) {
    handoff_["attachments"].push_back(attachmentFile("abcdefgh1", "Angebot (final).pdf", "erste Unterlage"));
    // Differs from the first attachment in case alone, so it needs a number to stay apart on file
    // systems that ignore case.
    handoff_["attachments"].push_back(attachmentFile("abcdefgh2", "angebot (FINAL).pdf", "zweite"));
    const std::string zip = build(Json::object({{"meta", Json::object()}}));
    const std::vector<Member> members = membersOf(zip);
    // The project's "meta" is empty, so the number in the stem comes from the material list.
    const std::string stem = "Vantero-Stueckliste-2025-041";
    EXPECT_EQ(namesOf(members), (std::vector<std::string>{
                                    "Dokumente/" + stem + ".pdf",
                                    "Dokumente/Vantero-Stuecklisten-Aenderungen.pdf",
                                    "Dokumente/Vantero-Offene-Punkte.pdf",
                                    "Dokumente/Vantero-Aufmass-Baustellenblatt.pdf",
                                    "Daten/" + stem + ".csv",
                                    "Daten/" + stem + ".json",
                                    "Daten/CSV-Profil.json",
                                    "Anhaenge/abcdefgh-Angebot-final-.pdf",
                                    "Anhaenge/abcdefgh-2-angebot-FINAL-.pdf",
                                    "README.txt",
                                    "manifest.json",
                                }));
    EXPECT_EQ(members[2].bytes, "%PDF points 1");
    EXPECT_EQ(members[5].bytes, materialListJsonText(list_));
    EXPECT_EQ(members[6].bytes, writeJsonIndented(defaultHandoffSection()["csv"]));
    EXPECT_EQ(members[7].bytes, "erste Unterlage");
    EXPECT_EQ(members[8].bytes, "zweite");

    const std::string& readme = members[9].bytes;
    EXPECT_EQ(std::count(readme.begin(), readme.end(), '\n'), 12);
    EXPECT_EQ(readme.back(), '\n');
    // The title takes 22 bytes in UTF-8, as "Ü" counts two, and the two line breaks sit at 22 and
    // 23. The search from 24 therefore finds the end of the project line.
    EXPECT_EQ(readme.substr(0, readme.find('\n', 24) + 1),
              "Vantero Übergabepaket\n\nProjekt: 2025-041 - PV Haus Berg\n");

    const std::string& text = members.back().bytes;
    EXPECT_EQ(text.back(), '\n');
    // Together with the check above: the text ends in one line break, not two.
    EXPECT_NE(text[text.size() - 2], '\n');
    const Json manifest = parseJson(text);
    std::vector<std::string> keys;
    // Collects the keys as they were written, since their order is part of the expected format.
    for (const auto& [key, value] : manifest.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "formatVersion", "generatedAt", "projectId", "variantId",
                                              "fingerprint", "qrPayload", "files", "notice"}));
    EXPECT_EQ(manifest["format"], "vantero.handoff-package");
    EXPECT_EQ(manifest["generatedAt"], list_["generatedAt"]);
    EXPECT_EQ(manifest["projectId"], "p-17");
    EXPECT_EQ(manifest["notice"], "Technisches Übergabepaket ohne Preise und Angebotslogik.");
    const Json& files = manifest["files"];
    // The manifest cannot hold its own digest, so it lists 10 of the 11 members. The assertion
    // also guards the indexing below.
    ASSERT_EQ(files.size(), members.size() - 1);
    // The manifest follows the order of the archive, and its sizes and digests refer to the
    // uncompressed bytes.
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i]["path"], members[i].name);
        EXPECT_EQ(files[i]["size"], members[i].bytes.size());
        EXPECT_EQ(files[i]["sha256"], sha256Hex(members[i].bytes));
        EXPECT_EQ(files[i].contains("attachmentId"), members[i].name.starts_with("Anhaenge/")) << members[i].name;
    }
    // The manifest keeps the full id, while the entry name carries its first eight characters.
    EXPECT_EQ(files[7]["attachmentId"], "abcdefgh1");
    EXPECT_EQ(files[7]["mime"], "application/pdf");
    EXPECT_EQ(files[4]["mime"], "text/csv");
    EXPECT_EQ(files[9]["mime"], "text/plain");
}

TEST_F(HandoverPackage, TakesThePlanFilesAndMountingReportOnlyWhenInScope) {
    Json project = Json::object({{"meta", Json::object()}});
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    project["electricalDesign"] = plan;
    // An adopted roof without a single surface is enough to bring the mounting report into the
    // package.
    project["roof"] = Json::object({{"surfaces", Json::array()}});
    const std::vector<Member> members = membersOf(build(project));
    const std::vector<std::string> names = namesOf(members);
    const std::vector<std::string> expected = {
        "Dokumente/Vantero-Stueckliste-2025-041.pdf",       "Elektroplanung/Einpoliger-Schaltplan.pdf",
        "Elektroplanung/Elektrische-Vorplanung.pdf",        "Elektroplanung/Schaltplan-Verbindungen.json",
        "Elektroplanung/Leitungsliste.csv",                 "Dokumente/Vantero-Stuecklisten-Aenderungen.pdf",
        "Dokumente/Vantero-Offene-Punkte.pdf",              "Dokumente/Vantero-Aufmass-Baustellenblatt.pdf",
        "Dokumente/Vantero-Montageunterlagen.pdf",
    };
    // Compares the first nine names: the plan files follow the bill of materials directly, and the
    // mounting report comes after the site sheet.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 9), expected);
    EXPECT_EQ(members[1].bytes, "%PDF single-line full auto");
    EXPECT_EQ(members[8].bytes, "%PDF montage");
    // This JSON ends at its brace, unlike the manifest, which ends in a line break.
    EXPECT_EQ(members[3].bytes.back(), '}');
    EXPECT_NO_THROW(parseJson(members[3].bytes));

    // The plan out of scope and no adopted roof: neither appears.
    project["electricalDesign"]["enabled"] = false;
    project.erase("roof");
    for (const std::string& name : namesOf(membersOf(build(project)))) {
        EXPECT_FALSE(name.starts_with("Elektroplanung/")) << name;
        EXPECT_NE(name, "Dokumente/Vantero-Montageunterlagen.pdf");
    }
}

TEST_F(HandoverPackage, EqualInputsGiveEqualBytesWithTheListTimeOnEveryEntry) {
    handoff_["attachments"].push_back(attachmentFile("abcdefgh1", "Foto.JPG", std::string(5000, 'x')));
    const Json project = Json::object({{"meta", Json::object()}});
    const std::string first = build(project);
    EXPECT_EQ(build(project), first);

    // 2025-03-02T08:30:00Z as the entries' wall-clock time.
    for (const Member& m : membersOf(first)) {
        std::tm shown{};
        // The classic ZIP time field has no zone, and libzip converts it through the machine's
        // local zone. Converting back the same way cancels that, so 8:30 appears on any machine.
        localtime_r(&m.mtime, &shown);
        EXPECT_EQ((std::vector<int>{shown.tm_year + 1900, shown.tm_mon + 1, shown.tm_mday, shown.tm_hour, shown.tm_min}),
                  (std::vector<int>{2025, 3, 2, 8, 30}))
            << m.name;
    }
    const Json manifest = parseJson(*readArchiveEntry(first, "manifest.json"));
    // Index 7 is the first attachment: four PDFs and three data files come before it. The
    // upper-case extension still gives the JPEG type.
    EXPECT_EQ(manifest["files"][7]["mime"], "image/jpeg");

    // A second opinion from another ZIP reader. Machines without unzip skip it and the test still
    // passes.
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        test::writeBytes(dir_.file("p.zip"), first);
        EXPECT_EQ(std::system(("unzip -tqq " + dir_.file("p.zip") + " >/dev/null").c_str()), 0);
    }
}

// One project gives the same package on machines set to any zone: its README
// dates it in German time, and the whole archive keeps its bytes.
TEST_F(HandoverPackage, EveryMachineZoneGivesTheSameReadmeAndArchive) {
    // In July German time is two hours ahead of UTC, so 22:47 becomes 00:47 on the next day. A
    // wrong zone would show in the date as well as in the hour.
    list_["generatedAt"] = "2025-07-14T22:47:00.000Z";
    const Json project = Json::object({{"meta", Json::object()}});
    std::vector<std::string> readmes;
    std::vector<std::string> archives;
    for (const char* zone : testing_support::kMachineZones) {
        // Lives for one pass of the loop, so the build and the reading back both run under this
        // zone.
        const testing_support::ScopedZone machine(zone);
        archives.push_back(build(project));
        readmes.push_back(*readArchiveEntry(archives.back(), "README.txt"));
    }
    EXPECT_NE(readmes[0].find("\nErzeugt: 15.07.2025, 00:47 Uhr\n"), std::string::npos) << readmes[0];
    for (std::size_t k = 1; k < readmes.size(); ++k) {
        EXPECT_EQ(readmes[k], readmes[0]) << testing_support::kMachineZones[k];
        // Compared as a plain condition, which keeps the binary archives out of the failure
        // message.
        EXPECT_TRUE(archives[k] == archives[0]) << testing_support::kMachineZones[k];
    }
}

TEST_F(HandoverPackage, RefusesChangedAttachmentsAndPlanningErrors) {
    Json record = attachmentFile("abcdefgh1", "Zaehler.pdf", "Inhalt A");
    handoff_["attachments"].push_back(record);
    // "Inhalt B" is as long as "Inhalt A", so the size still matches and the digest has to find
    // the change.
    test::writeBytes(record["path"].get<std::string>(), "Inhalt B");
    const Json project = Json::object({{"meta", Json::object()}});
    EXPECT_EQ(sentenceOf([&] { build(project); }), "Zaehler.pdf: Dateiinhalt wurde seit der Zuordnung verändert.");
    // Now size and digest both differ. The sentence about the size shows that it is checked first.
    test::writeBytes(record["path"].get<std::string>(), "Inhalt A, länger");
    EXPECT_EQ(sentenceOf([&] { build(project); }), "Zaehler.pdf: Dateigröße wurde verändert.");

    // Without attachments, the planning error is the one remaining reason to refuse.
    handoff_["attachments"] = Json::array();
    check_["errors"] = 1;
    EXPECT_EQ(sentenceOf([&] { build(project); }), "Fehler in der Planungsprüfung zuerst beheben.");
}

TEST_F(HandoverPackage, ReportsEveryMemberAndStopsWhenCancelled) {
    handoff_["attachments"].push_back(attachmentFile("abcdefgh1", "Plan.pdf", "Plan"));
    std::vector<std::string> labels;
    const JobProgress progress = [&](Json value) { labels.push_back(value["label"].get<std::string>()); };
    // The token shares this flag, so storing true later is seen through the token that already
    // exists.
    auto flag = std::make_shared<std::atomic<bool>>(false);
    const CancellationToken token(flag);
    {
        // build takes neither a progress callback nor a token; the scope makes them reachable for
        // the code it runs. The block ends this scope before the second one is opened.
        const ExportWorkerScope scope(progress, &token);
        build(Json::object({{"meta", Json::object()}}));
    }
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "Projektunterlagen prüfen und einlesen …");
    EXPECT_EQ(labels[1], "ZIP-Paket erstellen und prüfen …");
    // The total counts the manifest too: four PDFs, three data files, one attachment, the README
    // and the manifest make 10.
    EXPECT_EQ(labels[2], "ZIP-Paket erstellen und prüfen … (1 von 10)");
    EXPECT_EQ(labels.back(), "ZIP-Paket erstellen und prüfen … (10 von 10)");

    // Set before the build starts, so the build must end with the exception instead of returning a
    // package.
    flag->store(true);
    const ExportWorkerScope scope(progress, &token);
    EXPECT_THROW(build(Json::object({{"meta", Json::object()}})), BackgroundJobCancelled);
}

TEST(HandoverPackageKind, BuildsTheRealDocumentsInTheWorker) {
    const technical_pdf_fixtures::BerlinTime time;
    const Json list = export_fixtures::materialList();
    const Json handoff = defaultHandoffSection();
    const Json check = Json::object({{"errors", 0}, {"warnings", 0}, {"issues", Json::array()}});
    Json input = Json::object();
    input["transfer"] = list;
    // No earlier list is given, so the comparison has no baseline.
    input["difference"] = compareMaterialLists(std::nullopt, list);
    input["points"] = openPointsToJson(assembleOpenPoints(list, check, handoff));
    input["handoff"] = handoff;
    input["project"] = technical_pdf_fixtures::project();
    input["catalog"] = Json::object({{"products", Json::array()}});
    input["check"] = check;
    const ExportFonts fonts = technical_pdf_fixtures::fonts();
    Json message = Json::object();
    // The worker gets one JSON message: "kind" selects the document and "input" carries what it is
    // built from.
    message["kind"] = "package";
    message["input"] = input;
    // Font files are not valid UTF-8 text, so they travel as binary values instead of strings.
    message["regular"] = Json::binary(std::vector<std::uint8_t>(fonts.regular.begin(), fonts.regular.end()));
    message["bold"] = Json::binary(std::vector<std::uint8_t>(fonts.bold.begin(), fonts.bold.end()));
    message["brand"] = Json::object();
    const std::string zip = buildExportDocument(message, [](Json) {});
    for (const char* name : {"Dokumente/Vantero-Stueckliste-2025-041.pdf", "Dokumente/Vantero-Offene-Punkte.pdf",
                             "Dokumente/Vantero-Aufmass-Baustellenblatt.pdf"}) {
        const auto pdf = readArchiveEntry(zip, name);
        ASSERT_TRUE(pdf.has_value()) << name;
        // The hyphen matters: the stubs return "%PDF " with a blank, so this start cannot come
        // from them.
        EXPECT_EQ(pdf->substr(0, 5), "%PDF-") << name;
    }
    // Four documents, three data files and the README make 8. There are no attachments, and the
    // manifest does not list itself.
    EXPECT_EQ(parseJson(*readArchiveEntry(zip, "manifest.json"))["files"].size(), 8u);
}

TEST(HandoverPackageKind, AnUnchangedListGivesTheSameBytesSecondsLater) {
    // The clock runs on between two exports of one material list; every
    // document carries the list's time, so no member differs.
    FixedClock clock(1741608000000000LL);  // 2025-03-10T12:00:00Z, a week after the list
    // Declared after the clock it refers to, so it is taken down first and never outlives it.
    const ScopedClock scoped(clock);
    const Json list = export_fixtures::materialList();
    // The adopted roofs bring in the mounting report and the enabled plan its two PDFs, so the
    // comparison covers these documents too.
    Json project = testing_support::adoptedThreeRoofProject();
    project["installer"] = technical_pdf_fixtures::project()["installer"];
    project["electricalDesign"] = defaultElectricalDesign();
    project["electricalDesign"]["enabled"] = true;
    const Json handoff = defaultHandoffSection();
    const Json check = Json::object({{"errors", 0}, {"warnings", 0}, {"issues", Json::array()}});
    const Json points = openPointsToJson(assembleOpenPoints(list, check, handoff));
    const ExportFonts fonts = technical_pdf_fixtures::fonts();
    const auto build = [&] {
        return buildHandoverPackageZip(list, compareMaterialLists(std::nullopt, list), points, handoff, project,
                                       Json::object({{"products", Json::array()}}), check, fonts);
    };
    const std::string first = build();
    // Two million microseconds are two seconds. That is one full step of the ZIP time field and
    // more than the one-second step of PDF dates, so a member dated by the clock would differ.
    clock.advanceMicros(2000000);
    const std::string second = build();

    const std::vector<Member> before = membersOf(first);
    const std::vector<Member> after = membersOf(second);
    // Equal names also mean equal counts, which the shared index in the loop relies on.
    ASSERT_EQ(namesOf(after), namesOf(before));
    int pdfs = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].bytes == before[i].bytes, true) << before[i].name;
        if (!before[i].name.ends_with(".pdf")) continue;
        ++pdfs;
        // Created and modified at the list's time, not the clock's.
        const std::string info = testing_support::popplerOutput(before[i].bytes, "pdfinfo -isodates {}");
        for (const char* key : {"CreationDate:", "ModDate:"}) {
            const auto at = info.find(key);
            ASSERT_NE(at, std::string::npos) << before[i].name;
            // Cuts out one line of the tool's output, from the key up to the line break, so that
            // its end can be compared.
            const std::string line = info.substr(at, info.find('\n', at) - at);
            EXPECT_TRUE(line.ends_with(" 2025-03-02T08:30:00Z")) << before[i].name << ": " << line;
        }
    }
    // Four standard documents, two from the electrical plan and the mounting report make 7. The
    // count also keeps the date checks from passing unnoticed because no PDF was found.
    EXPECT_EQ(pdfs, 7);
    // Covers what the comparison by member leaves out, such as the headers and times of the
    // archive.
    EXPECT_TRUE(first == second);
}

// Empty and absolute paths, backslashes and two dots in a row are refused. "..txt" shows that the
// dots count even where they are not a folder of their own.
TEST(PackageZipWriter, RefusesPathsThatLeaveThePackage) {
    PackageZipWriter writer(0);
    for (const char* path : {"", "/abs.txt", "Daten/../x.txt", "Daten\\x.txt", "..txt"})
        EXPECT_EQ(sentenceOf([&] { writer.addPackageEntry(path, "x", "text/plain"); }), "Ungültiger Paketpfad.")
            << path;
    // A refused path must leave no trace, or the manifest would list a file the archive does not
    // hold.
    EXPECT_TRUE(writer.manifest().empty());
}

// A path added again replaces its member and its manifest entry, so the
// written package still passes its own check.
TEST(PackageZipWriter, APathAddedAgainIsReplacedInArchiveAndManifest) {
    test::TempDir dir;
    PackageZipWriter writer(0);
    writer.addPackageEntry("Daten/a.txt", "alt", "text/plain");
    // Three bytes are replaced by four, so an old manifest entry would be wrong in size as well as
    // in digest.
    writer.addStoredEntry("Daten/a.txt", "neu!", "text/plain");
    // The archive check asks for manifest.json but does not expect it among the listed files,
    // hence the unlisted entry.
    writer.addUnlistedEntry("manifest.json", "{}");
    ASSERT_EQ(writer.manifest().size(), 1u);
    EXPECT_EQ(writer.manifest()[0].sha256, sha256Hex("neu!"));
    const std::string zip = writer.writeCheckedBytes("ZIP");
    EXPECT_EQ(readArchiveEntry(zip, "Daten/a.txt"), std::optional<std::string>("neu!"));
}

TEST(PackageZipWriter, FailsWhenStreamedBytesDifferFromTheirHash) {
    test::TempDir dir;
    test::writeBytes(dir.file("a.pdf"), "geändert");
    PackageZipWriter writer(0);
    writer.addPackageEntry("README.txt", "r", "text/plain");
    // Adding the file succeeds, and the mismatch comes up when writing. "geändert" has 9 bytes in
    // UTF-8, so the stated size is right and the digest alone is wrong. No manifest.json was added
    // either, yet the digest is what the sentence names.
    writer.addPackageFile("Anhaenge/x-a.pdf", dir.file("a.pdf"), 9, sha256Hex("original"), "application/pdf");
    EXPECT_EQ(sentenceOf([&] { writer.write(dir.file("p.zip"), "ZIP"); }),
              "Prüfsumme im Übergabepaket stimmt nicht: Anhaenge/x-a.pdf");
}

// The archive must hold exactly the listed entries plus manifest.json, with matching digests. An
// empty expectation means that nothing was thrown.
TEST(VerifyPackageArchive, ChecksNamesSizesAndHashesAgainstTheManifest) {
    test::TempDir dir;
    // The digest belongs to "abc". The last case stores "abd", which has the same length, so the
    // size cannot give it away.
    const std::vector<PackageManifestEntry> manifest = {{"a.txt", "text/plain", 3, sha256Hex("abc"), std::nullopt}};
    struct Case {
        const char* name;
        std::vector<test::Entry> entries;
        std::string expected;
    } cases[] = {
        {"as listed", {{"a.txt", "abc"}, {"manifest.json", "{}"}}, ""},
        {"no manifest", {{"a.txt", "abc"}}, "Übergabepaket konnte nicht vollständig geprüft werden."},
        {"an extra entry",
         {{"a.txt", "abc"}, {"b.txt", "b"}, {"manifest.json", "{}"}},
         "Übergabepaket konnte nicht vollständig geprüft werden."},
        {"a listed entry missing", {{"manifest.json", "{}"}}, "Übergabepaket konnte nicht vollständig geprüft werden."},
        {"other bytes", {{"a.txt", "abd"}, {"manifest.json", "{}"}}, "Prüfsumme im Übergabepaket stimmt nicht: a.txt"},
    };
    for (const Case& c : cases) {
        test::writeBytes(dir.file("p.zip"), test::zipOf(c.entries));
        EXPECT_EQ(sentenceOf([&] { verifyPackageArchive(dir.file("p.zip"), manifest); }), c.expected) << c.name;
    }
}

// An unreadable file becomes an open point of level "error" instead of an exception, so the other
// attachments are still checked. One that reads back correctly adds nothing.
TEST(CheckHandoverAttachments, ListsTheFilesThatDoNotReadBack) {
    test::TempDir dir;
    test::writeBytes(dir.file("ok.pdf"), "gut");
    Json good = export_fixtures::attachment("gut", 3);
    good["path"] = dir.file("ok.pdf");
    good["sha256"] = sha256Hex("gut");
    Json missing = export_fixtures::attachment("weg", 3);
    missing["path"] = dir.file("fehlt.pdf");
    const std::vector<HandoverOpenPoint> points = checkHandoverAttachments(Json::array({good, missing}));
    ASSERT_EQ(points.size(), 1u);
    // Compares the serialised text, which covers every field written to JSON in one step. The id
    // of the point is "attachment-" followed by that of the attachment.
    EXPECT_EQ(points[0].toJson().dump(), HandoverOpenPoint({"attachment-weg", "error", "Unterlagen",
                                                            "Projektunterlage nicht verfügbar: weg.pdf",
                                                            "weg.pdf: Quelldatei fehlt."})
                                             .toJson()
                                             .dump());
}

// Number and variant are cleaned like file names and joined with hyphens. An empty number is left
// out, as is the variant name "Ausgangsplanung", and a variant of 50 characters is cut to 40.
TEST(MaterialListFileStem, CleansNumberAndVariant) {
    struct Case {
        Json number;
        std::string variant;
        std::string expected;
    } cases[] = {
        {"Mü 12/3", "Süd Ost", "Vantero-Stueckliste-Mue-12-3-Sued-Ost"},
        {"", "Ausgangsplanung", "Vantero-Stueckliste"},
        {"2025-041", std::string(50, 'v'), "Vantero-Stueckliste-2025-041-" + std::string(40, 'v')},
    };
    for (const Case& c : cases) {
        Json list = export_fixtures::materialList();
        list["project"]["number"] = c.number;
        list["project"]["variant"]["name"] = c.variant;
        // Called after both edits, so that it works on the list with its new number and variant.
        export_fixtures::reseal(list);
        EXPECT_EQ(materialListFileStem(list), c.expected) << c.expected;
    }
    const std::string text = materialListJsonText(export_fixtures::materialList());
    // Pins the layout of the text: two blanks of indentation and a line break after the closing
    // brace.
    EXPECT_EQ(text.substr(0, 4), "{\n  ");
    EXPECT_TRUE(text.ends_with("}\n"));
}

}  // namespace
}  // namespace vantero
