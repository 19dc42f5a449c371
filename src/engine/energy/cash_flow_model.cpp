// The cash-flow year loop and its returns over typed inputs.
#include "engine/energy/cash_flow_model.hpp"

#include <algorithm>
#include <cmath>

#include "engine/energy/cash_flow.hpp"

namespace vantero {

namespace {

double number(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

// Null means "no tariff result", and the year loop then falls back to kWh times price. Any other
// value that is not a number counts as a present 0 and so replaces that fallback.
std::optional<double> presentNumber(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    if (value.is_null()) return std::nullopt;
    return value.is_number() ? value.get<double>() : 0.0;
}

// An unknown contract kind is treated as Priced, while a park without a contract object keeps None
// and earns nothing for its feed-in.
ParkEconomics readPark(const Json& park) {
    ParkEconomics out;
    const Json& contract = jsonAt(park, "contract");
    if (contract.is_object()) {
        const Json& kind = jsonAt(contract, "kind");
        out.kind = textIs(kind, "unpaid")   ? ParkContractKind::Unpaid
                   : textIs(kind, "market") ? ParkContractKind::Market
                                            : ParkContractKind::Priced;
        // The term stays empty unless it is a number, because empty and 0 differ: empty keeps the
        // contract price for the whole horizon, whereas 0 applies afterCt from year 1.
        const Json& years = jsonAt(contract, "years");
        if (years.is_number()) out.contractYears = years.get<double>();
        out.priceCt = number(contract, "priceCt");
        out.afterCt = number(contract, "afterCt");
        out.escalation = number(contract, "escalation");
        out.feeCt = number(contract, "feeCt");
    }
    const Json& costs = jsonAt(park, "costs");
    out.connectionInvest = number(costs, "connectionInvest");
    out.fixedAnnual = number(costs, "leaseAnnual") + number(costs, "careAnnual") + number(costs, "marketingAnnual");
    out.decommissioning = number(costs, "decommissioning");
    out.importPriceCt = number(costs, "importPriceCt");
    const Json& storage = jsonAt(jsonAt(park, "market"), "storage");
    const Json& enabled = jsonAt(storage, "enabled");
    // Storage counts only under a market contract and with a real boolean true. Otherwise its
    // amounts stay 0.
    out.storage = out.kind == ParkContractKind::Market && enabled.is_boolean() && enabled.get<bool>();
    if (out.storage) {
        out.storageInvest = number(storage, "invest");
        out.storageOpexAnnual = number(storage, "opexAnnual");
        out.storageReplacementYear = number(storage, "replacementYear");
        out.storageReplacementCost = number(storage, "replacementCost");
    }
    return out;
}

}  // namespace

CashFlowInputs readCashFlowInputs(const Json& e) {
    CashFlowInputs in;
    in.invest = number(e, "invest");
    in.investBattery = number(e, "investBattery");
    in.investOther = number(e, "investOther");
    in.loanShare = number(e, "loanShare");
    in.loanRate = number(e, "loanRate");
    in.loanYears = number(e, "loanYears");
    in.electricityPrice = number(e, "electricityPrice");
    in.priceIncrease = number(e, "priceIncrease");
    in.feedInTariff = number(e, "feedInTariff");
    in.postEegValue = number(e, "postEegValue");
    in.eegYears = number(e, "eegYears");
    in.negPriceShare = number(e, "negPriceShare");
    in.opexRate = number(e, "opexRate");
    in.opexFixed = number(e, "opexFixed");
    in.opexInflation = number(e, "opexInflation");
    in.inverterYear = number(e, "inverterYear");
    in.inverterCost = number(e, "inverterCost");
    in.batteryReplaceYear = number(e, "batteryReplaceYear");
    in.batteryReplaceCost = number(e, "batteryReplaceCost");
    in.discountRate = number(e, "discountRate");
    in.co2Factor = number(e, "co2Factor");
    const Json& park = jsonAt(e, "park");
    // The presence of this object, not its content, switches the year loop to park rules.
    if (park.is_object()) in.park = readPark(park);
    return in;
}

YearEnergy readYearEnergy(const Json& record) {
    YearEnergy y;
    y.pv = number(record, "pv");
    y.selfUse = number(record, "selfUse");
    y.feed = number(record, "feed");
    y.imp = number(record, "imp");
    y.load = number(record, "load");
    y.parkAuxImport = number(record, "parkAuxImport");
    y.marketRevenue = number(record, "marketRevenue");
    y.tariffBaseCost = presentNumber(record, "tariffBaseCost");
    y.tariffImportCost = presentNumber(record, "tariffImportCost");
    y.tariffSavingsEuro = presentNumber(record, "tariffSavingsEuro");
    return y;
}

// One pass over the years keeps two views side by side: the project before financing (projectCf,
// cumTotal) and the equity after debt service (cf, cum). The returns are derived afterwards from
// the flows collected on the way, where index 0 is the start and index i + 1 the end of loop year
// i.
CashFlowResult runCashFlow(const CashFlowInputs& in, const std::vector<YearEnergy>& years) {
    CashFlowResult r;
    const bool isPark = in.park.has_value();
    const ParkEconomics park = isPark ? *in.park : ParkEconomics{};
    const std::size_t n = years.size();

    // 1. Investment and loan.
    r.investTotal = in.invest + in.investBattery + in.investOther;
    if (isPark) r.investTotal += park.connectionInvest + (park.storage ? park.storageInvest : 0.0);
    // Clamping keeps the loan between nothing and the whole investment, so a share of 1.2 finances
    // 100 % and leaves equity at 0.
    r.loan = std::clamp(in.loanShare, 0.0, 1.0) * r.investTotal;
    r.equity = r.investTotal - r.loan;
    r.withLoan = r.loan > 0.0;
    if (r.withLoan && in.loanYears > 0.0) {
        // Level payment that clears the loan in loanYears: 100000 € at 0.05 over 10 years gives
        // 5000 / (1 - 1.05^-10), about 12950 € a year. A rate of 0 would make this 0 / 0, hence
        // the plain division in that case.
        r.annuity = in.loanRate != 0.0 ? r.loan * in.loanRate / (1.0 - std::pow(1.0 + in.loanRate, -in.loanYears))
                                       : r.loan / in.loanYears;
    }
    double debtLeft = r.loan;

    std::vector<double> projectFlows(n + 1);
    std::vector<double> equityFlows(n + 1);
    projectFlows[0] = -r.investTotal;
    equityFlows[0] = -r.equity;
    r.rows.resize(n);

    double cum = -r.equity;
    double cumTotal = -r.investTotal;
    double discountedCosts = r.investTotal;
    double discountedEnergy = 0.0;
    double running = 0.0;
    double costs = 0.0;
    r.npvProject = -r.investTotal;
    // Only the equity is counted at the start. The financed part enters year by year through the
    // debt payments, so starting from investTotal would count it twice.
    r.costWith = r.equity;

    // 2. The years.
    for (std::size_t i = 0; i < n; ++i) {
        const YearEnergy& e = years[i];
        CashFlowRow& row = r.rows[i];
        const double j = static_cast<double>(i + 1);
        const bool eegPeriod = j <= in.eegYears;

        // The exponent j - 1 leaves year 1 at the entered price. With 30 ct and an increase of
        // 0.02, year 3 costs 30 * 1.0404 = 31.212 ct.
        const double priceFactor = std::pow(1.0 + in.priceIncrease, j - 1.0);
        const double p = in.electricityPrice / 100.0 * priceFactor;  // €/kWh
        row.price = 100.0 * p;
        const double feedInPriceCt = eegPeriod ? in.feedInTariff : in.postEegValue;

        double contractPrice = 0.0;  // €/kWh
        // Unpaid and None keep a price of 0. With 6 ct, an escalation of 0.01 and a term of 10
        // years, year 3 pays 6 * 1.0201 = 6.1206 ct, and from year 11 on afterCt applies without
        // escalation.
        if (park.kind == ParkContractKind::Priced || park.kind == ParkContractKind::Market) {
            // A contract without a term keeps its escalated price over the
            // whole horizon.
            contractPrice = park.contractYears && j > *park.contractYears
                                ? park.afterCt / 100.0
                                : park.priceCt * std::pow(1.0 + park.escalation, j - 1.0) / 100.0;
        }
        const double parkFixed = isPark ? park.fixedAnnual : 0.0;
        row.marketingFee = isPark ? e.feed * park.feeCt / 100.0 : 0.0;
        // The park's own draw follows the electricity price increase, whereas the marketing fee
        // per kWh above stays constant.
        row.parkImportCost = isPark ? e.parkAuxImport * park.importPriceCt / 100.0 * priceFactor : 0.0;

        // The tariff saving is stated at year-1 prices and has to be scaled here, while p already
        // contains the price factor.
        row.savings = e.tariffSavingsEuro ? *e.tariffSavingsEuro * priceFactor : e.selfUse * p;
        // Market revenue is taken from the year's record as it is, with no escalation or share for
        // negative prices applied on top.
        if (park.kind == ParkContractKind::Market) {
            row.feedRevenue = e.marketRevenue;
        } else if (isPark) {
            row.feedRevenue = e.feed * contractPrice;
        } else {
            // The share for negative prices reduces the payment only within the EEG years: 8 ct
            // with a share of 0.05 pays 7.6 ct, and later years get the full postEegValue.
            row.feedRevenue = e.feed * (feedInPriceCt / 100.0 * (1.0 - (eegPeriod ? in.negPriceShare : 0.0)));
        }

        const double inflation = std::pow(1.0 + in.opexInflation, j - 1.0);
        const double storageOpex = park.storage ? park.storageOpexAnnual : 0.0;
        // Inflation applies to the standing costs only. The fee and the import cost are added
        // outside the bracket because they follow the year's energy and their own prices. For a
        // park, investTotal includes the connection and any storage, so opexRate covers those too.
        row.opex = (in.opexRate * r.investTotal + in.opexFixed + parkFixed + storageOpex) * inflation +
                   row.marketingFee + row.parkImportCost;

        // Charged once, in the last year of the horizon, and inflated to that year. A longer
        // horizon therefore moves and raises it.
        const double decommissioning = isPark && i + 1 == n ? park.decommissioning * inflation : 0.0;
        row.replacement = decommissioning;
        if (decommissioning > 0.0) row.notes |= kNoteDecommissioning;
        // The comparison with a whole year number is exact, so year 0 or 12.5 never triggers a
        // replacement. Unlike decommissioning, the replacement costs are added as entered, without
        // inflation.
        if (park.storage && j == park.storageReplacementYear) {
            row.replacement += park.storageReplacementCost;
            row.notes |= kNoteParkStorage;
        }
        if (j == in.inverterYear && in.inverterCost > 0.0) {
            row.replacement += in.inverterCost;
            row.notes |= kNoteInverter;
        }
        if (j == in.batteryReplaceYear && in.batteryReplaceCost > 0.0) {
            row.replacement += in.batteryReplaceCost;
            row.notes |= kNoteBattery;
        }

        // Interest is added before the payment, which is the order the annuity formula assumes. A
        // loan of 1000 € at 0.1 over 2 years has an annuity of 576.19 €: 1100 - 576.19 leaves
        // 523.81, which grows to 576.19 and is cleared. The minimum keeps the last payment from
        // exceeding the debt.
        debtLeft *= 1.0 + in.loanRate;
        row.debt = r.annuity > 0.0 && j <= in.loanYears ? std::min(r.annuity, debtLeft) : 0.0;
        debtLeft -= row.debt;
        if (debtLeft <= 0.0) debtLeft = 0.0;
        // The tolerance ignores rounding remainders of a loan that is paid off. Real debt left at
        // the horizon is charged to the last year's equity flow, while debtLeft itself is kept
        // because it is reported as remainingDebt.
        if (i + 1 == n && debtLeft > 0.000001) {
            row.terminalDebt = debtLeft;
            row.notes |= kNoteTerminalDebt;
        }

        const double projectCf = row.savings + row.feedRevenue - row.opex - row.replacement;
        row.cf = projectCf - row.debt - row.terminalDebt;
        cum += row.cf;
        const double previousTotal = cumTotal;
        cumTotal += projectCf;
        row.cum = cum;
        row.cumTotal = cumTotal;
        // Takes the first crossing only, interpolated within the year: a total of -200 before year
        // 8 and 300 after it gives 7 + 200 / 500 = 7.4 years.
        if (!r.paybackYearProject && previousTotal < 0.0 && cumTotal >= 0.0) {
            r.paybackYearProject = (j - 1.0) + (-previousTotal) / (cumTotal - previousTotal);
        }

        const double discount = std::pow(1.0 + in.discountRate, -j);
        r.npvProject += projectCf * discount;
        // Costs and energy are discounted alike, which the levelised cost below relies on. Debt is
        // left out because the full investment is already in the sum.
        discountedCosts += (row.opex + row.replacement) * discount;
        discountedEnergy += (isPark ? e.feed : e.pv) * discount;

        r.costWithout += e.tariffBaseCost ? *e.tariffBaseCost * priceFactor : (e.load - e.parkAuxImport) * p;
        // A park pays for its own draw through parkImportCost inside opex, so that energy is taken
        // out here to avoid charging it twice.
        const double importCost =
            e.tariffImportCost ? *e.tariffImportCost * priceFactor : (e.imp - e.parkAuxImport) * p;
        r.costWith += importCost - row.feedRevenue + row.opex + row.replacement + row.debt + row.terminalDebt;
        r.co2Total += (isPark ? e.feed - e.parkAuxImport : e.pv) * in.co2Factor;

        if (isPark) {
            // Under a market contract there is no fixed price, so the average achieved is shown:
            // 6000 € for 100000 kWh is 6 ct. A year without feed-in shows 0 instead of dividing by
            // zero.
            row.contractTariffCt = park.kind == ParkContractKind::Market
                                       ? (e.feed > 0.0 ? row.feedRevenue / e.feed * 100.0 : 0.0)
                                       : 100.0 * contractPrice;
            row.parkStorageOpex = storageOpex * inflation;
            row.parkFixedOpex = parkFixed * inflation;
            row.decommissioning = decommissioning;
        }

        r.totalBenefit += row.savings + row.feedRevenue;
        // This sum leaves out the debt service and feeds the project's net benefit, while the next
        // one includes it and is completed by the equity.
        running += row.opex + row.replacement;
        costs += row.opex + row.replacement + row.debt + row.terminalDebt;
        projectFlows[i + 1] = projectCf;
        equityFlows[i + 1] = row.cf;
    }

    // 3. Totals and returns.
    r.totalCost = costs + r.equity;
    double equityNpv = 0.0;
    for (std::size_t i = 0; i <= n; ++i) {
        equityNpv += equityFlows[i] / std::pow(1.0 + in.discountRate, static_cast<double>(i));
    }
    // Without a loan both views have the same flows, so the project value is used directly.
    r.npv = r.withLoan ? equityNpv : r.npvProject;
    r.irrProject = internalRateOfReturn(projectFlows);
    if (r.withLoan) r.irrEquity = internalRateOfReturn(equityFlows);
    r.irr = r.withLoan ? r.irrEquity : r.irrProject;
    if (discountedEnergy > 0.0) r.lcoe = discountedCosts / discountedEnergy * 100.0;
    r.netBenefit = r.totalBenefit - r.totalCost;
    r.netBenefitProject = r.totalBenefit - (running + r.investTotal);
    r.remainingDebt = debtLeft;
    r.costSaving = r.costWithout - r.costWith;
    const double yearCount = static_cast<double>(n);
    if (n > 0) r.avgAnnualBenefit = r.totalBenefit / yearCount;
    // A simple average, not a compounded rate: a net benefit of 5000 € on costs of 10000 € over 20
    // years gives 0.025.
    if (n > 0 && r.totalCost > 0.0) r.annualReturn = (r.netBenefit / r.totalCost) / yearCount;

    // 4. Equity payback: the last crossing into the black.
    if (r.equity > 0.0 && n > 0 && r.rows.back().cum >= 0.0) {
        std::ptrdiff_t k = -1;
        for (std::size_t i = 0; i < n; ++i) {
            if (r.rows[i].cum < 0.0) k = static_cast<std::ptrdiff_t>(i);
        }
        // With no negative year end, k stays -1 and the crossing lies in year 1, starting from
        // -equity. Otherwise, a balance of -100 after year 8 (k = 7) and 300 after year 9 gives 8
        // + 100 / 400 = 8.25 years.
        const double preceding = k >= 0 ? r.rows[static_cast<std::size_t>(k)].cum : -r.equity;
        const double next = r.rows[static_cast<std::size_t>(k + 1)].cum;
        r.paybackYear = static_cast<double>(k + 1) + (-preceding) / (next - preceding);
    }
    return r;
}

std::optional<double> internalRateOfReturn(std::span<const double> flows) {
    if (flows.empty() || !(flows[0] < 0.0)) return std::nullopt;
    int changes = 0;
    int previousSign = 0;
    for (const double f : flows) {
        // Zero flows carry no sign, so -100, 60, 0, 60 has one change. The series -100, 150, -20
        // has two and gets no result, because more than one rate could then fit.
        if (f == 0.0) continue;
        const int sign = f > 0.0 ? 1 : -1;
        if (previousSign != 0 && sign != previousSign) ++changes;
        previousSign = sign;
    }
    if (changes != 1) return std::nullopt;

    // Σ flows[i] / (1 + r)^i with the power built up year by year.
    const auto npv = [flows](double rate) {
        const double base = 1.0 + rate;
        double power = 1.0;
        double sum = flows[0];
        for (std::size_t i = 1; i < flows.size(); ++i) {
            power *= base;
            sum += flows[i] / power;
        }
        return sum;
    };
    // The upper bound doubles until the present value is no longer positive, or stops at 1024. For
    // -100, 110 the value at 1.0 is already -45, so the bound stays there and the halving closes
    // in on 0.1.
    double high = 1.0;
    while (npv(high) > 0.0 && high < 1024.0) high *= 2.0;
    // The lower bound stays above -1, where the divisor 1 + rate would be 0. If both bounds give
    // the same sign, the rate lies outside the range searched and there is no result.
    double low = -0.99;
    if (npv(low) * npv(high) > 0.0) return std::nullopt;
    // 200 halvings; once a step leaves both bounds as they were every later
    // step does the same, so stopping there gives the identical result.
    for (int step = 0; step < 200; ++step) {
        const double mid = (low + high) / 2.0;
        // With a single change from negative to positive flows, a positive value means the rate is
        // still too low. So low keeps a positive value and high one of at most 0, with the
        // solution between them.
        if (npv(mid) > 0.0) {
            if (mid == low) break;
            low = mid;
        } else {
            if (mid == high) break;
            high = mid;
        }
    }
    return (low + high) / 2.0;
}

}  // namespace vantero
