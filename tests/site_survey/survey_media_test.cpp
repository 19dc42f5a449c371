/*
 * Checks photo type detection, image size reading, preview decoding, media names, motif choice and
 * adding media to a survey session. The plain tests build small images in memory, some with the
 * WebP and libheif encoders, and compare what the functions return. The SurveyMediaTest cases
 * drive a session whose store lies in a temporary directory. A save reports its outcome through a
 * callback, so the fixture runs the manual dispatcher until that callback has come, and only then
 * does a test look at the document or the store.
 */
#include <libheif/heif.h>
#include <webp/encode.h>

#include <cstring>

#include <gtest/gtest.h>

#include "document/format_error.hpp"
#include "document/image_fixture.hpp"
#include "site_survey/survey_fixtures.hpp"
#include "site_survey/survey_image_decode.hpp"
#include "site_survey/survey_image_header.hpp"
#include "site_survey/survey_media.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

// Folds a refusal into the return value, so that one table column can expect either a MIME type or
// an error text. An exception other than FormatError passes through and fails the test.
std::string refusal(const std::string& name, const std::string& bytes) {
    try {
        return detectPhotoType(name, bytes);
    } catch (const FormatError& e) {
        return std::string("error: ") + e.what();
    }
}

// The leading bytes win over the file name: PNG bytes named a.webp stay image/png. The name
// decides when the bytes are neither JPEG nor PNG, in upper or lower case, which is why two bytes
// FF D8 are refused as x.bin but pass as IMG.HEIF. Seven bytes of the eight-byte PNG signature are
// not enough.
TEST(DetectPhotoType, ContentBeforeName) {
    const std::string jpeg = testing::makeJpeg(4, 3);
    const std::string png = testing::makePng(4, 3);
    const std::string refused = std::string("error: ") + kPhotoTypeRefused;
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"jpeg", "a.jpg", jpeg, "image/jpeg"},
        {"three bytes FF D8", "x", std::string("\xFF\xD8\x00", 3), "image/jpeg"},
        {"two bytes FF D8 are no JPEG", "x.bin", std::string("\xFF\xD8", 2), refused},
        {"two bytes FF D8 named .HEIF", "IMG.HEIF", std::string("\xFF\xD8", 2), "image/heic"},
        {"png", "a.png", png, "image/png"},
        {"png named .webp", "a.webp", png, "image/png"},
        {"jpeg named .webp", "a.webp", jpeg, "image/jpeg"},
        {"seven PNG bytes", "a.bin", png.substr(0, 7), refused},
        {"webp by name", "Foto.WebP", "RIFF", "image/webp"},
        {"heic by name", "foto.heic", "", "image/heic"},
        {"gif", "a.gif", "GIF89a....", refused},
    };
    // EXPECT lets the loop go on after a mismatch, and the case name tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(refusal(c.file, c.bytes), c.expected) << c.name;
}

TEST(SurveyMediaName, SplitsAtBothSeparators) {
    EXPECT_EQ(surveyMediaName("/home/a/IMG_1.jpg"), "IMG_1.jpg");
    EXPECT_EQ(surveyMediaName("C:\\Users\\a\\IMG_2.jpg"), "IMG_2.jpg");
    // With both separators present the last one counts, whichever kind it is.
    EXPECT_EQ(surveyMediaName("mixed/a\\b.pdf"), "b.pdf");
    EXPECT_EQ(surveyMediaName("plain.wav"), "plain.wav");
}

TEST(SurveyImageSize, HeadersOnlyWithOrientation) {
    const auto upright = readSurveyImageSize(testing::makeJpeg(40, 30, 1));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->width, 40u);
    EXPECT_EQ(upright->height, 30u);
    // Orientation 6 turns the picture a quarter: seen as 30 × 40.
    const auto turned = readSurveyImageSize(testing::makeJpeg(40, 30, 6));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width, 30u);
    EXPECT_EQ(turned->height, 40u);
    // The orientation is still reported after the sides have been swapped, so code using this
    // result must not swap them a second time.
    EXPECT_EQ(turned->exifOrientation, 6);

    const auto png = readSurveyImageSize(testing::makePng(7, 5));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 7u);
    // IHDR alone is read; a claimed giant is refused before anything is allocated.
    EXPECT_FALSE(readSurveyImageSize(testing::pngHeaderOnly(40000, 10)));
    EXPECT_FALSE(readSurveyImageSize(testing::pngHeaderOnly(20000, 20000)));
    // 12000 × 9000 is 108 million pixels and passes, while 20000 × 20000 above, 400 million, does
    // not.
    EXPECT_TRUE(readSurveyImageSize(testing::pngHeaderOnly(12000, 9000)));

    std::vector<std::uint8_t> rgb(9 * 6 * 3, 128);
    std::uint8_t* encoded = nullptr;
    // The stride is 27 bytes, 9 pixels of 3 bytes without padding. A return of 0 means that
    // encoding failed.
    const std::size_t size = WebPEncodeRGB(rgb.data(), 9, 6, 27, 80, &encoded);
    ASSERT_GT(size, 0u);
    // The bytes are copied first, because the buffer belongs to the WebP library and is gone after
    // WebPFree.
    const std::string webp(reinterpret_cast<const char*>(encoded), size);
    WebPFree(encoded);
    const auto webpSize = readSurveyImageSize(webp);
    ASSERT_TRUE(webpSize);
    EXPECT_EQ(webpSize->width, 9u);
    EXPECT_EQ(webpSize->height, 6u);

    // WebP has no decoder in the toolkit: the preview is decoded here, fitted.
    const auto preview = decodeSurveyPreview(webp, 3, 100);
    ASSERT_TRUE(preview);
    // Fitting 9 × 6 into 3 × 100 scales by a third, giving 3 × 2: the width is the tighter bound
    // and the height is not stretched to fill its own. The pixels are RGBA, hence 24 bytes.
    EXPECT_EQ(preview->width, 3u);
    EXPECT_EQ(preview->height, 2u);
    EXPECT_EQ(preview->rgba.size(), 3u * 2u * 4u);
    // A JPEG, though valid, gives an empty result here and no exception.
    EXPECT_FALSE(decodeSurveyPreview(testing::makeJpeg(4, 4), 10, 10));

    // Empty input, a bare JPEG start, a WebP cut inside its headers, an ftyp box that claims 24
    // bytes but has 16, and plain text must each give an empty result. The explicit lengths keep
    // the zero bytes, and the literal is split after \x18 because the f of ftyp would otherwise be
    // read as another hex digit.
    for (const std::string& damaged : {std::string(), std::string("\xFF\xD8\xFF", 3), webp.substr(0, 14),
                                       std::string("\0\0\0\x18" "ftypheic\0\0\0\0", 16), std::string(64, 'x')}) {
        EXPECT_FALSE(readSurveyImageSize(damaged));
    }
}

// A HEIC made with libheif's HEVC encoder, or nothing without one.
std::optional<std::string> makeHeic(int width, int height) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    std::optional<std::string> out;
    // Without an HEVC encoder this call fails, out stays empty and the calling test skips itself.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok) {
        heif_image* image = nullptr;
        heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
        heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
        int stride = 0;
        std::uint8_t* data = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Rows are addressed by the stride, since libheif may pad them. Row y gets the value 90 +
        // y, so a height of 48 ends at 137 and stays within a byte.
        for (int y = 0; y < height; ++y) std::memset(data + y * stride, 90 + y, width * 3);
        heif_image_handle* handle = nullptr;
        if (heif_context_encode_image(context, image, encoder, nullptr, &handle).code == heif_error_Ok) {
            // The lambda captures nothing, so it converts to the C function pointer libheif
            // expects. The string to fill arrives through target, the last argument of
            // heif_context_write.
            heif_writer writer{1, [](heif_context*, const void* bytes, size_t size, void* target) {
                                   static_cast<std::string*>(target)->append(static_cast<const char*>(bytes), size);
                                   return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                               }};
            std::string bytes;
            if (heif_context_write(context, &writer, &bytes).code == heif_error_Ok) out = bytes;
            heif_image_handle_release(handle);
        }
        heif_image_release(image);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return out;
}

TEST(SurveyImageSize, HeicFromItsBoxes) {
    const auto heic = makeHeic(64, 48);
    if (!heic) GTEST_SKIP() << "no HEVC encoder here";
    const auto size = readSurveyImageSize(*heic);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 64u);
    EXPECT_EQ(size->height, 48u);
    EXPECT_EQ(detectPhotoType("IMG.HEIC", *heic), "image/heic");
    const auto preview = decodeSurveyPreview(*heic, 32, 32);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width, 32u);
    // 64 × 48 fitted into 32 × 32 is halved, so the height becomes 24 and not 32.
    EXPECT_EQ(preview->height, 24u);
}

// Gives each test its own directory, worker and session. The member order matters: the worker is
// built from the dispatcher and the directory, the session from the worker, and destruction runs
// the other way round.
class SurveyMediaTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::shared_ptr<SurveyStoreWorker> worker =
        std::make_shared<SurveyStoreWorker>(dispatcher, surveyStoreKey("demo"), dir.path());
    SurveySession session{worker, survey_test::smallTemplate(), StoredSurvey{survey_test::newSurvey()}};

    // Returns the error the save ended with, or null on success, which is why the tests write
    // ASSERT_FALSE(add(...)). A refusal thrown by addSurveyMedia itself leaves this method as an
    // exception.
    std::exception_ptr add(const std::string& bytes, const std::string& name = "a.jpg") {
        std::exception_ptr outcome;
        bool done = false;
        addSurveyMedia(session, bytes, name, "image/jpeg", "start", "", "ansicht", [&](std::exception_ptr error) {
            outcome = error;
            done = true;
        });
        // The callback writes to the locals above by reference, so this has to wait for it before
        // returning.
        EXPECT_TRUE(dispatcher->runUntil([&] { return done; }));
        return outcome;
    }
};

TEST_F(SurveyMediaTest, SamePhotoTwiceGivesTwoRecordsOneOriginal) {
    const std::string photo = testing::makeJpeg(8, 8);
    ASSERT_FALSE(add(photo));
    ASSERT_FALSE(add(photo));
    const Json& media = session.stored().document["media"];
    ASSERT_EQ(media.size(), 2u);
    EXPECT_NE(media[0]["id"], media[1]["id"]);
    EXPECT_EQ(media[0]["sha256"], media[1]["sha256"]);
    EXPECT_EQ(media[0]["sha256"].get<std::string>(), sha256Hex(photo));
    EXPECT_EQ(media[0]["size"].get<std::uint64_t>(), photo.size());
    std::vector<std::string> keys;
    for (const auto& [key, value] : media[0].items()) keys.push_back(key);
    // The order of the keys is checked too. It is not alphabetical, so the test relies on Json
    // keeping the order of insertion.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "sha256", "size", "name", "mime", "section", "roofId", "motif",
                                              "caption", "addedAt", "annotations"}));
    EXPECT_EQ(media[0]["motif"], "ansicht");
    // A second store opened on the same key and directory reads the photo back past the session,
    // which shows that the bytes were really written.
    SurveyStore direct = openSurveyStore(surveyStoreKey("demo"), dir.path());
    EXPECT_EQ(readSurveyFile(direct, sha256Hex(photo)), photo);
}

TEST_F(SurveyMediaTest, DocumentRulesRefuseAtOnceAndChangeNothing) {
    const std::string big(kMaxSurveyOriginalBytes, 'x');
    // Exactly the maximum size is accepted; one byte more is refused below.
    ASSERT_FALSE(add(big));
    // The refusal has to be thrown by the call itself, with the document unchanged and no save
    // pending. If nothing is thrown, the text "accepted" makes the comparison fail legibly.
    const auto refusedWith = [&](const std::string& bytes, const std::string& name) {
        const Json before = session.document();
        try {
            addSurveyMedia(session, bytes, name, "image/jpeg", "start");
        } catch (const FormatError& e) {
            EXPECT_EQ(session.document(), before);
            EXPECT_EQ(session.pendingSaves(), 0);
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refusedWith(big + "1", "a.jpg"), "Eine Datei darf höchstens 20 MB groß sein.");
    // The content is a single byte, so the refusal comes from the name of 301 characters.
    EXPECT_EQ(refusedWith("x", std::string(301, 'n')), "Aufnahmetext ungültig oder zu lang.");
    // With the first add these make three files, 60 MiB together, still below the total limit.
    ASSERT_FALSE(add(big));
    ASSERT_FALSE(add(big));
    // The same bytes count again: four times 20 MiB pass 75 MB.
    EXPECT_EQ(refusedWith(big, "a.jpg"), "Dateien dürfen zusammen höchstens 75 MB umfassen.");
    EXPECT_EQ(session.stored().document["media"].size(), 3u);
}

TEST(PhotoMotifs, CandidatesAndTargetSection) {
    const SurveyTemplate t = survey_test::smallTemplate();
    const auto ids = [&](const std::string& page) {
        std::vector<std::string> out;
        for (const Json& m : photoMotifCandidates(t, page)) out.push_back(m["id"].get<std::string>());
        return out;
    };
    EXPECT_EQ(ids("media"), (std::vector<std::string>{"ansicht", "dach", "detail"}));
    EXPECT_EQ(ids("roof"), (std::vector<std::string>{"dach", "detail"}));
    EXPECT_TRUE(ids("closing").empty());
    // A known motif leads to its own section even when chosen on another page. An empty or unknown
    // motif falls back to the page given.
    EXPECT_EQ(photoTargetSection(t, "dach", "media"), "roof");
    EXPECT_EQ(photoTargetSection(t, "", "closing"), "closing");
    EXPECT_EQ(photoTargetSection(t, "unbekannt", "start"), "start");
}

}  // namespace
}  // namespace vantero
