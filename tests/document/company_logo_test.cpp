/*
 * Checks which logo texts validateLogoDataUrl accepts, comparing the sentence of the refusal or an
 * empty one. A wrong JSON type, a missing text and too great a length have their own sentences; a
 * text of the wrong form gets the general one.
 */
#include <string>

#include <gtest/gtest.h>

#include "document/company_logo.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

TEST(CompanyLogo, EmbeddedImagesOnly) {
    const std::string refused = "Nur eingebettete Bilder erlaubt.";
    // Padding is judged by form, not by length: "UklGRg" passes with six characters and no pad,
    // "R0lGOD+/==" with eight and two. Three pads or data after a pad are refused.
    const struct {
        Json logo;
        std::string sentence;
    } cases[] = {
        {"", ""},
        {"data:image/png;base64,iVBORw0KGgo=", ""},
        {"data:image/jpeg;base64,/9j/4AAQ", ""},
        {"data:image/gif;base64,R0lGOD+/==", ""},
        {"data:image/webp;base64,UklGRg", ""},
        {"data:image/svg+xml;base64,PHN2Zz4=", ""},
        {"data:image/bmp;base64,Qk0=", refused},
        {"data:image/PNG;base64,iVBO", refused},
        {"data:image/png,iVBORw0KGgo=", refused},
        {"data:image/png;base64,", refused},
        {"data:image/png;base64,===", refused},
        {"data:image/png;base64,iVBO===", refused},
        {"data:image/png;base64,iVBO\nRw0K", refused},
        {"data:image/png;base64,iVBORw0KGgo=\n", refused},
        {"data:image/png;base64,iVBO=Rw", refused},
        {" data:image/png;base64,iVBO", refused},
        {"https://example.com/logo.png", refused},
        {Json(), "Logo/Bild: Text mit höchstens 3.145.728 Zeichen erforderlich."},
        {Json(12), "Logo/Bild: Text erforderlich."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sentenceOf([&] { validateLogoDataUrl(c.logo); }), c.sentence) << writeJson(c.logo);
    }
}

TEST(CompanyLogo, LengthLimitOnHugeInput) {
    const std::string head = "data:image/png;base64,";
    // The limit of 3 * 1024 * 1024 characters covers the whole text, so the body is shorter by the
    // 22 characters of the head.
    std::string logo = head + std::string(3145728 - head.size(), 'A');
    EXPECT_EQ(sentenceOf([&] { validateLogoDataUrl(Json(logo)); }), "");
    logo += "A";
    EXPECT_EQ(sentenceOf([&] { validateLogoDataUrl(Json(logo)); }),
              "Logo/Bild: Text mit höchstens 3.145.728 Zeichen erforderlich.");
    // A 3 MB body with one bad character at the very end is refused, not overflowed.
    std::string bad = head + std::string(3145000, 'B') + "*";
    // At 3,145,023 characters this is still within the limit, so the refusal comes from the "*"
    // alone.
    EXPECT_EQ(sentenceOf([&] { validateLogoDataUrl(Json(bad)); }), "Nur eingebettete Bilder erlaubt.");
}

}  // namespace
}  // namespace vantero
