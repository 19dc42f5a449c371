#pragma once
// The two embedded fonts of every document behind a private fontconfig
// configuration: pango finds nothing but Noto Sans Regular and Bold, and
// Noto Sans Math for the signs they lack ("−", "→"), so documents look the
// same on every machine. One set per build and thread.
#include <memory>
#include <string>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;

namespace vantero {

// The symbol font's file among the assets' fonts.
inline constexpr const char* kSymbolFontFileName = "NotoSansMath-Regular.ttf";

class PdfFonts {
public:
    // Throws std::runtime_error when a font cannot be read.
    PdfFonts(const std::string& regularFont, const std::string& boldFont);
    ~PdfFonts();
    PdfFonts(const PdfFonts&) = delete;
    PdfFonts& operator=(const PdfFonts&) = delete;

    PangoContext* context() const { return context_; }
    // The font map of texts inside SVG drawings: every family resolves to
    // the document's fonts, the weight "bold" or "700" to the bold one and
    // every other weight to the regular one.
    PangoFontMap* svgFontMap() const { return svgMap_; }

    // A layout of the text in the document's fonts; caller unrefs it.
    PangoLayout* makeLayout(const std::string& text, double size, bool bold, double lineSpacing, double width,
                            int align, int maxLines, double letterSpacing = 0) const;

private:
    PangoFontMap* map_ = nullptr;
    PangoFontMap* svgMap_ = nullptr;
    PangoContext* context_ = nullptr;
};

}  // namespace vantero
