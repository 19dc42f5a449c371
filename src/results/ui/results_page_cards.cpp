/*
 * Builds the tiles and cards of a calculated result, one finished widget per builder, for the page
 * to stack. makeResultView() comes first and gathers what they share: the project stored in the
 * result, the first-year totals, the economics of the scenario "mittel" and two flags, for money
 * figures and for card order. Most builders then read their own part of the result JSON, turn it
 * into German number texts and collect text lines, hint boxes and tables in one list of children.
 * Full feed-in, a ground park or open prices change which rows, columns and sentences appear.
 * Nothing here reads the workspace model.
 */
#include "results/ui/results_page_cards.hpp"

#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "engine/electrical/yield_settings.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/park_marketing.hpp"
#include "engine/energy/price_status.hpp"
#include "forms/cost_texts.hpp"
#include "results/monthly_energy_chart.hpp"
#include "results/park_result_texts.hpp"
#include "results/result_card_texts.hpp"
#include "results/ui/monthly_energy_chart_view.hpp"
#include "results/ui/result_blocks.hpp"
#include "shell/feedback.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Formats one field of a record with a fixed number of decimals; the unit is left to the caller,
// since some tables carry it in the header and others in the cell.
QString num(const Json& record, const char* key, int decimals) {
    return qt(formatGermanNumber(jsonAt(record, key), decimals));
}

// Plain text is set explicitly because a QLabel otherwise guesses the format, and a text from the
// project that looks like markup would be rendered as such.
QLabel* line(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// With two overloads a bare literal does not clearly select one, which is why callers wrap their
// literals in std::string. hint() has a single form and takes literals directly.
QLabel* line(const std::string& text) { return line(qt(text)); }

// Titles are literals with umlauts and middle dots, hence the explicit decoding as UTF-8.
QFrame* card(const char* title, const std::vector<QWidget*>& children) {
    return buildSectionCard(QString::fromUtf8(title), children);
}

QFrame* hint(const std::string& text) { return buildHintBox(qt(text)); }

// Both legends serve twice in the energy card: as the accessible name of the chart and as the
// start of the line below it.
constexpr const char* kLegend = "Gelb: PV-Erzeugung · Grau: Netzbezug · Grün: Batteriestrom (Entladung).";
constexpr const char* kLegendWithoutStorage = "Gelb: PV-Erzeugung · Grau: Netzbezug.";

}  // namespace

// Takes the project from inside the result and not from the workspace, so labels and figures on
// the cards come from the same record. The economics are those of the scenario "mittel"; the other
// scenarios are read only by the economics card.
ResultView makeResultView(const Json& result) {
    const Json& project = jsonAt(result, "project");
    const Json& econ = jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "econ");
    ResultView view{result, project, jsonAt(jsonAt(result, "year1"), "totals"), econ};
    // Both conditions are needed: confirmed prices and economics marked as available. The
    // comparison with Json(true) is strict, so a null or a text in that field keeps the money
    // figures hidden.
    view.economicsShown = arePricesConfirmed(project) && jsonAt(econ, "available") == Json(true);
    // With a phase comparison, or for a balcony plant, the page puts the connection card ahead of
    // the energy card.
    view.connectionEarly = isPresent(result, "phaseComparison") ||
                           textIs(jsonAt(jsonAt(project, "system"), "installationType"), "balcony");
    return view;
}

// Cards are assembled from a list of widgets, so a gap has to be a widget too; a layout spacer
// could not go into that list.
QWidget* verticalGap(int pixels) {
    auto* gap = new QWidget();
    gap->setFixedHeight(pixels);
    return gap;
}

namespace {

// Asks the project stored with the result, so that wording and columns fit the figures even after
// the open project has been edited.
bool feedsAll(const ResultView& view) { return feedsAllGeneration(view.project); }

}  // namespace

// There are four tiles in every case, which fills one row of four or two rows of two. The last two
// change their content instead of dropping out: feed-in replaces autarky under full feed-in, and a
// note on open prices replaces the net present value.
QWidget* buildResultKeyFigures(const ResultView& view) {
    std::vector<KeyFigure> figures = {
        {num(view.result, "kwp", 2) + QStringLiteral(" kWp"), QStringLiteral("Geplante PV-Leistung")},
        {num(view.totals, "pv", 0) + QStringLiteral(" kWh"), QStringLiteral("Erzeugung im ersten Jahr")},
        // Full feed-in sells all: the feed-in stands where a home's autarky would.
        feedsAll(view) ? KeyFigure{num(view.totals, "feed", 0) + QStringLiteral(" kWh"),
                                   QStringLiteral("Einspeisung im ersten Jahr")}
                       : KeyFigure{qt(formatPercentFromFraction(jsonAt(view.totals, "autarky"))),
                                   QStringLiteral("Autarkie")},
        view.economicsShown ? KeyFigure{qt(formatEuro(jsonAt(view.econ, "npv"))),
                                        QStringLiteral("Kapitalwert · mittleres Szenario")}
                            : KeyFigure{QStringLiteral("Preise offen"),
                                        QStringLiteral("Wirtschaftlichkeit noch nicht berechnet")},
    };
    return buildKeyFigureGrid(std::move(figures));
}

// The main lines are in view at once; the budget lines sit in a body below them that a button
// folds out.
QWidget* buildUncertaintyCard(const ResultView& view) {
    const UncertaintyTexts texts = describeYieldUncertainty(jsonAt(view.result, "uncertainty"));
    std::vector<QWidget*> children;
    for (const std::string& t : texts.lines) children.push_back(line(t));
    auto* group = new QWidget();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    auto* toggle = new QToolButton();
    toggle->setText(QStringLiteral("Budget und Rechenannahmen"));
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    groupLayout->addWidget(toggle);
    auto* body = new QWidget();
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 0, 0, 0);
    for (const std::string& t : texts.budget) bodyLayout->addWidget(line(t));
    // Has to match the toggle's initial state, unchecked with the arrow to the right. The handler
    // below runs only on a change and would not correct a body that started out visible.
    body->setVisible(false);
    groupLayout->addWidget(body);
    // The body is the context object, so the connection ends with it and the handler cannot run on
    // a deleted body.
    QObject::connect(toggle, &QToolButton::toggled, body, [toggle, body](bool open) {
        body->setVisible(open);
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    children.push_back(group);
    return card("Ertragsunsicherheit · Jahresenergie", children);
}

// Keeps the order of the described lines; those marked as hints become boxes and the rest plain
// text.
QWidget* buildCalculationBasisCard(const ResultView& view) {
    std::vector<QWidget*> children;
    for (const CardLine& l : describeCalculationBasis(view.result)) {
        children.push_back(l.kind == CardLine::Kind::Hint ? static_cast<QWidget*>(hint(l.text)) : line(l.text));
    }
    return card("Berechnungsgrundlagen und Bilanzprüfung", children);
}

// Goes from the feed-in line through clipping, revenue and storage to the optional comparison of
// one and three phases, and ends with the advice boxes. For a ground park the passages on meters,
// the phase comparison prompt and the closing model note are left out.
QWidget* buildConnectionCard(const ResultView& view) {
    const Json& c = jsonAt(view.result, "connection");
    const Json& system = jsonAt(view.project, "system");
    std::vector<QWidget*> children;
    children.push_back(line(figureText(jsonAt(c, "phases"), Figure::Count) + "-phasige Einspeisung · " +
                            formatGermanNumber(jsonAt(system, "inverterKw"), 2) + " kW AC"));
    // A park is metered at its grid connection point and supplies no loads of its own: no building's meter,
    // phase comparison or self-consumption rule to explain.
    const bool park = isGroundParkProject(view.project);
    if (!park) {
        children.push_back(verticalGap(10));
        children.push_back(line(std::string(
            "Phasensaldierender Zähler: Gleichzeitige Erzeugung und Verbrauch werden über alle drei Phasen "
            "verrechnet. Bei gleicher AC-Leistung, gleichen Kosten und Verlusten ist die Wirtschaftlichkeit ein- und "
            "dreiphasig gleich.")));
    }
    children.push_back(verticalGap(10));
    // The clipping comes from the shared first-year totals, while the comparison table further
    // down reads the totals of each variant.
    children.push_back(line(formatGermanNumber(jsonAt(view.totals, "acClipping"), 0) +
                            " kWh durch die AC-Grenze nicht genutzt (erstes Jahr, mittleres Szenario)."));
    // Stated only if the field is exactly true; a null or a missing flag must not tell the reader
    // that the feed-in earns nothing.
    if (jsonAt(c, "unpaidExport") == Json(true)) {
        children.push_back(line(std::string("Einspeiseerlös: 0 € über die gesamte Laufzeit.")));
    }
    // Only the coupling "dc" gets the described DC model. Every other value, a missing one
    // included, falls to the AC sentence.
    if (jsonAt(jsonAt(view.project, "battery"), "enabled") == Json(true)) {
        children.push_back(line(textIs(jsonAt(c, "coupling"), "dc")
                                    ? describeDcBatteryModel(view.project)
                                    : std::string("AC-Speicher mit eigenem Wechselrichter; Ladung nach "
                                                  "PV-Leistungsbegrenzung.")));
    }
    const Json& pc = jsonAt(view.result, "phaseComparison");
    // Without comparison data the card tells the reader where to activate it, except for a park,
    // to which the comparison does not apply.
    if (!isPresent(view.result, "phaseComparison")) {
        if (!park) {
            children.push_back(
                line(std::string("Leistungs- und Kostenvergleich unter „Anlage & Verbrauch“ aktivieren.")));
        }
    } else {
        children.push_back(verticalGap(16));
        // Header and rows must grow together: five columns, or six when the net present value is
        // shown. The same flag extends both.
        QStringList header = {QStringLiteral("Variante"), QStringLiteral("AC kW"), QStringLiteral("PV-Investition"),
                              QStringLiteral("Eigenverbrauch kWh/a"), QStringLiteral("AC-Verlust kWh/a")};
        if (view.economicsShown) header << QStringLiteral("Kapitalwert");
        std::vector<QStringList> rows;
        // The key does double duty: it selects the variant in the JSON and forms its label, so "3"
        // becomes "3-phasig". The rows always come in this order.
        for (const char* key : {"1", "3"}) {
            const Json& v = jsonAt(pc, key);
            QStringList row = {QString::fromLatin1(key) + QStringLiteral("-phasig"), num(v, "acKw", 2),
                               num(v, "pvInvest", 0) + QStringLiteral(" €"), num(jsonAt(v, "totals"), "selfUse", 0),
                               num(jsonAt(v, "totals"), "acClipping", 0)};
            // The plus binds tighter than the stream operator, so number and euro sign land in one
            // cell. The value is the variant's own, not that of the view.
            if (view.economicsShown) row << num(jsonAt(v, "econ"), "npv", 0) + QStringLiteral(" €");
            rows.push_back(row);
        }
        children.push_back(buildResultTable(header, rows));
        children.push_back(line(std::string("Mittleres Szenario. Unterschiede entstehen durch die eingegebenen "
                                            "Leistungen und Kosten. Die Phasenzahl allein verändert die Bilanz nicht.")));
    }
    if (!park) {
        children.push_back(verticalGap(12));
        children.push_back(hint(
            "Intervallmodell mit saldierter Eigenverbrauchsregelung. Kurzzeitige Lastspitzen, Regelverzögerungen und "
            "einzelne Phasen werden nicht aufgelöst. Standby-Verbrauch nur bei ausdrücklich aktivierten Geräte- oder "
            "Parkmodellen. Gerade bei Balkonanlagen kann der Eigenverbrauch dadurch höher ausfallen als im realen "
            "Betrieb. Zählersaldierung vor Ort prüfen."));
    }
    const Json& advice = jsonAt(c, "advice");
    // Anything but an array yields no boxes, so a result without advice simply ends here.
    if (advice.is_array()) {
        for (const Json& a : advice) children.push_back(hint(valueText(a)));
    }
    return card("Anschluss & Leistungsbegrenzung", children);
}

// Two tables carry the card: the energy flows of the first year and the contract inputs. Between
// them stands the balance sentence that says how the rows of the first belong together.
QWidget* buildParkBalanceCard(const ResultView& view) {
    std::vector<QStringList> flows;
    // Each entry pairs a field name of the totals with its label, so the project decides which
    // loss steps become rows. Two decimals keep small ones visible: a loss of 0.4 kWh would round
    // to 0 in whole kWh.
    for (const auto& [key, label] : labelParkLossSteps(view.project)) {
        flows.push_back({qt(label), num(view.totals, key.c_str(), 2)});
    }
    // Decides two things that belong together: the extra marketing rows in the flow table and
    // which of the two long model descriptions closes the card.
    const bool market = isGroundParkMarketContract(view.project);
    if (market) {
        for (const auto& [key, label] : parkMarketingLabels()) flows.push_back({qt(label), num(view.totals, key.c_str(), 2)});
    }
    std::vector<QStringList> contract;
    for (const ParkRow& row : summarizeParkGridAndContract(view.project)) contract.push_back({qt(row.first), qt(row.second)});
    std::vector<QWidget*> children = {
        buildResultTable({QStringLiteral("Energiestrom"), QStringLiteral("kWh")}, flows),
        line(std::string("PV vor Parkverlusten + Park-Netzbezug = Netzeinspeisung + alle Verluste und Begrenzungen + "
                         "Speicherhilfsverbrauch + Änderung gespeicherter Energie.")),
        buildResultTable({QStringLiteral("Vertrag / Kosten"), QStringLiteral("Eingabe")}, contract),
        line(describeParkLossModel(view.project)),
        line(std::string(
            market
                ? "8.760 aufeinanderfolgende Stunden in MEZ (UTC+1), ohne Sommerzeit und Schalttag. Preise und "
                  "Fahrplangrenzen des Referenzjahrs werden jährlich wiederholt. Keine Viertelstundenabrechnung, "
                  "Marktprämie oder Erlösoptimierung. Einspeisung unter der Preisgrenze wird abgeregelt. Speicher lädt "
                  "ausschließlich aus PV am Netzanschlusspunkt: bei niedrigen Preisen oder sonst abgeregeltem "
                  "Überschuss; Entladung oberhalb der Entladepreisgrenze. Keine gleichzeitige Ladung und Entladung. "
                  "Wirkungsgrad einschließlich Umrichter und Speicheranschluss. Anfangsladung null; Restladung wird "
                  "ins Folgejahr übertragen und am Projektende nicht vergütet."
                : "Festpreis für die tatsächlich eingespeiste Energie am Netzanschlusspunkt, volle "
                  "Betriebsjahre ab Inbetriebnahme. Danach gilt der ausdrücklich erfasste Folgepreis. Keine "
                  "zusätzliche EEG-Vergütung oder pauschale Negativpreisabzüge. Vermarktungsentgelt je eingespeister "
                  "kWh gilt über den gesamten Betrachtungszeitraum. Rückbauzahlung am Ende des "
                  "Betrachtungszeitraums, ohne Restwert.")),
    };
    return card("Parkbilanz am Netzanschlusspunkt · 1. Jahr", children);
}

// The diagnostic note, when there is one, comes before the figures, so that it is read first. The
// gain is stored as a fraction and turned into a percentage by the formatter.
QWidget* buildBifacialCard(const ResultView& view) {
    const Json& b = jsonAt(view.result, "bifacial");
    std::vector<QWidget*> children;
    if (isPresent(b, "diagnosticNote")) children.push_back(hint(valueText(jsonAt(b, "diagnosticNote"))));
    children.push_back(line(formatGermanNumber(jsonAt(b, "rearKwh"), 0) + " kWh/Jahr zusätzlich · " +
                            formatPercentFromFraction(jsonAt(b, "gainFraction")) +
                            " gegenüber der verschatteten Vorderseite"));
    children.push_back(line(std::string(
        "Modellbasis vor Wechselrichterbegrenzung und Szenariofaktor. Der nutzbare Mehrertrag kann durch die AC-Grenze "
        "kleiner sein. Die Herstellerdaten und Bodenannahmen sind im Bericht dokumentiert.")));
    return card("Bifazialer Rückseitenertrag", children);
}

// Two flags steer the wording. A diagnostic note decides the title ahead of terrain, but headline
// and column headers look at terrain alone, so a diagnostic result with terrain keeps the terrain
// wording below its title.
QWidget* buildShadingCard(const ResultView& view) {
    const Json& s = jsonAt(view.result, "shading");
    const bool diagnostic = isPresent(s, "diagnosticNote");
    const bool terrain = jsonAt(s, "hasTerrain") == Json(true);
    const char* title = diagnostic ? "Separate optische Verschattungsreferenz"
                        : terrain  ? "Gelände und Verschattung im Ertrag"
                                   : "Verschattung in der Ertragsrechnung";
    std::vector<QWidget*> children;
    if (diagnostic) children.push_back(hint(valueText(jsonAt(s, "diagnosticNote"))));
    const Json& loss = jsonAt(s, "lossFraction");
    // With terrain the yield can also rise against the flat reference, so the sign moves into the
    // word and the number is shown without it: 0.03 reads as 3 percent "Ertragsminderung", -0.03
    // as 3 percent "Mehrertrag". Zero counts as a reduction. Without terrain the fraction is
    // printed as it is.
    const std::string headlineText =
        terrain ? formatPercentFromFraction(std::fabs(readNumber(loss))) + " " +
                      (readNumber(loss) >= 0 ? "Ertragsminderung" : "Mehrertrag") +
                      " gegenüber ebener, unverschatteter Referenz"
                : formatPercentFromFraction(loss) + " geometrischer Ertragsabschlag vor Wechselrichterbegrenzung";
    auto* headline = line(headlineText);
    headline->setObjectName(QStringLiteral("shadingHeadline"));
    // Scales the label's own font instead of setting a fixed size, so the headline follows the
    // application font: 10 pt becomes 13 pt.
    QFont big = headline->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    headline->setFont(big);
    children.push_back(headline);
    children.push_back(verticalGap(12));
    std::vector<QStringList> rows;
    const Json& unshaded = jsonAt(s, "monthlyUnshaded");
    const Json& shaded = jsonAt(s, "monthlyShaded");
    // There are twelve rows whatever the lists hold. With only ten values in one list, November
    // and December pass null to the formatter for that column, and nothing is read past the end.
    for (std::size_t i = 0; i < 12; ++i) {
        const auto at = [i](const Json& list) { return list.is_array() && i < list.size() ? list[i] : Json(); };
        rows.push_back({QString::fromUtf8(kMonthAbbreviations[i]), qt(formatGermanNumber(at(unshaded), 0)),
                        qt(formatGermanNumber(at(shaded), 0))});
    }
    // The column names follow the reference in use: flat ground when terrain is part of the model,
    // otherwise the yield without the new shading.
    children.push_back(buildResultTable(
        {QStringLiteral("Monat"),
         terrain ? QStringLiteral("Ebene Referenz kWh") : QStringLiteral("Ohne neue Verschattung kWh"),
         terrain ? QStringLiteral("Mit Gelände kWh") : QStringLiteral("Mit Verschattung kWh")},
        rows));
    children.push_back(line(valueText(jsonAt(s, "model"))));
    // Obstacles without a height count only as blocked area, so the reader is told how many were
    // left out of the shading. With none ignored there is no box.
    if (readNumber(jsonAt(s, "ignoredObstacles")) > 0) {
        children.push_back(hint(figureText(jsonAt(s, "ignoredObstacles"), Figure::Count) +
                                " Hindernisse ohne Höhe: nur als Sperrfläche berücksichtigt."));
    }
    children.push_back(line(std::string("Die monatlichen Vergleichswerte zeigen die Modellbasis vor Szenariofaktor, "
                                        "manueller Ertragsvorgabe und Wechselrichterbegrenzung.")));
    // The text points to the rear side contribution above, which holds because the page adds the
    // bifacial card directly before this one.
    if (isPresent(view.result, "bifacial")) {
        children.push_back(line(std::string("Der Verschattungsvergleich zeigt ausschließlich die Vorderseite; der "
                                            "Rückseitenbeitrag steht separat oben.")));
    }
    if (jsonAt(s, "yieldOverrideActive") == Json(true)) {
        children.push_back(hint("Der manuelle Referenzertrag gilt vor dem zusätzlichen geometrischen "
                                "Verschattungsabschlag."));
    }
    children.push_back(hint(valueText(jsonAt(s, "limits"))));
    return buildSectionCard(QString::fromUtf8(title), children);
}

// Chart, legend and monthly table share one set of data and one decision on storage, so a series
// missing from the chart is missing from the legend and the table as well.
QWidget* buildEnergyCard(const ResultView& view) {
    const Json& monthly = jsonAt(jsonAt(view.result, "year1"), "monthly");
    // A plant that sells all it generates without storage discharges nothing: no battery series.
    const bool storage = !feedsAllWithoutStorage(view.project);
    std::vector<QWidget*> children;
    // A chart that refuses its data costs only the chart: the reason appears in its place and the
    // table still follows. Let through, the exception would abort the build of the whole page.
    try {
        auto* chart = new MonthlyEnergyChartView(buildMonthlyEnergyChartSvg(monthly, storage));
        // The chart is a drawing without readable text, so screen readers get the legend as its
        // name.
        chart->setAccessibleName(QString::fromUtf8(storage ? kLegend : kLegendWithoutStorage));
        children.push_back(chart);
    } catch (const FormatError& refused) {
        children.push_back(hint(refused.what()));
    }
    children.push_back(verticalGap(15));
    // A plant that sells all it generates uses none of it; a park has no consumption of its own, only the
    // purchase for its losses in "Netzbezug".
    const bool park = isGroundParkProject(view.project);
    // Two independent choices make up this line: storage selects the legend and the sentence on
    // battery power, and full feed-in drops the self-consumption rate.
    children.push_back(line((storage ? std::string(kLegend) + " " +
                                           "Batteriestrom zeigt die nutzbare Entladung des Speichers; er ist keine "
                                           "zusätzliche PV-Erzeugung."
                                     : std::string(kLegendWithoutStorage)) +
                            (feedsAll(view) ? std::string()
                                            : " Eigenverbrauch inkl. Speicherverlusten: " +
                                                  formatPercentFromFraction(jsonAt(view.totals, "selfConsumptionRate")) +
                                                  ".")));
    // Keys and header have to stay in step. The header starts with the month, so the column of a
    // key stands one place further on: "discharge" has index 3 here and 4 in the header.
    std::vector<const char*> keys = {"pv", "load", "imp", "discharge", "feed"};
    QStringList header = {QStringLiteral("Monat"), QStringLiteral("PV kWh"), QStringLiteral("Verbrauch kWh"),
                          QStringLiteral("Netzbezug kWh"), QStringLiteral("Batteriestrom kWh"),
                          QStringLiteral("Einspeisung kWh")};
    // The later position is removed first. Taking out "load" before it would move "discharge" from
    // 3 to 2 and this erase would hit "feed".
    if (!storage) {
        keys.erase(keys.begin() + 3);
        header.removeAt(4);
    }
    // Both removals can apply. A park without storage keeps "pv", "imp" and "feed", under the
    // headers for month, PV, grid purchase and feed-in.
    if (park) {
        keys.erase(keys.begin() + 1);
        header.removeAt(2);
    }
    std::vector<QStringList> rows;
    for (std::size_t i = 0; i < 12; ++i) {
        QStringList row = {QString::fromUtf8(kMonthAbbreviations[i])};
        for (const char* key : keys) {
            const Json& list = jsonAt(monthly, key);
            // A list that is missing or too short passes null to the formatter, so every month
            // keeps its row and every row its full number of cells.
            row << qt(formatGermanNumber(list.is_array() && i < list.size() ? list[i] : Json(), 0));
        }
        rows.push_back(row);
    }
    children.push_back(buildResultTable(header, rows));
    return card("Energie im Jahresverlauf", children);
}

// Has one row per scenario of the project, in the project's order, whereas the payment card and
// the tiles show only the middle one. The page adds this card only when money figures may be
// shown.
QWidget* buildEconomicsCard(const ResultView& view) {
    std::vector<QWidget*> children;
    children.push_back(line(valueText(jsonAt(view.econ, "basis")) + " · " + figureText(jsonAt(view.result, "horizon"), Figure::Count) +
                            " Jahre"));
    children.push_back(verticalGap(12));
    std::vector<QStringList> rows;
    const Json& scenarios = jsonAt(view.project, "scenarios");
    const Json& results = jsonAt(view.result, "results");
    if (scenarios.is_array()) {
        for (const Json& scenario : scenarios) {
            const Json& key = jsonAt(scenario, "key");
            // The scenario's key leads to its results. It is tested first because get_ref throws
            // if the value is not a string, and one malformed scenario would then stop the whole
            // page.
            const Json& e = jsonAt(jsonAt(results, key.is_string() ? key.get_ref<const std::string&>() : ""), "econ");
            // Payback and rate of return may be absent and then get a text or a dash instead of a
            // number. The rate is stored as a fraction, so 0.064 is multiplied by 100 and shown
            // with one decimal as 6.4 percent.
            rows.push_back({qt(valueText(jsonAt(scenario, "label"))), num(e, "npv", 0) + QStringLiteral(" €"),
                            isPresent(e, "paybackYear") ? num(e, "paybackYear", 1) + QStringLiteral(" Jahre")
                                                        : QStringLiteral("Nicht im Zeitraum"),
                            isPresent(e, "irr") ? qt(formatGermanNumber(readNumber(jsonAt(e, "irr")) * 100.0, 1)) +
                                                      QStringLiteral(" %")
                                                : QStringLiteral("–"),
                            num(e, "netBenefit", 0) + QStringLiteral(" €")});
        }
    }
    children.push_back(buildResultTable({QStringLiteral("Szenario"), QStringLiteral("Kapitalwert"),
                                         QStringLiteral("Amortisation"), QStringLiteral("Interner Zinsfuß"),
                                         QStringLiteral("Saldo am Ende")},
                                        rows));
    // A plant that sells all it generates has no consumption profile behind its figures.
    children.push_back(hint(feedsAll(view) ? "Modellprognose auf Basis der angegebenen Preise. Reale Wetter- und "
                                             "Preisverläufe können abweichen. Der PDF-Bericht enthält die "
                                             "vollständigen Annahmen und Zahlungsreihen."
                                           : "Modellprognose auf Basis der angegebenen Preise und Verbrauchsprofile. "
                                             "Reale Wetter-, Nutzungs- und Preisverläufe können abweichen. Der "
                                             "PDF-Bericht enthält die vollständigen Annahmen und Zahlungsreihen."));
    return card("Wirtschaftlichkeit & Szenarien", children);
}

// Sets the calculated plant against the "noBattery" result stored beside it, and the page calls it
// only if that is present. Autarky needs no prices, so the table has one row without money figures
// and three with them.
QWidget* buildStorageComparisonCard(const ResultView& view) {
    const Json& nb = jsonAt(view.result, "noBattery");
    std::vector<QStringList> rows = {{QStringLiteral("Autarkie"),
                                      qt(formatPercentFromFraction(jsonAt(view.totals, "autarky"))),
                                      qt(formatPercentFromFraction(jsonAt(jsonAt(nb, "totals"), "autarky")))}};
    if (view.economicsShown) {
        // The right column takes its money values from the comparison's own economics, the left
        // one from the view. Mixing them up would show the same plant twice.
        const Json& nbEcon = jsonAt(nb, "econ");
        rows.push_back({QStringLiteral("Kapitalwert"), qt(formatEuro(jsonAt(view.econ, "npv"))),
                        qt(formatEuro(jsonAt(nbEcon, "npv")))});
        rows.push_back({QStringLiteral("Investition"), qt(formatEuro(jsonAt(view.econ, "investTotal"))),
                        qt(formatEuro(jsonAt(nbEcon, "investTotal")))});
    }
    return card("Speichervergleich",
                {buildResultTable({QStringLiteral("Kennzahl"), QStringLiteral("Mit Speicher"),
                                   QStringLiteral("Ohne Speicher")},
                                  rows)});
}

// Shows the yearly payments of the middle scenario, one row per entry in the order stored. If the
// rows are not an array, the table keeps its header and stays empty.
QWidget* buildPaymentCard(const ResultView& view) {
    // A plant that sells all it generates avoids no grid purchase: no savings column.
    const bool savings = !feedsAll(view);
    std::vector<QStringList> rows;
    const Json& list = jsonAt(view.econ, "rows");
    // Formats sums worked out here, while single fields go through num() straight from the record.
    const auto euros = [](double value) { return qt(formatGermanNumber(value, 0)) + QStringLiteral(" €"); };
    if (list.is_array()) {
        for (const Json& r : list) {
            const auto n = [&r](const char* key) { return readNumber(jsonAt(r, key)); };
            QStringList row = {num(r, "year", 0)};
            if (savings) row << num(r, "savings", 0) + QStringLiteral(" €");
            // Two columns combine two fields each, operation with replacement and loan payment
            // with remaining debt: 200 € of operation and 1500 € of replacement appear as 1700 €.
            // Adding comes before rounding, so 0.4 and 0.4 give 1 and not 0. The cells must follow
            // the order of the header below.
            row << num(r, "feedRevenue", 0) + QStringLiteral(" €") << euros(n("opex") + n("replacement"))
                << euros(n("debt") + n("terminalDebt")) << num(r, "cf", 0) + QStringLiteral(" €")
                << num(r, "cum", 0) + QStringLiteral(" €");
            rows.push_back(row);
        }
    }
    QStringList header = {QStringLiteral("Jahr")};
    // Depends on the same flag as the savings cell in the rows: seven columns with savings, six
    // without. If only one of the two changed, the figures would stand under the wrong headings.
    if (savings) header << QStringLiteral("Ersparnis");
    header << QStringLiteral("Vergütung") << QStringLiteral("Betrieb / Ersatz") << QStringLiteral("Kredit / Restschuld")
           << QStringLiteral("Zahlfluss") << QStringLiteral("Kumuliert");
    return card("Zahlungsübersicht · mittleres Szenario", {buildResultTable(header, rows)});
}

}  // namespace vantero
