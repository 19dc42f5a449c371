/*
 * Shows the report page, where the planner picks a report version and saves PDFs, the planning
 * package or a CRM handover. A button starts its work through runWorkspaceAction; the exports get
 * a PageExportHost, which gives them the model's data and reports their progress back to the page.
 * Their end runs through exportDone(), which can lead the planner to a missing input. refresh()
 * derives the state of the widgets from the model and the two flags for short report and running
 * export. These flags come from the WorkspaceScreen when the page stands in one, otherwise from
 * the page's own fields.
 */
#include "shell/report_page.hpp"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalog/datasheet_preparation.hpp"
#include "catalog/ui/product_datasheets_panel.hpp"
#include "document/format_error.hpp"
#include "document/planning_workflow.hpp"
#include "document/ui/planning_checks_panel.hpp"
#include "document/project_document.hpp"
#include "exports/export_runner.hpp"
#include "exports/report_export.hpp"
#include "handover/ui/crm_handover_screen.hpp"
#include "results/ui/report_version_chooser.hpp"
#include "shell/catalog_draft_adoption.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "shell/qt_main_thread.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/electrical_revalidation.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// The report page and the workspace behind the export.
class PageExportHost final : public ReportExportHost {
public:
    // The page is held weakly because an export may outlast it, but the model is held by reference
    // and must outlive the host. Without a controller the host makes its own dispatcher with the
    // page as receiver, so work posted after the page is gone is dropped.
    PageExportHost(ReportPage* page, WorkspaceModel& model) : page_(page), model_(model) {
        WorkspaceController* controller = model.workspaceController();
        dispatcher_ = controller ? controller->dispatcher()
                                 : std::shared_ptr<MainThreadDispatcher>(std::make_shared<QtMainThreadDispatcher>(page));
    }
    bool pageShown() const override { return !page_.isNull(); }
    // Passes through the page's setter, which also refreshes the page and so locks or frees its
    // buttons.
    void setBusy(bool busy) override {
        if (page_) page_->setExportingReport(busy);
    }
    const Json* lastResult() const override { return model_.lastResult(); }
    const Json& project() const override { return model_.project(); }
    const Json& referenceData() const override { return model_.referenceData(); }
    const Json& catalog() const override { return model_.catalog(); }
    Json companyProfile() const override { return model_.currentCompanyProfile(); }
    std::int64_t editRevision() const override { return model_.editRevision(); }
    // Without a controller the revision stays at 0, so comparing two readings shows no change.
    std::int64_t companyRevision() const override {
        const WorkspaceController* controller = model_.workspaceController();
        return controller ? controller->companyRevision() : 0;
    }
    // Gives false without starting the adoption when the page is gone, since the adoption is run
    // on the page.
    bool adoptCatalogDraftCosts() override { return page_ && vantero::adoptCatalogDraftCosts(page_, model_); }
    void recalculateProject(Done done) override { model_.recalculateProject(std::move(done)); }
    void prepareDatasheets(Done done) override {
        WorkspaceController* controller = model_.workspaceController();
        // With no controller there is nothing to prepare; done still has to be called, without an
        // error, so that the waiting export can go on.
        if (controller == nullptr) return done(nullptr);
        prepareProductDatasheets(*controller, std::move(done));
    }
    // Refuses the export by throwing. The document check comes first, so missing inputs are
    // reported ahead of a missing calculation. Without a controller the check is left out and the
    // result alone decides.
    void requireCalculatedProject() override {
        if (WorkspaceController* controller = model_.workspaceController())
            controller->documents().validateProjectDocument(model_.project(), true, controller->catalog());
        if (!model_.lastResult()) throw FormatError(kReportNeedsCalculation);
    }
    void revalidateElectricalSelection() override {
        // The free function needs its namespace prefix here, because the member of the same name
        // hides it.
        if (WorkspaceController* controller = model_.workspaceController())
            vantero::revalidateElectricalSelection(*controller);
    }
    std::pair<std::string, std::string> reportFonts() const override { return loadReportFontFiles(); }
    bool saveBytes(const std::string& name, const std::string& bytes, const std::string& mime) override {
        return saveBytesWithDialog(page_, QString::fromStdString(name), bytes, QString::fromStdString(mime));
    }
    std::shared_ptr<MainThreadDispatcher> dispatcher() const override { return dispatcher_; }

private:
    QPointer<ReportPage> page_;
    WorkspaceModel& model_;
    std::shared_ptr<MainThreadDispatcher> dispatcher_;
};

QPushButton* pageButton(AppIcon icon, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(appIcon(icon), buttonText(text), parent);
    button->setMinimumHeight(34);
    return button;
}

}  // namespace

// Builds the widgets once and leaves texts and states that depend on the project to refresh().
ReportPage::ReportPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    setObjectName(QStringLiteral("reportPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    companyName_ = new QLabel(header);
    companyName_->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    headerRow->addWidget(companyName_, 1);

    auto* intro = new QLabel(QStringLiteral("Ein kurzer Überblick für das Kundengespräch oder die ausführlichen "
                                            "Planungsunterlagen: Wählen Sie die passende Fassung. Installationsbericht "
                                            "und Original-Datenblätter bleiben zusätzlich verfügbar."),
                             this);
    intro->setWordWrap(true);
    // The choice takes a round trip: setShortReport() stores it, and refresh() then writes the
    // stored value back into the chooser.
    chooser_ = new ReportVersionChooser(true, true, [this](bool chosen) { setShortReport(chosen); }, this);
    check_ = pageButton(AppIcon::SectionCheck, QStringLiteral("Planungsprüfung vor dem Bericht öffnen"), this);
    connect(check_, &QPushButton::clicked, this, [this] {
        if (openSection_) openSection_(kPlanningCheckSection);
    });
    customer_ = pageButton(AppIcon::SectionReport, QStringLiteral("Kundenbericht als PDF speichern"), this);
    customer_->setProperty("primary", true);
    connect(customer_, &QPushButton::clicked, this, [this] { exportReport(false); });
    installation_ =
        pageButton(AppIcon::SectionElectrical, QStringLiteral("Installationsbericht als PDF speichern"), this);
    connect(installation_, &QPushButton::clicked, this, [this] { exportReport(true); });
    // Starts without a text because refresh() picks the label from the current state.
    package_ = pageButton(AppIcon::Save, QString(), this);
    connect(package_, &QPushButton::clicked, this, [this] {
        runWorkspaceAction(this, [this] {
            // Takes neither the short-report choice nor the installation flag, unlike the two PDF
            // buttons, which go through exportReport().
            exportPlanningPackage(std::make_shared<PageExportHost>(this, model_), exportDone());
        });
    });
    datasheets_ = new ProductDatasheetsPanel(model_, false, [this] { refresh(); }, this);
    crm_ = pageButton(AppIcon::CloudDownload, QStringLiteral("Unterlagen ans HAVIK-CRM übergeben"), this);
    connect(crm_, &QPushButton::clicked, this,
            [this] { runWorkspaceAction(this, [this] {
                WorkspaceController* controller = model_.workspaceController();
                // Thrown inside the action, so the runner deals with it rather than the click
                // handler.
                if (controller == nullptr) throw std::logic_error("no workspace controller");
                showCrmHandover(this, *controller, true);
            }); });
    calculateHint_ = buildHintBox(QStringLiteral("Die aktuellen Eingaben werden vor dem PDF-Export automatisch "
                                                 "berechnet. Offene Angaben werden dabei geprüft."),
                                  this);
    calculateHint_->setObjectName(QStringLiteral("reportCalculateHint"));
    QFrame* companyHint = buildHintBox(QStringLiteral("Neue Berichte verwenden Ihre gespeicherten "
                                                      "Firmeneinstellungen. Bereits gespeicherte PDF-Dateien bleiben "
                                                      "unverändert."),
                                       this);
    layout->addWidget(buildSectionCard(QStringLiteral("Kundenbericht"),
                                       {header, intro, chooser_, check_, customer_, installation_, package_,
                                        datasheets_, crm_, calculateHint_, companyHint},
                                       this));
    // Has to come last, because refresh() uses the labels, buttons and panels created above
    // without checking them for null.
    refresh();
}

// Catches up with changes made while the page was hidden. The page may also have been placed in
// its workspace window since it was built, and from then on the flags come from that screen.
void ReportPage::showEvent(QShowEvent* event) {
    WorkspacePage::showEvent(event);
    refresh();
}

// Looks at the top-level window, so the result is null while the page stands alone or in another
// kind of window. Callers have to handle that.
WorkspaceScreen* ReportPage::screen() const { return qobject_cast<WorkspaceScreen*>(window()); }

// The screen's value wins over the page's own. If the page holds false and the screen true, the
// short report is used.
bool ReportPage::shortReport() const {
    const WorkspaceScreen* s = screen();
    return s ? s->shortReport() : shortReport_;
}

bool ReportPage::exportingReport() const {
    const WorkspaceScreen* s = screen();
    return s ? s->exportingReport() : exporting_;
}

// Writes both copies, so the page still has the choice when there is no workspace screen.
// refresh() follows the writes because it reads the value back through shortReport().
void ReportPage::setShortReport(bool shortReport) {
    shortReport_ = shortReport;
    if (WorkspaceScreen* s = screen()) s->setShortReport(shortReport);
    refresh();
}

// Stores the flag in both places like setShortReport(); the refresh afterwards locks the export
// buttons, or frees them again.
void ReportPage::setExportingReport(bool exporting) {
    exporting_ = exporting;
    if (WorkspaceScreen* s = screen()) s->setExportingReport(exporting);
    refresh();
}

// The report version is read when the action runs, not when the button was built, so the latest
// choice counts.
void ReportPage::exportReport(bool installation) {
    runWorkspaceAction(this, [this, installation] {
        exportReportPdf(std::make_shared<PageExportHost>(this, model_), shortReport(), installation,
                        exportDone());
    });
}

// Wraps the usual completion of an export. Success, a closed page and errors that name no missing
// input go to that completion unchanged. An error that does name one appears as a snack bar with a
// button leading to the input.
std::function<void(std::exception_ptr)> ReportPage::exportDone() {
    auto done = exportActionDone(this, openSection_);
    return [page = QPointer<ReportPage>(this), done](std::exception_ptr error) {
        if (!page || !error) return done(error);
        try {
            // The strict check refuses with the missing inputs joined, or
            // with the sentence of a section rule among them; the first one
            // it names is where the planner goes to mend it.
            const std::vector<std::string> missing = missingPlanningInputs(page->model_.project());
            const QString text = errorSnackBarText(error);
            // The order of the missing list decides, not the order in the message. With the list
            // A, B and a message reading "B, A", the search stops at A.
            const auto named = std::find_if(missing.begin(), missing.end(), [&text](const std::string& item) {
                return text.contains(QString::fromStdString(item));
            });
            // The error has another cause, so there is no input to jump to and the usual
            // completion shows it.
            if (named == missing.end()) return done(error);
            // Takes the place of done(error), which is not called on this path.
            showSnackBarWithAction(page, text, QStringLiteral("Öffnen"),
                                   [page, open = page->openSection_, first = *named] {
                                       // The click can come much later, so the page is checked
                                       // again and the project is read afresh. The item is
                                       // captured as a copy because the missing list is gone by
                                       // then.
                                       if (page) jumpToMissingInput(page, open, page->model_.project(), first);
                                   });
        } catch (...) {
            // If the search for the input fails itself, the planner still gets the original export
            // error instead of the new one.
            done(error);
        }
    };
}

// Can be run repeatedly: it changes the existing widgets in place and replaces just the logo when
// needed.
void ReportPage::refresh() {
    const Json profile = model_.currentCompanyProfile();
    const Json& name = jsonAt(profile, "name");
    companyName_->setText(name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString());
    const Json& logo = jsonAt(profile, "logo");
    const std::string logoText = logo.is_string() ? logo.get<std::string>() : std::string();
    // The logo preview is built on the first run and again when its text differs from the one
    // shown. Other refreshes, such as those on showing the page, keep the existing widget.
    if (!logo_ || logoText != shownLogo_) {
        // On the first run this is null, which delete accepts. Later, deleting the old preview
        // also takes it out of the header row before the new one goes in.
        delete logo_;
        logo_ = buildCompanyLogoPreview(Json(logoText), companyName_->parentWidget());
        // Position 0 puts the logo to the left of the company name. The cast relies on the
        // constructor having given the header a QHBoxLayout.
        static_cast<QHBoxLayout*>(companyName_->parentWidget()->layout())->insertWidget(0, logo_);
        shownLogo_ = logoText;
    }

    const bool calculating = model_.calculating();
    const bool exporting = exportingReport();
    const bool result = model_.hasResult();
    const bool choosable = !exporting && !calculating;
    // Without a result the report is the standard one, payments included.
    const Json* calculated = model_.lastResult();
    chooser_->setDetailedContents(calculated ? detailedReportContentsOf(*calculated)
                                             : DetailedReportContents::PaymentPlan);
    chooser_->setState(shortReport(), choosable);
    chooser_->setEnabled(choosable);
    // A missing result does not lock the PDF buttons, because the export calculates the project
    // first, as the hint on the page says.
    customer_->setEnabled(!calculating && !exporting);
    installation_->setEnabled(!calculating && !exporting);
    // The first state that applies gives the label: a running export, then a running calculation,
    // then a missing result. During an export that is also calculating, the label speaks of the
    // export.
    QString packageLabel;
    if (exporting)
        packageLabel = QStringLiteral("Planungsunterlagen werden erstellt …");
    else if (calculating)
        packageLabel = QStringLiteral("Projekt wird berechnet …");
    else if (!result)
        packageLabel = QStringLiteral("Berechnen und Planung mit Datenblättern speichern");
    else
        packageLabel = QStringLiteral("Planung mit Datenblättern speichern");
    package_->setText(buttonText(packageLabel));
    package_->setEnabled(!exporting && !calculating);
    datasheets_->setExporting(exporting);
    const Json& crm = jsonAt(model_.project(), "crm");
    // The handover is offered for projects that carry a "crm" entry; for others the button is
    // hidden.
    crm_->setVisible(!crm.is_null());
    // Unlike the PDF buttons, the handover needs a result that already exists.
    crm_->setEnabled(result && !exporting);
    calculateHint_->setVisible(!result);
}

}  // namespace vantero
