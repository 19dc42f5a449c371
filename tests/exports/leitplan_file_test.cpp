// The Leitplan import file: its form against the model export, the count
// caps, the text rule and its order, open points and the size limit.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "electrician_plan/single_line_build.hpp"
#include "exports/leitplan_file.hpp"
#include "single_line/plan_open_points.hpp"
#include "support/format_failure.hpp"
#include "support/single_line_fixtures.hpp"

namespace vantero {
namespace {

using namespace single_line_fixtures;
using testing_support::sentenceOf;
using Points = std::vector<std::string>;

// Repeats whole pieces, so the byte length is times × the bytes of piece. "ä" takes two bytes in
// UTF-8, so 512 of them give exactly 1024 bytes.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int k = 0; k < times; ++k) text += piece;
    return text;
}

// The sentence is the same for each broken text rule and differs only in the label. A match
// therefore proves which text stopped the check, not whether it was too long, blank or held a
// control character.
std::string textFailure(const std::string& label) {
    return "Leitplan: " + label + " muss gültigen Text mit höchstens 1024 UTF-8-Bytes enthalten.";
}

// A model of count busbars "X-<n>" with the default ports.
struct ModelFixture {
    // Must stay declared before model: members are initialised in declaration order, and model is
    // built from project.
    Json project = planProject();
    SingleLineModel model = newSingleLineModel(project);
    // Labels count from 1 but the vector from 0, so devices[1] is "X-2" in the expected sentences.
    // A count of 0 adds no device at all.
    explicit ModelFixture(int count) {
        for (int n = 1; n <= count; ++n) {
            addSingleLineDevice(model, "X-" + std::to_string(n), "busbar", "Sammelschiene", "", "1");
        }
    }
};

// The expected file is put together from the plain model export plus the open points as its last
// key. The two are compared as text, so key order and indentation count as much as the values.
TEST(LeitplanFile, IsTheModelExportWithThePlansOpenPoints) {
    const Json project = planProject(Json::object({{"drawingNo", "Z-17"}}),
                                     Json::object({{"voltageLevel", "unknown"}, {"gridOperator", ""}}));
    const std::string file = exportLeitplanFile(project);
    const SingleLineModel model = buildSingleLineModel(project);
    Json expected = exportSingleLineModel(model);
    expected["openPoints"] = Json::array();
    for (const std::string& point : listElectricianPlanOpenPoints(project)) expected["openPoints"].push_back(point);
    EXPECT_EQ(file, writeJsonIndented(expected));
    // The 22 characters are the brace, the line feed, two blanks, the quoted key (15), colon,
    // blank and the 1. Nothing may come before the brace, and the version is the first key.
    EXPECT_EQ(file.substr(0, 22), "{\n  \"schemaVersion\": 1");
    // The file ends with the closing brace, without a final line feed.
    EXPECT_EQ(file.back(), '}');
    EXPECT_EQ(parseJson(file)["settings"]["drawingNo"], "Z-17");
}

TEST(LeitplanFile, EmptyListsAndDuplicatePoints) {
    ModelFixture f(1);
    // The second "Punkt A" is dropped and the first keeps its place, so the order of first
    // appearance is what the file shows.
    const Json file = parseJson(writeLeitplanFile(f.model, {"Punkt A", "Punkt B", "Punkt A"}));
    EXPECT_EQ(writeJson(file["openPoints"]), R"(["Punkt A","Punkt B"])");
    EXPECT_EQ(writeJson(file["connections"]), "[]");
    // Empty lists are still written, as [] on one line, and openPoints stays the last key.
    const std::string none = writeLeitplanFile(f.model, {});
    EXPECT_NE(none.find("\"connections\": [],\n  \"openPoints\": []\n}"), std::string::npos);
}

TEST(LeitplanFile, DeviceCountLimits) {
    ModelFixture most(500);
    // An empty sentence means the call threw nothing; 500 is the highest count that passes.
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(most.model, {"Punkt"}); }), "");
    ModelFixture tooMany(501);
    // The count comes before any text check.
    tooMany.model.devices[0].label = "";
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(tooMany.model, {"Punkt"}); }),
              "Leitplan unterstützt je Import ein bis 500 Geräte. Diese Planung enthält 501 Geräte.");
    // The lower bound shares its sentence with the upper one, so an empty plan is refused with "0
    // Geräte" instead of giving a file without devices.
    ModelFixture none(0);
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(none.model, {}); }),
              "Leitplan unterstützt je Import ein bis 500 Geräte. Diese Planung enthält 0 Geräte.");
}

// Both limits share one sentence. Each half therefore works on its own fixture and leaves the
// other list empty, so that only the list under test can cause the refusal.
TEST(LeitplanFile, ConnectionAndOpenPointLimits) {
    const char* sentence = "Leitplan unterstützt höchstens 4000 Verbindungen und 2000 Prüfpunkte je Import.";
    ModelFixture f(2);
    // All 4000 connections are equal and still count one by one: adding one more copy breaks the
    // limit. Open points behave differently, as the second half shows.
    f.model.connections.assign(4000, SingleLineConnection{"W", "X-1", "out", "X-2", "in", "ac"});
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(f.model, {}); }), "");
    f.model.connections.push_back(f.model.connections.back());
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(f.model, {}); }), sentence);

    ModelFixture g(1);
    Points points;
    // "Punkt 0" to "Punkt 1999" fill the limit exactly. With "Punkt 7" added the list has 2001
    // entries but 2000 different ones and passes; "Punkt 2000" is the 2001st different point and
    // fails.
    for (int n = 0; n < 2000; ++n) points.push_back("Punkt " + std::to_string(n));
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(g.model, points); }), "");
    // Counted once each: a repeated point does not count again.
    points.push_back("Punkt 7");
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(g.model, points); }), "");
    points.push_back("Punkt 2000");
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(g.model, points); }), sentence);
}

TEST(LeitplanFile, PortLimitNamesTheDevice) {
    ModelFixture f(2);
    SingleLinePorts ports;
    // The default ports are replaced by p1 to p64, which just pass; p65 is the first one too many.
    for (int n = 1; n <= 64; ++n) ports.push_back({"p" + std::to_string(n), "ac"});
    f.model.devices[1].ports = ports;
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(f.model, {}); }), "");
    f.model.devices[1].ports.push_back({"p65", "ac"});
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(f.model, {}); }), "Leitplan: X-2 hat mehr als 64 Anschlüsse.");
}

// Calls the text rule directly, without a model. The limit counts bytes, not characters, and the
// label given to the call turns up in the sentence.
TEST(LeitplanFile, TextRule) {
    struct Case {
        const char* name;
        std::string text;
        bool required;
        bool passes;
    };
    // Tab and line feed pass, while carriage return, delete and the C1 controls fail. C1 ends at
    // U+009F (C2 9F), so the no-break space U+00A0 (C2 A0) right after it marks the border. A text
    // that is not required may be empty but still has to keep the length and character rules. A
    // required one of blanks only counts as missing, although each of its characters is allowed.
    const Case cases[] = {
        {"1024 ASCII bytes", std::string(1024, 'a'), true, true},
        {"1025 ASCII bytes", std::string(1025, 'a'), false, false},
        {"512 × ä", repeated("ä", 512), true, true},
        {"513 × ä", repeated("ä", 513), true, false},
        {"tab and line feed", "a\tb\nc", true, true},
        {"carriage return", "a\rb", false, false},
        {"other control character", std::string("a\x01", 2), false, false},
        {"delete", "a\x7F", false, false},
        {"C1 control U+0085", "a\xC2\x85", false, false},
        {"U+009F", "a\xC2\x9F", false, false},
        {"no-break space U+00A0", "a\xC2\xA0", true, true},
        {"empty, not required", "", false, true},
        {"empty, required", "", true, false},
        {"blanks, required", " \t\n", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { requireLeitplanText(c.text, "Gerät X-1", c.required); }),
                  c.passes ? "" : textFailure("Gerät X-1"))
            << c.name;
    }
}

TEST(LeitplanFile, TextsAreCheckedInOrderWithTheirLabels) {
    struct Case {
        const char* name;
        // A plain function pointer: the lambdas in the table convert to it only as long as they
        // capture nothing.
        void (*change)(SingleLineModel&, Points&);
        std::string sentence;
    };
    // The rows with two faults fix the order of the checks: device by device with its ports, then
    // the settings, then the open points. The rows with one fault fix the label each text is
    // reported under.
    const Case cases[] = {
        {"blank label", [](SingleLineModel& m, Points&) { m.devices[1].label = "  "; }, textFailure("Gerät X-2")},
        {"control character in the sheet",
         [](SingleLineModel& m, Points&) { m.devices[0].sheet = "1\r"; }, textFailure("Gerät X-1")},
        {"empty detail passes", [](SingleLineModel& m, Points&) { m.devices[0].detail = ""; }, ""},
        {"detail too long",
         [](SingleLineModel& m, Points&) { m.devices[0].detail = std::string(1025, 'd'); },
         textFailure("Gerätedetails X-1")},
        {"blank port name",
         [](SingleLineModel& m, Points&) { m.devices[1].ports[1].name = ""; }, textFailure("Anschluss X-2")},
        {"earlier device first",
         [](SingleLineModel& m, Points&) {
             // X-2 has a broken kind and X-1 a broken port name. X-1 is reported, so the ports of
             // one device are checked before the texts of the next.
             m.devices[1].kind = "";
             m.devices[0].ports[0].name = "";
         },
         textFailure("Anschluss X-1")},
        {"devices before settings",
         [](SingleLineModel& m, Points&) {
             m.devices[1].status = "";
             m.settings["drawingNo"] = "\r";
         },
         textFailure("Gerät X-2")},
        {"drawing number with a carriage return",
         [](SingleLineModel& m, Points&) { m.settings["drawingNo"] = "Z-1\r\n"; }, textFailure("drawingNo")},
        {"drawing number with tab and line feed",
         [](SingleLineModel& m, Points&) { m.settings["drawingNo"] = "Z-1\tA\nB"; }, ""},
        {"settings in their order",
         [](SingleLineModel& m, Points&) {
             // The broken connectionPoint is set first and also comes first in the alphabet, yet
             // revision is reported: the settings have a fixed order of their own.
             m.settings["connectionPoint"] = "\x01";
             m.settings["revision"] = "\x01";
         },
         textFailure("revision")},
        {"a number setting is its text", [](SingleLineModel& m, Points&) { m.settings["author"] = 3; }, ""},
        {"settings before open points",
         [](SingleLineModel& m, Points& p) {
             m.settings["author"] = std::string(1025, 'a');
             p.push_back("");
         },
         textFailure("author")},
        {"blank open point", [](SingleLineModel&, Points& p) { p.push_back("   "); }, textFailure("Offener Prüfpunkt")},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh model and one valid open point, so no fault carries over to the
        // next row.
        ModelFixture f(2);
        Points points{"Punkt"};
        c.change(f.model, points);
        EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(f.model, points); }), c.sentence) << c.name;
    }
}

TEST(LeitplanFile, StopsAtEightMebibytes) {
    // 64 ports of 1000-byte names are some 66 kB a device; 130 devices pass
    // every count and text rule but not the file size.
    ModelFixture f(130);
    for (int d = 0; d < 130; ++d) {
        SingleLinePorts ports;
        // The number in front keeps the names different. They are 999 bytes long for n below 10
        // and 1000 from there on, under the 1024 byte rule.
        for (int n = 0; n < 64; ++n) ports.push_back({std::to_string(n) + std::string(998, 'p'), "ac"});
        f.model.devices[static_cast<std::size_t>(d)].ports = std::move(ports);
    }
    // The names alone come to 130 × 63,990 = 8,318,700 bytes, just under the 8,388,608 of 8 MiB.
    // The JSON around 8320 ports takes the file over the limit.
    EXPECT_EQ(sentenceOf([&] { writeLeitplanFile(f.model, {}); }), "Leitplan unterstützt Importdateien bis 8 MiB.");
    f.model.devices.resize(120);
    const std::string file = writeLeitplanFile(f.model, {});
    EXPECT_LE(file.size(), kLeitplanMaxFileBytes);
    // With 120 devices the names alone are 7,678,800 bytes, above 7 MiB (7,340,032). The lower
    // bound shows that the file that passes is close to the limit and not merely small.
    EXPECT_GT(file.size(), 7u * 1024 * 1024);
}

TEST(LeitplanFile, ScopeAndCancellation) {
    Json outside = planProject();
    outside["electricalDesign"]["enabled"] = false;
    EXPECT_EQ(sentenceOf([&] { exportLeitplanFile(outside); }), "Elektrikerplan zuerst auswählen.");
    // A project without any electricalDesign is treated like one where it is switched off.
    EXPECT_EQ(sentenceOf([&] { exportLeitplanFile(Json::object()); }), "Elektrikerplan zuerst auswählen.");

    // The flag is already set when the export starts, so even a small project must ask the token
    // at least once before it returns. Cancellation has its own exception type and no sentence.
    const CancellationToken cancelled(std::make_shared<std::atomic<bool>>(true));
    EXPECT_THROW(exportLeitplanFile(planProject(), &cancelled), BackgroundJobCancelled);
}

}  // namespace
}  // namespace vantero
