/*
 * Takes a yearly load profile from file choice to stored project, with every dialog and project
 * access going through the host. Leaving a dialog or the screen ends the run silently; a
 * std::exception at any step becomes one error message.
 */
#include "document/trim_text.hpp"
#include "consumption/load_profile_import.hpp"

#include <exception>

#include "consumption/german_number_input.hpp"
#include "consumption/load_profile_csv.hpp"
#include "document/format_error.hpp"

namespace vantero {

void importAnnualLoadProfile(LoadProfileImportHost& host) {
    try {
        // Read before the first dialog, so an edit made while either dialog is open shows in the
        // comparison below and the import stops.
        const std::uint64_t revision = host.editRevision();
        const std::optional<std::string> text = host.pickTextFile("Jahreslastgang", {"csv"});
        if (!text || !host.screenShown()) return;
        Json record = parseLoadProfileCsv(*text, "CSV-Import");
        const std::string prefilled = "Gemessener Jahreslastgang " + numberText(jsonAt(record, "year"));
        const std::optional<std::string> typed = host.confirmLoadProfile(record, prefilled);
        if (!typed || !host.screenShown()) return;
        if (host.editRevision() != revision)
            throw FormatError("Projekt wurde während des Imports geändert. Import erneut starten.");
        const std::string_view source = trimWhitespace(*typed);
        // A source field left blank falls back to the default name.
        record["source"] = source.empty() ? std::string("CSV-Import") : std::string(source);
        const Json project = applyMeasuredLoadProfile(host.currentProject(), record);
        host.replaceCurrentProject(project, host.currentProjectId());
    } catch (const std::exception& error) {
        if (host.screenShown()) host.showErrorSnackBar(error.what());
    }
}

}  // namespace vantero
