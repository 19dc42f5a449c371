#pragma once
// Small operations that several workspaces share around the controller:
// the price confirmation, the weather source text, choosing a text file and
// bringing a dialog's project back only while it still applies.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/price_status.hpp"  // confirmPriceReview, refreshPriceReview

namespace vantero {

class WorkspaceController;

inline constexpr std::uintmax_t kDefaultTextFileLimit = 8388608;
inline constexpr const char* kFileTooLarge = "Datei ist zu groß.";
inline constexpr const char* kParkPlanningOutdated = "Projekt inzwischen geändert. Parkplanung erneut öffnen.";


// "<provider> · <database> · <yearMin>–<yearMax> · Dateiimport|Abruf <date>".
std::string describeWeatherSource(const Json& weather);

// The system's file-open dialog with one type group.
class TextFileDialog {
public:
    virtual ~TextFileDialog() = default;
    // The chosen file, or nothing when the dialog was cancelled.
    virtual std::optional<std::filesystem::path> chooseFile(const std::string& typeLabel,
                                                            const std::vector<std::string>& extensions) = 0;
};

// The text of the chosen file, or nothing when cancelled; a file above the
// limit fails with "Datei ist zu groß.".
std::optional<std::string> pickTextFile(TextFileDialog& dialog,
                                        const std::vector<std::string>& extensions = {"json"},
                                        std::uintmax_t sizeLimit = kDefaultTextFileLimit,
                                        const std::string& typeLabel = "Vantero-Datei");

// The park planning dialog's document becomes the project, only while the
// project id and the edit revision remembered before it opened still hold.
void applyParkPlanningResult(WorkspaceController& controller, std::int64_t editRevision,
                             const std::string& projectId, const Json& document);

}  // namespace vantero
