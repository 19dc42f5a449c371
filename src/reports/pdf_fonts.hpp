#pragma once
// The two embedded fonts of every document behind a private fontconfig
// configuration: pango finds nothing but Noto Sans Regular and Bold, so
// documents look the same on every machine. One set per build and thread.
#include <memory>
#include <string>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;

namespace vantero {

class PdfFonts {
public:
    // Throws std::runtime_error when a font cannot be read.
    PdfFonts(const std::string& regularFont, const std::string& boldFont);
    ~PdfFonts();
    PdfFonts(const PdfFonts&) = delete;
    PdfFonts& operator=(const PdfFonts&) = delete;

    PangoContext* context() const { return context_; }
    // A font map that holds only the regular font: texts inside SVG
    // drawings resolve every family, style and weight to it.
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
