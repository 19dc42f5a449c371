#include "geodata/ui/weather_data_panel.hpp"

namespace vantero {

WeatherDataPanel::WeatherDataPanel(FormHost& host, const QString& identity, QWidget* parent)
    : PendingFormCard(host, QStringLiteral("Standortbezogene Wetterdaten"), parent), identity_(identity) {}

}  // namespace vantero
