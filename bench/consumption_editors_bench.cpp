// The consumption editors under typing: one keystroke in a unit name of the
// shared building supply form with 200 metered units (8,760 + 35,040 values
// each), lenient check and write included; and the tariff CSV reader on a
// year of quarter-hour prices. Offscreen Qt platform.
#include <benchmark/benchmark.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <cstdio>
#include <string>

#include "consumption/ggv_section.hpp"
#include "consumption/load_profile_csv.hpp"
#include "consumption/tariff_csv.hpp"
#include "consumption/ui/ggv_form.hpp"
#include "shell/german_number_field.hpp"
#include "support/bench_form_host.hpp"

namespace vantero {
namespace {

using bench::application;
using bench::BenchHost;

// One metered year in quarter hours, read the way an import reads it.
Json quarterHourProfile() {
    // February has 28 days here, which gives 365 × 96 = 35,040 lines for 2025.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::string text = "Zeitstempel;kWh\n";
    // Each line has 22 characters, so 24 for each covers the header too and avoids reallocation.
    text.reserve(35040 * 24);
    char line[48];
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= days[month - 1]; ++day) {
            for (int q = 0; q < 96; ++q) {
                std::snprintf(line, sizeof line, "2025-%02d-%02dT%02d:%02d;0,12\n", month, day, q / 4, (q % 4) * 15);
                text += line;
            }
        }
    }
    return parseLoadProfileCsv(text, "Bench-Zähler");
}

void BM_GgvFormKeystrokeWith200MeteredUnits(benchmark::State& state) {
    // Qt needs its application object before the first widget is created, so this call comes ahead
    // of the form.
    application();
    BenchHost host;
    const Json profile = quarterHourProfile();
    Json ggv = defaultGgvSection(host.project());
    Json& units = ggv["units"];
    ggv["inputMode"] = "units";
    for (int i = 0; i < 200; ++i) {
        Json unit = Json::object();
        unit["id"] = "unit-" + std::to_string(i + 1);
        unit["name"] = "Wohneinheit " + std::to_string(i + 1);
        // Matches the profile: 35,040 quarter hours of 0.12 kWh make 4,204.8 kWh.
        unit["annualKwh"] = 4204.8;
        unit["participating"] = true;
        unit["weight"] = 1;
        unit["retailPriceCt"] = 30;
        unit["measured"] = profile;
        units.push_back(std::move(unit));
    }
    // units refers into ggv and must not be used after this move. The form is created afterwards,
    // when the host's project already holds the 200 units.
    host.editableProject()["ggv"] = std::move(ggv);
    GgvForm form(host, QStringLiteral("ggv:bench"));
    // The field name contains the unit's id, so this is the name field of the last unit.
    GermanNumberField* field = form.field(QStringLiteral("ggv-name-unit-200"));
    if (field == nullptr) {
        state.SkipWithError("no field for the last unit");
        return;
    }
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    int n = 0;
    for (auto _ : state) {
        // Clearing on every twentieth pass keeps the name short; otherwise it would grow with the
        // number of passes. That pass carries two text changes, both timed.
        if (++n % 20 == 0) edit->clear();
        // The line edit inserts the text of the event, so the key code can stay 0. sendEvent
        // returns only after the event has been handled, which keeps directly connected work
        // inside the timed pass.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(edit, &press);
    }
    // Compares the stored name with the text in the field, so a run whose keystrokes never reached
    // the project is reported as an error and not as a fast result.
    const Json& stored = jsonAt(jsonAt(host.project(), "ggv"), "units");
    if (!stored.is_array() || stored.size() != 200 || !textIs(jsonAt(stored[199], "name"), edit->text().toStdString())) {
        state.SkipWithError("the typed name was not stored");
    }
}
BENCHMARK(BM_GgvFormKeystrokeWith200MeteredUnits)->Unit(benchmark::kMillisecond);

void BM_ParseTariffCsv(benchmark::State& state) {
    // The byte order mark is a literal of its own because a hex escape takes in all hex digits
    // that follow: the c of ct would become part of \xBF.
    std::string text = "\xEF\xBB\xBF" "ct/kWh\r\n";
    // Alternates a positive and a negative price, both with a decimal comma.
    for (int i = 0; i < 35040; ++i) text += (i % 2 == 0 ? "25,37\r\n" : "-2,1\r\n");
    for (auto _ : state) {
        std::vector<double> prices = parseTariffCsv(text);
        benchmark::DoNotOptimize(prices.data());
    }
}
BENCHMARK(BM_ParseTariffCsv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
