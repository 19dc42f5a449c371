/*
 * Shows what an offer folder will contain before export and lets the user choose the aerial image
 * and the kind of each meter. The constructor first brings selection_ into a fixed shape, then
 * builds the sections from top to bottom out of the project and the prepared data. The handlers of
 * the checkbox and the combos write into selection_, and changed passes it to the host's callback.
 * The rows are built once and do not follow later changes to the data.
 */
#include "handover/ui/offer_folder_view.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <optional>
#include <unordered_map>

#include "document/count_text.hpp"
#include "document/german_number.hpp"
#include "handover/handover_positions.hpp"
#include "reports/roof_plan_snapshot.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "shell/labelled_combo.hpp"

namespace vantero {
namespace {

// Key as found in offerGroup, then the heading shown. The order here is the order on screen, and a
// text in addPositions names the same order, so the two have to change together.
constexpr std::pair<const char*, const char*> kGroups[] = {
    {"komponenten", "Komponenten"}, {"dc", "Montage DC"}, {"ac", "Montage AC"}, {"zusatz", "Zusatzleistungen"}};

QString qtText(const std::string& text) { return QString::fromStdString(text); }
// Any other type, null included, becomes an empty string, because get would throw on it;
// incomplete data thus leaves a gap in the text instead of ending the build.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The object name also picks the style: headings are semibold at 15px, group titles semibold,
// other names keep the default look.
QLabel* addText(QVBoxLayout* column, const QString& text, const char* objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setWordWrap(true);
    if (std::string_view(objectName) == "offerFolderHeading") {
        label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
    } else if (std::string_view(objectName) == "offerFolderGroup") {
        label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    }
    column->addWidget(label);
    return label;
}

// What a row shows for its data sheet. text points to a UTF-8 string literal, so nothing has to
// own it.
struct SheetState {
    // Null for the dash of a position that needs no data sheet.
    std::optional<AppIcon> icon;
    const char* text;
};

// A plain dash: nothing to add for this position.
QPixmap dashPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 2, Qt::SolidLine, Qt::RoundCap));
    // The line spans the middle half of the square: at size 18 it runs from x 4.5 to 13.5 at y 9.
    painter.drawLine(QPointF(size * 0.25, size * 0.5), QPointF(size * 0.75, size * 0.5));
    return pixmap;
}

// A null product counts as "missing". A product that is there but has no status gives an empty
// string, matches neither test and ends at the dash, like any unknown status.
SheetState sheetStateOf(const Json* product) {
    const std::string status = product ? textOf(jsonAt(jsonAt(*product, "datasheet"), "status")) : "missing";
    if (status == "attached") return {AppIcon::Confirmed, "Datenblatt zugeordnet"};
    // A position without its product in the record asks for one, like a missing sheet.
    if (status == "missing") return {AppIcon::Information, "Produkt / Datenblatt ergänzen"};
    return {std::nullopt, "Kein Produktdatenblatt erforderlich"};
}

QString quantityText(const Json& item) {
    const Json& quantity = jsonAt(item, "quantity");
    // Only a null quantity is open; a quantity of 0 is printed as a number.
    if (quantity.is_null()) return QStringLiteral("Menge offen");
    return qtText(formatGermanNumberUpTo(quantity, 3) + " " + textOf(jsonAt(item, "unit")));
}

}  // namespace

OfferFolderView::OfferFolderView(const Json& project, const Json& prepared, Json selection, const Json& mapSources,
                                 Changed onChange, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)), onChange_(std::move(onChange)) {
    // The code below indexes both keys directly, so they must exist with a usable type. A null
    // selection, for example, becomes an object with aerialSource null, meaning no aerial image,
    // and an empty meterKinds; entries already present are kept.
    if (!selection_.is_object()) selection_ = Json::object();
    if (!selection_.contains("aerialSource")) selection_["aerialSource"] = nullptr;
    if (!jsonAt(selection_, "meterKinds").is_object()) selection_["meterKinds"] = Json::object();
    setObjectName(QStringLiteral("offerFolderView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const Json& planning = jsonAt(prepared, "planning");
    const Json& materials = jsonAt(prepared, "materials");
    addText(column, qtText(textOf(jsonAt(jsonAt(project, "meta"), "title"))), "offerFolderHeading", this);
    const Json& sheets = jsonAt(prepared, "sheets");
    const std::size_t sheetCount = sheets.is_array() ? sheets.size() : 0;
    // The number of positions comes from the materials summary, not from counting the rows below,
    // which leave out items without a known group.
    addText(column,
            QStringLiteral("%1 Positionen · 1 Kundenbericht · ")
                    .arg(static_cast<qlonglong>(readNumber(jsonAt(jsonAt(materials, "summary"), "positions")))) +
                QString::fromStdString(countText(sheetCount, "Produktdatenblatt", "Produktdatenblätter")),
            "offerFolderCounts", this);
    column->addWidget(buildHintBox(
        QStringLiteral("Die Datei enthält die Planung, Stückliste und ausgewählten PDFs für die Angebotsmappe. Preise "
                       "und vollständigen Leistungsumfang anschließend in Quotara ergänzen. Der Bericht enthält "
                       "Simulationsannahmen."),
        this));
    addRoofChoice(column, project, mapSources);
    // The selection decides here, not the planning: the meter section appears only if the host
    // passed in at least one meter kind.
    if (!selection_["meterKinds"].empty()) addMeterChoices(column, planning);
    addPositions(column, prepared);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    addText(column, QStringLiteral("Vor Angebotserstellung klären"), "offerFolderHeading", this);
    const Json& issues = jsonAt(planning, "openIssues");
    // Without a list of issues, the heading and the closing text still appear.
    if (issues.is_array()) {
        for (const Json& issue : issues) {
            addText(column, QStringLiteral("• ") + qtText(textOf(jsonAt(issue, "message"))), "offerFolderIssue", this);
        }
    }
    addText(column,
            QStringLiteral("Offene Punkte werden in der Datei mitgegeben. Der Export legt noch kein Angebot an."),
            "offerFolderText", this);
}

void OfferFolderView::addRoofChoice(QVBoxLayout* column, const Json& project, const Json& mapSources) {
    std::optional<Json> snapshot;
    try {
        // A failure here is treated like a project without a roof layout: snapshot stays empty and
        // the hint below takes the place of the checkbox.
        snapshot = buildRoofPlanSnapshot(project);
    } catch (const std::exception&) {
        // A layout that no longer matches has no roof view to draw over.
    }
    if (!snapshot) {
        column->addWidget(buildHintBox(QStringLiteral("Keine geografische Dachbelegung vorhanden. Für eine Dachansicht "
                                                      "zuerst die Belegung aus der Dachplanung übernehmen."),
                                       this));
        return;
    }
    // Null when no source is found for the roof's location; the box is then shown disabled, the
    // note says a plain outline will be used, and no handler is connected.
    const Json* source = findAerialSourceAtCenter(*snapshot, mapSources);
    aerial_ = new QCheckBox(QStringLiteral("Dach mit Luftbild"), this);
    aerial_->setObjectName(QStringLiteral("offerFolderAerial"));
    // Set before the handler is connected, so restoring the stored choice does not reach the host
    // as a change.
    aerial_->setChecked(!selection_["aerialSource"].is_null());
    aerial_->setEnabled(source != nullptr);
    column->addWidget(aerial_);
    const QString subtitle =
        source ? QStringLiteral("Beim Export wird das Luftbild vom hinterlegten Landesdienst geladen. ") +
                     qtText(textOf(jsonAt(*source, "attr")))
               : QStringLiteral("Für diesen Standort ist kein Luftbilddienst hinterlegt. Die Dachansicht wird als "
                                "Grundriss beigefügt.");
    QLabel* note = addText(column, subtitle, "offerFolderAerialNote", this);
    note->setContentsMargins(24, 0, 0, 0);
    if (source == nullptr) return;
    // The handler outlives the constructor's arguments, so it captures a copy of the source rather
    // than the pointer.
    const Json chosen = *source;
    connect(aerial_, &QCheckBox::toggled, this, [this, chosen](bool on) {
        // The whole source entry is stored, not a flag; unticking puts null back.
        selection_["aerialSource"] = on ? chosen : Json(nullptr);
        changed();
    });
}

void OfferFolderView::addMeterChoices(QVBoxLayout* column, const Json& planning) {
    addText(column, QStringLiteral("GGV-Zähler zuordnen"), "offerFolderHeading", this);
    addText(column,
            QStringLiteral("Vorgeschlagene Zählerarten prüfen; sie bestimmen die Zahl der Wohneinheiten im Angebot."),
            "offerFolderText", this);
    // Built once, since every meter offers the same kinds.
    LabelledCombo::Entries entries;
    for (const MeterKindLabel& kind : kMeterKindLabels) {
        entries.emplace_back(QString::fromLatin1(kind.kind), QString::fromUtf8(kind.label));
    }
    const Json& meters = jsonAt(jsonAt(planning, "ggv"), "meters");
    if (!meters.is_array()) return;
    for (const Json& meter : meters) {
        const std::string id = textOf(jsonAt(meter, "id"));
        auto* combo = new LabelledCombo(qtText(textOf(jsonAt(meter, "name"))), this);
        combo->setEntries(entries);
        // Comes before onChosen is assigned, so showing the stored kind cannot trigger the
        // handler.
        combo->setCurrentValue(qtText(textOf(jsonAt(selection_["meterKinds"], id))));
        // id is captured by value because the loop's string is gone by the time the user chooses.
        // An empty choice is ignored, so it cannot overwrite the kind already stored for that
        // meter.
        combo->onChosen = [this, id](const QString& kind) {
            if (kind.isEmpty()) return;
            selection_["meterKinds"][id] = kind.toStdString();
            changed();
        };
        column->addWidget(combo);
        meterCombos_.push_back(combo);
    }
}

void OfferFolderView::addPositions(QVBoxLayout* column, const Json& prepared) {
    const Json& planning = jsonAt(prepared, "planning");
    addText(column, QStringLiteral("Positionen und Datenblätter"), "offerFolderHeading", this);
    addText(column,
            QStringLiteral("Verfügbare Original-Datenblätter wurden automatisch geladen und geprüft. Fehlende PDFs "
                           "können Sie unter „Projektunterlagen“ dem konkreten Produkt zuordnen."),
            "offerFolderText", this);
    addText(column,
            QStringLiteral("Die Positionen werden in dieser Gruppenreihenfolge an Quotara übergeben: Komponenten, "
                           "Montage DC, Montage AC und Zusatzleistungen."),
            "offerFolderText", this);

    // Rows are put together from three lists: the material items supply name and quantity, the
    // offer lines the group, the products the data sheet. If two lines share a positionId, the
    // later one sets the group.
    std::unordered_map<std::string, std::string> groupOf;
    const Json& lines = jsonAt(planning, "offerLines");
    if (lines.is_array()) {
        for (const Json& line : lines) groupOf[textOf(jsonAt(line, "positionId"))] = textOf(jsonAt(line, "offerGroup"));
    }
    // Points into prepared and is used only during this call, so no widget may keep these
    // pointers. Unlike the groups above, the first product with a given id wins here.
    std::unordered_map<std::string, const Json*> productById;
    const Json& products = jsonAt(planning, "products");
    if (products.is_array()) {
        for (const Json& product : products) productById.emplace(textOf(jsonAt(product, "id")), &product);
    }
    const Json& items = jsonAt(jsonAt(prepared, "materials"), "items");
    if (!items.is_array()) return;
    // Running through all items once per group fixes the order of the groups while items keep
    // their own order inside each. Items A (ac), B (dc) and C (ac) appear as Montage DC with B,
    // then Montage AC with A and C.
    for (const auto& [group, label] : kGroups) {
        bool headed = false;
        for (const Json& item : items) {
            const std::string positionId = textOf(jsonAt(item, "positionId"));
            const auto line = groupOf.find(positionId);
            // An item without an offer line, or with a group that is not in kGroups, gets no row.
            if (line == groupOf.end() || line->second != group) continue;
            // The heading waits for the first matching item, so an empty group shows none.
            if (!headed) {
                addText(column, QString::fromUtf8(label), "offerFolderGroup", this);
                headed = true;
            }
            // Products are not keyed by position, so offerProductId derives the product's id
            // first. If none is found, sheetStateOf gets null and the row asks for the product or
            // data sheet.
            const auto product = productById.find(offerProductId(positionId));
            const SheetState state = sheetStateOf(product == productById.end() ? nullptr : product->second);
            QString subtitle = quantityText(item) + QStringLiteral(" · ") + QString::fromUtf8(state.text);
            // rfind with position 0 matches only at the start of the id. Such positions get their
            // notes as a second line under quantity and sheet state.
            if (positionId.rfind("quotara-installation-", 0) == 0) {
                subtitle += QLatin1Char('\n') + qtText(textOf(jsonAt(item, "notes")));
            }
            auto* row = new QWidget(this);
            row->setObjectName(QStringLiteral("offerFolderRow"));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 2, 0, 2);
            auto* icon = new QLabel(row);
            // Both pictures are 18 pixels wide, so titles line up whether or not a sheet is
            // needed.
            icon->setPixmap(state.icon ? appIconPixmap(*state.icon, 18) : dashPixmap(18));
            icon->setAlignment(Qt::AlignTop);
            rowLayout->addWidget(icon);
            auto* texts = new QVBoxLayout();
            auto* title = new QLabel(qtText(textOf(jsonAt(item, "name"))), row);
            title->setObjectName(QStringLiteral("offerFolderRowTitle"));
            title->setWordWrap(true);
            auto* sub = new QLabel(subtitle, row);
            sub->setObjectName(QStringLiteral("offerFolderRowSubtitle"));
            sub->setWordWrap(true);
            texts->addWidget(title);
            texts->addWidget(sub);
            // The stretch gives the texts all the remaining width, which the word wrap then uses.
            rowLayout->addLayout(texts, 1);
            column->addWidget(row);
        }
    }
}

void OfferFolderView::changed() {
    // Hands over the complete selection, not just the changed part; an empty callback is allowed.
    // Only the user handlers call this, so the host hears nothing during construction, not even of
    // the defaults filled in there.
    if (onChange_) onChange_(selection_);
}

}  // namespace vantero
