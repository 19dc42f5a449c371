#pragma once
// Records and meter files made in code for the consumption tests.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/format_error.hpp"
#include "document/json.hpp"

namespace vantero::testing_fixtures {

// A valid measured profile of 2025: every hour 1 kWh, quarters 0.25 kWh.
Json measuredRecord(bool withQuarters);

struct CsvLine {
    std::string stamp;
    std::string value;
};

// Every interval of the calendar year, stamps "YYYY-MM-DDThh:mm", values
// written by valueText (index of the interval, its local minute of the day).
std::vector<CsvLine> yearLines(int year, int intervalMinutes,
                               const std::function<std::string(std::size_t, int)>& valueText);

// Header and lines joined with separator and line end.
std::string joinCsv(const std::string& header, const std::vector<CsvLine>& lines, char separator = ';',
                    const std::string& lineEnd = "\n");

// "YYYY-MM-DDThh:mm" of minutes since 1970 (no time zone).
std::string stampOf(std::int64_t minutes);

// The sentence of the FormatError the call throws, "" when it passes.
template <class Call>
std::string failureOf(Call&& call) {
    try {
        call();
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

// A project with the sections the consumption validators read.
Json baseProject();

}  // namespace vantero::testing_fixtures
