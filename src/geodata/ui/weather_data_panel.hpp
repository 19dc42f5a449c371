#pragma once
// The site weather panel "Wetter & Einstrahlung am Standort" of the main
// input form: the weather basis of the project, the typical year and the
// historical years with their cache, files and exports. One panel (and one
// panel state) per project, keyed by "weather-<project id>".
#include <QPointer>
#include <memory>

#include "shell/file_dialogs.hpp"
#include "shell/form_cards.hpp"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantero {

class CollapsibleGroup;
class FormHost;
class GermanNumberField;
class HintBox;
class WeatherDataPanelState;

class WeatherDataPanel final : public FormCard {
    Q_OBJECT
public:
    explicit WeatherDataPanel(FormHost& host, const QString& identity, QWidget* parent = nullptr);
    ~WeatherDataPanel() override;
    const QString& identity() const { return identity_; }
    // Brings the texts and buttons up to date from the project and the state.
    void refresh();

    // For tests: the state behind the panel (null without a controller).
    WeatherDataPanelState* state() const { return state_.get(); }
    GermanNumberField* firstYearField() const { return firstYear_; }
    GermanNumberField* lastYearField() const { return lastYear_; }
    CollapsibleGroup* yearsGroup() const { return yearsGroup_; }

private:
    FormHost& host_;
    QString identity_;
    ShellTextFileDialog files_;
    std::unique_ptr<WeatherDataPanelState> state_;

    QLabel* current_ = nullptr;
    QLabel* basis_ = nullptr;
    QPushButton* fetch_ = nullptr;
    QPushButton* cache_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* reference_ = nullptr;
    CollapsibleGroup* yearsGroup_ = nullptr;
    QLabel* yearsSubtitle_ = nullptr;
    GermanNumberField* firstYear_ = nullptr;
    GermanNumberField* lastYear_ = nullptr;
    QPushButton* yearsFetch_ = nullptr;
    QPushButton* yearsCache_ = nullptr;
    QPushButton* yearsImport_ = nullptr;
    QPushButton* yearsExport_ = nullptr;
    QPushButton* yearsRemove_ = nullptr;
    QLabel* yearsSource_ = nullptr;
    QLabel* yearLines_ = nullptr;
    QProgressBar* progress_ = nullptr;
    HintBox* message_ = nullptr;

    void buildYearsSection();
    void configureYearFields();
    void act(const std::function<void()>& action);
};

}  // namespace vantero
