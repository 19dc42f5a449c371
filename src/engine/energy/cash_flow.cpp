// The econ record of a scenario: typed inputs in, the year loop, rows and
// totals written back as JSON in their fixed key order.
#include "engine/energy/cash_flow.hpp"

#include <utility>

#include "engine/energy/cash_flow_model.hpp"
#include "engine/energy/economics_summary.hpp"

namespace vantero {

namespace {

// Keys are written in order and never repeat, so they are appended without
// the lookup that operator[] does.
void put(Json::object_t& object, const char* key, Json value) {
    // This appends straight to the vector behind the ordered object, so a key put twice would stay
    // in it twice instead of being overwritten.
    object.Json::object_t::Container::emplace_back(key, std::move(value));
}

// An empty result becomes JSON null, so its key is present in the record even when there is no
// payback or no rate of return.
Json optionalNumber(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }

// The texts come out in the order of this table, not in the order the year loop set the bits. For
// example notes = 5 (bits 1 and 4) yields the decommissioning text followed by the inverter text.
Json notesJson(unsigned notes) {
    static constexpr std::pair<unsigned, const char*> kNotes[] = {
        {kNoteDecommissioning, "Rückbau am Betrachtungsende"},
        {kNoteParkStorage, "Parkspeichertausch"},
        {kNoteInverter, "Wechselrichtertausch"},
        {kNoteBattery, "Speichertausch"},
        {kNoteTerminalDebt, "Restschuld am Ende des Betrachtungszeitraums"},
    };
    Json list = Json::array();
    for (const auto& [bit, text] : kNotes) {
        if (notes & bit) list.push_back(text);
    }
    return list;
}

// Money figures come from the computed row, while the four energy values are copied from the input
// record as they stand there. A text in such a field therefore shows up unchanged here although
// the model counted it as 0.
Json rowJson(std::size_t year, const CashFlowRow& row, const Json& energy, bool park, bool parkStorage) {
    Json out = Json::object();
    Json::object_t& o = out.get_ref<Json::object_t&>();
    o.reserve(24);
    put(o, "year", static_cast<std::int64_t>(year));
    put(o, "price", row.price);
    for (const char* key : {"pv", "selfUse", "feed", "imp"}) put(o, key, jsonAt(energy, key));
    put(o, "savings", row.savings);
    put(o, "feedRevenue", row.feedRevenue);
    // Apart from the tariff, these keys are breakdowns: decommissioning is already contained in
    // replacement and the other amounts in opex. Adding them to those sums would count them twice.
    if (park) {
        put(o, "contractTariffCt", row.contractTariffCt);
        if (parkStorage) put(o, "parkStorageOpex", row.parkStorageOpex);
        put(o, "marketingFee", row.marketingFee);
        put(o, "parkImportCost", row.parkImportCost);
        put(o, "parkFixedOpex", row.parkFixedOpex);
        put(o, "decommissioning", row.decommissioning);
    }
    put(o, "opex", row.opex);
    put(o, "replacement", row.replacement);
    put(o, "debt", row.debt);
    put(o, "terminalDebt", row.terminalDebt);
    put(o, "cf", row.cf);
    put(o, "cum", row.cum);
    put(o, "cumTotal", row.cumTotal);
    put(o, "notes", notesJson(row.notes));
    return out;
}

}  // namespace

Json computeCashFlow(const Json& energyByYear, const Json& economics, bool pricesConfirmed) {
    // Without confirmed prices neither the economics nor the energy records are read.
    if (!pricesConfirmed) return emptyEconomicsSummary();
    const CashFlowInputs inputs = readCashFlowInputs(economics);
    // A static empty array lets the reference below bind to either choice without copying the
    // records. Input that is not an array then simply gives zero years.
    static const Json kNoRecords = Json::array();
    const Json& records = energyByYear.is_array() ? energyByYear : kNoRecords;
    std::vector<YearEnergy> years;
    years.reserve(records.size());
    for (const Json& record : records) years.push_back(readYearEnergy(record));
    const CashFlowResult r = runCashFlow(inputs, years);

    const bool park = inputs.park.has_value();
    const bool parkStorage = park && inputs.park->storage;
    Json rows = Json::array();
    rows.get_ref<Json::array_t&>().reserve(r.rows.size());
    // The model returns one row per record in the same order, so index i pairs a row with its
    // energy record, and year 1 is index 0.
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        rows.push_back(rowJson(i + 1, r.rows[i], records[i], park, parkStorage));
    }

    Json econ = Json::object();
    Json::object_t& o = econ.get_ref<Json::object_t&>();
    o.reserve(26);
    put(o, "available", true);
    put(o, "rows", std::move(rows));
    put(o, "investTotal", r.investTotal);
    put(o, "equity", r.equity);
    put(o, "loan", r.loan);
    put(o, "annuity", r.annuity);
    put(o, "paybackYear", optionalNumber(r.paybackYear));
    put(o, "paybackYearProject", optionalNumber(r.paybackYearProject));
    put(o, "npv", r.npv);
    put(o, "npvProject", r.npvProject);
    put(o, "irr", optionalNumber(r.irr));
    put(o, "irrProject", optionalNumber(r.irrProject));
    put(o, "irrEquity", optionalNumber(r.irrEquity));
    // Names the point of view of npv and irr above: both describe the equity flows once there is a
    // loan, and the project flows otherwise.
    put(o, "basis", r.withLoan ? "Eigenkapital nach Finanzierung" : "Projekt ohne Finanzierung");
    put(o, "lcoe", optionalNumber(r.lcoe));
    put(o, "totalBenefit", r.totalBenefit);
    put(o, "totalCost", r.totalCost);
    put(o, "netBenefit", r.netBenefit);
    put(o, "netBenefitProject", r.netBenefitProject);
    put(o, "remainingDebt", r.remainingDebt);
    put(o, "costWithout", r.costWithout);
    put(o, "costWith", r.costWith);
    put(o, "costSaving", r.costSaving);
    put(o, "avgAnnualBenefit", r.avgAnnualBenefit);
    put(o, "co2Total", r.co2Total);
    put(o, "annualReturn", optionalNumber(r.annualReturn));
    return econ;
}

}  // namespace vantero
