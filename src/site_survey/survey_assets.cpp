/*
 * Reads a file below site_survey in the asset directory on the first request for its name and
 * answers later requests from a map kept for the whole process.
 */
#include "site_survey/survey_assets.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "document/format_error.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {

const std::string& surveyAssetBytes(std::string_view name) {
    static std::mutex mutex;
    // Entries are never removed, so the returned references stay valid.
    static std::map<std::string, std::unique_ptr<const std::string>, std::less<>> kept;
    // Held during the disk read as well, so two threads asking for the same name read the file
    // once; a slow read also holds up requests for other names.
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = kept.find(name); it != kept.end()) return *it->second;
    const std::filesystem::path path = std::filesystem::path(assetsDirectory()) / "site_survey" / std::string(name);
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw FormatError("Datei des Aufnahmemoduls fehlt: " + path.string());
    auto bytes = std::make_unique<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw FormatError("Datei des Aufnahmemoduls konnte nicht gelesen werden: " + path.string());
    return *kept.emplace(std::string(name), std::move(bytes)).first->second;
}

}  // namespace vantero
