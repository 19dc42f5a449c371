#include "geodata/weather_panel_state.hpp"

#include "document/figure_text.hpp"
#include "document/site_weather.hpp"
#include "geodata/site_coordinates.hpp"
#include "geodata/weather_adoption.hpp"
#include "workspace/job_failure_text.hpp"
#include "workspace/workspace_actions.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

constexpr const char* kTypicalYearAdopted =
    "Stundenwerte übernommen. Das Projekt kann damit ohne Internet berechnet werden.";
constexpr const char* kWeatherYearsAdopted =
    "Historische Wetterjahre gespeichert. Beim Berechnen wird jedes Jahr einzeln simuliert.";

const Json& locationOf(WorkspaceController& controller) { return jsonAt(controller.project(), "location"); }

}  // namespace

WeatherDataPanelState::WeatherDataPanelState(WorkspaceController& controller, TextFileDialog& files,
                                             WeatherCacheClient client)
    : controller_(controller), files_(files), client_(std::move(client)) {}

WeatherDataPanelState::~WeatherDataPanelState() {
    life_.reset();
    cancelBackgroundJob(job_);
}

void WeatherDataPanelState::setFirstYear(int year) {
    if (!busy_) firstYear_ = year;
}

void WeatherDataPanelState::setLastYear(int year) {
    if (!busy_) lastYear_ = year;
}

WeatherDataPanelState::Origin WeatherDataPanelState::origin() const {
    return Origin{controller_.projectId(), controller_.company() ? controller_.company()->id : std::string()};
}

bool WeatherDataPanelState::stillApplies(const Origin& origin) const {
    const Origin now = this->origin();
    return now.projectId == origin.projectId && now.companyId == origin.companyId;
}

void WeatherDataPanelState::changed() {
    if (onChange_) onChange_();
}

void WeatherDataPanelState::start() {
    busy_ = true;
    message_.clear();
    changed();
}

void WeatherDataPanelState::finish(std::string message) {
    busy_ = false;
    if (!message.empty()) message_ = std::move(message);
    changed();
}

void WeatherDataPanelState::failWith(std::exception_ptr error) { finish(jobFailureText(error)); }

void WeatherDataPanelState::adoptTypicalYear(const Origin& origin, const Json& dataset) {
    if (!stillApplies(origin)) return finish("");
    const Json& location = locationOf(controller_);
    requireCondition(weatherMatchesLocation(dataset, jsonAt(location, "lat"), jsonAt(location, "lon")),
                     kWeatherLocationChanged);
    adoptWeatherDataset(controller_, dataset);
    finish(kTypicalYearAdopted);
}

void WeatherDataPanelState::adoptYears(const Origin& origin, const Json& set) {
    if (!stillApplies(origin)) return finish("");
    adoptWeatherYears(controller_, set);
    finish(kWeatherYearsAdopted);
}

void WeatherDataPanelState::runJob(JobTask task, Json input, const Origin& origin, bool years) {
    std::weak_ptr<int> life = life_;
    job_ = BackgroundJob();
    runBackgroundJob(
        job_, controller_.dispatcher(), std::move(task), std::move(input),
        [this, life](const Json& progress) {
            if (life.expired()) return;
            message_ = figureText(jsonAt(progress, "done"), Figure::Count) + " von " +
                       figureText(jsonAt(progress, "total"), Figure::Count) +
                       " Wetterjahren geladen.";
            changed();
        },
        onJobResult<Json>([this, life, origin, years](Json result) {
            if (life.expired()) return;
            try {
                if (years) {
                    adoptYears(origin, result);
                } else {
                    adoptTypicalYear(origin, result);
                }
            } catch (...) {
                failWith(std::current_exception());
            }
        }),
        [this, life](std::exception_ptr error) {
            if (life.expired()) return;
            failWith(error);
        });
}

void WeatherDataPanelState::loadTypicalYear(const std::string& source) {
    if (busy_) return;
    const Origin from = origin();
    start();
    try {
        const Json& location = locationOf(controller_);
        validateSiteCoordinates(jsonAt(location, "lat"), jsonAt(location, "lon"));
        const double lat = readNumber(jsonAt(location, "lat"));
        const double lon = readNumber(jsonAt(location, "lon"));
        if (source == "online") {
            const WeatherCacheClient client = client_;
            runJob(
                [client, lat, lon](const Json&, const JobProgress&, const CancellationToken&) -> std::any {
                    return client.fetchTypicalYear(lat, lon);
                },
                Json(), from, false);
            return;
        }
        if (source == "cache") {
            const std::optional<Json> dataset = client_.readCachedTypicalYear(lat, lon);
            requireCondition(dataset.has_value(), "Für diese Koordinaten sind noch keine Wetterdaten gespeichert.");
            return adoptTypicalYear(from, *dataset);
        }
        const std::optional<std::string> text = pickTextFile(files_);
        if (!text) return finish("");
        adoptTypicalYear(from, readTypicalYearFile(*text, lat, lon));
    } catch (...) {
        failWith(std::current_exception());
    }
}

void WeatherDataPanelState::loadWeatherYears(const std::string& source) {
    if (busy_) return;
    const Origin from = origin();
    const Json& location = locationOf(controller_);
    const double lat = readNumber(jsonAt(location, "lat"));
    const double lon = readNumber(jsonAt(location, "lon"));
    start();
    try {
        validateSiteCoordinates(jsonAt(location, "lat"), jsonAt(location, "lon"));
        if (source == "file") {
            std::optional<std::string> text =
                pickTextFile(files_, {"json"}, kWeatherYearsFileLimit, "Historische Wetterjahre");
            if (!text) return finish("");
            runJob(
                [lat, lon](const Json& input, const JobProgress&, const CancellationToken& cancel) -> std::any {
                    return readWeatherYearsFile(input.get_ref<const std::string&>(), lat, lon,
                                                [&cancel] { cancel.throwIfCancelled(); });
                },
                Json(std::move(*text)), from, true);
            return;
        }
        const WeatherCacheClient client = client_;
        const bool cacheOnly = source == "cache";
        const int first = firstYear_;
        const int last = lastYear_;
        runJob(
            [client, cacheOnly, first, last, lat, lon](const Json&, const JobProgress& progress,
                                                       const CancellationToken& cancel) -> std::any {
                return client.fetchWeatherYears(
                    first, last, cacheOnly,
                    [&progress](int done, int total) { progress(Json{{"done", done}, {"total", total}}); }, lat, lon,
                    [&cancel] { cancel.throwIfCancelled(); });
            },
            Json(), from, true);
    } catch (...) {
        failWith(std::current_exception());
    }
}

}  // namespace vantero
