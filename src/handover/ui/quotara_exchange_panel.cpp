/*
 * Takes quote costs from Quotara into the open project and gives the report back, each over a
 * connection or as a file. A button click or start link runs through runBusyAction, which admits
 * one action at a time and hands it a completion callback; a path that ends while the panel lives
 * must call it, or the panel stays busy. Quotes from either source meet in takeOverQuote, and both
 * report ways build the return with ensureReportReturn and end in recordDelivery. Dialogs and
 * callbacks can outlive the panel, hence the QPointer checks after them.
 */
#include "handover/ui/quotara_exchange_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "document/format_error.hpp"
#include "handover/exchange_envelope.hpp"
#include "handover/quotara_quotes.hpp"
#include "handover/quote_costs.hpp"
#include "handover/quote_roundtrip.hpp"
#include "handover/report_return.hpp"
#include "handover/ui/quotara_connect_dialog.hpp"
#include "handover/ui/quote_choice_dialog.hpp"
#include "shell/export_progress_banner.hpp"
#include "shell/feedback.hpp"
#include "workspace/background_job_registry.hpp"
#include "shell/file_dialogs.hpp"
#include "workspace/backups.hpp"
#include "workspace/files.hpp"
#include "workspace/project_store.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

constexpr int kSuccessSnackBarMs = 4000;
// Holds the address of the last successful connection. It fills the connect dialog and is what a
// link's server is judged against.
constexpr const char* kQuotaraUrlSetting = "quotara.url";

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Fills in the dialogs the caller left empty and keeps the ones it supplied. The connect lambda
// captures dispatcher and transport by value, because it is called long after this function has
// returned.
QuotaraPanelDialogs withDefaults(QuotaraPanelDialogs dialogs, const WorkspaceController& controller,
                                 const JsonApiTransport& transport) {
    if (!dialogs.connect) {
        auto dispatcher = controller.dispatcher();
        dialogs.connect = [dispatcher, transport](QWidget* parent, const QString& initial,
                                                  const std::optional<QString>& foreign) {
            return showQuotaraConnectDialog(parent, dispatcher, initial, foreign, transport);
        };
    }
    if (!dialogs.chooseQuote) dialogs.chooseQuote = showQuoteChoiceDialog;
    if (!dialogs.takeOverCosts) dialogs.takeOverCosts = showQuoteCostTakeoverDialog;
    return dialogs;
}

// The active quote in one line, and whether it still fits the planning.
QString activeQuoteText(const Json& project) {
    const Json& active = jsonAt(readQuoteRoundtrip(project), "active");
    if (!active.is_object()) return QStringLiteral("Noch keine Angebotskosten aus Quotara übernommen.");
    const Json& offer = jsonAt(jsonAt(jsonAt(active, "quote"), "payload"), "offer");
    const Json& company = jsonAt(offer, "companyName");
    // The company name is optional. With name A and offer state B the line ends in "A · B",
    // without a name just in "B".
    return QStringLiteral("Übernommenes Angebot: ") +
           qt((company.is_string() ? company.get<std::string>() + " · " : std::string()) + offerStandText(offer)) +
           QLatin1Char('\n') +
           (isActiveQuoteCurrent(project)
                ? QStringLiteral("Angebotskosten passen zur aktuellen Planung.")
                : QStringLiteral("Planung oder Preise seit der Übernahme geändert oder noch nicht bestätigt."));
}

}  // namespace

QuotaraExchangePanel::QuotaraExchangePanel(WorkspaceController& controller, QuotaraPanelOptions options,
                                           QWidget* parent)
    : QWidget(parent), controller_(controller), options_(std::move(options)) {
    setObjectName(QStringLiteral("quotaraExchangePanel"));
    // The actions call these dialogs without testing them, so the gaps must be filled before a
    // button or the start link can run.
    options_.dialogs = withDefaults(std::move(options_.dialogs), controller_, options_.transport);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Angebotskosten aus Quotara"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(title);
    quote_ = new QLabel(this);
    // Offer texts come from Quotara: never markup.
    quote_->setTextFormat(Qt::PlainText);
    quote_->setWordWrap(true);
    column->addWidget(quote_);

    load_ = new QPushButton(QStringLiteral("Angebot aus Quotara laden"), this);
    file_ = new QPushButton(QStringLiteral("Angebotsdatei einlesen"), this);
    saveReport_ = new QPushButton(QStringLiteral("Berichtsrückgabe speichern"), this);
    sendReport_ = new QPushButton(QStringLiteral("Bericht an Quotara senden"), this);
    for (auto pair : {std::pair{load_, file_}, std::pair{saveReport_, sendReport_}}) {
        auto* row = new QHBoxLayout();
        row->addWidget(pair.first);
        row->addWidget(pair.second);
        row->addStretch(1);
        column->addLayout(row);
    }
    // The report build of a return shows its progress here.
    column->addWidget(new ExportProgressBanner(backgroundJobRegistry(), this));
    progress_ = new QProgressBar(this);
    // An equal minimum and maximum makes Qt show a moving busy bar, as the steps report no
    // percentage here.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    column->addWidget(progress_);

    const QPointer<QuotaraExchangePanel> self(this);
    // Turns a member function that takes just the completion callback into a click handler.
    // connectAndLoadQuote also takes a link and is therefore wired by hand, with no link for a
    // click.
    const auto action = [self](void (QuotaraExchangePanel::*step)(ActionDone)) {
        return [self, step] {
            if (self) self->runBusyAction([self, step](ActionDone done) { (self.data()->*step)(std::move(done)); });
        };
    };
    connect(load_, &QPushButton::clicked, this, [self] {
        if (self) self->runBusyAction([self](ActionDone done) { self->connectAndLoadQuote(std::nullopt, done); });
    });
    connect(file_, &QPushButton::clicked, this, action(&QuotaraExchangePanel::readQuoteReturnFromFile));
    connect(saveReport_, &QPushButton::clicked, this, action(&QuotaraExchangePanel::saveReportReturnFile));
    connect(sendReport_, &QPushButton::clicked, this, action(&QuotaraExchangePanel::sendReportReturn));
    // Changes announced by the controller, including those from recordDelivery, reach the labels
    // and buttons this way. The destructor removes the listener by this handle.
    listener_ = controller_.addListener([self] {
        if (self) self->refresh();
    });
    refresh();
    // The start link waits for the panel's first frame.
    QTimer::singleShot(0, this, [self] {
        if (self) self->handleQuotaraStartLink();
    });
}

QuotaraExchangePanel::~QuotaraExchangePanel() {
    controller_.removeListener(listener_);
    // During a request the connection is inside the call and state_.connection is null, so the
    // cancel is needed there; the disconnect covers an idle connection.
    call_.cancel();
    if (state_.connection) state_.connection->disconnectJsonClient();
}

bool QuotaraExchangePanel::shown() const { return isVisible(); }

void QuotaraExchangePanel::runBusyAction(std::function<void(ActionDone)> action) {
    if (state_.busy) return;
    state_.busy = true;
    refresh();
    const QPointer<QuotaraExchangePanel> self(this);
    // Shared by the copies of done, so the first one to run ends the action and later calls have
    // no effect. This matters when an action reports its end and then throws as well.
    auto ended = std::make_shared<bool>(false);
    ActionDone done = [self, ended](std::exception_ptr error) {
        if (*ended) return;
        *ended = true;
        if (!self) return;
        self->state_.busy = false;
        self->refresh();
        if (error) showErrorSnackBar(self, error);
    };
    try {
        action(done);
    } catch (...) {
        // Covers what an action throws before it returns, such as sendReportReturn without a
        // connection or a quote file that fails its checks. Errors in later callbacks do not pass
        // through here and must be given to done there.
        done(std::current_exception());
    }
}

void QuotaraExchangePanel::handleQuotaraStartLink() {
    std::optional<QuotaraLink> link = takeQuotaraStartLink(quotaraStartLinks(), controller_.projectId());
    if (!link) return;
    const QPointer<QuotaraExchangePanel> self(this);
    QTimer::singleShot(0, this, [self, link] {
        // The panel may have been hidden or destroyed before this turn of the event loop; no
        // dialog should open for it then.
        if (!self || !self->shown()) return;
        self->runBusyAction([self, link](ActionDone done) { self->connectAndLoadQuote(link, std::move(done)); });
    });
}

// Runs one operation on the connection, which is moved out for that time and put back before the
// outcome is looked at. After a success onResult takes over the duty to call done; on an error, or
// when the panel is hidden by then, done is called here and onResult is skipped. Because the
// connection is back by then, onResult may start another callClient, as afterConnect does to load
// the chosen quote.
void QuotaraExchangePanel::callClient(JsonClientOperation operation, std::function<void(Json)> onResult,
                                      ActionDone done) {
    requireCondition(state_.connection != nullptr, kConnectQuotaraFirst);
    const QPointer<QuotaraExchangePanel> self(this);
    call_.start(controller_.dispatcher(), std::move(state_.connection), std::move(operation),
                [self, onResult = std::move(onResult), done](JsonClientOutcome outcome) {
                    if (!self) return;
                    self->state_.connection = std::move(outcome.client);
                    if (outcome.error) return done(outcome.error);
                    // The next step (a dialog, another request) runs after the
                    // call has let go of its job.
                    auto result = std::make_shared<Json>(std::move(outcome.result));
                    self->controller_.dispatcher()->post([self, onResult, result, done] {
                        if (!self) return;
                        if (!self->shown()) return done(nullptr);
                        try {
                            onResult(std::move(*result));
                        } catch (...) {
                            done(std::current_exception());
                        }
                    });
                });
}

void QuotaraExchangePanel::connectAndLoadQuote(std::optional<QuotaraLink> link, ActionDone done) {
    const std::optional<std::string> stored = readSetting(controller_.store(), kQuotaraUrlSetting);
    // Without a stored address the field starts empty. A link that needs trust leaves this value
    // alone and is passed separately, so the dialog asks before using it; a link that needs none
    // replaces it.
    QString initial = qt(stored.value_or(""));
    std::optional<QString> foreign;
    if (link) {
        // A link never picks the login host by itself.
        if (quotaraLinkNeedsTrust(*link, stored)) {
            foreign = qt(link->server);
        } else {
            initial = qt(link->server);
        }
    }
    const QPointer<QuotaraExchangePanel> self(this);
    std::shared_ptr<QuotaraConnection> connection = options_.dialogs.connect(this, initial, foreign);
    // The dialog ran its own event loop, in which this panel may have been destroyed, so members
    // must not be touched before this check.
    if (!self) return;
    if (!connection || !shown()) {
        // The dialog has given up its ownership, so a connection that is no longer wanted has to
        // be closed here.
        if (connection) connection->disconnectJsonClient();
        return done(nullptr);
    }
    // The former connection is let go only now, so cancelling the dialog keeps it usable.
    call_.cancel();
    if (state_.connection) state_.connection->disconnectJsonClient();
    state_.connection = std::move(connection);
    writeSetting(controller_.store(), kQuotaraUrlSetting, state_.connection->address().text());
    afterConnect(std::move(link), std::move(done));
}

// With a link its quote is loaded directly; otherwise the quotes of the project are listed, one is
// chosen and then loaded. Exceptions from the result handlers, including the checks in
// takeOverQuote, are caught by callClient and reach done.
void QuotaraExchangePanel::afterConnect(std::optional<QuotaraLink> link, ActionDone done) {
    const QPointer<QuotaraExchangePanel> self(this);
    auto takeOver = [self, done](Json envelope) {
        if (self) self->takeOverQuote(envelope, done);
    };
    if (link) {
        const std::string quoteId = link->quote;
        return callClient([quoteId](JsonApiClient& client) { return loadQuote(client, quoteId); },
                          [self, takeOver](Json envelope) {
                              // The link names a quote, and the loaded quote itself tells which
                              // project it belongs to, so a mismatch shows only after loading.
                              requireCondition(quoteProjectId(envelope) == self->controller_.projectId(),
                                               kQuoteLinkOtherProject);
                              takeOver(std::move(envelope));
                          },
                          done);
    }
    const std::string projectId = controller_.projectId();
    callClient([projectId](JsonApiClient& client) { return listQuotes(client, projectId); },
               [self, takeOver, done](Json summaries) {
                   const std::optional<Json> chosen = self->options_.dialogs.chooseQuote(self, summaries);
                   if (!self) return;
                   // Closing the choice without a quote is a normal end, not an error.
                   if (!chosen || !self->shown()) return done(nullptr);
                   const std::string quoteId = requireExchangeText(jsonAt(*chosen, "id"), "Angebot");
                   self->callClient([quoteId](JsonApiClient& client) { return loadQuote(client, quoteId); },
                                    takeOver, done);
               },
               done);
}

// Needs no connection. A cancelled file choice ends quietly, while a file that cannot be read as a
// quote return throws into runBusyAction.
void QuotaraExchangePanel::readQuoteReturnFromFile(ActionDone done) {
    const std::optional<std::string> text = pickTextFile(this, {QStringLiteral("json")}, kQuoteReturnFileMaxBytes,
                                                         QStringLiteral("Quotara-Angebotskosten"));
    if (!text || !shown()) return done(nullptr);
    takeOverQuote(readQuoteReturnFile(*text), std::move(done));
}

// Checks the envelope, lets the user decide in a dialog, then waits for the pending save, makes a
// backup, replaces the project and waits for that save before any report. An error or a cancelled
// dialog before the replacement leaves the project as it was.
void QuotaraExchangePanel::takeOverQuote(const Json& envelope, ActionDone done) {
    const std::string projectId = controller_.projectId();
    checkQuoteReturn(envelope, projectId);
    // The takeover is computed from the project as it is now. Text and edit revision are noted so
    // that a change made while the dialog is open is noticed; replacing the project would
    // otherwise overwrite it.
    const std::string before = canonicalJson(controller_.project());
    const std::int64_t editRevision = controller_.editRevision();
    const QPointer<QuotaraExchangePanel> self(this);
    std::optional<QuoteCostTakeover> takeover =
        options_.dialogs.takeOverCosts(this, controller_.project(), projectId, envelope);
    if (!self) return;
    if (!takeover || !shown()) return done(nullptr);
    std::optional<Json> now;
    if (controller_.projectId() == projectId) {
        now = controller_.project();
    } else {
        // Another project was opened meanwhile, so the stored state of the original one is
        // compared instead.
        now = loadStoredProject(controller_.store(), projectId);
    }
    // Both must match: a new revision stops the takeover even if the text reads the same, and so
    // does a project that can no longer be loaded.
    requireCondition(controller_.editRevision() == editRevision && now && canonicalJson(*now) == before,
                     kQuoteChangedMeanwhile);
    auto shared = std::make_shared<QuoteCostTakeover>(std::move(*takeover));
    // Edits still waiting to be saved are written first, because the backup is made from the
    // store. If that save fails, neither backup nor replacement happens.
    controller_.awaitPendingSave([self, shared, projectId, done](std::exception_ptr error) {
        if (!self) return;
        if (error) return done(error);
        try {
            WorkspaceController& c = self->controller_;
            const ProjectStore& store = c.store();
            const std::string companyId = c.company() ? c.company()->id : std::string();
            // Stands before the replacement on purpose: if the backup throws, the project is not
            // replaced.
            createManualBackup(store,
                               resolveBackupFolder(store, companyDataFolder(c.supportFolder(), companyId), companyId),
                               kBackupReasonBeforeQuoteTakeover);
            c.replaceCurrentProject(shared->project, projectId);
        } catch (...) {
            return done(std::current_exception());
        }
        // This return was built before the costs were taken over, so the report must be prepared
        // again.
        self->state_.prepared.reset();
        self->controller_.awaitPendingSave([self, shared, done](std::exception_ptr saveError) {
            if (!self) return;
            if (saveError || !shared->report) return done(saveError);
            // Depends on the connection being held, not on where the quote came from: a quote read
            // from a file is answered online if an earlier connection is still there, and by file
            // otherwise.
            if (self->state_.connection) return self->sendReportReturn(done);
            self->saveReportReturnFile(done);
        });
    });
}

// Reuses the prepared return while it is current and builds a new one otherwise, so done may run
// before this method returns or later. After a call without an error the callers read
// state_.prepared directly; it is therefore set before done runs.
void QuotaraExchangePanel::ensureReportReturn(ActionDone done) {
    if (isReportReturnCurrent(controller_, state_.prepared)) return done(nullptr);
    const QPointer<QuotaraExchangePanel> self(this);
    prepareReportReturn(
        controller_,
        [self, done](std::optional<PreparedReportReturn> prepared, std::exception_ptr error) {
            if (!self) return;
            // A failed preparation keeps the return prepared before.
            if (!error) self->state_.prepared = std::move(prepared);
            done(error);
        },
        options_.report);
}

// Notes a delivery in the project and saves it; receipt is null for a file. The message pointer is
// read after the pending save, so it must point to text that lives that long, such as a constant.
void QuotaraExchangePanel::recordDelivery(const Json& envelope, const Json* receipt, const char* message,
                                          ActionDone done) {
    Json& project = controller_.project();
    // The delivery is recorded in a copy, so an exception there leaves the project untouched. If
    // the save throws after the swap, the previous state is put back and the caller passes the
    // error to done.
    Json changed = project;
    recordReportDelivery(changed, envelope, receipt);
    Json previous = std::move(project);
    project = std::move(changed);
    try {
        controller_.saveProjectNow();
    } catch (...) {
        controller_.project() = std::move(previous);
        throw;
    }
    const QPointer<QuotaraExchangePanel> self(this);
    controller_.awaitPendingSave([self, message, done](std::exception_ptr error) {
        if (!self) return;
        self->controller_.notifyListeners();
        if (!error && self->shown()) showSnackBar(self, QString::fromUtf8(message), kSuccessSnackBarMs);
        done(error);
    });
}

void QuotaraExchangePanel::saveReportReturnFile(ActionDone done) {
    const QPointer<QuotaraExchangePanel> self(this);
    ensureReportReturn([self, done](std::exception_ptr error) {
        if (!self) return;
        if (error) return done(error);
        if (!self->shown()) return done(nullptr);
        try {
            // A copy, because the panel may change or vanish while the save dialog is open. What
            // gets recorded is then exactly what was written.
            const Json envelope = self->state_.prepared->envelope;
            const bool saved =
                saveJsonWithDialog(self, qt(reportReturnFileName(self->controller_.project())), envelope);
            if (!self) return;
            // A cancelled dialog delivered nothing, so nothing is recorded.
            if (!saved || !self->shown()) return done(nullptr);
            self->recordDelivery(envelope, nullptr, kReportReturnSaved, done);
        } catch (...) {
            done(std::current_exception());
        }
    });
}

void QuotaraExchangePanel::sendReportReturn(ActionDone done) {
    // No report is built for a way that cannot be taken.
    requireCondition(state_.connection != nullptr, kConnectQuotaraFirst);
    const QPointer<QuotaraExchangePanel> self(this);
    ensureReportReturn([self, done](std::exception_ptr error) {
        if (!self) return;
        if (error) return done(error);
        try {
            // The request and the result handler share this one envelope, so the recorded delivery
            // matches the one sent even if state_.prepared is replaced meanwhile.
            auto envelope = std::make_shared<const Json>(self->state_.prepared->envelope);
            // Tests the connection again, as building the report may have taken a while; the catch
            // below passes a failure to done.
            self->callClient([envelope](JsonApiClient& client) { return applyReport(client, *envelope); },
                             [self, envelope, done](Json receipt) {
                                 self->recordDelivery(*envelope, &receipt, kReportReturnSent, done);
                             },
                             done);
        } catch (...) {
            done(std::current_exception());
        }
    });
}

// Loading needs just an idle panel, whereas the report buttons also need an active quote to
// answer. Sending stays enabled without a connection, and a click then shows the request to
// connect first.
void QuotaraExchangePanel::refresh() {
    const Json& project = controller_.project();
    quote_->setText(activeQuoteText(project));
    const bool active = jsonAt(readQuoteRoundtrip(project), "active").is_object();
    const bool idle = !state_.busy;
    load_->setEnabled(idle);
    file_->setEnabled(idle);
    saveReport_->setEnabled(idle && active);
    sendReport_->setEnabled(idle && active);
    progress_->setVisible(state_.busy);
}

}  // namespace vantero
