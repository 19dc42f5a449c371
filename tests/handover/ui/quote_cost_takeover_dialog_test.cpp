// "Angebotskosten übernehmen" and "Angebot für diese Planung" offscreen.
#include "handover/ui/quote_cost_takeover_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include "engine/energy/price_status.hpp"
#include "handover/quote_costs.hpp"
#include "handover/quote_fixtures.hpp"
#include "handover/quote_roundtrip.hpp"
#include "handover/ui/login_test_support.hpp"
#include "handover/ui/quote_choice_dialog.hpp"
#include "shell/feedback.hpp"

namespace vantero {
namespace {

// The one-off costs add up to 9000 + 0 + 500 = 9500, the previous costs the dialog quotes. The
// yearly opexFixed is not part of them. With the battery on, its price of 0 leaves a price
// missing.
Json project(bool battery) {
    return parseJson(R"({"schemaVersion": 28, "meta": {"title": "Haus Berg"}, "battery": {"enabled": )" +
                     std::string(battery ? "true" : "false") + R"(},
      "economics": {"invest": 9000, "investBattery": 0, "investOther": 500, "priceBasis": "net", "opexFixed": 120}})");
}

class TakeoverDialog : public ::testing::Test {
protected:
    void SetUp() override { test::ensureLoginUiApplication(); }
    // Shows the dialog and lets events settle, since isVisible() is only true for widgets on a
    // shown window. Opening another one destroys the last, so a reference from an earlier call
    // must not be used again.
    QuoteCostTakeoverDialog& open(const Json& p, const test::QuoteSample& sample) {
        dialog = std::make_unique<QuoteCostTakeoverDialog>(p, "p-17", test::quoteEnvelope(sample));
        dialog->show();
        test::settle();
        return *dialog;
    }
    // Plays typing into the further costs field. Between the edit and the new preview the main
    // button has to be off, or costs could be taken over that the preview never showed.
    // updatePreview() is called directly, so no test waits for a delay.
    void type(const QString& text) {
        dialog->furtherCostsField()->setText(text);
        EXPECT_TRUE(dialog->previewPending());
        EXPECT_FALSE(dialog->mainButton()->isEnabled());
        dialog->updatePreview();
    }
    std::unique_ptr<QuoteCostTakeoverDialog> dialog;
};

TEST_F(TakeoverDialog, PreviewAndTakeOverWithReport) {
    test::QuoteSample sample;
    // Each line holds its category, then net and gross cents: 1000000 is 10.000 € net, 1190000 is
    // 11.900 € gross.
    sample.lines = {{"pv", 1000000, 1190000}, {"other", 100000, 119000}, {"excluded", 50000, 59500}};
    QuoteCostTakeoverDialog& d = open(project(false), sample);
    EXPECT_EQ(d.windowTitle(), "Angebotskosten übernehmen");
    EXPECT_EQ(d.priceBasisBox()->currentText(), "Netto");
    EXPECT_EQ(d.categorySum(0)->text(), "10.000 €");
    EXPECT_EQ(d.categorySum(2)->text(), "1.000 €");
    EXPECT_EQ(d.categorySum(3)->text(), "500 €");
    EXPECT_EQ(d.furtherCostsField()->text(), "0");
    EXPECT_TRUE(d.previousCostsLabel()->text().startsWith("Bisherige Einmalkosten: 9.500 €. Die Übernahme ersetzt"));
    // 10.000 + 1.000 = 11.000 €. The excluded line is listed with its 500 € but does not count
    // towards the investment.
    EXPECT_EQ(d.newCostsLabel()->text(), "Neue einmalige Investition: 11.000 €");
    EXPECT_EQ(d.mainButton()->text(), buttonText(QStringLiteral("Übernehmen & Bericht erstellen")));
    EXPECT_FALSE(d.mainButton()->isEnabled());

    // Index 0 is the gross basis, so the sums switch to the gross cents of the same lines.
    d.priceBasisBox()->setCurrentIndex(0);
    EXPECT_EQ(d.categorySum(0)->text(), "11.900 €");
    type(QStringLiteral("1234,56"));
    // 11.900 + 1.190 + 1.234,56 = 14.324,56, shown rounded to whole euros. The takeover below
    // still keeps the exact 123456 cents.
    EXPECT_EQ(d.newCostsLabel()->text(), "Neue einmalige Investition: 14.325 €");
    d.confirmBox()->setChecked(true);
    EXPECT_TRUE(d.mainButton()->isEnabled());
    test::saveScreenshot(d, "quote_cost_takeover");
    d.mainButton()->click();
    ASSERT_TRUE(d.takeover());
    EXPECT_TRUE(d.takeover()->report);
    const Json& out = d.takeover()->project;
    EXPECT_EQ(out["quoteRoundtrip"]["active"]["additionalCents"], 123456);
    EXPECT_EQ(out["economics"]["priceBasis"], "gross");
    // Confirmed on the way out, so the report can follow.
    EXPECT_TRUE(arePricesConfirmed(out));
    EXPECT_TRUE(isActiveQuoteCurrent(out));
}

// Opens three dialogs in turn: a quote with a battery line for a project without a battery, a
// project whose battery price is missing, and a cancelled takeover.
TEST_F(TakeoverDialog, RefusedPreviewsAndMissingPrices) {
    test::QuoteSample battery;
    battery.lines = {{"pv", 1000000, 1000000}, {"battery", 400000, 400000}};
    QuoteCostTakeoverDialog& d = open(project(false), battery);
    EXPECT_FALSE(d.preview());
    EXPECT_EQ(d.errorText().toStdString(), kQuoteStorageWithoutBattery);
    EXPECT_TRUE(d.errorLabel()->isVisible());
    // Ticking the confirmation is not enough; a refused preview keeps the button off.
    d.confirmBox()->setChecked(true);
    EXPECT_FALSE(d.mainButton()->isEnabled());
    test::saveScreenshot(d, "quote_cost_takeover_refused");

    // A counted battery priced apart, but no battery line: a price stays missing.
    test::QuoteSample pvOnly;
    QuoteCostTakeoverDialog& m = open(project(true), pvOnly);
    EXPECT_EQ(m.mainButton()->text(), "Kosten übernehmen");
    EXPECT_EQ(m.missingLabel()->text(),
              "Vor Berechnung unter Anlage & Verbrauch ergänzen: Speicherpreis oder bestätigter Paketpreis");
    // The point as thousands separator is refused, while "1234,56" is accepted in the test above.
    // The refusal also hides the note on missing prices until the input is valid again.
    type(QStringLiteral("1.234,56"));
    EXPECT_FALSE(m.preview());
    EXPECT_EQ(m.errorText().toStdString(), kFurtherCostsRefused);
    EXPECT_FALSE(m.missingLabel()->isVisible());
    type(QStringLiteral("10"));
    EXPECT_EQ(m.errorText(), "");
    m.confirmBox()->setChecked(true);
    m.mainButton()->click();
    ASSERT_TRUE(m.takeover());
    // The costs can be taken over with a price missing, but no report is asked for, which matches
    // the shorter button text.
    EXPECT_FALSE(m.takeover()->report);
    EXPECT_EQ(m.takeover()->project["economics"]["priceReview"], "");

    QuoteCostTakeoverDialog& c = open(project(false), pvOnly);
    c.cancelButton()->click();
    EXPECT_FALSE(c.takeover());
}

// The second summary has neither number nor amount. It is listed as "Angebotsentwurf" with 0 €,
// and choosing it returns the summary unchanged, with grossCents still null.
TEST_F(TakeoverDialog, QuoteChoice) {
    const Json summaries = parseJson(R"([
      {"id": "Q-1", "number": "A-17", "revision": 2, "companyName": "Solar Berg GmbH", "grossCents": 1190000},
      {"id": "Q-2", "number": "", "revision": 1, "companyName": "Solar Berg GmbH", "grossCents": null}])");
    QuoteChoiceDialog choice(summaries);
    choice.show();
    test::settle();
    EXPECT_EQ(choice.windowTitle(), "Angebot für diese Planung");
    ASSERT_EQ(choice.options()->count(), 2);
    EXPECT_EQ(choice.options()->item(0)->text(), "A-17 · Stand 2\nSolar Berg GmbH · 11.900 € brutto");
    EXPECT_EQ(choice.options()->item(1)->text(), "Angebotsentwurf · Stand 1\nSolar Berg GmbH · 0 € brutto");
    test::saveScreenshot(choice, "quote_choice");
    choice.choose(1);
    EXPECT_EQ(choice.result(), QDialog::Accepted);
    EXPECT_EQ(choice.chosen(), summaries[1]);
}

}  // namespace
}  // namespace vantero
