// The plan page draws sheets with Qt Svg, the PDFs with librsvg: the golden
// sheets must look the same in both. Each is rendered at 2000 px width with
// the bundled Noto Sans fonts behind the family "NotoSans" (a fontconfig
// alias for librsvg, a font substitution for Qt) and compared pixel by pixel.

// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#pragma pop_macro("signals")

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/single_line_sheets.hpp"
#include "support/test_application.hpp"

namespace vantero {
namespace {

using namespace single_line_sheets;

// Both renderers and the blank reference use this width, and the height follows from each sheet's
// proportions, so the pictures being compared have equal dimensions.
constexpr int kWidthPx = 2000;

// Without VANTERO_ASSETS_DIR the path is relative, assets/fonts/ plus the file name, so it
// resolves only when the working directory holds the assets folder.
std::string fontPath(const char* file) {
    const char* assets = std::getenv("VANTERO_ASSETS_DIR");
    return std::string(assets ? assets : "assets") + "/fonts/" + file;
}

QApplication& app() {
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // and not locals of the first call.
    static int argc = 1;
    static char name[] = "sheet_render_test";
    static char* argv[] = {name, nullptr};
    // Runs on the first call only. The order inside matters: Qt's font database needs an existing
    // application object, so the fonts are added after it has been created.
    static QApplication* instance = [] {
        auto* a = vantero::test::newTestApplication(argc, argv);
        QFontDatabase::addApplicationFont(QString::fromStdString(fontPath("NotoSans-Regular.ttf")));
        QFontDatabase::addApplicationFont(QString::fromStdString(fontPath("NotoSans-Bold.ttf")));
        QFont::insertSubstitution(QStringLiteral("NotoSans"), QStringLiteral("Noto Sans"));
        return a;
    }();
    return *instance;
}

// A font map that knows only the two bundled files, "NotoSans" naming them.
PangoFontMap* bundledFontMap() {
    // FcConfigCreate starts empty, without the machine's own fonts or rules, so text cannot fall
    // back on whatever happens to be installed.
    FcConfig* config = FcConfigCreate();
    for (const char* file : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"}) {
        const std::string path = fontPath(file);
        EXPECT_TRUE(FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) << path;
    }
    // The "same" binding gives Noto Sans the strength of the requested name, so it is not ranked
    // as a weak fallback.
    const char* alias =
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
        "<alias binding=\"same\"><family>NotoSans</family><prefer><family>Noto Sans</family></prefer></alias>"
        "</fontconfig>";
    EXPECT_TRUE(FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(alias), FcTrue));
    // The FreeType kind is asked for explicitly because the cast below needs a fontconfig-based
    // map, which is not the default on every platform.
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    // The map holds its own reference to the configuration, so this gives up only the one taken by
    // FcConfigCreate.
    FcConfigDestroy(config);
    return map;
}

QImage renderWithQt(const std::string& svg, int heightPx) {
    // The application and its fonts must exist before the SVG's text is laid out.
    app();
    QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    EXPECT_TRUE(renderer.isValid());
    QImage image(kWidthPx, heightPx, QImage::Format_ARGB32);
    // A new QImage has undefined content. White also matches the start of the librsvg picture, so
    // areas a sheet leaves unpainted compare equal.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter, QRectF(0, 0, kWidthPx, heightPx));
    // Ends drawing before the image is handed back, so no painter is still active on it during the
    // return.
    painter.end();
    return image;
}

// Makes the bundled font map Pango's default while drawing and then puts the previous one back, so
// other Pango text on this thread is unaffected.
QImage renderWithLibrsvg(const std::string& svg, int heightPx) {
    static PangoFontMap* fonts = bundledFontMap();
    PangoFontMap* previous = pango_cairo_font_map_get_default();
    // Pango returns the default map without giving a reference, and replacing the default may drop
    // the last one. This reference keeps the old map alive until it is restored.
    g_object_ref(previous);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(fonts));
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    // A failed load is recorded but does not leave the function: the font map still has to be
    // restored, and the caller then gets an all-white image.
    EXPECT_NE(handle, nullptr);
    QImage image(kWidthPx, heightPx, QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (handle) {
        // Cairo draws straight into the image's memory, so the surface must be gone before the
        // image is returned. Cairo's ARGB32 is premultiplied and Qt's is not, but at full opacity,
        // as over the white fill, both store the same values.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            image.bits(), CAIRO_FORMAT_ARGB32, kWidthPx, heightPx, static_cast<int>(image.bytesPerLine()));
        cairo_t* cr = cairo_create(surface);
        const RsvgRectangle viewport{0, 0, static_cast<double>(kWidthPx), static_cast<double>(heightPx)};
        EXPECT_TRUE(rsvg_handle_render_document(handle, cr, &viewport, &error));
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        g_object_unref(handle);
    }
    if (error) g_clear_error(&error);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(previous));
    g_object_unref(previous);
    return image;
}

// The share of pixels that differ by more than 64 of 255 in any channel.
double differingShare(const QImage& a, const QImage& b) {
    // The loops take their bounds from the first image and index the second alike, so both must
    // have the same size and 32-bit pixels.
    long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // A pixel counts once however many channels differ, and alpha is ignored. Red 200
            // against 136 differs by exactly 64 and passes; 200 against 135 counts.
            if (std::abs(qRed(ra[x]) - qRed(rb[x])) > 64 || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > 64 ||
                std::abs(qBlue(ra[x]) - qBlue(rb[x])) > 64) {
                ++differing;
            }
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}

TEST(SheetRendering, QtSvgAndLibrsvgDrawTheGoldenSheetsAlike) {
    const char* dumpDir = std::getenv("VANTERO_SHEET_PNG_DIR");
    for (const GoldenSheet& golden : kGoldenSheets) {
        const DiagramSheet sheet = golden.build();
        // Adding 0.5 before the cast rounds a fractional height to the nearest pixel: a sheet of
        // 420 by 297 gives 1414 rows.
        const int heightPx = static_cast<int>(kWidthPx * sheet.height() / sheet.width() + 0.5);
        const QImage qt = renderWithQt(sheet.svg(), heightPx);
        const QImage rsvg = renderWithLibrsvg(sheet.svg(), heightPx);
        const double share = differingShare(qt, rsvg);
        std::printf("%s: %.5f %% of pixels differ\n", golden.file, 100 * share);
        // Both pictures are written before the check below, so a failing sheet can be inspected
        // side by side.
        if (dumpDir) {
            const std::string stem = std::string(dumpDir) + "/" + golden.file;
            qt.save(QString::fromStdString(stem + ".qt.png"));
            rsvg.save(QString::fromStdString(stem + ".rsvg.png"));
        }
        // Allows half a percent for differences in edge smoothing: at 2000 by 1414 that is 14,140
        // of 2,828,000 pixels.
        EXPECT_LE(share, 0.005) << golden.file;
        // Not vacuous: both drew the sheet.
        QImage blank(kWidthPx, heightPx, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        // Two white images would agree perfectly, and a failed load yields just that. Each picture
        // must therefore differ from blank by more than 1 %, twice the tolerance above.
        EXPECT_GT(differingShare(qt, blank), 0.01) << golden.file;
        EXPECT_GT(differingShare(rsvg, blank), 0.01) << golden.file;
    }
}

}  // namespace
}  // namespace vantero
