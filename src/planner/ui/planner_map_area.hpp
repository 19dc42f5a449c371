#pragma once
// The planner's map area: the map view with the planner's layers, the
// control column and the notice strip. It is built once per screen and
// brought up to date in place on every state change.
#include <QWidget>

#include <memory>
#include <string>

#include "document/json.hpp"
#include "geodata/map_sources.hpp"
#include "planner/planner_map_scene.hpp"

class QLabel;
class QToolButton;

namespace vantero {

class MapView;
class PlannerScreenState;
class TileProvider;

class PlannerMapArea final : public QWidget {
    Q_OBJECT
public:
    PlannerMapArea(PlannerScreenState& state, std::shared_ptr<TileProvider> tiles, Json mapSources,
                   MapTileHosts hosts, QWidget* parent = nullptr);

    // Every layer from the state; the camera stays where it is.
    void refresh();
    // Outlines and handles only: one step of a vertex drag.
    void refreshOutlines();

    MapView& map() const { return *map_; }
    QLabel* noticeLabel() const { return notice_; }
    QToolButton* fitButton() const { return fit_; }
    const PlannerMapScene& scene() const { return scene_; }

    void moveMapTo(LatLng centre, double zoom);
    void zoomMapIn();
    void zoomMapOut();
    void fitMapToRoofs();
    // The tile layer's failure callback.
    void reportTileFailure();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTileLayer();
    void applyShapes();
    void applyMarkers();
    void placeOverlays();
    // The background's credit (while its picture shows) and the geodata notices.
    void showNotice();

    PlannerScreenState& state_;
    std::shared_ptr<TileProvider> tiles_;
    Json mapSources_;
    MapTileHosts hosts_;
    MapView* map_ = nullptr;
    QWidget* controls_ = nullptr;
    QToolButton* fit_ = nullptr;
    QLabel* notice_ = nullptr;
    std::string tileKey_;
    std::string geodataNotice_;
    bool tileLayerSet_ = false;
    PlannerMapScene scene_;
};

// The map area of a planner screen.
PlannerMapArea* buildPlannerMap(PlannerScreenState& state, std::shared_ptr<TileProvider> tiles, Json mapSources,
                                MapTileHosts hosts, QWidget* parent = nullptr);

}  // namespace vantero
