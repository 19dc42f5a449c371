#pragma once
// The Quotara panel of the hand-over screen: loads a quote prepared for the
// open project from Quotara's service (or follows the start link, or reads a
// quote return file), hands it to the cost take-over, and returns the
// customer report of the priced planning as a file or over the kept
// connection. One action at a time, the panel busy meanwhile; the
// connection and its token live only in this panel.
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "document/json.hpp"
#include "handover/json_api_client.hpp"
#include "handover/json_client_call.hpp"
#include "handover/quotara_link.hpp"
#include "handover/report_return_preparation.hpp"
#include "handover/ui/quote_cost_takeover_dialog.hpp"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantero {

class WorkspaceController;

inline constexpr const char* kQuoteChangedMeanwhile =
    "Planung wurde zwischenzeitlich geändert. Kostenübernahme erneut öffnen.";
inline constexpr const char* kConnectQuotaraFirst = "Zuerst mit Quotara verbinden.";
inline constexpr const char* kReportReturnSaved =
    "Berichtsrückgabe gespeichert. In Quotara beim Angebot unter Wirtschaftlichkeit einlesen.";
inline constexpr const char* kReportReturnSent = "Kundenbericht in die zugehörige Angebotsmappe übernommen.";

// The dialogs the panel opens; tests script them.
struct QuotaraPanelDialogs {
    // The connect dialog: a connected QuotaraConnection, or null.
    std::function<std::shared_ptr<QuotaraConnection>(QWidget* parent, const QString& initialAddress,
                                                     const std::optional<QString>& foreignAddress)>
        connect;
    // "Angebot für diese Planung": the chosen summary, or none.
    std::function<std::optional<Json>(QWidget* parent, const Json& summaries)> chooseQuote;
    // "Angebotskosten übernehmen".
    std::function<std::optional<QuoteCostTakeover>(QWidget* parent, const Json& project, const std::string& projectId,
                                                   const Json& envelope)>
        takeOverCosts;
};

struct QuotaraPanelOptions {
    QuotaraPanelDialogs dialogs;
    ReportReturnOptions report;
    // Tests trust their own CA here; the program passes the defaults.
    JsonApiTransport transport;
};

// What the panel keeps between its actions.
struct QuoteImportPanelState {
    std::shared_ptr<JsonApiClient> connection;
    std::optional<PreparedReportReturn> prepared;
    bool busy = false;
};

class QuotaraExchangePanel final : public QWidget {
    Q_OBJECT
public:
    using ActionDone = std::function<void(std::exception_ptr)>;

    explicit QuotaraExchangePanel(WorkspaceController& controller, QuotaraPanelOptions options = {},
                                  QWidget* parent = nullptr);
    // Closes the connection (the token is wiped) and drops a running request.
    ~QuotaraExchangePanel() override;

    // Busy while the action runs; its failure goes to the error snack bar.
    // Ignored while busy.
    void runBusyAction(std::function<void(ActionDone)> action);

    // Looks at the program's start link once (run when the panel starts).
    void handleQuotaraStartLink();
    void connectAndLoadQuote(std::optional<QuotaraLink> link, ActionDone done);
    void takeOverQuote(const Json& envelope, ActionDone done);
    // The control for a quote return file.
    void readQuoteReturnFromFile(ActionDone done);
    // Keeps the prepared return while its revisions hold, else prepares one.
    void ensureReportReturn(ActionDone done);
    void saveReportReturnFile(ActionDone done);
    void sendReportReturn(ActionDone done);

    // Brings the controls up to date with the project (also on every change).
    void refresh();

    const QuoteImportPanelState& state() const { return state_; }
    bool busy() const { return state_.busy; }

    QPushButton* loadButton() const { return load_; }
    QPushButton* fileButton() const { return file_; }
    QPushButton* saveReportButton() const { return saveReport_; }
    QPushButton* sendReportButton() const { return sendReport_; }
    QLabel* quoteLabel() const { return quote_; }
    QProgressBar* progressBar() const { return progress_; }

private:
    void callClient(JsonClientOperation operation, std::function<void(Json)> onResult, ActionDone done);
    void afterConnect(std::optional<QuotaraLink> link, ActionDone done);
    void finishTakeover(QuoteCostTakeover takeover, ActionDone done);
    // Records the delivery on a copy and stores it at once; the project
    // stays as it was when that fails.
    void recordDelivery(const Json& envelope, const Json* receipt, const char* message, ActionDone done);
    bool shown() const;

    WorkspaceController& controller_;
    QuotaraPanelOptions options_;
    QuoteImportPanelState state_;
    JsonClientCall call_;
    std::uint64_t listener_ = 0;

    QLabel* quote_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* file_ = nullptr;
    QPushButton* saveReport_ = nullptr;
    QPushButton* sendReport_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

}  // namespace vantero
