/*
 * Checks how a measured year replaces a project's consumption, first as a plain function on
 * project and record, then as the whole import against a scripted host. The import picks a file,
 * parses it, asks for confirmation of the source and then hands a new project to the host.
 * Cancelling ends it silently, failures go to the snack bar, and in neither case is the project
 * replaced.
 */
#include <gtest/gtest.h>

#include "consumption/load_profile_csv.hpp"
#include "consumption/load_profile_import.hpp"
#include "consumption/measured_load_profile.hpp"
#include "consumption_fixtures.hpp"

namespace vantero {
namespace {

using testing_fixtures::baseProject;
using testing_fixtures::failureOf;
using testing_fixtures::measuredRecord;

TEST(ApplyMeasuredLoadProfile, MakesTheRecordTheBuildingsConsumption) {
    Json project = baseProject();
    project["schemaVersion"] = 4;
    project["consumption"]["heatPump"] = Json::object({{"enabled", true}, {"annualKwh", 3000}});
    project["consumption"]["ev"] = Json::object({{"enabled", true}});
    project["consumption"]["note"] = "bleibt";
    // Compared after the call to prove that the function returns a changed copy and leaves its
    // argument as it was.
    const Json before = deepCopyJson(project);
    Json record = measuredRecord(true);
    record["hourlyKwh"][0] = 0.5;
    record["intervalKwh"][0] = 0.0;
    record["intervalKwh"][1] = 0.0;

    const Json changed = applyMeasuredLoadProfile(project, record);
    EXPECT_EQ(canonicalJson(project), canonicalJson(before));
    const Json& consumption = jsonAt(changed, "consumption");
    EXPECT_TRUE(textIs(jsonAt(consumption, "profile"), "measured"));
    EXPECT_EQ(canonicalJson(jsonAt(consumption, "measured")), canonicalJson(record));
    // 8,759 hours of 1 kWh and the first hour of 0.5 kWh: the annual figure follows the record's
    // hourly values.
    EXPECT_DOUBLE_EQ(readNumber(jsonAt(consumption, "annualKwh")), 8759.5);
    // Heat pump and car are switched off, not removed, so the 3,000 kWh entered earlier stay
    // available.
    EXPECT_EQ(writeJson(jsonAt(consumption, "heatPump")), R"({"enabled":false,"annualKwh":3000})");
    EXPECT_EQ(writeJson(jsonAt(consumption, "ev")), R"({"enabled":false})");
    EXPECT_TRUE(textIs(jsonAt(consumption, "note"), "bleibt"));
    EXPECT_GE(readNumber(jsonAt(changed, "schemaVersion")), 9);
}

TEST(ApplyMeasuredLoadProfile, RefusesSharedSupplyAndBrokenRecords) {
    Json project = baseProject();
    project["ggv"] = Json::object({{"enabled", true}});
    const Json before = deepCopyJson(project);
    EXPECT_EQ(failureOf([&] { applyMeasuredLoadProfile(project, measuredRecord(false)); }),
              "GGV verwendet Einzelprofile; Gesamtlastgang hier nicht anwendbar.");
    EXPECT_EQ(canonicalJson(project), canonicalJson(before));
    Json broken = measuredRecord(false);
    // The record is validated here too, so one that did not come from the CSV parser cannot slip
    // into a project.
    broken["unit"] = "MWh";
    EXPECT_EQ(failureOf([&] { applyMeasuredLoadProfile(baseProject(), broken); }), "Messgröße ungültig.");
}

// Scripted workspace and screen.
class ScriptedHost : public LoadProfileImportHost {
public:
    Json project = baseProject();
    // The import compares this number from before and after the dialog; raising it simulates an
    // edit made in between.
    std::uint64_t revision = 7;
    // Without a value this stands for a cancelled file choice, and typedSource without one for a
    // cancelled confirmation. An empty text still counts as confirmed.
    std::optional<std::string> file;
    std::optional<std::string> typedSource;
    bool shown = true;
    bool editDuringDialog = false;
    std::string pickedLabel;
    std::string prefilled;
    std::vector<std::string> snackBar;
    std::vector<std::pair<Json, std::string>> replaced;

    std::uint64_t editRevision() const override { return revision; }
    const Json& currentProject() const override { return project; }
    std::string currentProjectId() const override { return "p1"; }
    // Records the call without touching project, so a test can tell a replacement from a change
    // made in place.
    void replaceCurrentProject(const Json& next, const std::string& id) override { replaced.emplace_back(next, id); }
    std::optional<std::string> pickTextFile(const std::string& label, const std::vector<std::string>& ext) override {
        pickedLabel = label + ":" + (ext.empty() ? "" : ext[0]);
        return file;
    }
    std::optional<std::string> confirmLoadProfile(const Json&, const std::string& source) override {
        prefilled = source;
        if (editDuringDialog) ++revision;
        return typedSource;
    }
    bool screenShown() const override { return shown; }
    void showErrorSnackBar(const std::string& sentence) override { snackBar.push_back(sentence); }
};

std::string meterFile() {
    return testing_fixtures::joinCsv("Zeitstempel;kWh",
                                     testing_fixtures::yearLines(2025, 60, [](std::size_t, int) { return "2"; }));
}

TEST(ImportAnnualLoadProfile, ReplacesTheProjectAfterConfirmation) {
    ScriptedHost host;
    host.file = meterFile();
    host.typedSource = "  Smart Meter Hausanschluss  ";
    importAnnualLoadProfile(host);
    EXPECT_EQ(host.pickedLabel, "Jahreslastgang:csv");
    EXPECT_EQ(host.prefilled, "Gemessener Jahreslastgang 2025");
    ASSERT_TRUE(host.snackBar.empty()) << host.snackBar[0];
    ASSERT_EQ(host.replaced.size(), 1u);
    EXPECT_EQ(host.replaced[0].second, "p1");
    const Json& consumption = jsonAt(host.replaced[0].first, "consumption");
    EXPECT_TRUE(textIs(jsonAt(jsonAt(consumption, "measured"), "source"), "Smart Meter Hausanschluss"));
    // 8,760 hours of 2 kWh give 17,520 kWh.
    EXPECT_DOUBLE_EQ(readNumber(jsonAt(consumption, "annualKwh")), 17520.0);
    EXPECT_TRUE(textIs(jsonAt(jsonAt(host.project, "consumption"), "profile"), "h0"));

    ScriptedHost blank;
    blank.file = meterFile();
    // A source of nothing but blanks falls back to the default name; other sources are trimmed.
    blank.typedSource = " \t ";
    importAnnualLoadProfile(blank);
    ASSERT_EQ(blank.replaced.size(), 1u);
    EXPECT_TRUE(textIs(jsonAt(jsonAt(jsonAt(blank.replaced[0].first, "consumption"), "measured"), "source"),
                       "CSV-Import"));
}

TEST(ImportAnnualLoadProfile, CancelAndFailuresLeaveTheProject) {
    ScriptedHost noFile;
    importAnnualLoadProfile(noFile);
    EXPECT_TRUE(noFile.replaced.empty());
    EXPECT_TRUE(noFile.snackBar.empty());

    ScriptedHost cancelled;
    cancelled.file = meterFile();
    importAnnualLoadProfile(cancelled);
    EXPECT_TRUE(cancelled.replaced.empty());
    EXPECT_TRUE(cancelled.snackBar.empty());

    ScriptedHost edited;
    edited.file = meterFile();
    edited.typedSource = "";
    // The revision goes from 7 to 8 while the dialog is open. The confirmed import must then be
    // dropped, as replacing the project would overwrite that edit.
    edited.editDuringDialog = true;
    importAnnualLoadProfile(edited);
    EXPECT_TRUE(edited.replaced.empty());
    EXPECT_EQ(edited.snackBar, std::vector<std::string>{"Projekt wurde während des Imports geändert. Import erneut starten."});

    ScriptedHost badFile;
    badFile.file = "Zeitstempel;kWh\n2025-01-01T00:00;1\n";
    importAnnualLoadProfile(badFile);
    EXPECT_EQ(badFile.snackBar,
              std::vector<std::string>{"Ein vollständiges Jahr mit mindestens 8.760 Werten ist erforderlich."});

    ScriptedHost shared;
    shared.file = meterFile();
    shared.typedSource = "Zähler";
    shared.project["ggv"] = Json::object({{"enabled", true}});
    importAnnualLoadProfile(shared);
    EXPECT_EQ(shared.prefilled, "Gemessener Jahreslastgang 2025");  // refused after the confirmation
    EXPECT_TRUE(shared.replaced.empty());
    EXPECT_EQ(shared.snackBar,
              std::vector<std::string>{"GGV verwendet Einzelprofile; Gesamtlastgang hier nicht anwendbar."});

    ScriptedHost closed;
    closed.file = "kaputt";
    // The file is unreadable, but with the screen gone there is nowhere to show the error, so the
    // import ends without a message.
    closed.shown = false;
    importAnnualLoadProfile(closed);
    EXPECT_TRUE(closed.snackBar.empty());
}

}  // namespace
}  // namespace vantero
