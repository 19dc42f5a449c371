/*
 * Builds the widgets that show string design results: tiles for the proposals found, rows for
 * rejected devices and the card of the adopted proposal. The builders read JSON and return
 * finished widget trees that do not update themselves, so a changed result needs a new call. Both
 * the tiles and the adopted card use buildStringsTable() and the proposal warnings. Clicks leave
 * through callbacks, which are copied into the buttons together with the data they need, because
 * the arguments of the builder may be gone by then.
 */
#include "design/ui/string_design_cards.hpp"

#include <algorithm>

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "catalog/product_release.hpp"
#include "design/string_design_texts.hpp"
#include "planner/ui/string_plan_painter.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

constexpr int kSketchHeight = 300;
// Fixed width for the column at index 3, which would otherwise grow with the length of its text.
constexpr int kModuleOrderWidth = 220;

const char* kAdoptedNote =
    "Farben kennzeichnen die Stringzugehörigkeit; die Zahlen sind Modulnummern der Dachfläche. Die Skizze legt keine "
    "Kabeltrasse fest. Elektrische Vorplanung nach den eingetragenen Datenblattgrenzen. Keine Ausführungsfreigabe. "
    "Leitungswege, Querschnitte, Schutzorgane, Erdung, Stecker, Netzanschluss, Verschattung und gegebenenfalls "
    "Batteriekompatibilität gesondert prüfen. Bis zu vier gleiche Wechselrichter; jeder Tracker bedient nur eine "
    "Teilfläche. Parallele Strings sind gleich lang und nur bei bekanntem zulässigem Modulrückstrom ohne zusätzliche "
    "Strangsicherungen vorgesehen.";

// A missing value or one that is not text becomes an empty text, so incomplete records can still
// be shown.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

QLabel* wrappedText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text keeps Qt from reading a device name or reason containing angle brackets as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void addWarnings(QVBoxLayout* layout, const Json& proposal, QWidget* parent) {
    for (const std::string& warning : proposalWarnings(proposal)) layout->addWidget(buildHintBox(qt(warning), parent));
}

// The string records of one face.
Json stringsOfFace(const Json& selected, std::size_t roofIndex) {
    Json strings = Json::array();
    const Json& all = jsonAt(selected, "strings");
    if (!all.is_array()) return strings;
    for (const Json& s : all) {
        const Json& index = jsonAt(s, "roofIndex");
        // Strings point to their face by its position in the list of surfaces. The type check
        // comes first, so that a string without a roofIndex is left out and not counted to face 0.
        if (index.is_number() && readNumber(index) == static_cast<double>(roofIndex)) strings.push_back(s);
    }
    return strings;
}

}  // namespace

// Takes its own copies of surface and strings, so the sketch can still be painted after the
// project has changed or gone.
StringSketchView::StringSketchView(Json surface, Json strings, QWidget* parent)
    : QWidget(parent), surface_(std::move(surface)), strings_(std::move(strings)) {
    setObjectName(QStringLiteral("stringSketch"));
    // Only the width follows the page. The painter is given the current size on every paint, so
    // nothing has to be recalculated on a resize.
    setFixedHeight(kSketchHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StringSketchView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    StringPlanPainter(surface_, strings_).paint(painter, QSizeF(size()));
}

// Builds a read-only table that is as tall as its content and leaves vertical scrolling to the
// page.
QTableWidget* buildStringsTable(const Json& proposal, QWidget* parent) {
    const std::vector<StringsTableRow> rows = stringsTableRows(proposal);
    const auto& headers = stringsTableHeaders();
    auto* table = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headers.size()), parent);
    table->setObjectName(QStringLiteral("stringsTable"));
    QStringList labels;
    for (const char* header : headers) labels << QString::fromUtf8(header);
    table->setHorizontalHeaderLabels(labels);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(headers.size()); ++c) {
            // Relies on every row having a cell for each header; columns are matched by position
            // alone.
            auto* item = new QTableWidgetItem(qt(rows[r][c]));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table->setItem(r, c, item);
        }
    }
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->resizeColumnsToContents();
    // Has to follow resizeColumnsToContents(), which would overwrite the width. Longer text in
    // this column is cut off, since wrapping is switched off.
    table->setColumnWidth(3, kModuleOrderWidth);
    table->setWordWrap(false);
    // The page scrolls; the table shows every row.
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth() + 4;
    // Room for the horizontal scroll bar when the columns are wider than the page.
    height += table->horizontalScrollBar()->sizeHint().height();
    // Adds up the real row heights because the vertical scroll bar is off, and a table too low
    // would hide its last rows. With a header of 24, a frame of 1, a scroll bar of 12 and three
    // rows of 30 the height is 24 + 2 + 4 + 12 + 90 = 132.
    for (int r = 0; r < table->rowCount(); ++r) height += table->rowHeight(r);
    table->setFixedHeight(height);
    return table;
}

// loadLimit changes only the button text here; the caller has to put the same flag into its
// callback, as buildResultCards() does.
QWidget* buildProposalTile(const Json& proposal, bool loadLimit, std::function<void()> adopt, QWidget* parent) {
    // Created without a parent and handed to the collapsible group below as its content.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(buildStringsTable(proposal, content));
    addWarnings(layout, proposal, content);
    auto* button = new QPushButton(loadLimit ? QStringLiteral("Mit Lastbegrenzung übernehmen")
                                             : QStringLiteral("Verschaltung übernehmen"),
                                   content);
    button->setObjectName(QStringLiteral("adoptProposal"));
    button->setProperty("primary", true);
    // The function is moved into the connection and lives as long as the button. An empty one is
    // allowed and makes the click do nothing.
    QObject::connect(button, &QPushButton::clicked, button, [adopt = std::move(adopt)] {
        if (adopt) adopt();
    });
    layout->addWidget(button, 0, Qt::AlignLeft);
    auto* tile = new CollapsibleGroup(QStringLiteral("proposal"),
                                      qt(proposalTitle(proposal)) + QLatin1Char('\n') + qt(proposalSubtitle(proposal)),
                                      content, false, parent);
    tile->setObjectName(QStringLiteral("proposalTile"));
    return tile;
}

// For callers that do not offer own products: the empty function suppresses the offer text and its
// buttons.
QWidget* buildResultCards(const Json& result, const AdoptProposal& adopt, QWidget* parent) {
    return buildResultCards(result, adopt, {}, parent);
}

// Puts up to three cards in a column. The card of matches is always there, even when empty, so
// that a search without success gets an answer; the other two appear only when they have entries.
QWidget* buildResultCards(const Json& result, const AdoptProposal& adopt, const OwnProductFor& ownProduct,
                          QWidget* parent) {
    auto* container = new QWidget(parent);
    container->setObjectName(QStringLiteral("resultCards"));
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Appends tiles for the first entries of a list, up to kShownProposalTiles. The list order is
    // kept, so the best entries have to come first. Anything that is not an array adds nothing.
    const auto tiles = [&adopt](const Json& list, bool loadLimit, std::vector<QWidget*>& children) {
        if (!list.is_array()) return;
        const std::size_t shown = std::min<std::size_t>(list.size(), kShownProposalTiles);
        for (std::size_t i = 0; i < shown; ++i) {
            // A copy, because the click comes long after this call, when the result may have been
            // replaced. The inner function likewise holds its own copy of adopt, while the outer
            // one only refers to it.
            const Json proposal = list[i];
            children.push_back(buildProposalTile(proposal, loadLimit, [adopt, proposal, loadLimit] {
                if (adopt) adopt(proposal, loadLimit);
            }));
        }
    };

    const Json& matches = jsonAt(result, "matches");
    // The children are made without a parent and handed to the section card, which receives the
    // container as its own parent.
    std::vector<QWidget*> matchChildren{wrappedText(
        QStringLiteral("Sortierung nach Nähe zu einem DC/AC-Verhältnis von 1,2, danach Gerätepreis. Das Verhältnis ist "
                       "ein Vergleichskriterium; zulässige Leistungsgrenzen werden separat geprüft."),
        nullptr)};
    // Checked separately because the tiles function stays silent on an empty list. The hint points
    // to the reasons given in the rejection card below.
    if (!matches.is_array() || matches.empty()) {
        matchChildren.push_back(buildHintBox(
            QStringLiteral("Kein vollständiger Vorschlag gefunden. Gründe und fehlende Daten stehen unten.")));
    }
    tiles(matches, false, matchChildren);
    QFrame* matchCard = buildSectionCard(QStringLiteral("Passende Kombinationen"), matchChildren, container);
    matchCard->setObjectName(QStringLiteral("matchesCard"));
    column->addWidget(matchCard);

    const Json& conditional = jsonAt(result, "conditionalMatches");
    if (conditional.is_array() && !conditional.empty()) {
        std::vector<QWidget*> children{buildHintBox(QStringLiteral(
            "Diese Geräte können die angeforderte Last nicht vollständig versorgen. Nur übernehmen, wenn die genannte "
            "Lastbegrenzung eingeplant wird. Der Kundenbericht nennt diese Bedingung ausdrücklich."))};
        // The flag true changes the button text and is also passed on to adopt, so the receiver
        // learns that this proposal depends on a load limit.
        tiles(conditional, true, children);
        QFrame* conditionalCard = buildSectionCard(QStringLiteral("Nur mit Lastbegrenzung"), children, container);
        conditionalCard->setObjectName(QStringLiteral("conditionalCard"));
        column->addWidget(conditionalCard);
    }

    const Json& rejected = jsonAt(result, "rejected");
    if (rejected.is_array() && !rejected.empty()) {
        // The count covers all rejections, while the rows below stop at kShownRejections. A reader
        // can thus tell that there are more than are listed.
        std::vector<QWidget*> children{wrappedText(qt(rejectionCountText(rejected.size())), nullptr)};
        const std::size_t shown = std::min<std::size_t>(rejected.size(), kShownRejections);
        // Recognises the case by the exact text of the reason, so kProductReviewOpen and the
        // reason written into the result have to stay identical.
        const auto awaitsReview = [&rejected](std::size_t i) {
            return textOf(jsonAt(rejected[i], "reason")) == kProductReviewOpen;
        };
        bool offered = false;
        // Looks only at rows that will be shown. If the only device awaiting review came after the
        // cut, the offer would stand above a list without a matching button. Without an ownProduct
        // function the loop does not run at all.
        for (std::size_t i = 0; ownProduct && i < shown && !offered; ++i) offered = awaitsReview(i);
        if (offered) {
            QLabel* offer = wrappedText(QString::fromUtf8(kOwnProductOffer), nullptr);
            offer->setObjectName(QStringLiteral("ownProductOffer"));
            children.push_back(offer);
        }
        for (std::size_t i = 0; i < shown; ++i) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("rejectionRow"));
            auto* rowLayout = new QVBoxLayout(row);
            rowLayout->setContentsMargins(0, 4, 0, 4);
            rowLayout->setSpacing(2);
            auto* title = wrappedText(qt(textOf(jsonAt(rejected[i], "name"))), row);
            title->setObjectName(QStringLiteral("rowTitle"));
            QFont bold = title->font();
            bold.setWeight(QFont::DemiBold);
            title->setFont(bold);
            auto* subtitle = wrappedText(qt(textOf(jsonAt(rejected[i], "reason"))), row);
            subtitle->setObjectName(QStringLiteral("rowSubtitle"));
            subtitle->setStyleSheet(QStringLiteral("color:#5f666d;"));
            rowLayout->addWidget(title);
            rowLayout->addWidget(subtitle);
            if (offered && awaitsReview(i)) {
                auto* create = new QPushButton(QString::fromUtf8(kOwnProductButton), row);
                create->setObjectName(QStringLiteral("createOwnProduct"));
                // Only the name is kept for the click, not a reference into the result, which may
                // no longer exist then.
                const std::string name = textOf(jsonAt(rejected[i], "name"));
                QObject::connect(create, &QPushButton::clicked, create, [ownProduct, name] { ownProduct(name); });
                rowLayout->addWidget(create, 0, Qt::AlignLeft);
            }
            children.push_back(row);
        }
        QFrame* rejectedCard = buildSectionCard(QStringLiteral("Nicht vorgeschlagene Geräte"), children, container);
        rejectedCard->setObjectName(QStringLiteral("rejectedCard"));
        column->addWidget(rejectedCard);
    }
    return container;
}

// Shows the proposal stored under electrical.selected, with its warnings, its table and a sketch
// per roof face. It does not check whether a proposal has been adopted; that is for the caller to
// decide.
QWidget* buildAdoptedProposalCard(const Json& project, const AdoptedCardActions& actions, QWidget* parent) {
    const Json& electrical = jsonAt(project, "electrical");
    const Json& selected = jsonAt(electrical, "selected");
    auto* card = new FormCard(QStringLiteral("Übernommener Verschaltungsvorschlag"), parent);
    card->setObjectName(QStringLiteral("adoptedProposalCard"));
    QVBoxLayout* body = card->body();
    auto* title = new QLabel(qt(proposalTitle(selected)), card);
    title->setObjectName(QStringLiteral("adoptedTitle"));
    QFont bold = title->font();
    bold.setPointSizeF(19);
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    body->addWidget(title);
    auto* line = new QLabel(qt(adoptedProposalLine(electrical)), card);
    line->setObjectName(QStringLiteral("adoptedLine"));
    body->addWidget(line);
    // Said here again, because the adopted proposal no longer stands under the heading that named
    // the condition in the results. A missing flag counts as not required.
    if (jsonAt(selected, "loadLimitingRequired") == Json(true)) {
        body->addWidget(buildHintBox(
            QStringLiteral("Nur mit Lastbegrenzung übernommen. Die Last muss bei Netzausfall gedrosselt werden."), card));
    }
    addWarnings(body, selected, card);
    body->addWidget(buildStringsTable(selected, card));

    const Json& surfaces = jsonAt(jsonAt(project, "roof"), "surfaces");
    if (surfaces.is_array()) {
        // The position in this list is the roofIndex that the strings refer to, so the faces have
        // to be walked in stored order and none may be filtered out beforehand.
        for (std::size_t i = 0; i < surfaces.size(); ++i) {
            const Json& surface = surfaces[i];
            const Json& name = jsonAt(surface, "name");
            auto* heading = new QLabel(name.is_string() ? qt(name.get<std::string>()) : QString(), card);
            QFont strong = heading->font();
            strong.setBold(true);
            heading->setFont(strong);
            // Added before the sketch is decided on, so a face that cannot be drawn still appears
            // by name. A face without strings is sketched too, with an empty list.
            body->addWidget(heading);
            // Without a polygon of some width and height there is no scale.
            if (canSketchSurface(surface)) body->addWidget(new StringSketchView(surface, stringsOfFace(selected, i), card));
        }
    }
    body->addWidget(buildHintBox(QString::fromUtf8(kAdoptedNote), card));
    auto* buttons = new QWidget(card);
    auto* flow = new FlowLayout(buttons, 12);
    auto* next = new QPushButton(buttonText(QStringLiteral("Weiter zu Anlage & Verbrauch")), buttons);
    next->setProperty("primary", true);
    next->setObjectName(QStringLiteral("openSystem"));
    auto* remove = new QPushButton(QStringLiteral("Vorschlag entfernen"), buttons);
    remove->setObjectName(QStringLiteral("removeProposal"));
    flow->addWidget(next);
    flow->addWidget(remove);
    // Copies just the one function out of actions, which is a reference and may not outlive this
    // call. The card is the context object, so the connection ends with it.
    QObject::connect(next, &QPushButton::clicked, card, [open = actions.openSystem] {
        if (open) open();
    });
    QObject::connect(remove, &QPushButton::clicked, card, [removeAction = actions.remove] {
        if (removeAction) removeAction();
    });
    body->addWidget(buttons);
    return card;
}

}  // namespace vantero
