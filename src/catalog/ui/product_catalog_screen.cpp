/*
 * Shows the product catalog beside the positions chosen for the current project and carries user
 * actions between the two. Catalog data comes from the model through a cached search model; the
 * filters turn it into a list of product indices, which the list widget binds to its rows. Changes
 * to positions go into positions_, from there into the project's catalogDraft, and the refresh
 * that follows reads them back. The refreshing_ flag separates values set by the screen from input
 * by the user. Adopting the costs is a separate step that replaces the project with a changed
 * copy.
 */
#include "catalog/ui/product_catalog_screen.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "catalog/catalog_actions.hpp"
#include "catalog/catalog_article.hpp"
#include "catalog/catalog_reload.hpp"
#include "catalog/catalog_store.hpp"
#include "catalog/catalog_texts.hpp"
#include "catalog/integrated_storage.hpp"
#include "catalog/product_comparison.hpp"
#include "catalog/product_packages.hpp"
#include "catalog/ui/catalog_dialogs.hpp"
#include "catalog/ui/catalog_product_list.hpp"
#include "catalog/ui/product_dialogs.hpp"
#include "catalog/ui/product_editor.hpp"
#include "catalog/ui/product_position_rows.hpp"
#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "forms/catalog_adoption_notice.hpp"
#include "forms/catalog_draft_application.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/said_edit.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/files.hpp"
#include "workspace/project_store.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// openState() reads this setting and toggleFavorite() writes it, as a JSON array of product ids.
constexpr const char* kFavoritesSetting = "catalog.favorites";

// Throws instead of returning null, so callers can use the result without a check of their own.
// The reference belongs to the model.
const ProjectStore& requireStore(const WorkspaceModel& model) {
    const ProjectStore* store = model.store();
    if (!store) throw FormatError("Lokaler Speicher ist nicht geöffnet.");
    return *store;
}

QPushButton* chip(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCheckable(true);
    return button;
}

// The asset of source checks; null when it cannot be read.
Json readSourceHealth() {
    try {
        const Json health = parseJson(readTextFile(std::filesystem::path(assetsDirectory()) /
                                                   "manufacturer_source_health.json"));
        // Sits inside the try, so a file that parses but fails this check ends up as null, just
        // like an unreadable one.
        checkImportedJson(health);
        // A root that is an array or a plain value counts as unreadable too.
        return health.is_object() ? health : Json();
    } catch (const std::exception&) {
        return Json();
    }
}

}  // namespace

// The order matters: openState() writes into widgets that build() creates, and refresh() compares
// the model with the project id that openState() records.
ProductCatalogScreen::ProductCatalogScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    controller_ = model_.workspaceController();
    host_ = std::make_shared<ScreenCatalogActionHost>(this);
    build();
    openState();
    refresh();
}

// An exception leaving a destructor would end the program, which is why everything is caught here.
ProductCatalogScreen::~ProductCatalogScreen() {
    try {
        storeViewState();
    } catch (...) {
        // Closing must not fail; the view state is only a convenience.
    }
    // Stands outside the try, so the import job is closed even when storing the view state throws.
    closeBackgroundJob(importJob_);
}

// The runner is copied before it is moved. In the other order dialogRunner_ would get a moved-from
// function, and dialogs opened by the screen and by host_ would no longer share one runner.
void ProductCatalogScreen::setDialogRunner(DialogRunner runner) {
    dialogRunner_ = runner;
    host_->runDialog = std::move(runner);
}

int ProductCatalogScreen::runDialog(QDialog& dialog) { return runModalDialog(dialog, dialogRunner_); }

// The action runs first, so the refresh shows what it left behind. During a running refresh() the
// second one is left out, because the outer one is still filling the widgets.
void ProductCatalogScreen::runCatalogAction(const std::function<void()>& action) {
    runWorkspaceAction(this, action);
    if (!refreshing_) refresh();
}

// Falls back to "gross" when the catalog names no price basis.
std::string ProductCatalogScreen::catalogBasis() const {
    return textOr(jsonAt(model_.catalog(), "priceBasis"), "gross");
}

// Keeps one search model until the catalog changes, so that typing in the search field does not
// rebuild it. A new generation, say 5 after 4, or a catalog at another address triggers the
// rebuild on the next call. Without a controller the generation is 0 and the address alone
// decides. A rebuild destroys the old model, so references obtained from it must not be kept
// across a catalog reload.
const CatalogSearchModel& ProductCatalogScreen::searchModel() {
    const Json& catalog = model_.catalog();
    const std::uint64_t generation = controller_ ? controller_->catalogGeneration() : 0;
    if (!searchModel_ || generation != modelGeneration_ || &catalog != modelCatalog_) {
        searchModel_ = std::make_unique<CatalogSearchModel>(jsonAt(catalog, "products"));
        modelGeneration_ = generation;
        modelCatalog_ = &catalog;
    }
    return *searchModel_;
}

// The index counts in the full product list, not in the filtered one. Out of range gives null; a
// row index of -1, cast to size_t by the click handlers, becomes a huge number and gives null as
// well. The pointer leads into the search model and shares its lifetime.
const Json* ProductCatalogScreen::product(std::size_t index) {
    const Json& products = searchModel().products();
    return index < products.size() ? &products[index] : nullptr;
}

// ---- opening and closing ------------------------------------------------------

void ProductCatalogScreen::openState() {
    // Both ids are remembered because the model can move on while the screen is open: refresh()
    // detects another project by the first, storeViewState() another company by the second.
    openedProjectId_ = model_.projectId();
    openedCompanyId_ = model_.companyId();
    Json view = Json::object();
    if (controller_) {
        // Without a saved state the view stays an empty object, and the reads below fall back to
        // no text, no filter and offset 0.
        const auto found = controller_->catalogViewStates.find(openedProjectId_);
        if (found != controller_->catalogViewStates.end()) view = found->second;
    }
    searchText_ = textOr(jsonAt(view, "search"));
    manufacturerFilter_ = textOr(jsonAt(view, "manufacturer"));
    categoryFilter_ = textOr(jsonAt(view, "category"));
    // Compares with the boolean itself, so a missing entry or a value of another type counts as
    // off.
    balconyOnly_ = jsonAt(view, "balconyOnly") == Json(true);
    favoritesOnly_ = jsonAt(view, "favoritesOnly") == Json(true);
    comparison_.clear();
    // Entries that are not strings and repeated ids are dropped: ["a", "a", 7, "b"] becomes a, b.
    for (const Json& id : listOrEmpty(jsonAt(view, "comparison"))) {
        if (id.is_string() && std::find(comparison_.begin(), comparison_.end(), id.get<std::string>()) == comparison_.end()) {
            comparison_.push_back(id.get<std::string>());
        }
    }
    scrollOffset_ = static_cast<int>(readNumber(jsonAt(view, "scroll"), 0));
    favorites_.clear();
    if (const ProjectStore* store = model_.store()) {
        try {
            // A setting that was never written reads as an empty list. Parsing throws before the
            // first insert, so a broken setting cannot leave half a set.
            const Json list = parseJson(readSetting(*store, kFavoritesSetting).value_or("[]"));
            for (const Json& id : listOrEmpty(list)) {
                if (id.is_string()) favorites_.insert(id.get<std::string>());
            }
        } catch (const std::exception&) {
            // An unreadable favourites setting counts as none.
        }
    }
    // positions_ is the copy the screen edits; storedPositions_ is what the project held when last
    // looked at. followStoredPositions() needs the second to tell a change in the project from an
    // edit made here.
    positions_ = openProjectPositions(model_.project(), catalogBasis());
    storedPositions_ = positions_;
    // Forces new rows for a project that has positions. For one without, the shape is empty too,
    // and refreshPositions() notices leftover rows by their number.
    positionsShape_.clear();
    // The widgets come last, after the members they mirror. When refresh() opens another project,
    // refreshing_ is set, so the search field and the chips do not start a refreshCatalog() each.
    search_->setText(qs(searchText_));
    balconyChip_->setChecked(balconyOnly_);
    favoritesChip_->setChecked(favoritesOnly_);
    category_->setCurrentValue(qs(categoryFilter_));
}

// Saves under openedProjectId_ and not under the model's current id, because refresh() calls this
// when the model already holds the next project. After a change of company nothing is written, so
// that the earlier company's filters and product ids do not enter the current view states.
void ProductCatalogScreen::storeViewState() {
    if (!controller_ || model_.companyId() != openedCompanyId_) return;
    Json comparison = Json::array();
    for (const std::string& id : comparison_) comparison.push_back(id);
    controller_->catalogViewStates[openedProjectId_] =
        Json{{"search", searchText_},         {"manufacturer", manufacturerFilter_}, {"category", categoryFilter_},
             {"balconyOnly", balconyOnly_},   {"favoritesOnly", favoritesOnly_},     {"comparison", comparison},
             {"scroll", scrollOffset_}};
}

// ---- layout -------------------------------------------------------------------

void ProductCatalogScreen::build() {
    // The grid stays empty until applyWidth() at the end of this method places the two cards.
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(18);
    grid_->setVerticalSpacing(18);

    // The catalog card.
    auto* packages = new QPushButton(QStringLiteral("Systempakete"));
    connect(packages, &QPushButton::clicked, this, [this] { addPackage(); });

    auto* manageContent = new QWidget;
    auto* manageColumn = new QVBoxLayout(manageContent);
    auto* toolRow = new QWidget(manageContent);
    auto* tools = new FlowLayout(toolRow, 12);
    // Tool buttons run through runCatalogAction(), so a refresh follows each of them. They are
    // also kept in toolButtons_, where refresh() and toolButton() find them by their label: a
    // changed label has to be changed there too.
    const auto addTool = [&](const QString& text, std::function<void()> action) {
        auto* button = new QPushButton(text, toolRow);
        connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] { runCatalogAction(action); });
        tools->addWidget(button);
        toolButtons_.push_back(button);
        return button;
    };
    // Checks at the click, not while building. The lambda is copied into the handlers, so it
    // outlives this method, and it throws when no controller exists.
    const auto controller = [this]() -> WorkspaceController& {
        if (!controller_) throw FormatError("Katalog ist nicht geöffnet.");
        return *controller_;
    };
    addTool(QStringLiteral("Produkt anlegen"),
            [this, controller] { openProductEditor(this, controller(), std::nullopt, dialogRunner_); });
    addTool(QStringLiteral("PAN / OND importieren"),
            [this, controller] { importPanOndFile(this, controller(), dialogRunner_); });
    addTool(QStringLiteral("Lieferantenpreise"), [this, controller] { importSupplierPrices(controller(), *host_); });
    const auto merge = [this, controller] {
        runManufacturerMerge(controller(), *host_, std::filesystem::path(assetsDirectory()));
    };
    addTool(QStringLiteral("Herstellerbestand ergänzen"), merge);
    // The import gets the shared host, the job handle and a callback with its own refresh, because
    // it can finish after runCatalogAction() has already refreshed.
    addTool(QStringLiteral("Katalog importieren"), [this, controller] {
        importCatalogFile(controller(), host_, importJob_, workspaceActionDone(this, [this] { refresh(); }));
    });
    addTool(QStringLiteral("Katalog exportieren"), [this, controller] { exportCatalogFile(controller(), *host_); });
    manageColumn->addWidget(toolRow);
    manageColumn->addSpacing(18);
    priceBasis_ = new LabelledCombo(QStringLiteral("Preisbasis des Katalogs"), manageContent);
    // The first value of each pair is what choosePriceBasis() stores and catalogBasis() is
    // compared with; the second is the label.
    priceBasis_->setEntries({{QStringLiteral("gross"), QStringLiteral("Brutto")}, {QStringLiteral("net"), QStringLiteral("Netto")}});
    priceBasis_->onChosen = [this](const QString& value) { choosePriceBasis(value.toStdString()); };
    manageColumn->addWidget(priceBasis_);
    manage_ = new CollapsibleGroup(QStringLiteral("catalog-manage"), QStringLiteral("Katalog verwalten"), manageContent, false);
    manage_->setSubtitle(QStringLiteral("Artikel, Preisimport und Katalogdateien"));

    auto* filters = new QWidget;
    auto* filterRow = new FlowLayout(filters, 12);
    manufacturer_ = new LabelledCombo(QStringLiteral("Hersteller"), filters);
    manufacturer_->setFixedWidth(220);
    // The guard protects the remembered filter: refreshManufacturers() may show the empty entry
    // for a manufacturer the catalog lacks, and that must not overwrite manufacturerFilter_.
    manufacturer_->onChosen = [this](const QString& value) {
        if (refreshing_) return;
        manufacturerFilter_ = value.toStdString();
        refreshCatalog();
    };
    category_ = new LabelledCombo(QStringLiteral("Produkttyp"), filters);
    category_->setFixedWidth(220);
    // The empty value in the first entry means no filter by type and matches the default that
    // openState() reads.
    category_->setEntries({{QString(), QStringLiteral("Alle Produkttypen")},
                           {QStringLiteral("module"), QStringLiteral("Solarmodule")},
                           {QStringLiteral("inverter"), QStringLiteral("Wechselrichter")},
                           {QStringLiteral("battery"), QStringLiteral("Speicher")},
                           {QStringLiteral("pv"), QStringLiteral("PV / Montage")},
                           {QStringLiteral("other"), QStringLiteral("Sonstiges")}});
    category_->onChosen = [this](const QString& value) {
        categoryFilter_ = value.toStdString();
        refreshCatalog();
    };
    favoritesChip_ = chip(QStringLiteral("Favoriten"), filters);
    // The member follows the chip even during a refresh; just the redraw is left out then, since
    // refresh() draws the list itself.
    connect(favoritesChip_, &QPushButton::toggled, this, [this](bool on) {
        favoritesOnly_ = on;
        if (!refreshing_) refreshCatalog();
    });
    balconyChip_ = chip(QStringLiteral("Balkonkraftwerke"), filters);
    connect(balconyChip_, &QPushButton::toggled, this, [this](bool on) {
        balconyOnly_ = on;
        if (!refreshing_) refreshCatalog();
    });
    filterRow->addWidget(manufacturer_);
    filterRow->addWidget(category_);
    filterRow->addWidget(favoritesChip_);
    filterRow->addWidget(balconyChip_);

    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("Produkte suchen"));
    search_->setAccessibleName(QStringLiteral("Produkte suchen"));
    search_->setClearButtonEnabled(true);
    search_->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    // Text set by openState() within a refresh is ignored, because searchText_ already holds it.
    // Typed text sends the list back to the top, since the old offset means nothing for the new
    // hits.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (refreshing_) return;
        searchText_ = text.toStdString();
        list_->scrollToTop();
        refreshCatalog();
    });

    count_ = new QLabel;
    emptyHint_ = new HintBox(QStringLiteral(
        "Noch keine Produkte. Mit „Herstellerbestand ergänzen“ den mitgelieferten Bestand laden oder eigene Artikel "
        "anlegen."));
    loadStock_ = new QPushButton(QStringLiteral("Mitgelieferte Produkte jetzt laden"));
    // Runs the same merge as the tool button, offered in the open while the catalog is empty.
    connect(loadStock_, &QPushButton::clicked, this, [this, merge] { runCatalogAction(merge); });
    noMatch_ = new HintBox(QStringLiteral("Keine passenden Produkte. Suchbegriff oder Filter anpassen."));

    comparisonRow_ = new QWidget;
    auto* compareLayout = new QHBoxLayout(comparisonRow_);
    compareLayout->setContentsMargins(0, 0, 0, 0);
    compare_ = new QPushButton(comparisonRow_);
    clearComparison_ = new QPushButton(QStringLiteral("Auswahl aufheben"), comparisonRow_);
    compareLayout->addStretch();
    compareLayout->addWidget(compare_);
    compareLayout->addWidget(clearComparison_);
    compareLayout->addStretch();
    // Comparing changes neither catalog nor project, so it runs without the refresh that
    // runCatalogAction() would add.
    connect(compare_, &QPushButton::clicked, this, [this] { runWorkspaceAction(this, [this] { openComparison(); }); });
    connect(clearComparison_, &QPushButton::clicked, this, [this] {
        comparison_.clear();
        refreshCatalog();
    });

    list_ = new CatalogProductList;
    // setUpRow makes a row's connections, bindRow fills in its contents. Rows are bound again
    // whenever the list is refreshed, so a connection made in bindRow would pile up.
    list_->setUpRow = [this](CatalogProductRow& row) { setUpRow(row); };
    list_->bindRow = [this](CatalogProductRow& row, std::size_t index) { bindRow(row, index); };
    list_->onScrolled = [this](int offset) { scrollOffset_ = offset; };

    catalogCard_ = buildSectionCard(QStringLiteral("Eigene Produkte & Preise"),
                                    {packages, manage_, filters, search_, count_, emptyHint_, loadStock_, noMatch_,
                                     comparisonRow_, list_},
                                    this);

    // The positions card.
    positionsTitle_ = new QLabel;
    QFont bold = positionsTitle_->font();
    bold.setWeight(QFont::DemiBold);
    positionsTitle_->setFont(bold);
    draftHint_ = new HintBox(QStringLiteral(
        "Produktentwurf wird automatisch gespeichert. Die Kosten sind noch nicht in die Berechnung übernommen."));
    noPositions_ = makeWrappedText(QStringLiteral("Noch keine Positionen ausgewählt."));
    auto* rows = new QWidget;
    positionRows_ = new QVBoxLayout(rows);
    positionRows_->setContentsMargins(0, 0, 0, 0);
    savePackage_ = new QPushButton(QStringLiteral("Als eigenes Systempaket speichern"));
    savePackage_->setFlat(true);
    connect(savePackage_, &QPushButton::clicked, this, [this] { savePositionsAsPackage(); });
    apply_ = new QPushButton(QStringLiteral("Kosten in Projekt übernehmen"));
    apply_->setDefault(true);
    connect(apply_, &QPushButton::clicked, this, [this] { applyPositions(); });
    auto* copyHint = new HintBox(QStringLiteral(
        "Übernommene Preise bleiben als Kopie im Projekt erhalten. Änderungen am Katalog ändern bestehende Projekte "
        "nicht. Produkte und Projekte sind Ihrem Kundenbetrieb zugeordnet."));
    auto* positionsContent = new QFrame(this);
    positionsContent->setObjectName(QStringLiteral("positionsCard"));
    // The selector by object name limits the white background to this frame; without it the rule
    // would pass on to the child widgets.
    positionsContent->setStyleSheet(QStringLiteral("#positionsCard { background: white; border-radius: 8px; }"));
    auto* positionsColumn = new QVBoxLayout(positionsContent);
    for (QWidget* w : std::initializer_list<QWidget*>{positionsTitle_, draftHint_, noPositions_, rows, savePackage_,
                                                      apply_, copyHint}) {
        positionsColumn->addWidget(w);
    }
    positionsColumn->addStretch();
    positionsCard_ = positionsContent;
    // The grid holds nothing yet, so this call cannot take the early return in applyWidth() and
    // places both cards for the first time.
    applyWidth(width());
}

// Wide pages show the catalog on the left and the positions on the right; narrow ones stack them
// with the positions on top.
void ProductCatalogScreen::applyWidth(int width) {
    const bool two = width >= kTwoColumnWidth;
    // Resizing within the same arrangement changes nothing, so the cards are not taken out and put
    // back for each pixel. The count check lets the first call through.
    if (grid_->count() == 2 && two == twoColumns_) return;
    twoColumns_ = two;
    grid_->removeWidget(catalogCard_);
    grid_->removeWidget(positionsCard_);
    // Stretch factors stay with the column, not with the card. Without the reset, column 1 would
    // go on claiming space after a switch to one column.
    grid_->setColumnStretch(0, 0);
    grid_->setColumnStretch(1, 0);
    if (two) {
        grid_->addWidget(catalogCard_, 0, 0, Qt::AlignTop);
        grid_->addWidget(positionsCard_, 0, 1, Qt::AlignTop);
        // Shares the width 3 to 2: of 1000 pixels the catalog gets about 600 and the positions
        // 400, as far as the minimum sizes allow.
        grid_->setColumnStretch(0, 3);
        grid_->setColumnStretch(1, 2);
    } else {
        grid_->addWidget(positionsCard_, 0, 0, Qt::AlignTop);
        grid_->addWidget(catalogCard_, 1, 0, Qt::AlignTop);
    }
}

void ProductCatalogScreen::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    applyWidth(event->size().width());
}

// Compares the visible label exactly and returns null when no button carries it.
QPushButton* ProductCatalogScreen::toolButton(const QString& text) const {
    for (QPushButton* button : toolButtons_) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// Null past the end. The pointers are replaced when rebuildPositionRows() runs, so they should not
// be kept.
GermanNumberField* ProductCatalogScreen::quantityField(std::size_t index) const {
    return index < quantityFields_.size() ? quantityFields_[index] : nullptr;
}

// ---- refresh ------------------------------------------------------------------

void ProductCatalogScreen::refresh() {
    // Setting widget values below can lead back here through their handlers; the flag ends such a
    // loop at once.
    if (refreshing_) return;
    refreshing_ = true;
    try {
        if (model_.projectId() != openedProjectId_) {
            // Another project: its own state, as if the screen opened anew.
            storeViewState();
            // Must follow storeViewState(), because it overwrites the filters and the project id
            // that are saved there.
            openState();
        }
        // Comes before refreshPositions(), which draws positions_ and would otherwise show
        // outdated rows.
        followStoredPositions();
        priceBasis_->setCurrentValue(qs(catalogBasis()));
        for (QPushButton* button : toolButtons_) {
            // Of the tools, just the stock merge is locked while the host is busy, together with
            // the button on the empty catalog that starts the same merge.
            if (button->text() == QStringLiteral("Herstellerbestand ergänzen")) button->setEnabled(!host_->busy());
        }
        loadStock_->setEnabled(!host_->busy());
        // The flag is down during refreshCatalog(), where refreshManufacturers() raises it around
        // its own combo box. It goes up again for refreshPositions(), so that configuring a
        // quantity field cannot start a nested refresh through runCatalogAction().
        refreshing_ = false;
        refreshCatalog();
        refreshing_ = true;
        refreshPositions();
    } catch (const std::exception& error) {
        showErrorSnackBar(this, error);
    }
    // Reached after an error as well. If the flag stayed set, later calls would return at the
    // guard and the screen would stop updating.
    refreshing_ = false;
}

void ProductCatalogScreen::refreshManufacturers() {
    const CatalogSearchModel& model = searchModel();
    const std::vector<std::string>& names = catalogManufacturers(model);
    // A remembered manufacturer that the catalog does not have is shown as "Alle Hersteller", but
    // manufacturerFilter_ is kept and applies again once the name returns.
    const bool known = std::find(names.begin(), names.end(), manufacturerFilter_) != names.end();
    const std::string selected = known ? manufacturerFilter_ : std::string();
    // Leaves the combo box alone when neither names nor selection changed, since this runs on each
    // keystroke in the search field.
    if (names == shownManufacturers_ && selected == shownManufacturer_) return;
    shownManufacturers_ = names;
    shownManufacturer_ = selected;
    LabelledCombo::Entries entries{{QString(), QStringLiteral("Alle Hersteller")}};
    for (const std::string& name : names) entries.emplace_back(qs(name), qs(name));
    // Restores the earlier value instead of false, because this is called both inside and outside
    // a refresh that set the flag.
    const bool was = refreshing_;
    refreshing_ = true;
    manufacturer_->setEntries(entries);
    manufacturer_->setCurrentValue(qs(selected));
    refreshing_ = was;
}

// Works with indices into the full product list. Of five products 0 to 4, the filters may leave 1
// and 3; if just 3 is a favourite, the list gets {3} and the count reads "1 von 5 Produkten".
// Hints, comparison bar and list are then set from that result.
void ProductCatalogScreen::refreshCatalog() {
    const CatalogSearchModel& model = searchModel();
    refreshManufacturers();
    const std::vector<std::string>& names = catalogManufacturers(model);
    const bool known = std::find(names.begin(), names.end(), manufacturerFilter_) != names.end();
    std::vector<std::size_t> shown = filterCatalogProducts(model, balconyOnly_ ? "balcony" : "", categoryFilter_,
                                                           known ? manufacturerFilter_ : std::string(), searchText_);
    if (favoritesOnly_) {
        std::erase_if(shown, [&](std::size_t k) {
            return !favorites_.count(textOr(jsonAt(model.products()[k], "id")));
        });
    }
    visible_ = shown;
    const std::size_t total = model.size();
    count_->setText(QString::number(shown.size()) + QStringLiteral(" von ") + QString::number(total) +
                    QStringLiteral(" Produkten"));
    // Tells two kinds of empty list apart: a catalog without products offers to load the stock,
    // while a filter without hits asks for other criteria.
    emptyHint_->setVisible(total == 0);
    loadStock_->setVisible(total == 0);
    noMatch_->setVisible(total > 0 && shown.empty());
    comparisonRow_->setVisible(!comparison_.empty());
    compare_->setText(QString::number(comparison_.size()) + (comparison_.size() == 1 ? QStringLiteral(" Produkt vergleichen")
                                                                                     : QStringLiteral(" Produkte vergleichen")));
    // A comparison needs two products; setCompared() sets the upper limit of three.
    compare_->setEnabled(comparison_.size() >= 2);
    // Has to be worked out before setRows(), which takes over the contents of shown and fills the
    // list.
    const bool firstFill = list_->rows().empty() && !shown.empty();
    list_->setRows(std::move(shown));
    // The indices can be the same as before while a star, a tick or the article behind them has
    // changed, so the visible contents are bound again.
    list_->rebindAll();
    // Restores the saved offset when the list first gets rows. Doing it on later refreshes would
    // pull the user back while filtering.
    if (firstFill && scrollOffset_ > 0) list_->setScrollOffset(scrollOffset_);
}

void ProductCatalogScreen::setUpRow(CatalogProductRow& row) {
    // The handlers keep the row, not an index, and read r->index at the click, because the same
    // row widget shows different products over time.
    CatalogProductRow* r = &row;
    // Uses clicked, which setChecked() does not emit. With toggled, binding a row would change the
    // comparison.
    connect(row.compare, &QCheckBox::clicked, this, [this, r](bool on) {
        const Json* article = product(static_cast<std::size_t>(r->index));
        if (article) setCompared(textOr(jsonAt(*article, "id")), on);
    });
    connect(row.favorite, &QToolButton::clicked, this, [this, r] {
        const Json* article = product(static_cast<std::size_t>(r->index));
        if (article) toggleFavorite(textOr(jsonAt(*article, "id")));
    });
    connect(row.details, &QPushButton::clicked, this,
            [this, r] { runWorkspaceAction(this, [&] { openDetails(static_cast<std::size_t>(r->index)); }); });
    connect(row.useCapacity, &QPushButton::clicked, this, [this, r] { useBatteryCapacity(static_cast<std::size_t>(r->index)); });
    connect(row.add, &QPushButton::clicked, this, [this, r] { addToPositions(static_cast<std::size_t>(r->index)); });
    // A button does not take ownership of a menu set on it, so the parent given here is what
    // deletes the menu with the button.
    auto* menu = new QMenu(row.more);
    QAction* edit = menu->addAction(QStringLiteral("Bearbeiten"));
    QAction* remove = menu->addAction(QStringLiteral("Löschen"));
    row.more->setMenu(menu);
    connect(edit, &QAction::triggered, this, [this, r] {
        const Json* article = product(static_cast<std::size_t>(r->index));
        if (!article) return;
        // The editor works on a copy, because a catalog reload while it is open would destroy the
        // model that article points into.
        const Json copy = *article;
        runCatalogAction([this, copy] {
            if (!controller_) throw FormatError("Katalog ist nicht geöffnet.");
            openProductEditor(this, *controller_, copy, dialogRunner_);
        });
    });
    connect(remove, &QAction::triggered, this, [this, r] { deleteProduct(static_cast<std::size_t>(r->index)); });
}

// A row may still show another product, so each control is set for both cases, ticked or not, star
// or no star. Whatever is added here must also be reset here.
void ProductCatalogScreen::bindRow(CatalogProductRow& row, std::size_t index) {
    const Json* article = product(index);
    if (!article) return;
    const std::string id = textOr(jsonAt(*article, "id"));
    const QString name = qs(textOr(jsonAt(*article, "name")));
    const bool compared = std::find(comparison_.begin(), comparison_.end(), id) != comparison_.end();
    row.compare->setChecked(compared);
    row.compare->setAccessibleName(name + QStringLiteral(" vergleichen"));
    row.title->setText(name);
    row.summary->setText(qs(describeCatalogProduct(*article)));
    const bool favorite = favorites_.count(id) > 0;
    row.favorite->setText(favorite ? QStringLiteral("★") : QStringLiteral("☆"));
    row.favorite->setToolTip(favorite ? QStringLiteral("Aus Favoriten entfernen") : QStringLiteral("Als Favorit merken"));
    row.favorite->setAccessibleName(row.favorite->toolTip());
    // Offered when the article has a numeric usable capacity, the value that useBatteryCapacity()
    // copies into the project.
    row.useCapacity->setVisible(jsonAt(jsonAt(*article, "batterySpec"), "usableKwh").is_number());
}

void ProductCatalogScreen::followStoredPositions() {
    // The project's positions changed under the screen ("Rückgängig", a
    // restored project, another page): the screen takes them, so that the
    // next addition does not store what was undone again. A refused save
    // leaves the project as it was, and the screen keeps its entry.
    ProjectPositions stored = openProjectPositions(model_.project(), catalogBasis());
    // Compares the project with the last look at it, not with positions_. After an undo the
    // project differs and its positions win. After a refused save it is unchanged, so the entry in
    // positions_ survives.
    if (stored.priceBasis == storedPositions_.priceBasis && jsonEquals(stored.items, storedPositions_.items)) return;
    // Copy first, then move; the other order would fill positions_ from an emptied object.
    positions_ = stored;
    storedPositions_ = std::move(stored);
}

void ProductCatalogScreen::refreshPositions() {
    const bool hasDraft = isPresent(model_.project(), "catalogDraft");
    positionsTitle_->setText(QStringLiteral("Positionen für dieses Projekt · ") + qs(priceBasisLabel(positions_.priceBasis)));
    draftHint_->setVisible(hasDraft);
    noPositions_->setVisible(positions_.items.empty());
    // The row texts, one per line, stand for what the rows look like. While they and the number of
    // rows stay the same, the existing widgets are kept and just configured, so a field being
    // edited is not destroyed under the cursor.
    std::string shape;
    for (const Json& position : positions_.items) shape += positionRowText(position) + '\n';
    // The count also catches the case where the shape was cleared and the new project has no
    // positions: both texts are empty, yet old rows remain.
    if (shape != positionsShape_ || quantityFields_.size() != positions_.items.size()) {
        positionsShape_ = shape;
        rebuildPositionRows();
    }
    for (std::size_t k = 0; k < quantityFields_.size(); ++k) {
        quantityFields_[k]->configure(quantityConfig(positions_.items[k], k));
    }
    savePackage_->setEnabled(!positions_.items.empty());
    // Depends on the draft stored in the project, not on the rows shown: positions without a draft
    // leave nothing to adopt.
    apply_->setEnabled(hasDraft);
}

void ProductCatalogScreen::rebuildPositionRows() {
    ++positionBuilds_;
    // Takes out the old rows. They are hidden at once but deleted later, because the rebuild can
    // start from the remove button or quantity field of such a row, whose signal is still being
    // handled. Deleting the item frees the layout entry, not the widget.
    while (QLayoutItem* item = positionRows_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    quantityFields_.clear();
    for (std::size_t k = 0; k < positions_.items.size(); ++k) {
        PositionRow row = buildPositionRow(positions_.items[k], k, positionRows_->parentWidget());
        // The captured k stays right because removing a position changes the number of rows and
        // forces a rebuild: after row 0 of three is removed, the former row 1 is built anew as 0.
        row.quantity->onChanged = [this, k](const Json& value) { setPositionQuantity(k, value); };
        // Invalid input is passed on as null, which setPositionQuantity() turns into a missing
        // quantity.
        row.quantity->onInvalid = [this, k] { setPositionQuantity(k, Json()); };
        connect(row.remove, &QToolButton::clicked, this, [this, k] { removePosition(k); });
        quantityFields_.push_back(row.quantity);
        positionRows_->addWidget(row.widget);
    }
}

// ---- actions ------------------------------------------------------------------

void ProductCatalogScreen::toggleFavorite(const std::string& id) {
    runCatalogAction([&] {
        // erase() returns how many entries it removed: 1 means the product was a favourite and is
        // none now, 0 means it has to be added.
        if (!favorites_.erase(id)) favorites_.insert(id);
        refreshCatalog();
        Json list = Json::array();
        for (const std::string& entry : favorites_) list.push_back(entry);  // a std::set is sorted
        writeSetting(requireStore(model_), kFavoritesSetting, writeJson(list));
    });
}

void ProductCatalogScreen::setCompared(const std::string& id, bool on) {
    const auto found = std::find(comparison_.begin(), comparison_.end(), id);
    if (on && found == comparison_.end()) {
        // A fourth product is refused and the three already chosen stay.
        if (comparison_.size() >= 3) {
            showErrorSnackBar(this, FormatError("Bis zu drei Produkte gleichzeitig vergleichen."));
        } else {
            comparison_.push_back(id);
        }
    } else if (!on && found != comparison_.end()) {
        comparison_.erase(found);
    }
    // Also needed after a refusal: binding the rows again takes back the tick that the click has
    // already set in the checkbox.
    refreshCatalog();
}

void ProductCatalogScreen::saveDraft() {
    Json& project = model_.editableProject();
    // The draft is written into a copy first, so the project stays untouched if writing throws and
    // the two can be compared.
    Json changed = project;
    writeCatalogDraft(changed, positions_);
    // Without a real difference the project is not marked as changed, for instance when a quantity
    // is entered again with the same value.
    if (canonicalJson(jsonAt(changed, "catalogDraft")) == canonicalJson(jsonAt(project, "catalogDraft"))) return;
    // The scope lasts to the end of the method, so it also covers markProjectChanged().
    const EditTargetScope target({"catalogDraft"});
    // Copies back just the catalogDraft entry, or removes it when the written copy has none.
    if (changed.contains("catalogDraft")) {
        project["catalogDraft"] = changed["catalogDraft"];
    } else {
        project.erase("catalogDraft");
    }
    model_.markProjectChanged(false);
}

void ProductCatalogScreen::addToPositions(std::size_t index) {
    runCatalogAction([&] {
        const Json* article = product(index);
        if (!article) return;
        // Changes the working copy in memory; saveDraft() then brings it into the project, and the
        // refresh after the action redraws the rows.
        addProductToPositions(positions_, *article, catalogBasis());
        saveDraft();
    });
}

void ProductCatalogScreen::removePosition(std::size_t index) {
    runCatalogAction([&] {
        // The index comes from a row widget and is checked against the current positions before
        // erasing.
        if (index >= positions_.items.size()) return;
        positions_.items.erase(positions_.items.begin() + static_cast<std::ptrdiff_t>(index));
        saveDraft();
    });
}

void ProductCatalogScreen::setPositionQuantity(std::size_t index, const Json& quantity) {
    runCatalogAction([&] {
        if (index >= positions_.items.size()) return;
        Json& position = positions_.items[index];
        // A number replaces the quantity; anything else, such as the null for invalid input,
        // removes the entry but keeps the position in the list.
        if (quantity.is_number()) {
            position["quantity"] = quantity;
        } else {
            position.erase("quantity");
        }
        saveDraft();
    });
}

void ProductCatalogScreen::useBatteryCapacity(std::size_t index) {
    std::string message;
    const auto use = [&] {
        const Json* article = product(index);
        if (!article) return;
        // Runs before the first field is set, so an article that fails the check leaves the
        // project as it was.
        validateCatalogArticle(*article);
        const Json& battery = jsonAt(*article, "batterySpec");
        const Json usable = jsonAt(battery, "usableKwh");
        // Capacity and power before the tick: every step leaves a document
        // the validation accepts. Without a power in the article the
        // planned one stays, and the form marks it while it is missing.
        model_.setProjectField("battery.usableKwh", usable);
        if (const Json power = sharedStoragePowerKw(battery); !power.is_null()) {
            model_.setProjectField("battery.powerKw", power);
        }
        model_.setProjectField("battery.enabled", true);
        message = formatGermanNumber(usable, 2) +
                  " kWh übernommen. Lade-/Entladeleistung und Kompatibilität für die gewählte Kombination prüfen.";
    };
    // A planned power the article's limits replace is named, with "Rückgängig".
    const auto said = [&message](const Json& before, const Json& after) {
        const Json& was = jsonAt(jsonAt(before, "battery"), "powerKw");
        const Json& now = jsonAt(jsonAt(after, "battery"), "powerKw");
        if (readNumber(was, 0) <= 0 || !now.is_number() || readNumber(was) == readNumber(now)) return message;
        return message + " Lade-/Entladeleistung " + figureWithUnit(was, Figure::PowerKw) + " → " +
               figureWithUnit(now, Figure::PowerKw) + ".";
    };
    ModelFormHost host(model_);
    runCatalogAction([&] {
        const std::int64_t revision = model_.editRevision();
        std::exception_ptr refused;
        // An exception from the edit is kept and thrown again after runSaidEdit() has returned, so
        // that call ends normally and the error still reaches runCatalogAction().
        runSaidEdit(
            host, this,
            [&] {
                try {
                    use();
                } catch (...) {
                    refused = std::current_exception();
                }
            },
            said);
        if (refused) std::rethrow_exception(refused);
        // Values already planned: nothing to take back, the sentence alone.
        if (!message.empty() && model_.editRevision() == revision) showSnackBar(this, qs(message));
    });
}

void ProductCatalogScreen::deleteProduct(std::size_t index) {
    runCatalogAction([&] {
        const Json* article = product(index);
        if (!article) return;
        // Id and name are copied, because the reload below replaces the model that article points
        // into.
        const std::string id = textOr(jsonAt(*article, "id"));
        const std::string name = textOr(jsonAt(*article, "name"));
        if (!host_->confirmLoss("Produkt " + name + " aus dem Katalog löschen?")) return;
        // Checked before deleting, so the store does not lose an article that the loaded catalog
        // could then not drop.
        if (!controller_) throw FormatError("Katalog ist nicht geöffnet.");
        deleteCatalogArticle(requireStore(model_), id);
        // Otherwise the comparison bar would go on counting a product that no longer exists.
        std::erase(comparison_, id);
        reloadCatalogSnapshot(*controller_);
    });
}

void ProductCatalogScreen::openDetails(std::size_t index) {
    const Json* article = product(index);
    if (!article) return;
    // The source checks are read from the file at each opening; null stands for a file that could
    // not be used.
    ProductDetailsDialog dialog(*article, readSourceHealth(), this);
    runDialog(dialog);
}

void ProductCatalogScreen::openComparison() {
    Json articles = Json::array();
    // Walks the catalog rather than comparison_, so the products appear in catalog order whatever
    // the order of ticking, and ids the catalog does not contain drop out.
    for (const Json& article : searchModel().products()) {
        const std::string id = textOr(jsonAt(article, "id"));
        if (std::find(comparison_.begin(), comparison_.end(), id) != comparison_.end()) articles.push_back(article);
    }
    ProductComparisonDialog dialog(articles, catalogBasis(), this);
    runDialog(dialog);
}

void ProductCatalogScreen::choosePriceBasis(const std::string& basis) {
    // Ignores values that refresh() puts into the combo box, and a choice that matches the current
    // basis, which would cost a write and a reload for nothing.
    if (refreshing_ || basis == catalogBasis()) return;
    runCatalogAction([&] {
        // Written before the reload, because catalogBasis() reads the loaded catalog and not the
        // setting.
        writeSetting(requireStore(model_), "priceBasis", basis);
        reloadCatalog();
    });
}

void ProductCatalogScreen::reloadCatalog() {
    if (!controller_) throw FormatError("Katalog ist nicht geöffnet.");
    reloadCatalogSnapshot(*controller_);
}

void ProductCatalogScreen::applyPositions() {
    // The dialog inside adopt runs its own event loop, in which this page can be closed; the
    // guarded pointer then turns null.
    QPointer<ProductCatalogScreen> self(this);
    const auto adopt = [&] {
        // Taken before the dialog opens, so that the comparison afterwards covers the whole time
        // it was open.
        const std::int64_t revision = model_.editRevision();
        const std::optional<Json> confirmed =
            confirmIntegratedStorage(this, deepCopyJson(model_.project()), positions_.items, dialogRunner_);
        // Without a result the project stays as it is. The check of self has to come before
        // members are used again, as the next lines do.
        if (!confirmed || !self) return;
        if (model_.projectId() != openedProjectId_) throw FormatError("Projekt gewechselt. Produktentwurf erneut öffnen.");
        // The dialog may stay open long: an edit made meanwhile must not be
        // overwritten by the copy taken before it.
        if (model_.editRevision() != revision) throw FormatError(kProjectChangedChooseAgain);
        const Json adopted = applyCatalogDraftToProject(*confirmed, positions_.items, positions_.priceBasis);
        model_.replaceCurrentProject(adopted, openedProjectId_);
    };
    // The storage the offer switches and the costs it leaves at 0 € are
    // named, and "Rückgängig" puts the project as it was before the adoption.
    ModelFormHost host(model_);
    runCatalogAction([&] {
        // Holds an error from the adoption until runSaidEdit() has returned; it is then thrown
        // again for runCatalogAction().
        std::exception_ptr refused;
        runSaidEdit(
            host, this,
            [&] {
                try {
                    adopt();
                } catch (...) {
                    refused = std::current_exception();
                }
            },
            [](const Json& before, const Json& after) { return catalogAdoptionNotice(before, after); });
        if (refused) std::rethrow_exception(refused);
    });
}

void ProductCatalogScreen::savePositionsAsPackage() {
    runCatalogAction([&] {
        PackageNameDialog dialog(this);
        const Json items = positions_.items;
        // Builds a package on trial with the typed name and discards it; an exception from that is
        // how a name or a set of items is refused. The id "check" serves the trial alone, saving
        // uses a new one.
        dialog.setCheck([&items](const std::string& name) { buildOwnPackage("check", name, items); });
        if (runDialog(dialog) != QDialog::Accepted) return;
        saveOwnPackage(requireStore(model_), newShortId(), dialog.name().toStdString(), positions_.items);
    });
}

void ProductCatalogScreen::addPackage() {
    QPointer<ProductCatalogScreen> self(this);
    runCatalogAction([&] {
        // Read before the dialog opens, so an unreadable package file ends the action here.
        const Json readyMade = readPackageList(
            readTextFile(std::filesystem::path(assetsDirectory()) / "system_packages.json"), "Systempakete");
        const ProjectStore& store = requireStore(model_);
        SystemPackagesDialog::Source source;
        // A function rather than a list, so the dialog can load the own packages again after one
        // was deleted.
        source.ownPackages = [&store] { return loadOwnPackages(store); };
        source.readyMade = readyMade;
        source.catalog = model_.catalog();
        source.deletePackage = [this, &store](const std::string& id) {
            // Set to true as the last step, so a declined question or a failed deletion reports
            // false and the dialog can keep the package.
            bool deleted = false;
            runWorkspaceAction(this, [&] {
                if (!host_->confirmLoss("Eigenes Paket löschen?")) return;
                deleteOwnPackage(store, id);
                deleted = true;
            });
            return deleted;
        };
        SystemPackagesDialog dialog(std::move(source), this);
        // Tests the page after the dialog has closed, since it may have gone meanwhile; positions_
        // must not be touched then.
        if (runDialog(dialog) != QDialog::Accepted || !self) return;
        // Appends to the existing positions instead of replacing them, and saveDraft() stores the
        // combined list.
        appendPackagePositions(positions_, dialog.chosen(), catalogBasis());
        saveDraft();
    });
}

}  // namespace vantero
