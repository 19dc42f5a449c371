/*
 * Moves a project between the CRM and the local workspace, in the one direction chosen by
 * handOver_. The login view comes first; after the sign-in the screen takes over its client and
 * CRM state and shows either the project list or the document hand-over. Each later action runs
 * through runCrmHandoverAction(), which allows one at a time and collects its error, and requests
 * go through callClient(), which lends the client to a background call and takes it back. The
 * screen cannot be dismissed while busy_ is set, and refresh() derives what is shown from the
 * members.
 */
#include "handover/ui/crm_handover_screen.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "handover/crm_documents.hpp"
#include "handover/crm_project.hpp"
#include "handover/service_login.hpp"
#include "handover/ui/crm_login_view.hpp"
#include "handover/ui/login_fields.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/export_progress_banner.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "workspace/background_job_registry.hpp"
#include "workspace/electrical_revalidation.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Texts that may come from the CRM are never read as markup.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Anything but a number gives a dash. Zero, negative and non-finite sizes become 0, because
// converting a negative or infinite double to an unsigned integer is undefined; fractions are cut
// off, so 1536.7 counts as 1536 bytes.
QString sizeText(const Json& bytes) {
    if (!bytes.is_number()) return QStringLiteral("–");
    const double size = bytes.get<double>();
    return qt(fileSizeText(std::isfinite(size) && size > 0.0 ? static_cast<std::uint64_t>(size) : 0));
}

}  // namespace

// Builds the views of both directions regardless of handOver_, so the other methods can use every
// widget without null checks. Only login_ becomes null later, in afterSignIn().
CrmHandoverScreen::CrmHandoverScreen(WorkspaceController& controller, bool handOver, CrmHandoverOptions options,
                                     QWidget* parent)
    : QDialog(parent), controller_(controller), handOver_(handOver), options_(std::move(options)) {
    setObjectName(QStringLiteral("crmHandoverScreen"));
    setWindowTitle(handOver_ ? QStringLiteral("Unterlagen ans HAVIK-CRM übergeben")
                             : QStringLiteral("Projekt aus HAVIK-CRM übernehmen"));
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setFixedSize(740, 510);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    content_ = new QVBoxLayout(body);
    content_->setSpacing(12);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    content_->addWidget(new ExportProgressBanner(backgroundJobRegistry(), body));

    login_ = new CrmLoginView(controller_, handOver_, options_.transport, body);
    content_->addWidget(login_);
    const QPointer<CrmHandoverScreen> self(this);
    // A running sign-in counts as busy like any other action, so the screen cannot be closed
    // during it either.
    connect(login_, &CrmLoginView::busyChanged, this, [self](bool busy) {
        if (self) self->setBusy(busy);
    });
    connect(login_, &CrmLoginView::signedInChanged, this, [self] {
        if (self) self->afterSignIn();
    });

    takeOver_ = new QWidget(body);
    auto* takeOverColumn = new QVBoxLayout(takeOver_);
    takeOverColumn->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(takeOver_);
    search_->setPlaceholderText(QStringLiteral("Projektmappe oder Kunde suchen"));
    search_->addAction(appIcon(AppIcon::Search), QLineEdit::LeadingPosition);
    takeOverColumn->addWidget(search_);
    takeOverColumn->addWidget(plainLabel(
        QStringLiteral("Übernahme legt ein neues lokales Projekt an. Das bisherige Projekt bleibt gespeichert."),
        takeOver_));
    projects_ = new QListWidget(takeOver_);
    projects_->setIconSize(QSize(22, 22));
    projects_->setMinimumHeight(300);
    takeOverColumn->addWidget(projects_);
    content_->addWidget(takeOver_);
    connect(search_, &QLineEdit::textChanged, this, [self] {
        if (self) self->fillProjectList();
    });
    // The item carries its index in the CRM state's list, which differs from its row as soon as a
    // search hides entries.
    connect(projects_, &QListWidget::itemClicked, this, [self](QListWidgetItem* item) {
        if (!self || !self->crmState_) return;
        const Json& list = jsonAt(*self->crmState_, "projects");
        const auto index = static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong());
        if (index < list.size()) self->takeOverCrmProject(list[index]);
    });

    handOverView_ = new QWidget(body);
    auto* handOverColumn = new QVBoxLayout(handOverView_);
    handOverColumn->setContentsMargins(0, 0, 0, 0);
    handOverColumn->setSpacing(10);
    heading_ = plainLabel(QString(), handOverView_);
    heading_->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 600;"));
    customer_ = plainLabel(QString(), handOverView_);
    handOverColumn->addWidget(heading_);
    handOverColumn->addWidget(customer_);
    handOverColumn->addWidget(plainLabel(
        QStringLiteral("Drei Unterlagen werden der verknüpften Projektmappe zugeordnet. Die Planung liegt als lesbare "
                       "JSON-Daten in einer TXT-Datei vor und kann wieder in Vantero importiert werden."),
        handOverView_));
    prepare_ = new QPushButton(QStringLiteral("Unterlagen vorbereiten"), handOverView_);
    documentRows_ = new QWidget(handOverView_);
    // Installs itself as the layout of documentRows_, where fillDocumentRows() finds it again.
    new QVBoxLayout(documentRows_);
    documentRows_->layout()->setContentsMargins(0, 0, 0, 0);
    upload_ = new QPushButton(appIcon(AppIcon::CloudUpload), QStringLiteral("Jetzt dieser Projektmappe zuordnen"),
                              handOverView_);
    retryNote_ = plainLabel(QStringLiteral("Bei Verbindungsabbruch erneut zuordnen: identische Dateien werden im CRM "
                                           "nicht doppelt abgelegt."),
                            handOverView_);
    // Gives each button a line of its own and puts the document rows between the two, so the user
    // reads top to bottom: prepare, look at the files, assign them.
    for (QPushButton* button : {prepare_, upload_}) {
        auto* row = new QHBoxLayout();
        row->addWidget(button);
        row->addStretch(1);
        handOverColumn->addLayout(row);
        if (button == prepare_) handOverColumn->addWidget(documentRows_);
    }
    handOverColumn->addWidget(retryNote_);
    content_->addWidget(handOverView_);
    connect(prepare_, &QPushButton::clicked, this, [self] {
        if (self) self->prepareCrmDocuments();
    });
    connect(upload_, &QPushButton::clicked, this, [self] {
        if (self) self->uploadPreparedDocuments();
    });

    progress_ = new QProgressBar(body);
    // The empty range gives a moving bar without a percentage, as no step here reports how far it
    // is.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    content_->addWidget(progress_);
    error_ = plainLabel(QString(), body);
    error_->setStyleSheet(QString::fromLatin1(kLoginErrorStyle));
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content_->addWidget(error_);
    success_ = buildHintBox(QString::fromUtf8(kCrmUploaded), body);
    content_->addWidget(success_);
    content_->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    close_ = new QPushButton(QStringLiteral("Schließen"), this);
    // Enter signs in (the login view names its button); after that the
    // hand-over starts with a click.
    setWithoutAcceptingButton(*this);
    buttons->addWidget(close_);
    outer->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, &CrmHandoverScreen::reject);
    // Hides everything that needs a sign-in before the screen is first shown.
    refresh();
}

// The client is in one of two places: lent to call_ while a request runs, or idle in client_. The
// cancel covers the first case, the disconnect the second.
CrmHandoverScreen::~CrmHandoverScreen() {
    call_.cancel();
    if (client_) client_->disconnectJsonClient();
}

// Escape, the window's close button and "Schließen" all arrive here and are ignored while an
// action runs. accept() does not pass through here.
void CrmHandoverScreen::reject() {
    if (!busy_) QDialog::reject();
}

// Runs one action with the busy state around it. The action must see to it that done is called
// exactly when it has ended, with null for success; otherwise the screen stays busy and cannot be
// closed.
void CrmHandoverScreen::runCrmHandoverAction(std::function<void(ActionDone)> action) {
    // A second click during an action is dropped, not queued.
    if (busy_) return;
    errorText_.clear();
    setBusy(true);
    const QPointer<CrmHandoverScreen> self(this);
    // Shared, because done is copied into several callbacks and all copies must see the same flag.
    auto ended = std::make_shared<bool>(false);
    ActionDone done = [self, ended](std::exception_ptr error) {
        // Only the first report counts. If an action reports success and then throws, the catch
        // below calls done again, and that call changes nothing.
        if (*ended) return;
        *ended = true;
        if (!self) return;
        // Set before setBusy(), whose refresh() puts the text on the screen.
        if (error) self->errorText_ = loginErrorText(error);
        self->setBusy(false);
    };
    // Catches what fails before the first background step, such as a missing sign-in, so it is
    // shown like a failed request.
    try {
        action(done);
    } catch (...) {
        done(std::current_exception());
    }
}

// Runs operation in the background and then onResult on its answer. onResult has to call done
// itself when it succeeds; errors from the request or from onResult are passed to done here.
void CrmHandoverScreen::callClient(JsonClientOperation operation, std::function<void(Json)> onResult,
                                   ActionDone done) {
    // Throws when no client is at hand, so callers must be inside runCrmHandoverAction(), which
    // turns the exception into the error text.
    requireCondition(client_ != nullptr, kCrmSignInFirst);
    const QPointer<CrmHandoverScreen> self(this);
    // The client moves into the call and client_ is empty until the outcome arrives; the operation
    // must therefore use the client it is given.
    call_.start(controller_.dispatcher(), std::move(client_), std::move(operation),
                [self, onResult = std::move(onResult), done](JsonClientOutcome outcome) {
                    // onResult is not run once the screen is gone, which is why the callers'
                    // result handlers can capture a plain this.
                    if (!self) return;
                    // Taken back before the error is looked at, so a failed request does not cost
                    // the sign-in and the action can be repeated. onResult may use client_ again
                    // from here on.
                    self->client_ = std::move(outcome.client);
                    if (outcome.error) return done(outcome.error);
                    try {
                        onResult(std::move(outcome.result));
                    } catch (...) {
                        done(std::current_exception());
                    }
                });
}

void CrmHandoverScreen::takeOverCrmProject(const Json& entry) {
    // Copied, because entry refers into the CRM state while the request runs later in the
    // background.
    const Json id = jsonAt(entry, "id");
    runCrmHandoverAction([this, id](ActionDone done) {
        // Rejects an unusable id before any request is sent.
        checkCrmProjectId(id);
        callClient([id](JsonApiClient& client) { return loadCrmProject(client, id); },
                   [this, done](Json answer) {
                       const Json& customer = findCrmCustomer(*crmState_, answer);
                       const Json project =
                           buildProjectFromCrm(controller_.documents(), client_->address().text(), answer, customer);
                       // The project that was open stays stored; the new one gets an id of its own.
                       controller_.saveProjectNow();
                       controller_.replaceCurrentProject(project);
                       done(nullptr);
                       // Reached only when the new project is in place. An exception from an
                       // earlier step leaves the screen open with the error.
                       accept();
                   },
                   done);
    });
}

void CrmHandoverScreen::prepareCrmDocuments() {
    runCrmHandoverAction([this](ActionDone done) {
        // The old set goes first, so a failed preparation leaves no outdated documents that could
        // still be assigned.
        prepared_.reset();
        fillDocumentRows();
        // The refresh at the start of the action still saw the old set; this one hides its rows
        // and the assign button.
        refresh();
        const QPointer<CrmHandoverScreen> self(this);
        prepareCrmDocumentSet(
            controller_,
            [self, done](std::optional<CrmPreparedDocuments> prepared, std::exception_ptr error) {
                if (!self) return;
                // On an error prepared_ stays empty, and the assign button stays hidden with it.
                if (!error) {
                    self->prepared_ = std::move(prepared);
                    self->fillDocumentRows();
                }
                done(error);
            },
            options_.datasheetClients);
    });
}

void CrmHandoverScreen::uploadPreparedDocuments() {
    runCrmHandoverAction([this](ActionDone done) {
        // Comes first because prepared_ is dereferenced below, and because the project may have
        // changed since the documents were made.
        requireCrmDocumentsCurrent(controller_, prepared_);
        revalidateElectricalSelection(controller_);
        // The ids are copied and the entries shared, so the background operation reads nothing
        // that belongs to the screen.
        const Json projectId = jsonAt(linkedProject_, "id");
        const Json customerId = jsonAt(jsonAt(controller_.project(), "crm"), "customerId");
        std::shared_ptr<const Json> entries = prepared_->entries;
        callClient(
            [projectId, customerId, entries](JsonApiClient& client) {
                return uploadCrmFiles(client, projectId, customerId, *entries);
            },
            [this, done](Json) {
                // Set before done(), whose refresh then shows the hint, hides the assign button
                // and disables the preparation. Nothing here clears it again, so one screen
                // assigns its documents at most once.
                successText_ = QString::fromUtf8(kCrmUploaded);
                done(nullptr);
            },
            done);
    });
}

void CrmHandoverScreen::afterSignIn() {
    // login_ is null after the first pass, so a repeated signal does nothing.
    if (!login_ || !login_->signedIn()) return;
    // Everything needed later is taken out of the login view here, before it is deleted.
    client_ = login_->takeClient();
    crmState_ = login_->crmState();
    linkedProject_ = login_->linkedProject();
    errorText_ = login_->errorText();
    // A linked folder alone is not enough: if the login view also reports an error, for instance
    // because the customer differs, the hand-over view stays hidden and only the error shows. In
    // the other direction this stays false.
    linkChecked_ = handOver_ && errorText_.isEmpty() && linkedProject_.is_object();
    // The sign-in's signal is still being sent: the view goes a moment later.
    login_->hide();
    login_->deleteLater();
    login_ = nullptr;
    if (linkChecked_) {
        heading_->setText(qt(crmProjectHeading(linkedProject_)));
        customer_->setText(qt(crmCustomerName(linkedProject_)));
    }
    fillProjectList();
    refresh();
}

// Builds the list anew from the CRM state on each change of the search text, without another
// request.
void CrmHandoverScreen::fillProjectList() {
    projects_->clear();
    if (!crmState_) return;
    const std::string search = search_->text().toStdString();
    const Json& list = jsonAt(*crmState_, "projects");
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!crmProjectListed(list[i], search)) continue;
        auto* item = new QListWidgetItem(appIcon(AppIcon::CloudDownload),
                                         qt(crmProjectHeading(list[i])) + QLatin1Char('\n') +
                                             qt(crmCustomerName(list[i])),
                                         projects_);
        // If the search leaves only projects 2 and 5, rows 0 and 1 carry the indexes 2 and 5, and
        // a click on row 1 takes over project 5.
        item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(i));
    }
}

void CrmHandoverScreen::fillDocumentRows() {
    QLayout* rows = documentRows_->layout();
    // takeAt() hands the item to the caller and leaves its widget alone, so both have to be
    // deleted; otherwise the old rows would stay visible.
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without a prepared set the method only clears the rows, which prepareCrmDocuments() relies
    // on.
    if (!prepared_ || !prepared_->entries) return;
    for (const Json& entry : *prepared_->entries) {
        auto* row = new QWidget(documentRows_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        const Json& name = jsonAt(entry, "name");
        // A missing name leaves the label empty. The stretch gives the name all spare width, which
        // lines the sizes up at the right.
        line->addWidget(plainLabel(name.is_string() ? qt(name.get<std::string>()) : QString(), row), 1);
        line->addWidget(plainLabel(sizeText(jsonAt(entry, "size")), row));
        rows->addWidget(row);
    }
}

void CrmHandoverScreen::setBusy(bool busy) {
    busy_ = busy;
    refresh();
}

// Changes none of the values it reads, so it can follow any change. Code that sets one of them
// without setBusy() must call it itself.
void CrmHandoverScreen::refresh() {
    const bool signedInNow = signedIn();
    takeOver_->setVisible(signedInNow && !handOver_);
    search_->setEnabled(!busy_);
    projects_->setEnabled(!busy_);
    handOverView_->setVisible(signedInNow && linkChecked_);
    // After a failed assignment prepared is true and uploaded false: the assign button and the
    // retry note stay, and a new preparation is possible too. After a successful one only the
    // closing button still works.
    const bool uploaded = !successText_.isEmpty();
    const bool prepared = prepared_.has_value();
    prepare_->setEnabled(!busy_ && !uploaded);
    documentRows_->setVisible(prepared);
    upload_->setVisible(prepared && !uploaded);
    upload_->setEnabled(!busy_);
    retryNote_->setVisible(prepared);
    progress_->setVisible(busy_);
    error_->setText(errorText_);
    error_->setVisible(!errorText_.isEmpty());
    success_->setVisible(uploaded);
    close_->setEnabled(!busy_);
}

// Blocks until the screen is closed; a project taken over is already in the controller by then, so
// nothing is returned.
void showCrmHandover(QWidget* parent, WorkspaceController& controller, bool handOver) {
    CrmHandoverScreen screen(controller, handOver, {}, parent);
    screen.exec();
}

}  // namespace vantero
