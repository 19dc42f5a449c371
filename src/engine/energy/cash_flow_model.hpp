#pragma once
// The typed inputs and rows of the cash flow, read once from the economics
// and energy records so that the year loop never touches JSON.
#include <optional>
#include <vector>

#include "document/json.hpp"

namespace vantero {

enum class ParkContractKind { None, Unpaid, Priced, Market };

struct ParkEconomics {
    ParkContractKind kind = ParkContractKind::None;
    std::optional<double> contractYears;  // years of the contract price
    double priceCt = 0.0;                 // ct/kWh
    double afterCt = 0.0;                 // ct/kWh after the contract years
    double escalation = 0.0;              // fraction per year
    double feeCt = 0.0;                   // marketing fee, ct/kWh of feed-in
    double connectionInvest = 0.0;        // €
    double fixedAnnual = 0.0;             // € lease + care + marketing in year 1
    double decommissioning = 0.0;         // € in today's money
    double importPriceCt = 0.0;           // ct/kWh for the park's own draw
    bool storage = false;                 // park storage counted
    double storageInvest = 0.0;           // €
    double storageOpexAnnual = 0.0;       // € in year 1
    double storageReplacementYear = 0.0;  // operating year
    double storageReplacementCost = 0.0;  // €
};

struct CashFlowInputs {
    double invest = 0.0, investBattery = 0.0, investOther = 0.0;  // €
    double loanShare = 0.0, loanRate = 0.0, loanYears = 0.0;      // fraction, fraction/a, years
    double electricityPrice = 0.0;                                // ct/kWh in year 1
    double priceIncrease = 0.0;                                   // fraction per year
    double feedInTariff = 0.0, postEegValue = 0.0;                // ct/kWh
    double eegYears = 0.0;                                        // years
    double negPriceShare = 0.0;                                   // fraction
    double opexRate = 0.0;                                        // fraction of investTotal per year
    double opexFixed = 0.0;                                       // € per year
    double opexInflation = 0.0;                                   // fraction per year
    double inverterYear = 0.0, inverterCost = 0.0;                // year, €
    double batteryReplaceYear = 0.0, batteryReplaceCost = 0.0;    // year, €
    double discountRate = 0.0;                                    // fraction per year
    double co2Factor = 0.0;                                       // per kWh
    std::optional<ParkEconomics> park;
};

// One year's energy record (kWh; € for the money keys).
struct YearEnergy {
    double pv = 0.0, selfUse = 0.0, feed = 0.0, imp = 0.0, load = 0.0, parkAuxImport = 0.0;
    double marketRevenue = 0.0;
    std::optional<double> tariffBaseCost, tariffImportCost, tariffSavingsEuro;  // € at year-1 prices
};

enum CashFlowNote : unsigned {
    kNoteDecommissioning = 1u << 0,
    kNoteParkStorage = 1u << 1,
    kNoteInverter = 1u << 2,
    kNoteBattery = 1u << 3,
    kNoteTerminalDebt = 1u << 4,
};

struct CashFlowRow {
    double price = 0.0;  // ct/kWh
    double savings = 0.0, feedRevenue = 0.0;
    double contractTariffCt = 0.0, parkStorageOpex = 0.0, marketingFee = 0.0, parkImportCost = 0.0;
    double parkFixedOpex = 0.0, decommissioning = 0.0;
    double opex = 0.0, replacement = 0.0, debt = 0.0, terminalDebt = 0.0;
    double cf = 0.0, cum = 0.0, cumTotal = 0.0;  // €
    unsigned notes = 0;                          // CashFlowNote bits
};

struct CashFlowResult {
    std::vector<CashFlowRow> rows;
    double investTotal = 0.0, equity = 0.0, loan = 0.0, annuity = 0.0;
    std::optional<double> paybackYear, paybackYearProject;
    double npv = 0.0, npvProject = 0.0;
    std::optional<double> irr, irrProject, irrEquity;
    bool withLoan = false;
    std::optional<double> lcoe;  // ct/kWh
    double totalBenefit = 0.0, totalCost = 0.0, netBenefit = 0.0, netBenefitProject = 0.0;
    double remainingDebt = 0.0, costWithout = 0.0, costWith = 0.0, costSaving = 0.0;
    double avgAnnualBenefit = 0.0, co2Total = 0.0;
    std::optional<double> annualReturn;
};

// Lenient readers: anything that is not a number counts as 0.
CashFlowInputs readCashFlowInputs(const Json& economics);
YearEnergy readYearEnergy(const Json& record);
// The year loop and the returns over the typed inputs.
CashFlowResult runCashFlow(const CashFlowInputs& inputs, const std::vector<YearEnergy>& years);

}  // namespace vantero
