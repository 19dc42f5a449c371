#pragma once
// CityGML (LoD2) documents read into building records whose roof faces the
// site planner can adopt: one plane fitted per roof polygon, holes as roof
// openings, faces named as dormers tied to the main roof under them.
// Element look-ups go by local name, so namespace prefixes never matter.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kBuildingModelMaxChars = 100663296;
// Markup characters "<" per document (elements, end tags, comments).
inline constexpr std::size_t kCityGmlMaxTags = 8000000;
inline constexpr const char* kCityGmlTooManyElements =
    "3D-Datei enthält zu viele XML-Elemente. Kleineren Ausschnitt verwenden.";
inline constexpr const char* kCityGmlTextTooLarge = "3D-Datei zu groß. Kleineren Ausschnitt verwenden.";
inline constexpr const char* kCityGmlDoctype = "XML mit Dokumenttyp oder Entitäten wird nicht unterstützt.";
inline constexpr const char* kCityGmlNoBuildings = "Keine CityGML-Gebäude gefunden. LoD2 mit Dachflächen verwenden.";
inline constexpr const char* kRoofNoGeometry = "Dachfläche ohne unterstützte Geometrie.";
inline constexpr const char* kRoofUnresolvedReference = "Nicht auflösbare Dachflächenreferenz.";
inline constexpr const char* kRoofNot3d = "Dachfläche enthält keine dreidimensionalen Koordinaten.";
inline constexpr const char* kPosListIncomplete = "3D-Koordinaten unvollständig.";
inline constexpr const char* kPosNeedsThree = "3D-Koordinaten erforderlich.";
inline constexpr const char* kRoofBadCoordinates = "Dachfläche enthält ungültige Koordinaten.";
inline constexpr const char* kCrsUnsupported =
    "Koordinatensystem nicht unterstützt. CityGML mit ETRS89/UTM 32 oder 33 bzw. WGS84 verwenden.";
inline constexpr const char* kRoofFacesFailed = "3D-Dachflächen konnten nicht übernommen werden: ";
inline constexpr const char* kNoMarkedDormers =
    "Keine ausdrücklich gekennzeichneten Gauben im Modell. LoD2 enthält meist keine Dachaufbauten; fehlende Gauben "
    "manuell ergänzen.";
inline constexpr const char* kGroundHeightMissing = "Geländehöhe fehlt; Höhenbezug am niedrigsten Dachpunkt prüfen.";

// The building records of one document. With a position (a download) the
// text is first cut to the buildings near it and far polygons are skipped;
// without one (an import) a document without buildings is refused.
// checkpoint runs between buildings (it throws to stop the reading).
Json parseCityGmlBuildings(std::string_view text, const std::optional<std::array<double, 2>>& position,
                           const std::string& sourceLabel, const std::function<void()>& checkpoint = {});

// The local name of an element: its name behind any namespace prefix.
std::string_view localNameOf(const pugi::xml_node& node);
// Descendant elements (any depth, document order) with that local name.
std::vector<pugi::xml_node> elementsByLocalName(const pugi::xml_node& node, std::string_view name);

// Every element carrying an attribute of local name "id", by its value;
// a later element with the same id replaces an earlier one.
using CityGmlIdIndex = std::unordered_map<std::string_view, pugi::xml_node>;

// The distinct Polygon elements of a roof surface: inline ones first, then
// those its surfaceMember references name.
std::vector<pugi::xml_node> roofSurfacePolygons(const pugi::xml_node& surface, const CityGmlIdIndex& ids);

// Whole words Gaube, Schleppgaube, Flachdachgaube, Satteldachgaube,
// Dachgaube or dormer, any letter case.
bool isDormerName(std::string_view text);

// [x, y, z] of the polygon's outer ring (or of the ring itself).
std::vector<std::array<double, 3>> polygonCoordinates3d(const pugi::xml_node& polygonOrRing);
// srsName of the element or its nearest ancestor with one, else documentSrs.
std::string srsNameOf(const pugi::xml_node& element, const std::string& documentSrs);
// [lat, lng] of a point in the named reference system.
std::array<double, 2> toLatLngByCrs(const std::array<double, 3>& point, std::string_view srsName);

}  // namespace vantero
