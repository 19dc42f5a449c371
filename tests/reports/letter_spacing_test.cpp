// Letter-spaced text: the run grows by the spacing of every character and
// is drawn on the one line it was measured on.
#include <gtest/gtest.h>

#include "report_fixture.hpp"
#include "reports/page_layout.hpp"
#include "reports/pdf_document.hpp"

namespace vantero {
namespace {

using namespace testing_support;

TEST(LetterSpacing, WiderRunOnOneLine) {
    const PageLayout layout(*sharedTheme().fonts);
    BlockPtr plain = textBlock("VANTERO", 10, true, kTeal);
    BlockPtr spaced = textBlock("VANTERO", 10, true, kTeal);
    spaced->letterSpacing = 2.5;
    const Fragment a = layout.layout(*plain, 500);
    const Fragment b = layout.layout(*spaced, 500);
    ASSERT_EQ(b.items.size(), 1u);
    EXPECT_EQ(b.items[0].letterSpacing, 2.5);
    EXPECT_EQ(b.items[0].lines.size(), 1u);
    EXPECT_EQ(b.h, a.h);
    // Seven characters, each followed by 2.5 pt, within a point of rounding.
    EXPECT_NEAR(b.w - a.w, 7 * 2.5, 1.0);

    PdfDocument document(sharedTheme(), DocumentInfo{"t", "Vantero", "Vantero Native", ""});
    PageGroupSettings settings;
    settings.margins = Insets::all(36);
    document.addPageGroup({spaced}, settings);
    const std::string text = popplerOutput(savePdfDocument(document), "pdftotext {} -");
    EXPECT_NE(text.find("VANTERO"), std::string::npos) << text;
}

}  // namespace
}  // namespace vantero
