#pragma once
// The state and the two load actions of the site weather panel: a typical
// year (online, from the cache or from a file) and a run of historical
// years. Network work and large files run in a background job; a result is
// applied only while this state lives and the same project and company are
// still open. The screen owns one state per project and redraws on change.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "geodata/weather_cache_client.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

class TextFileDialog;
class WorkspaceController;

inline constexpr std::uintmax_t kWeatherYearsFileLimit = 104857600;
inline constexpr const char* kWeatherLocationChanged =
    "Standort zwischenzeitlich geändert. Wetterdaten erneut zuordnen.";

class WeatherDataPanelState {
public:
    WeatherDataPanelState(WorkspaceController& controller, TextFileDialog& files, WeatherCacheClient client);
    // A running job is cancelled and its answer dropped.
    ~WeatherDataPanelState();
    WeatherDataPanelState(const WeatherDataPanelState&) = delete;
    WeatherDataPanelState& operator=(const WeatherDataPanelState&) = delete;

    // Called after every change of busy or the message.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    bool busy() const { return busy_; }
    const std::string& message() const { return message_; }
    int firstYear() const { return firstYear_; }
    int lastYear() const { return lastYear_; }
    // Ignored while busy.
    void setFirstYear(int year);
    void setLastYear(int year);
    const WeatherCacheClient& client() const { return client_; }

    // source: "online", "cache" or "file". Nothing happens while busy.
    void loadTypicalYear(const std::string& source);
    void loadWeatherYears(const std::string& source);

private:
    WorkspaceController& controller_;
    TextFileDialog& files_;
    WeatherCacheClient client_;
    std::function<void()> onChange_;
    bool busy_ = false;
    std::string message_;
    int firstYear_ = 2014;
    int lastYear_ = 2023;
    BackgroundJob job_;
    // Expires with the state: late answers see it and do nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    struct Origin {
        std::string projectId;
        std::string companyId;
    };
    Origin origin() const;
    bool stillApplies(const Origin& origin) const;
    void start();
    void finish(std::string message);
    void failWith(std::exception_ptr error);
    void changed();
    void adoptTypicalYear(const Origin& origin, const Json& dataset);
    void adoptYears(const Origin& origin, const Json& set);
    void runJob(JobTask task, Json input, const Origin& origin, bool years);
};

}  // namespace vantero
