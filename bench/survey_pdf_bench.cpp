// Survey documents: the survey PDF with 40 photos of 4000 × 3000 (decoded,
// turned, reduced and encoded again, one after the other on one thread,
// then put together), the same survey without photos, and the guide.
#include <jpeglib.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "site_survey/survey_fields.hpp"
#include "site_survey/survey_guide_pdf.hpp"
#include "site_survey/survey_pdf.hpp"
#include "site_survey/survey_template.hpp"

namespace {

using namespace vantero;

// A 4000 × 3000 phone-like JPEG (smooth shades with grain, quality 90,
// EXIF orientation 6 as an upright phone writes it).
const std::string& phonePhoto() {
    // Encoded once, on the first call, and shared afterwards. makeSurvey and the preparation
    // benchmark both call it before their loops, so encoding this picture stays out of the
    // measured times.
    static const std::string bytes = [] {
        const std::uint32_t w = 4000, h = 3000;
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        // With a null pointer and size 0, jpeg_mem_dest lets libjpeg allocate the output and grow
        // it as needed. The two variables hold the final address and length only after
        // jpeg_finish_compress.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = w;
        cinfo.image_height = h;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        std::string exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
        // Extra markers have to come after jpeg_start_compress and before the first scanline;
        // libjpeg refuses them at other times.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                          static_cast<unsigned int>(exif.size()));
        std::mt19937 random(11);
        std::vector<JSAMPLE> row(w * 3);
        // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
        // All 3000 rows must be written, because jpeg_finish_compress ends in an error when rows
        // are missing.
        while (cinfo.next_scanline < h) {
            const std::uint32_t y = cinfo.next_scanline;
            for (std::uint32_t x = 0; x < w; ++x) {
                // One grain value from 0 to 23 is shared by the three channels, so the noise
                // mainly changes brightness, not colour. Each shade climbs to 249 at its far end
                // (3999 / 16, 2999 / 12, 6998 / 28); with grain 23 that makes 272, which the mask
                // wraps to 16.
                const int grain = static_cast<int>(random() % 24);
                row[x * 3] = static_cast<JSAMPLE>((x / 16 + grain) & 0xFF);
                row[x * 3 + 1] = static_cast<JSAMPLE>((y / 12 + grain) & 0xFF);
                row[x * 3 + 2] = static_cast<JSAMPLE>(((x + y) / 28 + grain) & 0xFF);
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
        // Copied out before the buffer goes. jpeg_destroy_compress does not release the memory
        // from jpeg_mem_dest, so it is freed by hand, with free because libjpeg allocated it with
        // malloc.
        std::string out(reinterpret_cast<const char*>(buffer), size);
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return out;
    }();
    return bytes;
}

// "q7" and the like, appended piece by piece: g++ 12 warns falsely on
// "q" + std::to_string(n).
std::string numbered(const char* prefix, int n) {
    std::string text = prefix;
    text += std::to_string(n);
    return text;
}

Json answerOf(const std::string& value) {
    return Json::object({{"value", value}, {"status", "recorded"}, {"source", "measured"}, {"note", "Notiz zur Angabe"}});
}

// The installed questionnaire answered everywhere, four roof sheets with
// sketches, 20 office queries and, with photos, 40 marked photos.
struct Survey {
    SurveyTemplate surveyTemplate = loadSurveyTemplate();
    Json document;
    // originals[i] holds the bytes described by media[i] of the document; both stay empty in a
    // survey without photos.
    std::vector<std::string> originals;
};

// The order of filling matters: the roofs come first, because the section loop writes answers into
// them and names sketches after them.
Survey makeSurvey(bool photos) {
    Survey s;
    Json doc = Json::object({{"kind", "vantero.site-survey"}, {"schemaVersion", 1}, {"id", "bench"},
                             {"catalogVersion", "2026.1"}, {"companyId", ""}, {"createdAt", "2026-03-04T09:00:00.000Z"},
                             {"updatedAt", "2026-03-04T11:00:00.000Z"}, {"status", "draft"},
                             {"answers", Json::object()}, {"roofs", Json::array()}, {"media", Json::array()},
                             {"sketches", Json::object()}, {"exceptions", Json::object()},
                             {"team", Json::object({{"assignee", ""}, {"appointment", ""}, {"officeNotes", Json::array()}})}});
    const Json sketch = parseJson(
        R"([{"tool": "line", "points": [[0.1, 0.1], [0.3, 0.2], [0.5, 0.1], [0.9, 0.4]]},
            {"tool": "arrow", "points": [[0.2, 0.8], [0.6, 0.5]]}])");
    for (int r = 0; r < 4; ++r) doc["roofs"].push_back(Json::object({{"id", numbered("roof", r)}, {"answers", Json::object()}}));
    for (const Json& section : templateSections(s.surveyTemplate)) {
        const bool repeatable = jsonAt(section, "repeatable") == Json(true);
        for (const SurveyFieldSpec& field : surveySectionFields(s.surveyTemplate, section)) {
            if (repeatable) {
                for (Json& roof : doc["roofs"]) roof["answers"][field.id] = answerOf("Dachwert " + field.label);
            } else {
                doc["answers"][field.id] = answerOf("Wert für " + field.label);
            }
        }
        const std::string id = jsonAt(section, "id").get<std::string>();
        if (repeatable) {
            // A sketch is filed under section id, slash, roof id. A repeatable section x therefore
            // gets x/roof0 to x/roof3, while any other section keeps the slash with nothing behind
            // it, as in x/.
            for (const Json& roof : doc["roofs"]) doc["sketches"][id + "/" + roof["id"].get<std::string>()] = sketch;
        } else {
            doc["sketches"][id + "/"] = sketch;
        }
    }
    for (int q = 0; q < 20; ++q) {
        // Even q are resolved, so ten queries are closed and ten are open; all of them point to
        // the same field and to the second roof.
        doc["team"]["officeNotes"].push_back(Json::object({{"id", numbered("q", q)}, {"field", "p01_projekt"},
                                                           {"roofId", "roof1"}, {"text", "Bitte beim Kunden nachfragen."},
                                                           {"author", "Büro"}, {"date", ""}, {"resolved", q % 2 == 0}}));
    }
    if (photos) {
        Json marks = Json::array();
        for (int l = 0; l < 10; ++l) marks.push_back(sketch[l % 2]);
        for (int p = 0; p < 40; ++p) {
            // A byte after the picture's end makes each original distinct.
            std::string bytes = phonePhoto() + static_cast<char>(p);
            // Hash and size are taken from the bytes including the added one, so they describe
            // exactly what goes into originals. They must be read before the move below gives the
            // string away.
            doc["media"].push_back(Json::object({{"id", numbered("m", p)}, {"sha256", sha256Hex(bytes)},
                                                 {"size", bytes.size()}, {"name", numbered("IMG_", p) + ".jpg"},
                                                 {"mime", "image/jpeg"}, {"section", "roof"}, {"roofId", "roof0"},
                                                 {"motif", ""}, {"caption", "Dachfläche von Süden"},
                                                 {"addedAt", "2026-03-04T10:00:00.000Z"}, {"annotations", marks}}));
            s.originals.push_back(std::move(bytes));
        }
    }
    s.document = std::move(doc);
    return s;
}

void BM_SurveyPdf40Photos(benchmark::State& state) {
    const Survey s = makeSurvey(true);
    std::size_t bytes = 0;
    for (auto _ : state) {
        PreparedSurveyPhotos photos;
        // The key has to equal the sha256 in the media entry, and hashing the same bytes gives
        // that match. Hashing and preparing are both inside the measured time, and no prepared
        // photo is carried over to the next iteration.
        for (const std::string& original : s.originals) photos[sha256Hex(original)] = prepareSurveyPdfPhoto(original);
        std::string pdf = assembleSurveyPdf(s.surveyTemplate, s.document, photos);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.SetLabel(std::to_string(phonePhoto().size()) + " bytes a photo, PDF " + std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_SurveyPdf40Photos)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SurveyPdfPhotoPreparation(benchmark::State& state) {
    const std::string& original = phonePhoto();
    for (auto _ : state) {
        auto prepared = prepareSurveyPdfPhoto(original);
        benchmark::DoNotOptimize(prepared);
    }
}
BENCHMARK(BM_SurveyPdfPhotoPreparation)->Unit(benchmark::kMillisecond);

void BM_SurveyPdfWithoutPhotos(benchmark::State& state) {
    const Survey s = makeSurvey(false);
    for (auto _ : state) {
        // The empty map fits a document without media entries, which leaves answers, sketches and
        // office notes as the load.
        std::string pdf = assembleSurveyPdf(s.surveyTemplate, s.document, {});
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_SurveyPdfWithoutPhotos)->Unit(benchmark::kMillisecond);

void BM_SurveyGuidePdf(benchmark::State& state) {
    const SurveyTemplate surveyTemplate = loadSurveyTemplate();
    for (auto _ : state) {
        std::string pdf = buildSurveyGuidePdf(surveyTemplate);
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_SurveyGuidePdf)->Unit(benchmark::kMillisecond);

}  // namespace
