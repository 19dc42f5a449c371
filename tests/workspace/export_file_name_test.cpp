/*
 * Pins down how an export file gets its name: stem, project number, variant name and date are
 * joined by hyphens, then a dot and the extension follow. Each part is cleaned first, and one that
 * is missing or cleans to nothing leaves no stray hyphen behind.
 */
#include "workspace/export_file_name.hpp"

#include <gtest/gtest.h>

namespace vantero {
namespace {

// A null argument leaves its key out altogether, so the rows cover missing entries and not stored
// nulls.
Json projectWith(const Json& projectNo, const Json& variantName, const Json& date) {
    Json p = Json::object();
    p["meta"] = Json::object();
    if (!projectNo.is_null()) p["meta"]["projectNo"] = projectNo;
    if (!date.is_null()) p["meta"]["date"] = date;
    if (!variantName.is_null()) p["variant"] = {{"name", variantName}};
    return p;
}

TEST(ExportFileName, PartsAreCleanedAndJoined) {
    struct Case {
        Json projectNo;
        Json variantName;
        Json date;
        const char* stem;
        const char* extension;
        const char* expected;
    };
    // A run of unsuitable characters becomes one hyphen: "  Ost / West  " gives Ost-West. Numbers
    // and booleans are written as text, so 12 and true give 12-true.
    const Case cases[] = {
        {"P 2024/17", "Süd", "2024-05-01", "Vantero-Kurzbericht", "pdf",
         "Vantero-Kurzbericht-P-2024-17-Süd-2024-05-01.pdf"},
        {nullptr, nullptr, nullptr, "Vantero-Kurzbericht", "pdf", "Vantero-Kurzbericht.pdf"},
        {"---", nullptr, "   ", "Vantero-Kurzbericht", "pdf", "Vantero-Kurzbericht.pdf"},
        {12, true, nullptr, "Vantero-Wirtschaftlichkeit", "vtreport.json", "Vantero-Wirtschaftlichkeit-12-true.vtreport.json"},
        {2.5, "  Ost / West  ", nullptr, "Montageaustausch", "json", "Montageaustausch-2.5-Ost-West.json"},
        {".P.1.", "Groß & Äußeres", nullptr, "Grundstuecksgrenzen", "kml", "Grundstuecksgrenzen-P.1-Groß-Äußeres.kml"},
        {"Zürich 😀 Nord", nullptr, nullptr, "Vantero-Quotara", "vtplan.zip", "Vantero-Quotara-Zürich-Nord.vtplan.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(exportFileName(projectWith(c.projectNo, c.variantName, c.date), c.stem, c.extension), c.expected);
    }
}

TEST(ExportFileName, LongNamesAreCutBeforeTheExtension) {
    std::string number;
    // An umlaut takes two bytes in UTF-8, so a cut after 160 bytes would leave only 80 of them;
    // the limit counts characters.
    for (int i = 0; i < 300; ++i) number += "ä";
    const std::string name = exportFileName(projectWith(number, nullptr, nullptr), "Vantero-Kurzbericht", "vtreport.json");
    // 19 characters of stem, a hyphen, then 160 of the 300 umlauts.
    std::string expected = "Vantero-Kurzbericht-";
    for (int i = 0; i < 160; ++i) expected += "ä";
    EXPECT_EQ(name, expected + ".vtreport.json");
}

// Hyphens and dots go at the ends only, while underscores stay.
TEST(ExportFileName, SanitizePartOfAnyValue) {
    EXPECT_EQ(sanitizeFileNamePart(Json("  a:b\\c  ")), "a-b-c");
    EXPECT_EQ(sanitizeFileNamePart(Json("..")), "");
    EXPECT_EQ(sanitizeFileNamePart(Json(nullptr)), "");
    EXPECT_EQ(sanitizeFileNamePart(Json(false)), "false");
    EXPECT_EQ(sanitizeFileNamePart(Json("-_x_-")), "_x_");
}

}  // namespace
}  // namespace vantero
