/*
 * Records a short voice note from the default microphone in a modal dialog and plays a finished
 * WAV back in a small widget. The dialog holds a shared recorder state: its buttons start or
 * finish a recording through that state, and the state answers through two callbacks, one
 * redrawing the dialog and one delivering the WAV and closing it. Audio reaches the state as raw
 * chunks from the Qt recorder. Failures to start a recording travel as exception pointers,
 * playback failures as thrown exceptions that end up as text in the player widget.
 */
#include "site_survey/ui/voice_note_dialog.hpp"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/dialog_keys.hpp"
#include "shell/qt_main_thread.hpp"

namespace vantero {

namespace {

// Mono with 16-bit samples, so a sample takes two bytes: at the 16 kHz named in the error text
// below, one second is 16000 × 2 = 32000 bytes.
QAudioFormat recordingFormat() {
    QAudioFormat format;
    format.setSampleRate(kVoiceNoteSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Owns the audio source; the stream belongs to that source and is merely watched here. One
// recording runs at a time, since start() first releases the previous one.
class QtAudioRecorder final : public AudioRecorder {
public:
    ~QtAudioRecorder() override { release(); }

    void requestPermission(std::function<void(bool)> answer) override {
        // Desktop Linux asks nobody: access is granted.
        answer(true);
    }

    // Calls started exactly once on every path, before returning: with an exception when there is
    // no microphone, the format is unsupported or the device fails to open, and with null once
    // recording runs.
    void start(std::function<void(std::string_view)> onChunk, Done started) override {
        release();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            started(std::make_exception_ptr(SurveyStateError("Auf diesem Gerät ist kein Mikrofon verfügbar.")));
            return;
        }
        const QAudioFormat format = recordingFormat();
        if (!device.isFormatSupported(format)) {
            started(std::make_exception_ptr(
                SurveyStateError("Das Mikrofon dieses Geräts nimmt nicht mit 16 kHz in Mono auf.")));
            return;
        }
        source_ = new QAudioSource(device, format);
        QIODevice* stream = source_->start();
        if (!stream || source_->error() != QAudio::NoError) {
            release();
            started(std::make_exception_ptr(SurveyStateError("Die Aufnahme ließ sich nicht starten.")));
            return;
        }
        // With the stream as context, the connection ends when the stream is destroyed, so the
        // captured raw pointer cannot outlive it. The lambda holds its own copy of onChunk, which
        // keeps it usable after the move below. The view passed on points into a local buffer and
        // is valid for the duration of the call; a receiver must copy what it keeps.
        QObject::connect(stream, &QIODevice::readyRead, stream, [stream, onChunk] {
            const QByteArray data = stream->readAll();
            if (!data.isEmpty()) onChunk(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        });
        stream_ = stream;
        onChunk_ = std::move(onChunk);
        started(nullptr);
    }

    void stop(Done stopped) override {
        // What the device still holds arrives before the stop.
        if (stream_ && onChunk_) {
            const QByteArray rest = stream_->readAll();
            if (!rest.isEmpty()) onChunk_(std::string_view(rest.constData(), static_cast<std::size_t>(rest.size())));
        }
        // Must follow the final read, because releasing destroys the stream and clears the chunk
        // callback. With no recording running, both steps do nothing and stopped still reports
        // success.
        release();
        stopped(nullptr);
    }

private:
    // Can be called repeatedly: the pointers are cleared after the delete, so a second call finds
    // nothing to free.
    void release() {
        if (source_) {
            source_->stop();
            delete source_;
        }
        source_ = nullptr;
        stream_ = nullptr;
        onChunk_ = nullptr;
    }

    QAudioSource* source_ = nullptr;
    QPointer<QIODevice> stream_;
    std::function<void(std::string_view)> onChunk_;
};

// Plays from memory: the bytes are copied into the member buffer, which the media player reads
// while it plays, so the caller's string need not stay alive.
class QtWavPlayer final : public WavPlayer {
public:
    QtWavPlayer() {
        player_.setAudioOutput(&output_);
    }
    void play(const std::string& wav) override {
        // Playback stops before the buffer it reads from is changed. The buffer must also be
        // closed first, since QBuffer ignores setData() while open.
        player_.stop();
        // A data URI is not a source QMediaPlayer reads; the bytes go in as a device.
        buffer_.close();
        buffer_.setData(QByteArray(wav.data(), static_cast<qsizetype>(wav.size())));
        buffer_.open(QIODevice::ReadOnly);
        // The URL opens nothing; it accompanies the device as a hint, its ending telling the
        // backend what kind of data to expect.
        player_.setSourceDevice(&buffer_, QUrl(QStringLiteral("sprachnotiz.wav")));
        player_.setPosition(0);
        player_.play();
        // An error already set at this point becomes an exception, which playVoiceNote() turns
        // into visible text.
        if (player_.error() != QMediaPlayer::NoError) {
            throw SurveyStateError(player_.errorString().toStdString());
        }
    }
    void stop() override { player_.stop(); }

private:
    QAudioOutput output_;
    QMediaPlayer player_;
    QBuffer buffer_;
};

}  // namespace

std::unique_ptr<AudioRecorder> platformAudioRecorder() { return std::make_unique<QtAudioRecorder>(); }
std::unique_ptr<WavPlayer> platformWavPlayer() { return std::make_unique<QtWavPlayer>(); }

VoiceNoteRecorder::VoiceNoteRecorder(std::unique_ptr<AudioRecorder> recorder, Scheduler& scheduler, QWidget* parent)
    : QDialog(parent), state_(newVoiceNoteRecorder(std::move(recorder), scheduler)) {
    setWindowTitle(QStringLiteral("Sprachnotiz zum Bereich"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Sprachnotiz zum Bereich"), this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    status_ = new QLabel(this);
    layout->addWidget(status_);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b3261e;"));
    layout->addWidget(error_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setFlat(true);
    record_ = new QPushButton(this);
    setAcceptingButton(record_);
    buttons->addWidget(cancel_);
    buttons->addWidget(record_);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Both callbacks hold a guarded pointer, so a call arriving after the dialog is gone does
    // nothing.
    QPointer<VoiceNoteRecorder> self(this);
    state_->changed = [self] {
        if (self) self->refresh();
    };
    state_->finished = [self](std::string wav) {
        if (!self) return;
        // The result is stored before accept(), which ends exec() and lets the caller read it. On
        // cancelling, this never runs and the result stays empty.
        self->result_ = std::move(wav);
        self->accept();
    };
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // One button serves both steps, choosing by the state at the time of the click; refresh()
    // keeps its label in line with that and disables it while busy.
    connect(record_, &QPushButton::clicked, this, [this] {
        if (state_->recording) {
            writeVoiceNoteWav(state_);
        } else {
            startVoiceNoteRecording(state_);
        }
    });
    // Gives the status line and record button their first texts, which the constructor leaves
    // unset.
    refresh();
}

VoiceNoteRecorder::~VoiceNoteRecorder() { closeVoiceNoteRecorder(state_); }

void VoiceNoteRecorder::reject() {
    // Escape counts as "Abbrechen", which waits while a start or stop runs.
    if (state_->busy) return;
    QDialog::reject();
}

// Accepting and rejecting both pass through here, so the recorder is closed however the dialog
// ends. The destructor closes it once more, also covering a dialog destroyed without being
// finished; closeVoiceNoteRecorder() therefore has to tolerate a second call.
void VoiceNoteRecorder::done(int code) {
    closeVoiceNoteRecorder(state_);
    QDialog::done(code);
}

void VoiceNoteRecorder::refresh() {
    const VoiceNoteRecorderState& s = *state_;
    status_->setText(QString::fromStdString(voiceNoteStatusText(s)));
    error_->setText(QString::fromStdString(s.errorText));
    error_->setVisible(!s.errorText.empty());
    cancel_->setEnabled(!s.busy);
    record_->setEnabled(!s.busy);
    record_->setText(s.recording ? QStringLiteral("Stoppen und speichern") : QStringLiteral("Aufnehmen"));
}

std::optional<std::string> showVoiceNoteRecorder(QWidget* parent) {
    // Declaration order matters: locals are destroyed in reverse, so the dialog goes first, while
    // the scheduler and its timer owner still exist.
    QObject timerOwner;
    QtScheduler scheduler(&timerOwner);
    VoiceNoteRecorder dialog(platformAudioRecorder(), scheduler, parent);
    dialog.exec();
    return dialog.result();
}

// Keeps its own WAV bytes, so the note can be played repeatedly. A null player is accepted:
// playing then shows an error text and stopping does nothing.
VoiceNotePlayer::VoiceNotePlayer(std::string wav, std::unique_ptr<WavPlayer> player, QWidget* parent)
    : QWidget(parent), wav_(std::move(wav)), player_(std::move(player)) {
    auto* layout = new QVBoxLayout(this);
    auto* play = new QPushButton(QStringLiteral("Sprachnotiz abspielen"), this);
    auto* stop = new QPushButton(QStringLiteral("Stoppen"), this);
    stop->setFlat(true);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(play);
    layout->addWidget(stop);
    layout->addWidget(error_);
    connect(play, &QPushButton::clicked, this, &VoiceNotePlayer::playVoiceNote);
    connect(stop, &QPushButton::clicked, this, [this] {
        try {
            if (player_) player_->stop();
        } catch (...) {
            // Stopping a player that cannot play changes nothing.
        }
    });
}

VoiceNotePlayer::~VoiceNotePlayer() = default;

void VoiceNotePlayer::playVoiceNote() {
    try {
        if (!player_) throw SurveyStateError("Kein Audioplayer vorhanden.");
        player_->play(wav_);
    } catch (const std::exception& e) {
        error_->setText(QStringLiteral("Wiedergabe nicht verfügbar: ") + QString::fromStdString(surveyErrorText(e)));
        error_->show();
    }
}

}  // namespace vantero
