#pragma once
// What the cards of "Fotos und Notizen" open: the preview of an original,
// the assignment of a file to a page, sheet and motif, and the markings of
// a photo or the page sketch.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "site_survey/ui/survey_walkthrough_state.hpp"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vantero {

// The bytes of an original: from the files no save stored yet, else read
// (and checked against its hash) on the store's thread.
void readSurveyOriginal(const std::shared_ptr<SurveyWalkthroughState>& state, const std::string& sha256,
                        std::function<void(std::shared_ptr<const std::string> bytes, std::exception_ptr error)> done);

// The preview dialog's outcome.
enum class MediaPreviewOutcome { None, Export, Annotate };

class MediaPreviewDialog final : public QDialog {
    Q_OBJECT
public:
    MediaPreviewDialog(const Json& record, const std::string& bytes, QWidget* parent = nullptr);
    MediaPreviewOutcome outcome() const { return outcome_; }
    QPushButton* annotateButton() const { return annotate_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* closeButton() const { return close_; }

private:
    MediaPreviewOutcome outcome_ = MediaPreviewOutcome::None;
    QPushButton* annotate_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* close_ = nullptr;
};

// "Foto oder Datei zuordnen": the four working values of one record.
struct MediaAssignment {
    std::string section;
    std::string roofId;
    std::string motif;
    std::string caption;
};

class MediaAssignmentDialog final : public QDialog {
    Q_OBJECT
public:
    MediaAssignmentDialog(const SurveyTemplate& surveyTemplate, const Json& document, MediaAssignment start,
                          QWidget* parent = nullptr);
    const MediaAssignment& working() const { return working_; }
    bool saved() const { return saved_; }
    QComboBox* sectionBox() const { return section_; }
    QComboBox* motifBox() const { return motif_; }
    QComboBox* roofBox() const { return roof_; }
    QPlainTextEdit* captionInput() const { return caption_; }
    QLabel* captionError() const { return captionError_; }
    QPushButton* acceptButton() const { return accept_; }

private:
    void fillChoices();
    void refreshAccept();

    const SurveyTemplate& template_;
    const Json& document_;
    MediaAssignment working_;
    std::vector<std::string> sectionIds_;
    std::vector<std::string> motifIds_;
    std::vector<std::string> roofIds_;
    bool saved_ = false;
    QComboBox* section_ = nullptr;
    QComboBox* motif_ = nullptr;
    QLabel* roofLabel_ = nullptr;
    QComboBox* roof_ = nullptr;
    QPlainTextEdit* caption_ = nullptr;
    QLabel* captionError_ = nullptr;
    QPushButton* accept_ = nullptr;
};

// Each is one run of runSurveyAction: finish gets the outcome.
void previewMedia(const std::shared_ptr<SurveyWalkthroughState>& state, const Json& record, SurveyDone finish);
void editMediaAssignment(const std::shared_ptr<SurveyWalkthroughState>& state, const Json& record,
                         SurveyDone finish);
// A photo's markings with a record, the page sketch without.
void editSurveyMarkings(const std::shared_ptr<SurveyWalkthroughState>& state, const std::optional<Json>& record,
                        SurveyDone finish);

}  // namespace vantero
