#pragma once
// The diode panel of the analysis page: the diode study record, the
// irradiance of every sub-string, the study run in a background worker and
// its result while the record still equals the run's input.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "workspace/background_job.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vantero {

class FieldList;
class HintBox;
class WorkspaceController;
class WorkspaceModel;

class DiodeStudyPanel final : public QWidget {
    Q_OBJECT
public:
    // message shows (or with an empty text clears) the page message.
    DiodeStudyPanel(WorkspaceModel& model, WorkspaceController& controller, std::function<void(const QString&)> message,
                    QWidget* parent = nullptr);
    ~DiodeStudyPanel() override;
    void refresh();

    // The actions of the panel.
    void readIrradianceText(const QString& text);
    void submitIrradianceText(const QString& text);
    void startDiodeStudy();
    void exportDiodeStudy();

    FieldList* recordFields() const { return record_; }
    FieldList* moduleFields() const { return module_; }
    QPlainTextEdit* irradianceInput() const { return irradiance_; }
    QPushButton* runButton() const { return run_; }
    HintBox* resultBox() const { return resultBox_; }
    QPushButton* exportButton() const { return export_; }
    QString refusal() const;
    bool busy() const { return busy_; }

    // The diode record shown: the stored one or the default.
    Json shownRecord() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeRecord(Json record);
    void finishStudy(std::optional<Json> result, const std::string& fingerprint, std::exception_ptr error);

    WorkspaceModel& model_;
    WorkspaceController& controller_;
    std::function<void(const QString&)> message_;
    FieldList* record_ = nullptr;
    FieldList* module_ = nullptr;
    QPlainTextEdit* irradiance_ = nullptr;
    QLabel* refusal_ = nullptr;
    QPushButton* run_ = nullptr;
    QWidget* resultArea_ = nullptr;
    HintBox* resultBox_ = nullptr;
    QLabel* scope_ = nullptr;
    QPushButton* export_ = nullptr;

    bool busy_ = false;
    bool irradiancesValid_ = true;
    std::optional<Json> result_;
    std::string resultFingerprint_;
    BackgroundJob job_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace vantero
