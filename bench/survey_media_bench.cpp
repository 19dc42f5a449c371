// Survey media: the header and type of a 20 MiB photo, the WAV file of a
// 90 s voice note, and one repaint of the most markings a photo may hold.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <random>

#include "site_survey/photo_annotation.hpp"
#include "site_survey/survey_image_header.hpp"
#include "site_survey/survey_media.hpp"
#include "site_survey/ui/photo_annotation_editor.hpp"
#include "site_survey/voice_note.hpp"

namespace {

using namespace vantero;

// A 4000 × 3000 JPEG of noise, padded after its end to 20 MiB.
const std::string& bigJpeg() {
    static const std::string bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        std::mt19937 random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) line[x] = random();
        }
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 95);
        std::string out(data.constData(), static_cast<std::size_t>(data.size()));
        out.resize(kMaxSurveyOriginalBytes, '\0');
        return out;
    }();
    return bytes;
}

void BM_PhotoHeaderAndType20MiB(benchmark::State& state) {
    const std::string& bytes = bigJpeg();
    for (auto _ : state) {
        auto size = readSurveyImageSize(bytes);
        std::string mime = detectPhotoType("IMG_1.jpg", bytes);
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(mime);
    }
    state.SetLabel(std::to_string(bytes.size()) + " bytes");
}
BENCHMARK(BM_PhotoHeaderAndType20MiB)->Unit(benchmark::kMillisecond);

// 90 s arrive as 0.1 s chunks, as the recorder delivers them.
void BM_VoiceNoteWav90s(benchmark::State& state) {
    std::vector<std::string> chunks(900, std::string(3200, '\x11'));
    for (auto _ : state) {
        std::string wav = voiceNoteWavBytes(chunks);
        benchmark::DoNotOptimize(wav.data());
    }
}
BENCHMARK(BM_VoiceNoteWav90s)->Unit(benchmark::kMillisecond);

// 200 lines of 2000 points each, random walks that cross themselves.
PhotoAnnotationEditorState maxMarkings() {
    Json lines = Json::array();
    std::mt19937 random(3);
    std::uniform_real_distribution<double> step(-0.004, 0.004);
    for (int l = 0; l < 200; ++l) {
        Json points = Json::array();
        double x = (l % 20) / 20.0 + 0.02, y = (l / 20) / 10.0 + 0.02;
        for (int p = 0; p < 2000; ++p) {
            x = std::clamp(x + step(random), 0.0, 1.0);
            y = std::clamp(y + step(random), 0.0, 1.0);
            points.push_back(Json::array({x, y}));
        }
        lines.push_back(Json::object({{"tool", "line"}, {"points", points}}));
    }
    return newPhotoAnnotationState(lines, false);
}

// A repaint while the 200th line is drawn: the 199 finished lines are in
// the painter's layer, the live line of 2000 points is stroked anew.
void BM_RepaintMaxMarkings1600x1200(benchmark::State& state) {
    const PhotoAnnotationEditorState editor = maxMarkings();
    QImage target(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    PhotoAnnotationPainter painter;
    {
        QPainter p(&target);
        painter.paint(p, QSizeF(1600, 1200), editor.lines, true);
    }
    for (auto _ : state) {
        target.fill(Qt::white);
        QPainter p(&target);
        painter.paint(p, QSizeF(1600, 1200), editor.lines, true);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_RepaintMaxMarkings1600x1200)->Unit(benchmark::kMillisecond);

// The first paint after opening (or an undo): every line stroked once.
void BM_FirstPaintMaxMarkings1600x1200(benchmark::State& state) {
    const PhotoAnnotationEditorState editor = maxMarkings();
    QImage target(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PhotoAnnotationPainter painter;
        target.fill(Qt::white);
        QPainter p(&target);
        painter.paint(p, QSizeF(1600, 1200), editor.lines, false);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_FirstPaintMaxMarkings1600x1200)->Unit(benchmark::kMillisecond);

}  // namespace
