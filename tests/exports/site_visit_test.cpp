// The save step of the site visit sheet and its write into the hand-over section.
#include <gtest/gtest.h>

#include "exports/handoff_section.hpp"
#include "exports/site_visit.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

TEST(SiteVisit, StoresTrimmedTextsAndRefusesLongOnes) {
    const Json working = defaultHandoffSection()["site"];
    // A line break counts as padding as well: "  Frau Berg \n" becomes "Frau Berg", and three
    // spaces become the empty text.
    const Json site = completeSiteVisit(working, {{"contact", "  Frau Berg \n"}, {"phone", "   "}});
    EXPECT_EQ(site["contact"], "Frau Berg");
    EXPECT_EQ(site["phone"], "");
    // The section passed in stays as it was; the trimmed texts are only in the returned one.
    EXPECT_EQ(working["contact"], "");

    // 1500 characters are the longest text accepted, and 1501 the first length refused.
    EXPECT_EQ(sentenceOf([&] { completeSiteVisit(working, {{"openNotes", std::string(1500, 'a')}}); }), "");
    EXPECT_EQ(sentenceOf([&] { completeSiteVisit(working, {{"openNotes", std::string(1501, 'a')}}); }),
              "Baustellenangabe Weitere offene Punkte: Text mit höchstens 1.500 Zeichen erforderlich.");
    // The flags are checked even when no text was entered, and a word in place of a boolean is
    // refused.
    Json badFlag = working;
    badFlag["photosComplete"] = "ja";
    EXPECT_EQ(sentenceOf([&] { completeSiteVisit(badFlag, {}); }), "Baustellenprüfung „Erforderliche Fotos vollständig“ ungültig.");
}

TEST(SiteVisit, InputTexts) {
    // Null gives an empty input field, text passes through unchanged, and a number is written in
    // plain digits.
    EXPECT_EQ(siteVisitInputText(nullptr), "");
    EXPECT_EQ(siteVisitInputText("Zähler 1"), "Zähler 1");
    EXPECT_EQ(siteVisitInputText(12), "12");
}

TEST(SiteVisit, WriteBackKeepsAttachmentsAddedMeanwhile) {
    Json project = Json::object({{"schemaVersion", 26}});
    project["handoff"] = defaultHandoffSection();
    project["handoff"]["attachments"].push_back(Json::object({{"id", "a1"},
                                                              {"name", "Zaehler.jpg"},
                                                              {"path", "a1.jpg"},
                                                              {"category", "photo"},
                                                              {"sha256", std::string(64, 'b')},
                                                              {"size", 1200},
                                                              {"addedAt", "2026-12-17T09:00:00.000"}}));
    // Built from the defaults and not from the project, like a sheet opened before the photo was
    // added. handoffWithSite must take only the site from it and the attachments from the project;
    // writing back a whole older section would lose a1.
    Json site = defaultHandoffSection()["site"];
    site["meterNumber"] = "1EBZ01";
    const Json section = handoffWithSite(project, site);
    EXPECT_EQ(section["attachments"].size(), 1u);
    EXPECT_EQ(section["site"]["meterNumber"], "1EBZ01");
}

}  // namespace
}  // namespace vantero
