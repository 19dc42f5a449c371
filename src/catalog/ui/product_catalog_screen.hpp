/*
 * Declares the catalog page of a project: public actions, accessors, and the state and widget
 * pointers behind them. The page holds its own copy of the positions beside the copy it last read
 * from the project. The actions on a single product name it by index, except for favourites and
 * comparison, which go by id. Rows, filters and the search model refer back to that same state, so
 * a change to the catalog touches all of them.
 */
#pragma once
// The page of the workspace section "Produkte & Preise": the company's
// catalog with its tools, filters, search, favourites, comparison and
// details beside the project's positions (the product draft). Refreshed in
// place: the list binds rows lazily, the search field keeps its text, and
// the positions card is rebuilt only when its rows change. The view state
// of each project lives in the controller until the program ends.
#include <QPointer>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog_positions.hpp"
#include "catalog/catalog_search.hpp"
#include "document/json.hpp"
#include "shell/catalog_draft_adoption.hpp"
#include "shell/workspace_page.hpp"
#include "workspace/background_job.hpp"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantero {

// These types appear below only as pointers, references or the argument of a shared_ptr, so a
// forward declaration is enough and their headers stay out of this one.
class CatalogProductList;
class CatalogProductRow;
class CollapsibleGroup;
class GermanNumberField;
class HintBox;
class LabelledCombo;
class ScreenCatalogActionHost;
class WorkspaceController;
class WorkspaceModel;

class ProductCatalogScreen final : public WorkspacePage {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 1050;

    ProductCatalogScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    ~ProductCatalogScreen() override;
    // Never throws.
    void refresh() override;

    // Tests answer every dialog of the screen in place of a user.
    void setDialogRunner(DialogRunner runner);

    // --- the actions (each through the guarded runner)
    void toggleFavorite(const std::string& id);
    // Takes the wanted state instead of flipping it, unlike toggleFavorite().
    void setCompared(const std::string& id, bool on);
    // An index stops naming the same product once the catalog list changes, while an id does not.
    // Do not keep an index across a reload.
    void addToPositions(std::size_t product);
    void useBatteryCapacity(std::size_t product);
    void deleteProduct(std::size_t product);
    void openDetails(std::size_t product);
    void openComparison();
    void applyPositions();
    void savePositionsAsPackage();
    void addPackage();
    void removePosition(std::size_t index);
    // The quantity travels as Json, so it can carry null as well as a number.
    void setPositionQuantity(std::size_t index, const Json& quantity);
    void choosePriceBasis(const std::string& basis);

    // --- for tests and benchmarks
    bool twoColumns() const { return twoColumns_; }
    // The accessors hand out the page's own pointers without giving up ownership. Those that start
    // as null below stay null until the widget is made.
    QLineEdit* searchField() const { return search_; }
    LabelledCombo* manufacturerChoice() const { return manufacturer_; }
    LabelledCombo* categoryChoice() const { return category_; }
    LabelledCombo* priceBasisChoice() const { return priceBasis_; }
    QPushButton* favoritesChip() const { return favoritesChip_; }
    QPushButton* balconyChip() const { return balconyChip_; }
    QLabel* countLine() const { return count_; }
    HintBox* emptyHint() const { return emptyHint_; }
    QPushButton* loadStockButton() const { return loadStock_; }
    HintBox* noMatchHint() const { return noMatch_; }
    QPushButton* compareButton() const { return compare_; }
    QPushButton* clearComparisonButton() const { return clearComparison_; }
    CatalogProductList* productList() const { return list_; }
    QWidget* positionsCard() const { return positionsCard_; }
    QLabel* positionsTitle() const { return positionsTitle_; }
    HintBox* draftHint() const { return draftHint_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* savePackageButton() const { return savePackage_; }
    QPushButton* toolButton(const QString& text) const;
    GermanNumberField* quantityField(std::size_t index) const;
    // The accessors from here to visibleProducts() return the live members. A caller that compares
    // before and after an action has to copy them first.
    const ProjectPositions& positions() const { return positions_; }
    const std::vector<std::string>& comparison() const { return comparison_; }
    const std::set<std::string>& favorites() const { return favorites_; }
    const std::vector<std::size_t>& visibleProducts() const { return visible_; }
    // Not const, unlike the accessors around it, so the call may change the screen.
    const CatalogSearchModel& searchModel();
    int positionRowBuilds() const { return positionBuilds_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void openState();
    void storeViewState();
    void applyWidth(int width);
    void refreshCatalog();
    void refreshManufacturers();
    void followStoredPositions();
    void refreshPositions();
    void rebuildPositionRows();
    void bindRow(CatalogProductRow& row, std::size_t product);
    void setUpRow(CatalogProductRow& row);
    void saveDraft();
    void runCatalogAction(const std::function<void()>& action);
    int runDialog(QDialog& dialog);
    void reloadCatalog();
    // Returns a pointer and not a reference, so a caller has to allow for null.
    const Json* product(std::size_t index);
    std::string catalogBasis() const;

    // Held by reference, so the model has to outlive the page.
    WorkspaceModel& model_;
    OpenSection openSection_;
    WorkspaceController* controller_ = nullptr;
    // Shared ownership: the host can outlive the page while another holder keeps a copy.
    std::shared_ptr<ScreenCatalogActionHost> host_;
    BackgroundJob importJob_;
    DialogRunner dialogRunner_;

    // The state of the open project.
    std::string openedProjectId_;
    std::string openedCompanyId_;
    ProjectPositions positions_;
    // The positions the project held when the screen last read them.
    ProjectPositions storedPositions_;
    std::string searchText_;
    std::string manufacturerFilter_;
    std::string categoryFilter_;
    bool balconyOnly_ = false;
    bool favoritesOnly_ = false;
    // The set holds an id once at most. The comparison below is a vector, which keeps its order
    // but does not itself keep out duplicates.
    std::set<std::string> favorites_;
    std::vector<std::string> comparison_;
    int scrollOffset_ = 0;
    std::unique_ptr<CatalogSearchModel> searchModel_;
    std::uint64_t modelGeneration_ = 0;
    // Not owned. Once the catalog behind it is replaced the address must not be read through.
    const Json* modelCatalog_ = nullptr;
    // Indices, not copies of products, so the list is only as good as the catalog it was made
    // from.
    std::vector<std::size_t> visible_;
    std::vector<std::string> shownManufacturers_;
    // Starts as a lone control character, which differs from a freshly constructed
    // manufacturerFilter_, so the two do not look equal before anything was shown.
    std::string shownManufacturer_ = "\x01";
    bool twoColumns_ = false;
    bool refreshing_ = false;
    int positionBuilds_ = 0;
    std::string positionsShape_;

    QGridLayout* grid_ = nullptr;
    QWidget* catalogCard_ = nullptr;
    QWidget* positionsCard_ = nullptr;
    CollapsibleGroup* manage_ = nullptr;
    LabelledCombo* priceBasis_ = nullptr;
    LabelledCombo* manufacturer_ = nullptr;
    LabelledCombo* category_ = nullptr;
    QPushButton* favoritesChip_ = nullptr;
    QPushButton* balconyChip_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    HintBox* emptyHint_ = nullptr;
    QPushButton* loadStock_ = nullptr;
    HintBox* noMatch_ = nullptr;
    QWidget* comparisonRow_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* clearComparison_ = nullptr;
    CatalogProductList* list_ = nullptr;
    QLabel* positionsTitle_ = nullptr;
    HintBox* draftHint_ = nullptr;
    QLabel* noPositions_ = nullptr;
    QVBoxLayout* positionRows_ = nullptr;
    // Plain pointers that dangle when their rows are deleted, so this list has to be renewed
    // together with the rows.
    std::vector<GermanNumberField*> quantityFields_;
    QPushButton* savePackage_ = nullptr;
    QPushButton* apply_ = nullptr;
    std::vector<QPushButton*> toolButtons_;
};

}  // namespace vantero
