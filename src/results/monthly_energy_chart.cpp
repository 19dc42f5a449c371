/*
 * Draws the monthly bars as one SVG string. The values are first checked and copied for each
 * series in use, which also finds the largest one; from it come a round axis step and the axis
 * maximum that scale both grid and bars. Grid, bars with month names and legend are then appended
 * in that order, so the bars lie over the grid lines. A bad series throws before any text is
 * built.
 */
#include "results/monthly_energy_chart.hpp"

#include <cmath>
#include <string_view>

#include "document/german_number.hpp"

namespace vantero {

const std::array<const char*, 12> kMonthAbbreviations = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                                         "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

namespace {

// key names the list in the monthly record, colour is hex without "#", and label serves both the
// legend and the error text.
struct Series {
    const char* key;
    const char* colour;
    const char* label;
};

// The order sets bar position, legend position and which bad series is reported first; the battery
// must stay last because leaving it out just shortens the loops.
constexpr std::array<Series, 3> kSeries = {{{"pv", "f2c230", "PV-Erzeugung"},
                                            {"imp", "8c9299", "Netzbezug"},
                                            {"discharge", "2e8b57", "Batteriestrom"}}};

// Plot geometry: zero at y 210, the axis maximum at y 26, months from x 54 to 830.
constexpr double kPlotHeight = 184.0;
constexpr double kPlotTop = 26.0;
constexpr double kPlotBottom = 210.0;
constexpr double kPlotLeft = 54.0;
constexpr double kSlot = (830.0 - 54.0) / 12.0;
// Three bars of 13 px, 16 px apart, centred in the slot: (slot − 45) / 2.
constexpr double kBarOffset = 9.833333333333336;

// A slightly negative rounding residue of the balance still counts as zero.
constexpr double kSmallestValue = -1e-9;

// The value is written unescaped, so it must not hold quotes or markup characters.
void attribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

void numberAttribute(std::string& out, std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendNumberText(out, value);
    out += '"';
}

// The common attributes of every text: fill, font, size and anchor.
void textStyle(std::string& out, std::string_view size, std::string_view anchor) {
    attribute(out, "fill", "#424a52");
    attribute(out, "font-family", "NotoSans");
    attribute(out, "font-size", size);
    attribute(out, "text-anchor", anchor);
}

// One decimal is enough: top is at least 1, so the smallest step is 0.5.
std::string axisLabel(double value) { return formatGermanNumberUpTo(value, 1); }

}  // namespace

std::string buildMonthlyEnergyChartSvg(const Json& monthly, bool withDischarge) {
    // The battery series is the last one.
    const std::size_t seriesCount = withDischarge ? kSeries.size() : kSeries.size() - 1;
    std::array<std::array<double, 12>, 3> values{};
    // Starting at 1 keeps the logarithm and the divisions defined when every month is zero.
    double top = 1.0;
    for (std::size_t m = 0; m < seriesCount; ++m) {
        const Json& list = jsonAt(monthly, kSeries[m].key);
        bool usable = list.is_array() && list.size() == 12;
        for (std::size_t i = 0; usable && i < 12; ++i) {
            const Json& v = list[i];
            usable = v.is_number() && std::isfinite(readNumber(v)) && readNumber(v) >= kSmallestValue;
            if (usable) values[m][i] = readNumber(v);
        }
        if (!usable) {
            throw FormatError(std::string("Für das Energiediagramm fehlen gültige Monatswerte: ") + kSeries[m].label +
                              ".");
        }
        for (double v : values[m]) top = std::max(top, v);
    }
    // The step is the smallest of 1, 2, 5 or 10 times a power of ten that covers a quarter of top,
    // so at most four steps are needed. With top 1300 the quarter is 325, k is 2 and the step 500;
    // three steps give an axis maximum of 1500.
    const int k = static_cast<int>(std::floor(std::log(top / 4.0) / std::log(10.0)));
    const double magnitude = k == -1 ? 0.1 : std::pow(10.0, k);
    double step = 10.0 * magnitude;
    // The 10 also covers a logarithm that rounds just below a whole number: a quarter of 1000 with
    // k at 2 still gives step 1000.
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * magnitude >= top / 4.0) {
            step = m * magnitude;
            break;
        }
    }
    const int n = static_cast<int>(std::ceil(top / step));
    const double axisMax = n * step;

    std::string out;
    out.reserve(6144);
    out += "<svg";
    attribute(out, "xmlns", "http://www.w3.org/2000/svg");
    attribute(out, "width", "840.0");
    attribute(out, "height", "280.0");
    attribute(out, "viewBox", "0 0 840.0 280.0");
    out += "><text";
    attribute(out, "x", "54.0");
    attribute(out, "y", "15.0");
    textStyle(out, "12.0", "start");
    out += ">kWh/Monat</text>";

    for (int l = 0; l <= n; ++l) {
        const double v = l * step;
        // SVG y grows downwards, so zero lands at 210 and the axis maximum at 26.
        const double y = (1.0 - v / axisMax) * kPlotHeight + kPlotTop;
        out += "<path d=\"M54.0,";
        appendNumberText(out, y);
        out += " H830.0\"";
        attribute(out, "fill", "none");
        attribute(out, "stroke", "#dfe4e8");
        attribute(out, "stroke-width", "1");
        out += "/><text";
        attribute(out, "x", "46.0");
        numberAttribute(out, "y", y + 4.0);
        textStyle(out, "12.0", "end");
        out += '>';
        out += axisLabel(v);
        out += "</text>";
    }

    for (int l = 0; l < 12; ++l) {
        for (std::size_t m = 0; m < seriesCount; ++m) {
            // The tolerated negative residue becomes 0 here, so no bar gets a negative height.
            const double v = std::max(values[m][static_cast<std::size_t>(l)], 0.0);
            if (v == 0.0) continue;
            const double height = v / axisMax * kPlotHeight;
            out += "<rect";
            // January's bars start at x 63.83, 79.83 and 95.83; without the battery the first two
            // keep these places.
            numberAttribute(out, "x", ((l * kSlot + kPlotLeft) + kBarOffset) + static_cast<double>(m) * 16.0);
            numberAttribute(out, "y", kPlotBottom - height);
            attribute(out, "width", "13.0");
            numberAttribute(out, "height", height);
            out += " fill=\"#";
            out += kSeries[m].colour;
            out += "\"/>";
        }
        out += "<text";
        numberAttribute(out, "x", (l + 0.5) * kSlot + kPlotLeft);
        attribute(out, "y", "231.0");
        textStyle(out, "12.0", "middle");
        out += '>';
        out += kMonthAbbreviations[static_cast<std::size_t>(l)];
        out += "</text>";
    }

    for (std::size_t m = 0; m < seriesCount; ++m) {
        // Swatches start at x 140, 370 and 600.
        const double x = static_cast<double>(m) * 230.0 + 140.0;
        out += "<rect";
        numberAttribute(out, "x", x);
        attribute(out, "y", "254");
        attribute(out, "width", "12");
        attribute(out, "height", "12");
        out += " fill=\"#";
        out += kSeries[m].colour;
        out += "\"/><text";
        numberAttribute(out, "x", x + 19.0);
        attribute(out, "y", "265.0");
        textStyle(out, "14.0", "start");
        out += '>';
        out += kSeries[m].label;
        out += "</text>";
    }
    out += "</svg>";
    return out;
}

}  // namespace vantero
