#pragma once
// The page of the workspace section "Varianten": the storage size finder,
// the variants of the open project's group (copy, rename, switch, select)
// and the comparison of two to four of them with its PDF and the hand-over
// of every compared variant to the quoting tool.
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "results/variant_group_cache.hpp"
#include "shell/catalog_draft_adoption.hpp"
#include "shell/workspace_page.hpp"

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace vantero {

class WorkspaceController;
class WorkspaceModel;
class ModelFormHost;

inline constexpr const char* kComparisonChangedMeanwhile = "Planungsstand inzwischen geändert. Vergleich erneut berechnen.";

class VariantComparisonPage final : public WorkspacePage {
    Q_OBJECT
public:
    VariantComparisonPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    ~VariantComparisonPage() override;
    // Brings selection, entries, buttons and the comparison card up to date;
    // lists the group from the store only when the store changed. Never throws.
    void refresh() override;

    // The actions of the page's buttons.
    void createVariantWithDialog(bool rename);
    void confirmOpenDraftsThenCompare();
    void openVariantForEditing(const std::string& id);
    void exportVariantComparisonPdf();
    void exportForQuotara();
    void findStorageSize();
    // A click on an entry's check box.
    void toggleVariant(const std::string& id, bool ticked);

    // Tests answer the page's dialogs (naming, product draft) through this.
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }

    const std::vector<std::string>& selection() const { return selection_; }
    bool exporting() const { return exporting_; }
    QPushButton* storageButton() const { return storage_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* renameButton() const { return rename_; }
    QPushButton* compareButton() const { return compare_; }
    QProgressBar* progressBar() const { return progress_; }
    QCheckBox* entryCheckBox(const std::string& id) const;
    QLabel* entryTitle(const std::string& id) const;
    QLabel* entrySubtitle(const std::string& id) const;
    QPushButton* entryEditButton(const std::string& id) const;
    int entryCount() const { return static_cast<int>(entries_.size()); }
    // Null while the controller holds no comparison rows.
    QFrame* comparisonCard() const { return comparisonCard_; }
    QTableWidget* comparisonTable() const { return table_; }
    QFrame* assumptionsHint() const { return assumptions_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* quotaraButton() const { return quotara_; }
    // How often the store was read for the group list.
    int groupLoads() const { return groups_.loads(); }

private:
    struct EntryWidgets {
        QCheckBox* box = nullptr;
        QLabel* title = nullptr;
        QLabel* subtitle = nullptr;
        QPushButton* edit = nullptr;
    };

    void build();
    void refreshNow();
    void rebuildEntries(const std::vector<GroupVariant>& group, const std::string& signature);
    void rebuildComparisonCard();
    void dropComparisonRows();
    WorkspaceController* controller() const;

    WorkspaceModel& model_;
    OpenSection openSection_;
    // Names the layout by the project's kind.
    QLabel* variantHint_ = nullptr;
    DialogRunner runner_;
    std::unique_ptr<ModelFormHost> host_;
    VariantGroupCache groups_;

    // Page state of one variant group.
    std::optional<std::string> groupKey_;
    std::vector<std::string> selection_;
    bool exporting_ = false;

    QVBoxLayout* layout_ = nullptr;
    QPushButton* storage_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* compare_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* entryList_ = nullptr;
    QVBoxLayout* entryLayout_ = nullptr;
    std::string entrySignature_;
    std::map<std::string, EntryWidgets> entries_;

    QFrame* comparisonCard_ = nullptr;
    std::shared_ptr<const Json> shownRows_;
    QTableWidget* table_ = nullptr;
    QFrame* assumptions_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* quotara_ = nullptr;
};

}  // namespace vantero
