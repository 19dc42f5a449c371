/*
 * Makes pango set text from given font bytes alone, independent of the fonts installed on the
 * machine. The bytes go to files in a temporary folder shared by the whole process, and two font
 * maps are built over these files: one for the documents' own text, one with extra matching rules
 * for SVG drawings. The context made from the first map carries the unhinted settings, and
 * makeLayout derives each text layout from it. Files are cached by content hash, so several
 * PdfFonts objects reuse them.
 */
#include "reports/pdf_fonts.hpp"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "document/json.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {

namespace {

// fontconfig and harfbuzz read fonts from files: the bytes are written
// once per process into a private folder, named by their hash.
// The folder goes when the process ends.
struct FontFolder {
    std::string path;
    // An empty path means no folder was made. The error_code overload keeps a failed removal from
    // throwing out of a destructor at process end.
    ~FontFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

// Returns the path of a file holding these bytes, writing it on the first request. Equal bytes
// give the same hash and so the same path.
std::string fontFileFor(const std::string& bytes) {
    static std::mutex mutex;
    static FontFolder folderOwner;
    std::string& folder = folderOwner.path;
    static std::map<std::string, std::string> files;
    const std::string key = sha256Hex(bytes);
    // Guards both the folder path and the map; the hash is computed before it, so threads do not
    // wait for each other's hashing.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = files.find(key); it != files.end()) return it->second;
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X in place, so
        // afterwards pattern holds the real folder name.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantero-fonts-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("Schriftordner lässt sich nicht anlegen.");
        folder = pattern;
    }
    const std::string path = folder + "/" + key + ".ttf";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("Schrift lässt sich nicht ablegen.");
    out.close();
    // Recorded only after the write went through, so a failed attempt is tried again on the next
    // call instead of returning a broken file.
    files[key] = path;
    return path;
}

// Texts of SVG drawings: the sheets name the family "NotoSans", and only
// the weight "bold" (700) takes the bold file; every other weight is set
// regular rather than in the nearer of the two files.
constexpr const char* kSvgFontRules =
    "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
    "<alias binding=\"same\"><family>NotoSans</family><prefer><family>Noto Sans</family></prefer></alias>"
    "<match target=\"pattern\"><test name=\"weight\" compare=\"not_eq\"><const>bold</const></test>"
    "<edit name=\"weight\" mode=\"assign\"><const>regular</const></edit></match>"
    "</fontconfig>";

// Noto Sans has no minus sign "−" (U+2212) and no arrows ("→"); Noto Sans
// Math of the same family draws them. Without the file (a build that
// lacks it) those signs stay missing and the rest sets as before.
const std::string& symbolFontFile() {
    // Runs once per process, so a symbol font added later is not picked up until a restart. An
    // empty result stands for a missing or empty file.
    static const std::string file = [] {
        std::ifstream in(assetsDirectory() + "/fonts/" + kSymbolFontFileName, std::ios::binary);
        if (!in) return std::string();
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str().empty() ? std::string() : fontFileFor(bytes.str());
    }();
    return file;
}

std::vector<std::string> documentFontFiles(const std::string& regular, const std::string& bold) {
    std::vector<std::string> files{regular, bold};
    if (!symbolFontFile().empty()) files.push_back(symbolFontFile());
    return files;
}

PangoFontMap* fontMapWith(const std::vector<std::string>& files, const char* rules = nullptr) {
    // FcConfigCreate starts without the system's configuration and fonts, so the map knows just
    // the files added here.
    FcConfig* config = FcConfigCreate();
    for (const std::string& file : files) {
        // Each failing path destroys the configuration itself before throwing, as a raw FcConfig
        // has no owner that would do it.
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
            FcConfigDestroy(config);
            throw std::runtime_error("Schrift lässt sich nicht lesen.");
        }
    }
    if (rules && !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules), FcTrue)) {
        FcConfigDestroy(config);
        throw std::runtime_error("Schrift lässt sich nicht lesen.");
    }
    // The FreeType type is asked for by name because the next call needs a fontconfig-based map,
    // which pango's default is not on every platform.
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    // The map holds its own reference to the configuration, so this one can go.
    FcConfigDestroy(config);
    // At 72 dpi one point equals one unit, so font sizes in points and lengths on the page share
    // one scale.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
    return map;
}

}  // namespace

PdfFonts::PdfFonts(const std::string& regularFont, const std::string& boldFont) {
    if (regularFont.empty() || boldFont.empty()) throw std::runtime_error("Schrift lässt sich nicht lesen.");
    const std::string regular = fontFileFor(regularFont);
    const std::string bold = fontFileFor(boldFont);
    map_ = fontMapWith(documentFontFiles(regular, bold));
    svgMap_ = fontMapWith(documentFontFiles(regular, bold), kSvgFontRules);
    context_ = pango_font_map_create_context(map_);
    cairo_font_options_t* options = cairo_font_options_create();
    // Unhinted metrics: the same layout on screen, in tests and in the file.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    // Pango rounds glyph positions to whole units by default, which would shift letters at these
    // small sizes and change line breaks.
    pango_context_set_round_glyph_positions(context_, FALSE);
}

PdfFonts::~PdfFonts() {
    if (context_) g_object_unref(context_);
    if (map_) g_object_unref(map_);
    if (svgMap_) g_object_unref(svgMap_);
}

// Sizes, spacing and width come in page units and are multiplied by PANGO_SCALE (1024): a size of
// 8.5 becomes 8704. A width or maxLines of 0 or less means no limit.
PangoLayout* PdfFonts::makeLayout(const std::string& text, double size, bool bold, double lineSpacing, double width,
                                  int align, int maxLines, double letterSpacing) const {
    PangoLayout* layout = pango_layout_new(context_);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "Noto Sans");
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // Extra space between lines, added to the font's own line height; it is not a factor.
    pango_layout_set_spacing(layout, static_cast<int>(lineSpacing * PANGO_SCALE));
    if (width > 0) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        // Breaks between words, and inside a word only when it is wider than the line by itself.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, static_cast<PangoAlignment>(align));
    if (maxLines > 0) {
        // A negative height counts lines per paragraph instead of units. Pango honours it only
        // with ellipsizing on and a width set, so maxLines has no effect without a width.
        pango_layout_set_height(layout, -maxLines);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    if (letterSpacing != 0) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(static_cast<int>(letterSpacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attributes);
        // The layout keeps its own reference to the list, so the local one is released here.
        pango_attr_list_unref(attributes);
    }
    // The length is passed explicitly, so pango does not look for a terminating zero.
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

}  // namespace vantero
