#pragma once
// "3D-Dachflächen laden" and "3D-Datei importieren": 3D building models for
// the map centre or from a file, loaded into the planner's building
// candidates. The busy flag and the request generation bracket the load;
// an answer after a newer request, an undo or the screen's end changes
// nothing.
#include <functional>
#include <memory>
#include <vector>

#include "geodata/building_model_download.hpp"
#include "layout/local_projection.hpp"

namespace vantero {

class PlannerScreenState;
class TextFileDialog;

inline constexpr const char* kBuildingModelsLoading = "3D-Dachflächen werden eingelesen …";
inline constexpr const char* kBuildingModelFileType = "3D-Gebäudemodell (CityGML)";
inline constexpr const char* kImportTooManyBuildings = "Zu viele Gebäude. Eine kleinere Kachel importieren.";
inline constexpr const char* kNoRoofFacesFound =
    "Keine auswertbaren LoD2-Dachflächen gefunden. Kartenausschnitt prüfen oder andere CityGML-Datei wählen.";
inline constexpr int kImportFitMarginPx = 40;
inline constexpr double kImportFitMaxZoom = 20.0;

// What the load needs of the planner screen.
struct BuildingModelLoadContext {
    std::shared_ptr<HttpClient> http;
    // The map camera's centre when the download starts.
    LatLng mapCentre;
    TextFileDialog* fileDialog = nullptr;
    // Fits the map to the points with a margin in pixels and a zoom limit.
    std::function<void(const std::vector<LatLng>& points, int marginPx, double maxZoom)> fitCamera;
};

// A running load; the screen cancels it when it closes. Main thread only.
class BuildingModelLoad {
public:
    explicit BuildingModelLoad(std::shared_ptr<std::atomic<bool>> cancel) : cancel_(std::move(cancel)) {}
    void cancel() { cancel_->store(true); }
    // True once its answer or failure arrived (applied or dropped).
    bool ended() const { return ended_; }
    void markEnded() { ended_ = true; }

private:
    std::shared_ptr<std::atomic<bool>> cancel_;
    bool ended_ = false;
};

std::shared_ptr<BuildingModelLoad> loadBuildingModels(PlannerScreenState& state, bool fromFile,
                                                      const BuildingModelLoadContext& context);

}  // namespace vantero
