/*
 * Locates the assets folder and loads its reference file as a JSON object, throwing a FormatError
 * when the file cannot be opened or read.
 */
#include "workspace/reference_data.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vantero {

Json loadReferenceData(const std::string& assetsDir) {
    const std::filesystem::path path = std::filesystem::path(assetsDir) / "reference_data.json";
    std::error_code ec;
    std::ifstream in;
    // A missing file and a directory both leave the stream closed and so end in the error below;
    // with ec the test itself does not throw.
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open())
        throw FormatError("Referenzdaten konnten nicht gelesen werden: " + path.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw FormatError("Referenzdaten konnten nicht gelesen werden: " + path.string());
    Json data = parseJson(text);
    checkImportedJson(data);
    requireCondition(data.is_object(), "Referenzdaten sind kein JSON-Objekt.");
    return data;
}

std::string assetsDirectory() {
    if (const char* dir = std::getenv("VANTERO_ASSETS_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // This relative path is resolved against the current working directory, not the executable's
    // folder.
    if (ec) return "assets";
    return (exe.parent_path() / "assets").string();
}

}  // namespace vantero
