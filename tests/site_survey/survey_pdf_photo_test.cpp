/*
 * Feeds synthetic pictures to prepareSurveyPdfPhoto and decodes the JPEG it returns, so that real
 * pixels are checked and not just the reported size. The cases cover scaling, EXIF turning, PNG
 * and WebP input, transparency and input that must give no result. Sample points are fractions of
 * width and height, so one point means the same quadrant before and after scaling. Colours are
 * compared with a tolerance because JPEG is lossy.
 */
#include <png.h>
#include <webp/encode.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "document/image_fixture.hpp"
#include "site_survey/survey_pdf_photo.hpp"
#include "survey_pdf_fixture.hpp"

namespace vantero {
namespace {

using namespace survey_test;

// The width alone decides whether a photo shrinks, and the height follows in proportion. 1401 × 3
// is the narrowest width that shrinks: 3 · 1400 / 1401 is 2.998, which must round to 3 and not be
// cut to 2.
TEST(SurveyPdfPhoto, SizeIsAtMost1400WideWithTheHeightRounded) {
    struct Case {
        std::uint32_t w, h, outW, outH;
    } cases[] = {
        {4000, 3000, 1400, 1050},
        {3000, 4000, 1400, 1867},  // 1866.67
        {1400, 900, 1400, 900},
        {800, 600, 800, 600},
        {1401, 3, 1400, 3},
        {30000, 10, 1400, 1},  // 0.47 rounds to 0; one row stays
    };
    for (const Case& c : cases) {
        const auto [w, h] = surveyPdfPhotoSize(c.w, c.h);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
    }
}

TEST(SurveyPdfPhoto, LargePhotosAreScaledAndEncodedAgain) {
    // The second photo ends up 1867 high, so a tall picture is not held to 1400 rows.
    for (const auto& [w, h, outW, outH] : std::vector<std::array<std::uint32_t, 4>>{{4000, 3000, 1400, 1050},
                                                                                   {3000, 4000, 1400, 1867}}) {
        const auto prepared = prepareSurveyPdfPhoto(quadrantJpeg(w, h));
        ASSERT_TRUE(prepared) << w << "x" << h;
        EXPECT_EQ(prepared->width, outW);
        EXPECT_EQ(prepared->height, outH);
        const DecodedRgb pixels = decodeRgbJpeg(prepared->jpeg);
        EXPECT_EQ(pixels.width, outW);
        EXPECT_EQ(pixels.height, outH);
        EXPECT_TRUE(near(pixels.at(0.25, 0.25), kRed));
        EXPECT_TRUE(near(pixels.at(0.75, 0.75), kWhite));
    }
}

// Where the stored top-left (red) and top-right (green) quadrants are seen
// for each EXIF orientation: 6 turns a quarter clockwise, 8 anticlockwise,
// 3 half a turn, 2 and 4 mirror, 5 and 7 mirror across a diagonal.
TEST(SurveyPdfPhoto, ExifOrientationTurnsThePhotoUpright) {
    struct Corner {
        double x, y;
    };
    // Quadrant centres, well away from the borders where scaling and JPEG blend neighbouring
    // colours.
    constexpr Corner TL{0.25, 0.25}, TR{0.75, 0.25}, BL{0.25, 0.75}, BR{0.75, 0.75};
    struct Case {
        int orientation;
        // Two adjacent corners are enough to tell all eight orientations apart: 1 and 5 both leave
        // red at the top left, but green is then at the top right or the bottom left.
        Corner red, green;
    } cases[] = {{1, TL, TR}, {2, TR, TL}, {3, BR, BL}, {4, BL, BR}, {5, TL, BL}, {6, TR, BR}, {7, BR, TR}, {8, BL, TL}};
    for (const Case& c : cases) {
        // Stored 2000 × 1000: wider than 1400 either way it is seen.
        const auto prepared = prepareSurveyPdfPhoto(quadrantJpeg(2000, 1000, c.orientation));
        ASSERT_TRUE(prepared) << c.orientation;
        // Orientations 5 to 8 swap the sides. The photo is then seen 1000 × 2000 and keeps that
        // size, while 1 to 4 are seen 2000 × 1000 and shrink to 1400 × 700.
        const bool turned = c.orientation >= 5;
        EXPECT_EQ(prepared->width, turned ? 1000u : 1400u) << c.orientation;
        EXPECT_EQ(prepared->height, turned ? 2000u : 700u) << c.orientation;
        const DecodedRgb pixels = decodeRgbJpeg(prepared->jpeg);
        EXPECT_TRUE(near(pixels.at(c.red.x, c.red.y), kRed)) << c.orientation;
        EXPECT_TRUE(near(pixels.at(c.green.x, c.green.y), kGreen)) << c.orientation;
    }
}

TEST(SurveyPdfPhoto, APhoneHeldUprightIsShownPortrait) {
    // Stored landscape 4000 × 3000 with orientation 6, seen 3000 × 4000.
    const auto prepared = prepareSurveyPdfPhoto(quadrantJpeg(4000, 3000, 6));
    ASSERT_TRUE(prepared);
    // The limit applies to the width as seen: 3000 becomes 1400 and 4000 becomes 1866.67, rounded
    // up. Scaling by the stored width of 4000 would give 1050 × 1400 instead.
    EXPECT_EQ(prepared->width, 1400u);
    EXPECT_EQ(prepared->height, 1867u);
    const DecodedRgb pixels = decodeRgbJpeg(prepared->jpeg);
    EXPECT_TRUE(near(pixels.at(0.75, 0.25), kRed));
    EXPECT_TRUE(near(pixels.at(0.25, 0.75), kWhite));
}

std::string rgbaPng(std::uint32_t w, std::uint32_t h) {
    png_image image;
    // libpng's simplified API expects a zeroed png_image with the version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    // Left half opaque blue, right half fully transparent.
    std::vector<png_byte> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            png_byte* p = &pixels[(y * w + x) * 4];
            // The transparent half keeps the blue colour values, so a decoder that merely dropped
            // the alpha channel would show blue there and fail the white check.
            p[0] = 20, p[1] = 20, p[2] = 230, p[3] = x < w / 2 ? 255 : 0;
        }
    png_alloc_size_t size = 0;
    // With a null buffer this call just reports the size needed; the second call writes into the
    // string allocated from it.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

TEST(SurveyPdfPhoto, PngAndWebpAreDecodedTooTransparencyOnWhite) {
    const auto png = prepareSurveyPdfPhoto(rgbaPng(2800, 1000));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 1400u);
    EXPECT_EQ(png->height, 500u);
    DecodedRgb pixels = decodeRgbJpeg(png->jpeg);
    EXPECT_TRUE(near(pixels.at(0.25, 0.5), kBlue));
    EXPECT_TRUE(near(pixels.at(0.75, 0.5), kWhite));

    const DecodedRgb source = decodeRgbJpeg(quadrantJpeg(600, 400));
    std::uint8_t* webpBytes = nullptr;
    // Lossless encoding keeps the source colours, so a wrong colour later cannot come from this
    // step. The stride is 600 pixels of 3 bytes.
    const std::size_t webpSize = WebPEncodeLosslessRGB(reinterpret_cast<const std::uint8_t*>(source.rgb.data()), 600,
                                                       400, 600 * 3, &webpBytes);
    ASSERT_GT(webpSize, 0u);
    const std::string webp(reinterpret_cast<const char*>(webpBytes), webpSize);
    // The buffer belongs to the WebP library and is released with its own function, after the
    // string has taken a copy.
    WebPFree(webpBytes);
    const auto prepared = prepareSurveyPdfPhoto(webp);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->width, 600u);
    EXPECT_EQ(prepared->height, 400u);
    pixels = decodeRgbJpeg(prepared->jpeg);
    EXPECT_TRUE(near(pixels.at(0.25, 0.25), kRed));
    EXPECT_TRUE(near(pixels.at(0.75, 0.25), kGreen));
}

TEST(SurveyPdfPhoto, UnreadableOrOversizedPicturesGiveNothing) {
    const std::string jpeg = quadrantJpeg(800, 600);
    // Each case isolates one reason. The 100 × 100 header has an acceptable size but no pixel
    // data, 7000 × 7000 is 49 million pixels, and 40000 × 10 is just 400,000 pixels, so there the
    // side length alone must cause the refusal.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut short", jpeg.substr(0, jpeg.size() / 2)},
        {"header only PNG", testing::pngHeaderOnly(100, 100)},
        // 7000 × 7000 is past the whole-picture decode bound; refused
        // from the header before anything is allocated for it.
        {"PNG over 40 MP", testing::pngHeaderOnly(7000, 7000)},
        {"PNG over the side limit", testing::pngHeaderOnly(40000, 10)},
        {"no picture", "%PDF-1.4 not an image"},
        {"empty", ""},
    };
    for (const Case& c : cases) EXPECT_FALSE(prepareSurveyPdfPhoto(c.bytes)) << c.name;
}

}  // namespace
}  // namespace vantero
