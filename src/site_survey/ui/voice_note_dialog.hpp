#pragma once
// The dialog "Sprachnotiz zum Bereich" over the recorder state, the
// platform recorder on Qt Multimedia's QAudioSource, and the WAV player
// view of a file preview.
#include <QDialog>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "site_survey/voice_note.hpp"

class QLabel;
class QPushButton;

namespace vantero {

// 16000 Hz, 1 channel, Int16 from the default input device, without any
// processing. Permission is granted on this platform; a machine without an
// input device fails the start with one German sentence.
std::unique_ptr<AudioRecorder> platformAudioRecorder();
// QMediaPlayer over the bytes in memory.
std::unique_ptr<WavPlayer> platformWavPlayer();

class VoiceNoteRecorder final : public QDialog {
    Q_OBJECT
public:
    VoiceNoteRecorder(std::unique_ptr<AudioRecorder> recorder, Scheduler& scheduler, QWidget* parent = nullptr);
    ~VoiceNoteRecorder() override;
    const std::optional<std::string>& result() const { return result_; }
    const VoiceNoteRecorderState& state() const { return *state_; }
    QLabel* statusLine() const { return status_; }
    QLabel* errorLine() const { return error_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* recordButton() const { return record_; }

    void reject() override;

protected:
    void done(int code) override;

private:
    void refresh();

    std::shared_ptr<VoiceNoteRecorderState> state_;
    std::optional<std::string> result_;
    QLabel* status_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* record_ = nullptr;
};

// The modal recorder (a click beside it does not close it): the WAV file,
// or nothing for "Abbrechen".
std::optional<std::string> showVoiceNoteRecorder(QWidget* parent);

class VoiceNotePlayer final : public QWidget {
    Q_OBJECT
public:
    VoiceNotePlayer(std::string wav, std::unique_ptr<WavPlayer> player, QWidget* parent = nullptr);
    ~VoiceNotePlayer() override;
    QLabel* errorLine() const { return error_; }
    // "Sprachnotiz abspielen": from the beginning on every press.
    void playVoiceNote();

private:
    std::string wav_;
    std::unique_ptr<WavPlayer> player_;
    QLabel* error_ = nullptr;
};

}  // namespace vantero
