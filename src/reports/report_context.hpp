#pragma once
// The one object a document build carries from its first page to the save:
// the result, the look flags, the fonts, three values derived on first use
// and the running section counter that numbers the anchors.
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

struct ReportContext {
    Json result = Json::object();
    bool demonstration = false;
    bool compact = false;
    std::optional<Json> roofView;
    // Set once the roof view was looked up (given or built), so one build
    // computes it at most once.
    bool roofViewResolved = false;
    std::string regularFont;
    std::string boldFont;
    // The company profile current when the build started; `project`
    // carries it as its `installer`.
    Json installer = Json::object();
    int sectionCounter = 0;
    // Set by the first page that names the azimuth convention, so a
    // document says it once.
    bool azimuthConventionStated = false;

    // Derived on first read; each throws a FormatError when the result
    // does not hold it as an object.
    const Json& project();
    const Json& firstYearTotals();
    const Json& mainEconomics();

private:
    std::optional<Json> project_;
    std::optional<Json> firstYearTotals_;
    std::optional<Json> mainEconomics_;
};

struct ReportContextOptions {
    bool demonstration = false;
    bool compact = false;
    std::optional<Json> roofView;
    Json installer = Json::object();
};

ReportContext initReportContext(Json result, std::string regularFont, std::string boldFont,
                                ReportContextOptions options = {});

}  // namespace vantero
