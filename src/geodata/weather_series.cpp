#include "geodata/weather_series.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "document/clock.hpp"
#include "document/range_rules.hpp"
#include "document/site_weather.hpp"
#include "document/utf8_text.hpp"

namespace vantero {

namespace {

// The depth rule of imported JSON (checkImportedJson), applied while reading.
constexpr std::size_t kMaxImportDepth = 16;
constexpr std::size_t kCheckpointRows = 8192;

// The row fields read, in the order of their checks.
enum Field : int { kGb, kGd, kGr, kSunHeight, kTemperature, kWind, kInterpolated, kFieldCount };
constexpr std::array<std::string_view, kFieldCount> kFieldKeys = {"Gb(i)", "Gd(i)", "Gr(i)", "H_sun",
                                                                  "T2m",   "WS10m", "Int"};

// One hourly row, as much of it as the checks read.
struct SeriesRow {
    std::string time;  // the `time` text; hasTime false when absent or no text
    std::array<double, kFieldCount> values{};
    std::uint8_t numbers = 0;  // bit k set: field k is a number
    bool isObject = false;
    bool hasTime = false;

    bool isNumber(int k) const { return (numbers >> k) & 1U; }
};

bool isForbiddenKey(std::string_view key) {
    return key == "__proto__" || key == "constructor" || key == "prototype";
}

// Builds the answer as JSON except its outputs → hourly list, whose rows
// become SeriesRow records.
class SeriesAnswerReader final : public nlohmann::json_sax<Json> {
public:
    explicit SeriesAnswerReader(const WeatherCheckpoint& checkpoint) : checkpoint_(checkpoint) {}

    Json root;
    std::vector<SeriesRow> rows;
    bool hourlyList = false;

    bool null() override { return scalar(Json(nullptr)); }
    bool boolean(bool value) override { return scalar(Json(value)); }
    bool number_integer(number_integer_t value) override { return number(Json(value), static_cast<double>(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(Json(value), static_cast<double>(value)); }
    bool number_float(number_float_t value, const string_t&) override {
        if (!std::isfinite(value)) throw FormatError("Zahlen müssen endlich sein.");
        return number(Json(value), value);
    }
    bool string(string_t& value) override {
        if (inRows_) {
            enterValue();
            if (nested_ == 1 && rows.back().isObject && rowField_ == kTimeField) {
                rows.back().time = std::move(value);
                rows.back().hasTime = true;
            } else {
                markOther();
            }
            return true;
        }
        return scalar(Json(std::move(value)));
    }
    bool binary(binary_t&) override { return scalar(Json(nullptr)); }

    bool start_object(std::size_t) override {
        if (inRows_) {
            enterValue();
            if (nested_ == 0) {
                rows.emplace_back().isObject = true;
                rowField_ = kNoField;
                if (rows.size() % kCheckpointRows == 0 && checkpoint_) checkpoint_();
            } else {
                markOther();
            }
            ++nested_;
            return true;
        }
        container(Json::object());
        return true;
    }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override {
        if (inRows_) {
            enterValue();
            markOther();
            ++nested_;
            return true;
        }
        // outputs → hourly of the answer object: rows from here on.
        if (stack_.size() == 2 && keys_[1] == "outputs" && key_ == "hourly" && stack_[1]->is_object()) {
            requireDepth(stack_.size());
            (*stack_[1])[key_] = Json::array();
            rows.clear();
            hourlyList = true;
            inRows_ = true;
            nested_ = 0;
            return true;
        }
        container(Json::array());
        return true;
    }
    bool end_array() override {
        if (inRows_ && nested_ == 0) {
            inRows_ = false;
            return true;
        }
        return leave();
    }
    bool key(string_t& name) override {
        if (isForbiddenKey(name)) throw FormatError("Ungültiger Importschlüssel.");
        if (inRows_) {
            if (nested_ == 1 && rows.back().isObject) rowField_ = fieldOf(name);
            return true;
        }
        key_ = std::move(name);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        throw FormatError("Ungültiges JSON (Zeichen " + std::to_string(position) + ").");
    }

private:
    static constexpr int kNoField = -1;
    static constexpr int kTimeField = kFieldCount;

    const WeatherCheckpoint& checkpoint_;
    std::vector<Json*> stack_;
    std::vector<std::string> keys_;  // the key under which each open container sits
    std::string key_;
    bool inRows_ = false;
    std::size_t nested_ = 0;  // open containers inside the hourly list
    int rowField_ = kNoField;

    static int fieldOf(std::string_view name) {
        if (name == "time") return kTimeField;
        for (int k = 0; k < kFieldCount; ++k) {
            if (kFieldKeys[static_cast<std::size_t>(k)] == name) return k;
        }
        return kNoField;
    }

    static void requireDepth(std::size_t depth) {
        if (depth > kMaxImportDepth) throw FormatError("Datei zu tief verschachtelt.");
    }

    // A value inside the hourly list: root, outputs and hourly lie above it.
    void enterValue() {
        requireDepth(3 + nested_);
    }

    // A value that is no number (or, for time, no text) in a row field.
    void markOther() {
        if (nested_ == 0) {
            rows.emplace_back();
            rowField_ = kNoField;
            return;
        }
        if (nested_ != 1 || !rows.back().isObject) return;
        SeriesRow& row = rows.back();
        if (rowField_ == kTimeField) {
            row.hasTime = false;
            row.time.clear();
        } else if (rowField_ >= 0) {
            row.numbers &= static_cast<std::uint8_t>(~(1U << rowField_));
        }
    }

    bool number(Json value, double v) {
        if (!inRows_) return scalar(std::move(value));
        enterValue();
        if (nested_ == 1 && rows.back().isObject && rowField_ >= 0 && rowField_ < kFieldCount) {
            SeriesRow& row = rows.back();
            row.values[static_cast<std::size_t>(rowField_)] = v;
            row.numbers |= static_cast<std::uint8_t>(1U << rowField_);
        } else {
            markOther();
        }
        return true;
    }

    Json* place(Json value) {
        requireDepth(stack_.size());
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A later "outputs" of the answer replaces the earlier one's rows too.
        if (stack_.size() == 1 && key_ == "outputs") {
            rows.clear();
            hourlyList = false;
        }
        Json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }

    bool scalar(Json value) {
        place(std::move(value));
        return true;
    }

    void container(Json value) {
        const std::string key = !stack_.empty() && stack_.back()->is_object() ? key_ : std::string();
        stack_.push_back(place(std::move(value)));
        keys_.push_back(key);
    }

    bool leave() {
        if (inRows_) {
            --nested_;
            return true;
        }
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }
};

struct SeriesAnswer {
    Json skeleton;
    std::vector<SeriesRow> rows;
    bool hourlyList = false;
};

SeriesAnswer readSeriesAnswer(std::string_view text, const WeatherCheckpoint& checkpoint) {
    SeriesAnswerReader reader(checkpoint);
    Json::sax_parse(text.begin(), text.end(), &reader);
    // The rows met the import rules while they were read; the rest is
    // checked like every imported JSON.
    checkImportedJson(reader.root);
    return SeriesAnswer{std::move(reader.root), std::move(reader.rows), reader.hourlyList};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYYMMDD:HHMM" into a fixed buffer.
void writeStamp(char (&out)[13], int year, int month, int day, int hour, int minute) {
    auto two = [](char* p, int v) {
        p[0] = static_cast<char>('0' + v / 10);
        p[1] = static_cast<char>('0' + v % 10);
    };
    out[0] = static_cast<char>('0' + year / 1000);
    out[1] = static_cast<char>('0' + year / 100 % 10);
    out[2] = static_cast<char>('0' + year / 10 % 10);
    out[3] = static_cast<char>('0' + year % 10);
    two(out + 4, month);
    two(out + 6, day);
    out[8] = ':';
    two(out + 9, hour);
    two(out + 11, minute);
}

// A row value within [min, max]; the range sentence words a failure.
double checked(const SeriesRow& row, int field, const char* label, double min, double max) {
    if (row.isNumber(field)) {
        const double v = row.values[static_cast<std::size_t>(field)];
        if (v >= min && v <= max) return v;
        requireNumberInRange(Json(v), label, Json(min), Json(max));
    }
    requireNumberInRange(Json(nullptr), label, Json(min), Json(max));
    return 0.0;
}

Json emptySeries() {
    Json s = Json::array();
    s.get_ref<Json::array_t&>().reserve(8760);
    return s;
}

Json yearsFromAnswer(const SeriesAnswer& answer, std::string_view text, double lat, double lon, bool downloaded,
                     const WeatherCheckpoint& checkpoint, std::string_view base) {
    const Json& skeleton = answer.skeleton;
    const Json& inputs = jsonAt(skeleton, "inputs");
    requireCondition(skeleton.is_object() && inputs.is_object() && answer.hourlyList,
                     "PVGIS-Stundenreihe mit Strahlungskomponenten erwartet.");
    const auto [location, meteo] = checkAnswerSources(inputs, lat, lon, "Wetterstandort stimmt nicht überein.");
    const double answerLat = readNumber(jsonAt(location, "latitude"));
    const double answerLon = readNumber(jsonAt(location, "longitude"));
    const Json& useHorizon = jsonAt(meteo, "use_horizon");
    const Json& slope = jsonAt(jsonAt(jsonAt(jsonAt(inputs, "mounting_system"), "fixed"), "slope"), "value");
    const Json& optimal = jsonAt(jsonAt(jsonAt(jsonAt(inputs, "mounting_system"), "fixed"), "slope"), "optimal");
    requireCondition(useHorizon.is_boolean() && useHorizon.get<bool>() && numberIs(slope, 0) && optimal.is_boolean() &&
                         !optimal.get<bool>(),
                     "Horizontale, feste PVGIS-Ebene mit Geländehorizont erforderlich.");
    const Json& yearMinValue = jsonAt(meteo, "year_min");
    requireYearInRange(yearMinValue, "Erstes Wetterjahr", 1980.0, 2100.0);
    const int yearMin = static_cast<int>(yearMinValue.get<double>());
    const Json& yearMaxValue = jsonAt(meteo, "year_max");
    requireYearInRange(yearMaxValue, "Letztes Wetterjahr", static_cast<double>(yearMin),
                       static_cast<double>(std::min(yearMin + 29, 2100)));
    const int yearMax = static_cast<int>(yearMaxValue.get<double>());

    const std::vector<SeriesRow>& rows = answer.rows;
    requireCondition(!rows.empty(), "Stundenreihe ist leer.");
    const std::string& first = rows.front().time;
    requireCondition(rows.front().isObject && rows.front().hasTime && first.size() == 13 && first[8] == ':' &&
                         std::all_of(first.begin(), first.begin() + 8, isDigit) &&
                         std::all_of(first.begin() + 9, first.end(), isDigit),
                     "UTC-Zeitstempel ungültig.");
    const int minute = (first[11] - '0') * 10 + (first[12] - '0');
    requireCondition(minute < 60, "Minutenversatz ungültig.");
    const std::string rawSha256 = sha256Hex(text);
    const Json& radiationDb = jsonAt(meteo, "radiation_db");
    const std::string sourceUrl = weatherSeriesRequestUrl(
        yearMin, yearMax, lat, lon, base, radiationDb.is_string() ? radiationDb.get_ref<const std::string&>() : "");

    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    constexpr double kDegToRad = std::numbers::pi / 180.0;
    Json years = Json::array();
    std::size_t j = 0;
    char expected[13];
    for (int y = yearMin; y <= yearMax; ++y) {
        if (checkpoint) checkpoint();
        Json ghi = emptySeries(), dni = emptySeries(), dhi = emptySeries(), temperature = emptySeries(),
             wind = emptySeries();
        double removedLeapDay = 0.0;
        int interpolated = 0;
        for (int m = 1; m <= 12; ++m) {
            const int days = kDays[static_cast<std::size_t>(m - 1)] + (m == 2 && isLeapYear(y) ? 1 : 0);
            for (int day = 1; day <= days; ++day) {
                for (int hour = 0; hour < 24; ++hour, ++j) {
                    writeStamp(expected, y, m, day, hour, minute);
                    const std::string_view stamp(expected, sizeof expected);
                    requireCondition(j < rows.size() && rows[j].isObject && rows[j].hasTime && rows[j].time == stamp,
                                     "Wetterreihe lückenhaft, doppelt oder ungeordnet: " + std::string(stamp) + ".");
                    const SeriesRow& row = rows[j];
                    const double gb = checked(row, kGb, "Gb(i)", 0.0, 1500.0);
                    const double gd = checked(row, kGd, "Gd(i)", 0.0, 1500.0);
                    const double gr = checked(row, kGr, "Gr(i)", 0.0, 1500.0);
                    const double sunHeight = checked(row, kSunHeight, "Sonnenhöhe", 0.0, 90.0);
                    const double t2m = checked(row, kTemperature, "Temperatur", -70.0, 70.0);
                    const double ws10m = checked(row, kWind, "Wind", 0.0, 100.0);
                    const double flag = row.values[kInterpolated];
                    requireCondition(row.isNumber(kInterpolated) && (flag == 0.0 || flag == 1.0),
                                     "PVGIS-Interpolationskennzeichen fehlt.");
                    requireCondition(std::abs(gr) < 0.001, "Reflexion auf horizontaler Bezugsebene unerwartet.");
                    const double s = std::sin(sunHeight * kDegToRad);
                    double normal = 0.0;
                    if (s > 0.0) {
                        normal = gb / s;
                    } else {
                        requireCondition(gb == 0.0, "Direktstrahlung bei Sonnenhöhe 0 ungültig.");
                    }
                    if (!(normal >= 0.0 && normal <= 1500.0)) {
                        requireNumberInRange(Json(normal), "Abgeleitete Direktnormalstrahlung", Json(0.0),
                                             Json(1500.0));
                    }
                    if (m == 2 && day == 29) {
                        removedLeapDay += (gb + gd) / 1000.0;
                        continue;
                    }
                    ghi.push_back(gb + gd);
                    dni.push_back(normal);
                    dhi.push_back(gd);
                    temperature.push_back(t2m);
                    wind.push_back(ws10m);
                    if (flag == 1.0) ++interpolated;
                }
            }
        }
        Json d = Json::object();
        d["kind"] = "vantero.site-weather";
        d["version"] = 2;
        d["lat"] = answerLat;
        d["lon"] = answerLon;
        d["provider"] = kWeatherSeriesProvider;
        d["sourceUrl"] = sourceUrl;
        d["acquisition"] = downloaded ? "download" : "file-import";
        d["fetchedAt"] = utcNowIso();
        d["rawSha256"] = rawSha256;
        d["radiationDatabase"] = radiationDb;
        d["meteoDatabase"] = jsonAt(meteo, "meteo_db");
        d["yearMin"] = y;
        d["yearMax"] = y;
        d["year"] = y;
        d["useHorizon"] = true;
        d["timeBasis"] = "UTC";
        d["irradianceOffsetHours"] = minute / 60.0;
        Json series = Json::object();
        series["ghi"] = std::move(ghi);
        series["dni"] = std::move(dni);
        series["dhi"] = std::move(dhi);
        series["temperature"] = std::move(temperature);
        series["wind"] = std::move(wind);
        d["series"] = std::move(series);
        d["normalization"] = kWeatherNormalization;
        d["removedLeapDayGhiKwhM2"] = removedLeapDay;
        d["interpolatedHours"] = interpolated;
        d["fingerprint"] = weatherFingerprint(d);
        validateWeatherDataset(d);
        years.push_back(std::move(d));
    }
    requireCondition(j == rows.size(), "Wetterreihe enthält zusätzliche Stunden.");
    return weatherYearsRecord(std::move(years));
}

}  // namespace

Json parseWeatherSeriesResponse(std::string_view text, double lat, double lon, bool downloaded,
                                const WeatherCheckpoint& checkpoint, std::string_view base) {
    requireCondition(text.size() <= kWeatherSeriesMaxBytes, "Mehrjahresdatei zu groß.");
    const SeriesAnswer answer = readSeriesAnswer(text, checkpoint);
    return yearsFromAnswer(answer, text, lat, lon, downloaded, checkpoint, base);
}

Json readWeatherYearsFile(std::string_view text, double lat, double lon, const WeatherCheckpoint& checkpoint) {
    requireCondition(text.size() <= kWeatherSeriesMaxBytes, "Mehrjahresdatei zu groß.");
    requireCondition(isValidUtf8(text), "Mehrjahresdatei ist kein gültiger UTF-8-Text.");
    SeriesAnswer answer = readSeriesAnswer(text, checkpoint);
    if (!answer.hourlyList && answer.skeleton.is_object() &&
        textIs(jsonAt(answer.skeleton, "kind"), "vantero.weather-years")) {
        return std::move(answer.skeleton);
    }
    return yearsFromAnswer(answer, text, lat, lon, false, checkpoint, kPvgisBaseUrl);
}

}  // namespace vantero
