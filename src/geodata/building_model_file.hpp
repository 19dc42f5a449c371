#pragma once
// The bytes of a 3D building model (a ZIP archive of CityGML tiles or one
// CityGML document) read into building records, bounded in size while
// unpacking; and the background job that does it off the main thread.
#include <array>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

inline constexpr std::size_t kBuildingModelMaxBytes = 100663296;
inline constexpr std::size_t kBuildingModelZipTotalBytes = 268435456;
inline constexpr std::size_t kBuildingModelMaxBuildings = 2000;
inline constexpr const char* kUnpackedTooLarge = "Entpackte 3D-Daten zu groß. Kleineren Ausschnitt wählen.";
inline constexpr const char* kZipTooManyBuildings = "Zu viele Gebäude. Kleineren Ausschnitt wählen.";
inline constexpr const char* kZipWithoutCityGml = "ZIP enthält keine passende CityGML-Datei.";
inline constexpr const char* kBuildingFileTooLarge = "3D-Datei zu groß.";

using BuildingPosition = std::optional<std::array<double, 2>>;

// True for "…_<32|33>_<e>_<n>_1_<letters>.gml"; zone, e and n in km.
bool readUtmTileName(std::string_view entryName, int& zone, std::int64_t& eastKm, std::int64_t& northKm);

// ZIP ("PK…") or one document. With a position, ZIP entries named as 1 km
// UTM tiles away from it are skipped. checkpoint runs between entries and
// buildings (it throws to stop).
Json readBuildingModelFile(const std::string& bytes, const std::string& sourceLabel, const BuildingPosition& position,
                           const std::function<void()>& checkpoint = {});

// Runs readBuildingModelFile in a background job (the bytes are moved in);
// the list of building records or the failure arrive on the main thread.
// Cancelling the job, or setting stop, ends the worker at its next entry
// or building.
void parseBuildingModelsInBackground(BackgroundJob& job, std::shared_ptr<MainThreadDispatcher> dispatcher,
                                     std::string bytes, std::string sourceLabel, BuildingPosition position,
                                     std::function<void(Json buildings)> onBuildings,
                                     std::function<void(std::exception_ptr)> onFailure,
                                     std::shared_ptr<const std::atomic<bool>> stop = nullptr);

}  // namespace vantero
