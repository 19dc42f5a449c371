#pragma once
// The state behind the panel "Schutz und Netzberechnung": the studies
// record shown, the last result of each study with the stamp of the inputs
// it was computed from, the last error, and the panel's actions. Nothing of
// it is stored in the project; every change leaves through onStudies.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kElectricalStudiesExportName = "Vantero-Elektrische-Studie.json";
inline constexpr const char* kReplaceNetworkQuestion = "Vorhandenen Lastfall durch die aktuelle Parkzuordnung ersetzen?";

// What the electrician plan workspace hands the panel.
struct GridStudiesCallbacks {
    // Stores the new ElectricalStudies record as electricalDesign.studies.
    std::function<void(const Json& studies)> onStudies;
    // The save dialog for a JSON value; false when cancelled.
    std::function<bool(const std::string& suggestedName, const Json& value)> saveJson;
    // The text of the chosen curve file, nothing when cancelled; a file
    // above 8 MiB fails with "Datei ist zu groß.".
    std::function<std::optional<std::string>()> pickCurveFile;
    // "Bitte bestätigen": true for "Fortfahren".
    std::function<bool(const std::string& message)> confirm;
    // Whether the panel is still shown after a dialog.
    std::function<bool()> shown;
};

class GridStudiesPanelState {
public:
    GridStudiesPanelState(Json project, GridStudiesCallbacks callbacks);

    // The workspace's present project; results stay but count only while
    // their stamp still matches.
    void setProject(Json project) {
        project_ = std::move(project);
        presentStamp_.reset();
    }
    const Json& project() const { return project_; }
    // The record the workspace took from this panel: read back from here
    // until the workspace hands over its project again, so keys typed
    // before the page's next refresh build on each other.
    void takeStoredStudies(const Json& studies);

    Json readElectricalStudies() const;
    // Checks the record with the plan's rules, hands it on, then clears the
    // error and all results. A refused record throws and changes nothing.
    void storeElectricalStudies(const Json& studies);
    // kind: "fault", "protection" or "network".
    void setElectricalStudy(const std::string& kind, const Json& record);

    // The actions of the panel. Failures end in error(), never thrown.
    void runElectricalStudy(const std::string& kind);
    // The number of branches stored, nothing when nothing was stored.
    std::optional<std::size_t> adoptParkNetworkModel();
    // side: "downstream" or "upstream".
    void importProtectionCurve(const std::string& side);
    // Saves the export; false when the dialog was cancelled or it failed.
    bool exportElectricalStudies();

    const std::optional<std::string>& error() const { return error_; }
    // How many actions failed so far: tells a new refusal from one still shown.
    int failures() const { return failures_; }
    // A refusal of an edit made elsewhere on the panel, shown as its error.
    void reportError(std::string sentence) { error_ = std::move(sentence); }
    // True while the stamp of the last run equals that of the present inputs.
    bool resultsCurrent() const;
    // The result of kind while current, else null.
    const Json* currentResult(const std::string& kind) const;
    bool exportAvailable() const;
    // The export object: createdAt (local time, no zone), project (meta),
    // inputStamp, inputs, fault, protection, network (null when not run).
    Json buildExport() const;

private:
    std::optional<Json>* resultSlot(const std::string& kind);
    const std::optional<Json>* resultSlot(const std::string& kind) const;
    void clearResults();
    void failWith(const std::exception& error);
    // The result stamp of the present project, computed once per project.
    const std::string& presentStamp() const;

    Json project_;
    GridStudiesCallbacks callbacks_;
    std::optional<std::string> error_;
    int failures_ = 0;
    std::optional<Json> fault_;
    std::optional<Json> protection_;
    std::optional<Json> network_;
    std::optional<std::string> resultStamp_;
    mutable std::optional<std::string> presentStamp_;
};

// "YYYY-MM-DDTHH:MM:SS.mmm" of the instant (µs since the epoch) in local
// time, three more digits when the microseconds are not zero, no zone.
std::string formatLocalTimestamp(std::int64_t micros, std::int32_t offsetSeconds);

}  // namespace vantero
