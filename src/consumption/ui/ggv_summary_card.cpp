/*
 * Builds a read-only stack of cards from one calculation result: key figures with a model hint,
 * the operator's economics, the participants' benefit, and last the assumptions and next steps.
 * All widgets are made once in the constructor, which reads the "ggv" object and keeps no copy of
 * the result, so a new result needs a new widget. The input mode chooses between a table per unit
 * and one joint total, and a missing "financial" object swaps the money figures for an explanatory
 * line. texts() reads the strings back from the finished child widgets, not from the JSON.
 */
#include "consumption/ui/ggv_summary_card.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "consumption/ggv_section.hpp"
#include "document/german_number.hpp"
#include "engine/energy/ggv_open_items.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

QString number(const Json& value, int decimals = 0) { return qt(formatGermanNumber(value, decimals)); }

// Fallback for modelHint when "notes" is missing, empty or does not begin with a string. The
// literal holds umlauts as UTF-8 bytes, so it is decoded with QString::fromUtf8 at the point of
// use.
constexpr const char* kModelHint =
    "Vorplanung mit 8.760 Stunden, H0-Haushaltsprofilen und separat zugeordneten Ladeprofilen für Wallboxen. "
    "Gesamtverbrauch wird bei fehlenden Einzelwerten gleichmäßig auf die Wohneinheiten verteilt. Keine Messdaten "
    "und keine Abrechnung. Die tatsächliche GGV-Zuordnung benötigt Viertelstundenwerte und einen vereinbarten "
    "Aufteilungsschlüssel.";

// The labels are children of the tile and the tile is a child of the parent, so Qt frees them
// together and the caller only has to place the returned widget.
QWidget* figureTile(const QString& figure, const QString& label, QWidget* parent) {
    auto* tile = new QFrame(parent);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* value = new QLabel(figure, tile);
    value->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 20px;"));
    layout->addWidget(value);
    layout->addWidget(new QLabel(label, tile));
    return tile;
}

QLabel* line(const QString& text, QWidget* parent) {
    auto* label = makeWrappedText(text, parent);
    return label;
}

// A savings value: two decimals, "offen" while null, "–" otherwise.
QString savingsText(const Json& value) {
    if (value.is_null()) return QStringLiteral("offen");
    return number(value, 2);
}

bool isSet(const Json& value) { return !value.is_null(); }

// The result's first note describes the time resolution and the profiles
// used (imported meter profiles included); older results lack it.
QString modelHint(const Json& ggv) {
    const Json& notes = jsonAt(ggv, "notes");
    // The element is read only once the array is known to have one. The notes from index 1 on
    // appear in the last card instead.
    if (notes.is_array() && !notes.empty() && notes[0].is_string()) return qt(notes[0].get<std::string>());
    return QString::fromUtf8(kModelHint);
}

}  // namespace

GgvSummaryCard::GgvSummaryCard(const Json& result, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ggvSummaryCard"));
    const Json& ggv = jsonAt(result, "ggv");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // Any input mode other than "building" is shown as individual consumption. The flag sets the
    // wording here and decides further down between the joint total and the unit table.
    const bool building = textIs(jsonAt(ggv, "inputMode"), "building");
    const QString mode = building ? QStringLiteral("Gesamtverbrauch, gleichmäßig verteilt") : QStringLiteral("Einzelverbräuche");
    const QString quality = textIs(jsonAt(ggv, "dataQuality"), "estimate") ? QStringLiteral("Verbräuche geschätzt")
                                                                           : QStringLiteral("Jahresabrechnungen");
    auto* tiles = new QWidget(this);
    auto* flow = new FlowLayout(tiles, 12);
    flow->addWidget(figureTile(number(jsonAt(ggv, "annualBuildingKwh")) + QStringLiteral(" kWh/Jahr"),
                               QStringLiteral("Gebäudeverbrauch"), tiles));
    flow->addWidget(figureTile(number(jsonAt(ggv, "allocated")) + QStringLiteral(" kWh/Jahr"),
                               QStringLiteral("Gebäudestrom zugeordnet"), tiles));
    flow->addWidget(figureTile(number(jsonAt(ggv, "feed")) + QStringLiteral(" kWh/Jahr"),
                               QStringLiteral("Netzeinspeisung"), tiles));
    // Only "static" selects the first text; every other allocation value is described as dynamic.
    const QString key = textIs(jsonAt(ggv, "allocation"), "static")
                            ? QStringLiteral("statische Anteile, ungenutzte Anteile werden nicht umverteilt")
                            : QStringLiteral("dynamisch proportional zum Verbrauch");
    layout->addWidget(buildSectionCard(
        QStringLiteral("GGV · Ergebnis der Vorplanung"),
        {line(number(jsonAt(ggv, "units")) + QStringLiteral(" Einheiten · ") + number(jsonAt(ggv, "participants")) +
                  QStringLiteral(" Teilnehmer · ") + mode + QStringLiteral(" · ") + quality,
              this),
         tiles, line(QStringLiteral("Schlüssel: ") + key, this),
         buildHintBox(modelHint(ggv), this)},
        this));

    const Json& financial = jsonAt(ggv, "financial");
    std::vector<QWidget*> operatorLines;
    // Without a financial object there are no amounts to show, so the card holds one line derived
    // from the project in place of the three lines with figures.
    if (!financial.is_object()) {
        operatorLines.push_back(line(qt(ggvEconomicsOpenText(jsonAt(result, "project"))), this));
    } else {
        const Json& payback = jsonAt(financial, "paybackYearProject");
        // A null payback year is a regular outcome and reads "nicht im Zeitraum". A value such as
        // 12.5 is shown with one decimal as "12,5 Jahre".
        const QString paybackText = isSet(payback) ? number(payback, 1) + QStringLiteral(" Jahre")
                                                   : QStringLiteral("nicht im Zeitraum");
        const Json& rows = jsonAt(financial, "rows");
        // The conditional mixes an existing element with a temporary, so it yields a copied value
        // whose lifetime the reference extends. Without rows, first is a null value and the
        // lookups below run on that.
        const Json& first = rows.is_array() && !rows.empty() ? rows[0] : Json();
        // The price basis belongs to the project's economics, not to the "ggv" object. Anything
        // but "net" is labelled "brutto".
        const bool net = textIs(jsonAt(jsonAt(jsonAt(result, "project"), "economics"), "priceBasis"), "net");
        operatorLines.push_back(line(QStringLiteral("Kapitalwert des Projekts: ") +
                                         number(jsonAt(financial, "npvProject")) +
                                         QStringLiteral(" € · Amortisation: ") + paybackText,
                                     this));
        operatorLines.push_back(line(QStringLiteral("Erstes Jahr: ") + number(jsonAt(first, "savings")) +
                                         QStringLiteral(" € Gebäudestromerlös + ") +
                                         number(jsonAt(first, "feedRevenue")) + QStringLiteral(" € Einspeiseerlös"),
                                     this));
        operatorLines.push_back(line(QStringLiteral("Investition gesamt: ") + number(jsonAt(financial, "investTotal")) +
                                         QStringLiteral(" € · Projektpreise ") +
                                         (net ? QStringLiteral("netto") : QStringLiteral("brutto")),
                                     this));
    }
    layout->addWidget(buildSectionCard(QStringLiteral("Betreiberwirtschaftlichkeit"), operatorLines, this));

    // These rows stand for units. The rows inside "financial" above are a different list, whose
    // first entry is shown as the first year.
    const Json& rows = jsonAt(ggv, "rows");
    if (!building) {
        auto* table = new QTableWidget(this);
        table->setObjectName(QStringLiteral("ggvUnitTable"));
        table->setColumnCount(5);
        table->setHorizontalHeaderLabels({QStringLiteral("Einheit"), QStringLiteral("Verbrauch kWh"),
                                          QStringLiteral("Gebäudestrom kWh"), QStringLiteral("Reststrom kWh"),
                                          QStringLiteral("Ersparnis €/Jahr")});
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        table->verticalHeader()->hide();
        // Qt counts rows as int, hence the cast. If "rows" is not an array, the count is 0 and the
        // table shows only its header.
        const int count = rows.is_array() ? static_cast<int>(rows.size()) : 0;
        table->setRowCount(count);
        for (int i = 0; i < count; ++i) {
            const Json& row = rows[static_cast<std::size_t>(i)];
            const Json& name = jsonAt(row, "name");
            const QString cells[] = {name.is_string() ? qt(name.get<std::string>()) : QString(),
                                     number(jsonAt(row, "annualKwh")), number(jsonAt(row, "allocated")),
                                     number(jsonAt(row, "grid")), savingsText(jsonAt(row, "savings"))};
            // Every cell gets an item, even when the name is empty, because texts() dereferences
            // item(r, c) for each row and column. The table takes ownership of the items.
            for (int c = 0; c < 5; ++c) table->setItem(i, c, new QTableWidgetItem(cells[c]));
        }
        table->resizeColumnsToContents();
        // The minimum height grows by 30 per row on top of 40 and stops at 400: five rows give
        // 190, twelve rows reach the cap.
        table->setMinimumHeight(std::min(400, 40 + 30 * count));
        layout->addWidget(buildSectionCard(QStringLiteral("Teilnehmende Einheiten"), {table}, this));
    } else {
        // The remainder is the participants' demand minus the allocated building power, for
        // example 20,000 - 7,500 = 12,500 kWh. It starts from "participantDemand", not from the
        // building total in the first tile.
        const double rest = readNumber(jsonAt(ggv, "participantDemand")) - readNumber(jsonAt(ggv, "allocated"));
        QString savings = QStringLiteral("Tarif noch offen");
        // The savings are summed only once a local price is set; before that the text says the
        // tariff is open instead of showing a misleading zero. With a price but no rows the sum
        // stays 0.
        if (!jsonAt(ggv, "localPriceCt").is_null()) {
            double sum = 0.0;
            if (rows.is_array()) {
                for (const Json& row : rows) sum += readNumber(jsonAt(row, "savings"));
            }
            savings = qt(formatGermanNumber(sum, 2)) + QStringLiteral(" €/Jahr");
        }
        layout->addWidget(buildSectionCard(
            QStringLiteral("Nutzen für die Teilnehmer zusammen"),
            {line(QStringLiteral("Reststrombedarf: ") + qt(formatGermanNumber(rest, 0)) + QStringLiteral(" kWh/Jahr"),
                  this),
             line(QStringLiteral("Ersparnis: ") + savings, this)},
            this));
    }

    std::vector<QWidget*> steps;
    const Json& notes = jsonAt(ggv, "notes");
    // Starts at 1 because modelHint has already shown the first note in the top card. Entries that
    // are not strings are skipped.
    for (std::size_t i = 1; notes.is_array() && i < notes.size(); ++i) {
        if (notes[i].is_string()) steps.push_back(line(qt(notes[i].get<std::string>()), this));
    }
    const Json& open = jsonAt(ggv, "openChecks");
    for (std::size_t i = 0; open.is_array() && i < open.size(); ++i) {
        if (!open[i].is_string()) continue;
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* circle = new QLabel(QStringLiteral("○"), row);
        circle->setStyleSheet(QStringLiteral("color: #8a94a0;"));
        // Top alignment keeps the circle beside the first line when the text wraps, and the
        // stretch of 1 gives the text the remaining width.
        rowLayout->addWidget(circle, 0, Qt::AlignTop);
        rowLayout->addWidget(makeWrappedText(qt(open[i].get<std::string>()), row), 1);
        steps.push_back(row);
    }
    auto* legal = new QLabel(QStringLiteral("Rechtsgrundlage: ") + QString::fromUtf8(kGgvLegalBasisUrl), this);
    // The address can be marked and copied with the mouse, but the label does not open it.
    legal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    steps.push_back(legal);
    layout->addWidget(buildSectionCard(QStringLiteral("Annahmen & nächste Schritte"), steps, this));
}

QStringList GgvSummaryCard::texts() const {
    QStringList lines;
    // findChildren searches recursively, so labels nested in tiles and cards are found too. Table
    // cells are items and not labels, which is why the tables need their own pass below.
    for (const QLabel* label : findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) lines << label->text();
    }
    for (const QTableWidget* table : findChildren<QTableWidget*>()) {
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
            lines << cells.join(QStringLiteral(" | "));
        }
    }
    return lines;
}

}  // namespace vantero
