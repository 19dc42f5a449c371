#pragma once
// The dialog through which a planning project meets the HAVIK CRM: in
// take-over mode it lists the CRM's project folders and takes one over as a
// new local project; in hand-over mode it prepares the planning's documents
// and uploads them into the linked folder. Every action runs through
// runCrmHandoverAction, one at a time, the screen busy meanwhile; the
// client and its token live only in this screen.
#include <QDialog>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "catalog/datasheet_download.hpp"
#include "document/json.hpp"
#include "handover/crm_preparation.hpp"
#include "handover/json_api_client.hpp"
#include "handover/json_client_call.hpp"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CrmLoginView;
class WorkspaceController;

struct CrmHandoverOptions {
    // Tests trust their own CA here; the program passes the defaults.
    JsonApiTransport transport;
    DatasheetClientFactory datasheetClients = createDatasheetHttpClient;
};

class CrmHandoverScreen final : public QDialog {
    Q_OBJECT
public:
    using ActionDone = std::function<void(std::exception_ptr)>;

    CrmHandoverScreen(WorkspaceController& controller, bool handOver, CrmHandoverOptions options = {},
                      QWidget* parent = nullptr);
    // Closes the client (the token is wiped) and drops a running request.
    ~CrmHandoverScreen() override;

    // Sets busy and clears the error, runs the action; its failure becomes
    // the error text as the error renders itself. Ignored while busy.
    void runCrmHandoverAction(std::function<void(ActionDone)> action);
    // A project row: load the folder, build the new project, keep the old
    // one stored, make the new one current, close.
    void takeOverCrmProject(const Json& entry);
    // "Unterlagen vorbereiten" and "Jetzt dieser Projektmappe zuordnen".
    void prepareCrmDocuments();
    void uploadPreparedDocuments();

    // Closing is refused while an action runs.
    void reject() override;

    bool busy() const { return busy_; }
    bool signedIn() const { return crmState_.has_value(); }
    QString errorText() const { return errorText_; }
    QString successText() const { return successText_; }
    const Json& linkedProject() const { return linkedProject_; }
    const std::optional<CrmPreparedDocuments>& preparedDocuments() const { return prepared_; }
    bool hasClient() const { return client_ != nullptr; }

    CrmLoginView* loginView() const { return login_; }
    QLineEdit* searchField() const { return search_; }
    QListWidget* projectList() const { return projects_; }
    QPushButton* prepareButton() const { return prepare_; }
    QPushButton* uploadButton() const { return upload_; }
    QPushButton* closeButton() const { return close_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* errorLabel() const { return error_; }
    // One row per prepared document: file name and size.
    QWidget* documentRows() const { return documentRows_; }

private:
    void afterSignIn();
    // Runs one operation of the client on its worker; the client comes back.
    void callClient(JsonClientOperation operation, std::function<void(Json)> onResult, ActionDone done);
    void fillProjectList();
    void fillDocumentRows();
    void setBusy(bool busy);
    void refresh();

    WorkspaceController& controller_;
    const bool handOver_;
    const CrmHandoverOptions options_;
    std::shared_ptr<JsonApiClient> client_;
    JsonClientCall call_;
    std::optional<Json> crmState_;
    Json linkedProject_;
    std::optional<CrmPreparedDocuments> prepared_;
    QString errorText_;
    QString successText_;
    bool busy_ = false;
    // Hand-over mode: the sign-in found the linked folder with the project's
    // customer; only then can documents be prepared.
    bool linkChecked_ = false;

    QVBoxLayout* content_ = nullptr;
    CrmLoginView* login_ = nullptr;
    QWidget* takeOver_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* projects_ = nullptr;
    QWidget* handOverView_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* customer_ = nullptr;
    QPushButton* prepare_ = nullptr;
    QWidget* documentRows_ = nullptr;
    QPushButton* upload_ = nullptr;
    QLabel* retryNote_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* success_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Opens the screen modally over parent and waits until it closes.
void showCrmHandover(QWidget* parent, WorkspaceController& controller, bool handOver);

}  // namespace vantero
