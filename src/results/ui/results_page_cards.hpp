#pragma once
// The cards of the results page body, each built from one result; the
// page decides which appear and in which order.
#include <QString>
#include <QWidget>

#include "document/json.hpp"

namespace vantero {

// The figures every card reads, derived once per build.
struct ResultView {
    const Json& result;
    const Json& project;  // the calculated project of the result
    const Json& totals;
    const Json& econ;  // of the scenario "mittel"
    bool economicsShown = false;
    bool connectionEarly = false;
};
ResultView makeResultView(const Json& result);

QWidget* verticalGap(int pixels);
QWidget* buildResultKeyFigures(const ResultView& view);
QWidget* buildUncertaintyCard(const ResultView& view);
QWidget* buildCalculationBasisCard(const ResultView& view);
QWidget* buildConnectionCard(const ResultView& view);
QWidget* buildParkBalanceCard(const ResultView& view);
QWidget* buildBifacialCard(const ResultView& view);
QWidget* buildShadingCard(const ResultView& view);
QWidget* buildEnergyCard(const ResultView& view);
QWidget* buildEconomicsCard(const ResultView& view);
QWidget* buildStorageComparisonCard(const ResultView& view);
QWidget* buildPaymentCard(const ResultView& view);

}  // namespace vantero
