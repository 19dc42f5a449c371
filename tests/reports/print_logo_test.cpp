// The print copy of a large company logo: its pixel size, its place on the
// page, the kept file that outlives a restart, and the untouched original.
#include <cairo.h>
#include <gtest/gtest.h>

#include <sstream>

#include "report_fixture.hpp"
#include "reports/page_frame.hpp"
#include "reports/pdf_images.hpp"
#include "reports/print_logo.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using namespace testing_support;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A logo-like picture: a coloured field with a transparent band, so the
// copy keeps its alpha.
std::string bigPng(int w, int h) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.09, 0.4, 0.36);
    cairo_rectangle(cr, 0, 0, w, h * 0.7);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(surface, appendBytes, &out);
    cairo_surface_destroy(surface);
    return out;
}

ReportContext contextWithLogo(const std::string& logo) {
    ReportContextOptions options;
    options.installer = Json::object({{"name", "Sonnenbau GmbH"}, {"logo", logo}});
    return initReportContext(Json::object({{"project", Json::object({{"meta", Json::object()}})}}), regularFontBytes(),
                             boldFontBytes(), options);
}

Rect placedRect(const BlockPtr& logo) {
    const Fragment f = PageLayout(*sharedTheme().fonts).layout(*logo, 500);
    const auto images = itemsOf(f.items, PageItem::Kind::Image);
    return images.size() == 1 ? images[0]->rect : Rect{};
}

// True when a line of "pdfimages -list" names an image of w × h pixels
// (columns page, num, type, width, height, …).
bool listsImageOfSize(const std::string& list, int w, int h) {
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        std::string page, num, type, width, height;
        if (cells >> page >> num >> type >> width >> height && type == "image" && width == std::to_string(w) &&
            height == std::to_string(h))
            return true;
    }
    return false;
}

// Each test starts without copies in memory and with its own folder.
class PrintLogo : public ::testing::Test {
protected:
    void SetUp() override {
        forgetLogoPrintCopies();
        setLogoPrintFolder(folder.path() / kLogoPrintFolderName);
    }
    void TearDown() override {
        setLogoPrintFolder({});
        forgetLogoPrintCopies();
    }
    test::TempDir folder;
};

TEST(PrintLogoSize, IsTheFittedBoxAt300Dpi) {
    struct Case {
        const char* name;
        int w, h;
        int copyW, copyH;
    };
    // 140 × 65 pt at 300/72 pixels per point, rounded up.
    const Case cases[] = {
        {"wide 9000 × 2700 fills the width: 140 × 42 pt", 9000, 2700, 584, 175},
        {"24 MP photo fills the height: 97.5 × 65 pt", 6000, 4000, 407, 271},
        {"square: 65 × 65 pt", 2000, 2000, 271, 271},
        {"already small enough", 200, 50, 200, 50},
        {"exactly the print size", 584, 175, 584, 175},
        {"a header without pixels", 0, 10, 0, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logoPrintPixelSize(c.w, c.h), std::make_pair(c.copyW, c.copyH)) << c.name;
    }
}

TEST_F(PrintLogo, LargeLogosPrintFromACopyInTheSamePlace) {
    struct Case {
        const char* name;
        std::string type;
        std::string bytes;
        int copyW, copyH;
    };
    const Case cases[] = {
        {"png 9000 × 2700", "image/png", bigPng(9000, 2700), 584, 175},
        {"jpeg 6000 × 4000", "image/jpeg", jpegBytes(6000, 4000), 407, 271},
    };
    for (const Case& c : cases) {
        const std::string logo = dataUri(c.type, c.bytes);
        const std::string stored = logo;
        ReportContext context = contextWithLogo(logo);
        BlockPtr block = buildCompanyLogo(context);
        ASSERT_NE(block, nullptr) << c.name;
        const ImageData& copy = *block->image;
        EXPECT_EQ(copy.kind, ImageData::Kind::Png) << c.name;
        EXPECT_EQ(copy.pixelWidth, c.copyW) << c.name;
        EXPECT_EQ(copy.pixelHeight, c.copyH) << c.name;
        EXPECT_EQ(rasterHeaderSize(copy.bytes), std::make_pair(c.copyW, c.copyH)) << c.name;

        // Placement and size on the page as the original would have them.
        const Rect original = placedRect(imageBlock(readRasterImage(c.bytes), kLogoBoxWidthPt, kLogoBoxHeightPt));
        const Rect placed = placedRect(block);
        EXPECT_DOUBLE_EQ(placed.x, original.x) << c.name;
        EXPECT_DOUBLE_EQ(placed.y, original.y) << c.name;
        EXPECT_DOUBLE_EQ(placed.w, original.w) << c.name;
        EXPECT_DOUBLE_EQ(placed.h, original.h) << c.name;

        // The report renders and embeds the copy, not the original.
        ReportBuild build(context, {"Logo", "Vantero", "", ""});
        build.addReportPages({block});
        const std::string pdf = savePdfDocument(build.document());
        EXPECT_EQ(inkedPageCount(pdf), 1) << c.name;
        const std::string images = popplerOutput(pdf, "pdfimages -list");
        EXPECT_TRUE(listsImageOfSize(images, c.copyW, c.copyH)) << c.name << "\n" << images;

        // The stored original is untouched; the copy is kept beside it.
        EXPECT_EQ(context.installer["logo"], Json(stored)) << c.name;
        EXPECT_EQ(jsonAt(jsonAt(context.project(), "installer"), "logo"), Json(stored)) << c.name;
        EXPECT_EQ(test::fileBytes(logoPrintFile(logo).string()), copy.bytes) << c.name;
    }
}

TEST_F(PrintLogo, SmallLogosAndDrawingsStayAsTheyAre) {
    const std::string png = bigPng(200, 50);
    const auto image = printLogoImage(dataUri("image/png", png));
    EXPECT_EQ(image->bytes, png);
    EXPECT_EQ(image->pixelWidth, 200);
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3000\" height=\"1000\"/>";
    EXPECT_EQ(printLogoImage(dataUri("image/svg+xml", svg))->kind, ImageData::Kind::Svg);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / kLogoPrintFolderName));
}

TEST_F(PrintLogo, AKeptCopyOutlivesARestartAndABrokenOneIsMadeAgain) {
    // 3000 × 900 prints at 140 × 42 pt as well.
    const std::string logo = dataUri("image/png", bigPng(3000, 900));
    const std::string made = printLogoImage(logo)->bytes;
    const std::filesystem::path file = logoPrintFile(logo);
    ASSERT_TRUE(std::filesystem::exists(file));

    // After a restart the file is used as it is, without scaling again.
    const std::string other = bigPng(584, 175);
    test::writeBytes(file.string(), other);
    forgetLogoPrintCopies();
    const auto kept = printLogoImage(logo);
    EXPECT_EQ(kept->bytes, other);
    EXPECT_EQ(kept->width, 3000);
    EXPECT_EQ(kept->height, 900);

    // A file of another size or a damaged one is replaced by a new copy.
    for (const std::string& broken : {bigPng(100, 30), made.substr(0, made.size() / 2)}) {
        test::writeBytes(file.string(), broken);
        forgetLogoPrintCopies();
        EXPECT_EQ(printLogoImage(logo)->bytes, made);
        EXPECT_EQ(test::fileBytes(file.string()), made);
    }
}

TEST_F(PrintLogo, WithoutAWritableFolderTheCopyLivesInMemory) {
    setLogoPrintFolder(folder.path() / "gone" / kLogoPrintFolderName);
    const std::string logo = dataUri("image/png", bigPng(1200, 800));
    EXPECT_EQ(printLogoImage(logo)->pixelWidth, 407);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "gone"));
}

}  // namespace
}  // namespace vantero
