/*
 * Checks how a wish for emergency or backup power is held against an inverter's island data and
 * how the outcome is put into sentences. The project's wish and the article's backup block go into
 * assessBackupPower, which either refuses with one sentence or returns warnings, limits and a
 * power limit in kW. describeBackupPower builds on that: it repeats the stored assessment while
 * the design's input fingerprint still matches, and otherwise assesses the device anew as
 * provisional. The second fixture extends the first, so both groups start from the same 4 kW wish
 * and 5 kW device. The lists are compared whole, so the order of the sentences counts too.
 */
#include "design/backup_assessment.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/backup_power_requirements.hpp"
#include "design/backup_statements.hpp"
#include "design/electrical_inputs.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

// Comes last among the warnings of each assessment listed here, whatever else was found.
const char* const kClosing =
    "Netztrennung, Umschaltung und Lastmanagement nach Herstellerbedingungen planen. Verfügbarer Ladezustand und "
    "Speicherleistung begrenzen die Versorgung zusätzlich.";
// Expected while the wish has no apparent power. The next one belongs to a missing load per phase;
// both go away once loadKva and phaseKva are given.
const char* const kNoKva = "Scheinleistung der Verbraucher fehlt; die kW-Prüfung bestätigt nicht die kVA-Grenze.";
const char* const kNoPhase =
    "Verteilung und zulässige Leistung je Phase sind noch zu prüfen. Eine ausreichende Gesamtleistung bestätigt "
    "keine einzelne Phase.";
// Expected while the wish names no starting peak. With a peak, sentences about storage and phases
// take its place.
const char* const kNoPeak = "Anlaufspitzen, etwa der Wärmepumpe, sind noch nicht nachgewiesen.";
// Expected when the device needs a battery but no storage rule was passed in, so the discharge
// limit is unknown.
const char* const kStorageOpen =
    "Speicherleistung und konkrete Kombination sind noch nicht bestätigt; die tatsächlich verfügbare "
    "Ersatzstromleistung kann geringer sein.";

// The base case fits without limits: 4 kW wanted, 5 kW available, three phases on both sides.
// Tests change the project or the backup block and then assess, so each one shows the effect of
// its own change.
class BackupAssessmentTest : public ::testing::Test {
protected:
    // The clock is declared before the object that refers to it. Members are destroyed in reverse
    // order, so the clock outlives its use.
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
    Json project = parseJson(R"({"battery": {"enabled": true},
      "inverterRequirements": {"version": 1, "mode": "backup", "phases": 3, "loadKw": 4.0}})");
    Json backup = parseJson(R"({"mode": "backup", "phases": 3, "reviewed": true, "requiresBattery": false,
      "source": "Handbuch", "checkedAt": "2026-02-01", "continuousKw": 5.0, "continuousKva": 5.0})");

    // Puts the current backup block into a fresh sample article on each call. A change to the
    // block therefore shows in the next assessment without further steps.
    Json inverter() const {
        Json article = samples::inverterArticle();
        article["electrical"]["backup"] = backup;
        return article;
    }
    // Without an argument the rule is null, which means that no storage rule is known.
    Json assess(const Json& rule = Json()) const { return assessBackupPower(project, inverter(), rule); }
};

std::vector<std::string> texts(const Json& list) { return list.get<std::vector<std::string>>(); }

TEST(BackupLabels, ModesAndLoadFieldsInTheirOrder) {
    std::vector<std::string> modes;
    for (const BackupLabel& l : backupModeLabels()) modes.push_back(std::string(l.key) + "=" + l.label);
    EXPECT_EQ(modes, (std::vector<std::string>{"none=Kein Not- oder Ersatzstrom",
                                               "emergency=Notstrom für ausgewählte Verbraucher",
                                               "backup=Ersatzstrom für Haus / Anlage"}));
    ASSERT_EQ(backupLoadFieldLabels().size(), 6u);
    EXPECT_STREQ(backupLoadFieldLabels()[4].label, "Dauer der Anlaufspitze (Sekunden)");
    EXPECT_EQ(writeJson(defaultBackupPowerRequirements()),
              R"({"version":1,"manufacturer":"","mode":"none","phases":3,"loadKw":null,"loadKva":null,)"
              R"("phaseKva":null,"peakKva":null,"peakSeconds":null,"peakPhaseKva":null})");
}

// With the mode none the assessment stops early: the plain sample article is enough, both lists
// stay empty and the limit is null rather than 0.
TEST_F(BackupAssessmentTest, NoWishNeedsNoIslandData) {
    project["inverterRequirements"]["mode"] = "none";
    EXPECT_EQ(writeJson(assessBackupPower(project, samples::inverterArticle())),
              R"({"warnings":[],"limits":[],"limitKw":null})");
}

// Each case breaks one thing in the fitting base case; an empty expectation means that no refusal
// comes. The cases also fix the ranking: a backup device may serve an emergency wish but not the
// reverse, and a single-phase device serves only a single-phase wish. In the last case the device
// has both peak powers but no duration, so its peak data is incomplete.
TEST_F(BackupAssessmentTest, Refusals) {
    const struct {
        const char* name;
        std::function<void(Json& project, Json& backup)> change;
        std::string expected;
    } cases[] = {
        {"fits", [](Json&, Json&) {}, ""},
        {"not reviewed", [](Json&, Json& b) { b["reviewed"] = false; },
         "Geprüfte Herstellerdaten für den Inselbetrieb fehlen."},
        {"no island data", [](Json&, Json& b) { b = nullptr; }, "Geprüfte Herstellerdaten für den Inselbetrieb fehlen."},
        {"data broken", [](Json&, Json& b) { b.erase("continuousKva"); },
         "Inselbetrieb: Dauerscheinleistung (kVA): gültige Zahl von 0,001 bis 1.000 erforderlich."},
        {"wish without load", [](Json& p, Json&) { p["inverterRequirements"].erase("loadKw"); },
         "Gleichzeitige Dauerlast (kW): gültige Zahl von 0,001 bis 1.000 erforderlich."},
        {"emergency device, backup wish", [](Json&, Json& b) { b["mode"] = "emergency"; },
         "Gewünschte Not-/Ersatzstromart wird nicht unterstützt."},
        {"emergency device, emergency wish",
         [](Json& p, Json& b) {
             b["mode"] = "emergency";
             p["inverterRequirements"]["mode"] = "emergency";
         },
         ""},
        {"backup device, emergency wish", [](Json& p, Json&) { p["inverterRequirements"]["mode"] = "emergency"; },
         ""},
        {"three-phase wish, single-phase device", [](Json&, Json& b) { b["phases"] = 1; },
         "Dreiphasiger Inselbetrieb wird nicht unterstützt."},
        {"single-phase wish, single-phase device",
         [](Json& p, Json& b) {
             b["phases"] = 1;
             p["inverterRequirements"]["phases"] = 1;
         },
         ""},
        {"needs a storage that is off",
         [](Json& p, Json& b) {
             b["requiresBattery"] = true;
             p["battery"]["enabled"] = false;
         },
         "Für den Inselbetrieb dieses Geräts muss ein Speicher geplant werden: „Batteriespeicher einplanen“ unter „Anlage & Verbrauch“ oder „Gerätekombination verwenden“ unter „Speicher & Wechselrichter prüfen“."},
        {"peak wished, device peak incomplete",
         [](Json& p, Json& b) {
             p["inverterRequirements"]["peakKva"] = 6.0;
             p["inverterRequirements"]["peakSeconds"] = 5;
             b["peakKw"] = 8.0;
             b["peakKva"] = 8.0;
         },
         "Herstellergrenzen für die angeforderte Anlaufspitze fehlen."},
    };
    for (const auto& c : cases) {
        // Fresh copies for each case, so one change cannot leak into the next. The project and the
        // block are changed separately because the article is put together only afterwards.
        Json p = project;
        Json b = backup;
        c.change(p, b);
        Json article = samples::inverterArticle();
        article["electrical"]["backup"] = b;
        EXPECT_EQ(sentenceOf([&] { assessBackupPower(p, article); }), c.expected) << c.name;
    }
}

TEST_F(BackupAssessmentTest, StorageRuleLowersTheLimit) {
    backup["requiresBattery"] = true;
    const Json limited = assess(Json{{"maxDischargeKw", 3.6}});
    EXPECT_EQ(limited["limitKw"], 3.6);
    EXPECT_EQ(texts(limited["limits"]),
              std::vector<std::string>{"4,0 kW gewünscht, höchstens 3,6 kW als Obergrenze nach hinterlegter "
                                       "Dauerleistungsgrenze. Bei Netzausfall die gleichzeitige Last auf höchstens "
                                       "3,6 kW drosseln: mindestens 0,4 kW abschalten oder zeitlich versetzen."});
    // Without a rule the full power stays, with the open storage question.
    const Json open = assess();
    // The device alone covers the 4 kW, so nothing is limited. The missing rule shows up as a
    // warning, not as a lower number.
    EXPECT_EQ(open["limitKw"], 5.0);
    EXPECT_TRUE(open["limits"].empty());
    EXPECT_EQ(texts(open["warnings"]), (std::vector<std::string>{kStorageOpen, kNoKva, kNoPhase, kNoPeak, kClosing}));
}

// A single-phase wish can use only one phase of the device, so the limit is the 4.6 kW per phase
// and not the total of 10. For a three-phase wish the total counts again.
TEST_F(BackupAssessmentTest, SinglePhaseIslandOnAThreePhaseDevice) {
    project["inverterRequirements"]["phases"] = 1;
    backup["continuousKw"] = 10.0;
    backup["continuousKva"] = 10.0;
    backup["phaseKw"] = 4.6;
    EXPECT_EQ(assess()["limitKw"], 4.6);
    project["inverterRequirements"]["phases"] = 3;
    EXPECT_EQ(assess()["limitKw"], 10.0);
}

// Both wishes exceed the device: 6.0 kVA against 5.0, and 2.5 kVA on a phase against 2.0. The
// phase limit is the smaller of phaseKw 2.0 and phaseKva 2.2, which is why the sentence calls it
// conservative.
TEST_F(BackupAssessmentTest, ApparentPowerAndPhaseLimits) {
    project["inverterRequirements"]["loadKva"] = 6.0;
    project["inverterRequirements"]["phaseKva"] = 2.5;
    backup["phaseKw"] = 2.0;
    backup["phaseKva"] = 2.2;
    const Json a = assess();
    EXPECT_EQ(texts(a["limits"]),
              (std::vector<std::string>{
                  "Dauerscheinleistung auf höchstens 5,0 kVA begrenzen.",
                  "Größte Phasenlast konservativ auf höchstens 2,0 kVA begrenzen bzw. Phasenbelegung prüfen."}));
    EXPECT_EQ(texts(a["warnings"]), (std::vector<std::string>{kNoPeak, kClosing}));
    // At the limit itself nothing is limited.
    project["inverterRequirements"]["loadKva"] = 5.0;
    // Set to exactly the limit. Only a value above it may produce a limit sentence.
    project["inverterRequirements"]["phaseKva"] = 2.0;
    EXPECT_TRUE(assess()["limits"].empty());
}

// The usable peak is the smaller of 8.0 kW and 9.0 kVA, so a wish of 8.0 for 10 seconds just fits.
// Power and duration are both checked, and exceeding either one gives the same sentence.
TEST_F(BackupAssessmentTest, StartingPeak) {
    backup["peakKw"] = 8.0;
    backup["peakKva"] = 9.0;
    backup["peakSeconds"] = 10;
    backup["peakPhaseKva"] = 3.0;
    // A reference into the project, so each later change is seen by the next assessment.
    Json& wish = project["inverterRequirements"];
    wish["peakKva"] = 8.0;
    wish["peakSeconds"] = 10;
    const Json fits = assess();
    EXPECT_TRUE(fits["limits"].empty());
    EXPECT_EQ(texts(fits["warnings"]),
              (std::vector<std::string>{kNoKva, kNoPhase, "Anlaufspitze je Phase noch nicht geprüft.",
                                        "Die Anlaufspitze muss auch durch Speicher, Ladezustand und Systemfreigabe "
                                        "abgedeckt sein.",
                                        kClosing}));
    const std::string peakLimit =
        "Anlaufleistung begrenzen: hinterlegte Spitze höchstens 8,0 kVA für 10,0 s; längere Lasten müssen innerhalb "
        "der Dauergrenze bleiben.";
    wish["peakSeconds"] = 11;  // one second too long, the power fits
    EXPECT_EQ(texts(assess()["limits"]), std::vector<std::string>{peakLimit});
    wish["peakSeconds"] = 10;
    // Now the duration fits again and the power is 0.1 too high. The phase peak of 3.5 against 3.0
    // adds its own sentence behind the first.
    wish["peakKva"] = 8.1;
    wish["peakPhaseKva"] = 3.5;
    EXPECT_EQ(texts(assess()["limits"]),
              (std::vector<std::string>{peakLimit, "Anlaufspitze je Phase auf höchstens 3,0 kVA begrenzen."}));
}

// ---- statements -------------------------------------------------------------

const char* const kPreference =
    "Wechselrichter-Marke: alle. Ersatzstrom für Haus / Anlage: 4,0 kW gleichzeitige Dauerlast, 3-phasig.";

// Reuses the wish, the device and the clock of the assessment tests and adds a project with a
// finished design.
class BackupStatementsTest : public BackupAssessmentTest {
protected:
    // A design adopted for this project with a stored assessment.
    Json adopted(int units = 1) const {
        Json p = project;
        // Set before the fingerprint is taken further down, so that the stored fingerprint belongs
        // to the project as it is returned.
        p["system"] = {{"inverterKw", 10.0 * units}};
        // The stored warning is a text that no fresh assessment produces. If it appears in the
        // lines, they came from the stored result.
        Json selected = {{"inverter", inverter()},
                         {"units", units},
                         {"acKw", 10.0 * units},
                         {"backupAssessment", {{"warnings", {"Gespeicherter Hinweis"}}, {"limits", Json::array()},
                                               {"limitKw", 5.0}}},
                         {"loadLimitingRequired", false}};
        // The fingerprint is taken while the project has no electrical block yet. Changing an
        // input afterwards makes the design count as outdated.
        p["electrical"] = {{"fingerprint", serializeElectricalInputs(p)}, {"selected", selected}};
        return p;
    }
};

TEST_F(BackupStatementsTest, LinesByDesignState) {
    EXPECT_EQ(describeBackupPower(adopted()), (std::vector<std::string>{kPreference, "Gespeicherter Hinweis"}));

    Json stale = adopted();
    // The difference is too small to change the displayed 4,0 kW but changes the serialized
    // inputs. The stored warning must disappear: the six lines are the wish, the provisional note,
    // the three open points and the closing sentence.
    stale["inverterRequirements"]["loadKw"] = 4.0000001;  // another input text
    const std::vector<std::string> lines = describeBackupPower(stale);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "Vorläufige Prüfung für Hybrid 10: Geräte- und Stringfreigabe noch offen.");
    EXPECT_EQ(lines[2], kNoKva);  // assessed now, without a rule
    EXPECT_EQ(lines.back(), kClosing);

    // With two inverters the island powers must not be added up, so one sentence replaces the
    // stored warning and no figure is given.
    const std::vector<std::string> two = describeBackupPower(adopted(2));
    EXPECT_EQ(two, (std::vector<std::string>{
                       kPreference, "Mehrere Wechselrichter: Inselbetriebsleistungen dürfen ohne ausdrückliche "
                                    "Systemfreigabe nicht addiert werden. Verfügbare Gesamtleistung und nötige "
                                    "Lastbegrenzung sind offen."}));

    Json none = adopted();
    none["inverterRequirements"]["mode"] = "none";
    // Without a wish there is nothing to say, even though a stored assessment exists.
    EXPECT_TRUE(describeBackupPower(none).empty());
}

// Goes through the steps before a design is adopted: no device at all, a proposed device that
// fits, and a proposed device that cannot serve the wish.
TEST_F(BackupStatementsTest, WithoutAdoptedDesign) {
    EXPECT_EQ(describeBackupPower(project),
              (std::vector<std::string>{
                  kPreference, "Die verfügbare Not-/Ersatzstromleistung ist noch nicht bestätigt. Bei Netzausfall "
                               "dürfen nur Verbraucher innerhalb der später festgelegten Leistungsgrenze betrieben "
                               "werden."}));
    // The proposed inverter among the draft items is assessed instead.
    Json proposed = project;
    // The proposal names the inverter by id. The module stands first in the items, so the inverter
    // has to be found by that id and not by its position.
    proposed["planningProposal"] = {{"inverterId", "inv-10"}};
    proposed["catalogDraft"] = {{"items", Json::array({samples::moduleArticle(), inverter()})}};
    const std::vector<std::string> lines = describeBackupPower(proposed);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Vorläufige Prüfung für Hybrid 10: Geräte- und Stringfreigabe noch offen.");

    // A device that cannot serve the wish closes the statement.
    proposed["catalogDraft"]["items"][1]["electrical"]["backup"]["phases"] = 1;
    // The refusal does not escape as an error here. Its sentence becomes part of the line,
    // followed by what is still to be settled, and neither the provisional note nor the usual
    // warnings appear.
    EXPECT_EQ(describeBackupPower(proposed),
              (std::vector<std::string>{
                  kPreference, "Dreiphasiger Inselbetrieb wird nicht unterstützt. Die Versorgung der gesamten "
                               "angegebenen Last ist damit nicht bestätigt. Leistungsgrenze und nötige "
                               "Lastdrosselung vor Ausführung festlegen."}));
}

}  // namespace
}  // namespace vantero
