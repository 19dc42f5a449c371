/*
 * Pins down the markup of the sheet writer, from number forms and escaping to the sheet opening,
 * the drawing primitives, wrapped text blocks and the sheet note. Most tests remember the length
 * of the writer's text, make a call and look only at what was added, wrapped in an svg element
 * where it has to be parsed. Text blocks depend on the whole sheet: their size and line breaks
 * follow from the width, the frame and the strokes drawn around them, even strokes that come
 * later.
 */
#include <gtest/gtest.h>

#include <functional>

#include "single_line/diagram_sheet.hpp"
#include "support/single_line_sheets.hpp"

namespace vantero {
namespace {

using namespace single_line_sheets;

// The markup a writer adds for one call, without the sheet opening.
template <typename Write>
std::string written(Write write) {
    SvgSheetWriter writer(1000.0, 460.0);
    const std::size_t before = writer.text().size();
    write(writer);
    return std::string(writer.text().substr(before));
}

// A number remembers whether it was given as an integer or a real: 18 stays 18, while 1000.0 keeps
// its .0. Reals are written with enough digits to give the same value back and never with an
// exponent in these cases, so 1e-7 becomes 0.0000001. Equality looks at the value alone, hence 430
// equals 430.0.
TEST(SheetNumber, FixedAndComputedNumbersKeepTheirForms) {
    struct Case {
        SheetNumber number;
        const char* text;
    };
    const Case cases[] = {{18, "18"},
                          {1000.0, "1000.0"},
                          {82.5, "82.5"},
                          {-14.0, "-14.0"},
                          {1.7, "1.7"},
                          {100.0 / 3, "33.333333333333336"},
                          {1e-7, "0.0000001"},
                          {3.5e-15, "0.0000000000000035"},
                          {2e21, "2000000000000000000000.0"},
                          {0.0, "0.0"},
                          {0, "0"}};
    for (const Case& c : cases) EXPECT_EQ(sheetNumberText(c.number), c.text) << c.text;
    EXPECT_TRUE(SheetNumber(430) == SheetNumber(430.0));
}

TEST(SvgSheetWriter, OpeningWritesHeaderBackgroundFrameAndGridLabels) {
    SampleModel sample;
    DiagramSheetCanvas canvas(sample.model(), "H1");
    const DiagramSheet sheet = canvas.finishSheet("Hausanschluss");
    const std::string& svg = sheet.svg();
    // With position 0, rfind can match only at the very start, so this tests the prefix without
    // searching the rest of the sheet.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000.0\" height=\"460.0\" "
                        "viewBox=\"0 0 1000.0 460.0\">"
                        "<rect x=\"0\" y=\"0\" width=\"1000.0\" height=\"460.0\" fill=\"white\" stroke=\"none\" "
                        "stroke-width=\"1.7\"/>"
                        "<rect x=\"18\" y=\"20\" width=\"964.0\" height=\"418.0\" fill=\"none\" stroke=\"#c4d1da\" "
                        "stroke-width=\"1\"/>"
                        "<text x=\"64.0\" y=\"14\" font-size=\"10\" font-family=\"NotoSans\" font-weight=\"normal\" "
                        "fill=\"#182f40\">1</text>",
                        0),
              0u);
    EXPECT_TRUE(svg.ends_with("</svg>"));
    EXPECT_EQ(svg.find('\n'), std::string::npos);
    pugi::xml_parse_result parsed;
    const auto doc = parseSheet(svg, &parsed);
    ASSERT_TRUE(parsed) << parsed.description();
    const auto texts = select(*doc, "/svg/text");
    // Ten column numbers along the top, then a pair for each of four rows: 10 + 2 × 4 = 18. The
    // fixed order lets the loops below address them by index, row r at 10 + 2r on the left and 11
    // + 2r on the right.
    ASSERT_EQ(texts.size(), 18u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(std::string(texts[k].attribute("x").value()), sheetNumberText(64.0 + 96.0 * k));
        EXPECT_STREQ(texts[k].attribute("y").value(), "14");
        EXPECT_EQ(std::string(texts[k].text().get()), std::to_string(k + 1));
    }
    const char* rows[] = {"80.0", "185.0", "290.0", "395.0"};
    for (int r = 0; r < 4; ++r) {
        const pugi::xml_node left = texts[10 + 2 * r];
        const pugi::xml_node right = texts[11 + 2 * r];
        EXPECT_STREQ(left.attribute("x").value(), "5");
        EXPECT_STREQ(right.attribute("x").value(), "986.0");
        EXPECT_STREQ(left.attribute("y").value(), rows[r]);
        EXPECT_STREQ(right.attribute("y").value(), rows[r]);
        EXPECT_EQ(std::string(left.text().get()), std::string(1, static_cast<char>('A' + r)));
        EXPECT_STREQ(right.text().get(), left.text().get());
    }
    EXPECT_EQ(sheet.id(), "H1");
    EXPECT_EQ(sheet.title(), "Hausanschluss");
    EXPECT_EQ(sheet.width(), 1000.0);
    EXPECT_EQ(sheet.height(), 460.0);
    EXPECT_FALSE(sheet.wide());
    EXPECT_TRUE(sheet.anchors().empty());
}

TEST(SvgSheetWriter, WideSheetsAreStrictlyWiderThan1000) {
    SampleModel sample;
    // The first element names the pair type, which the braced ones then take on. A width of
    // exactly 1000 is not wide, 1000.5 is. The height is passed as the integer 800 and still
    // appears as 800.0.
    for (const auto& [width, wide] : {std::pair{1000.0, false}, {1000.5, true}, {1100.0, true}}) {
        DiagramSheetCanvas canvas(sample.model(), "U1", width, 800, 12);
        const DiagramSheet sheet = canvas.finishSheet("Übersicht");
        EXPECT_EQ(sheet.wide(), wide) << width;
        const auto doc = parseSheet(sheet.svg());
        EXPECT_EQ(std::string(doc->child("svg").attribute("width").value()), sheetNumberText(width));
        EXPECT_STREQ(doc->child("svg").attribute("viewBox").value(),
                     ("0 0 " + sheetNumberText(width) + " 800.0").c_str());
    }
}

TEST(DiagramComposer, NewSheetCanvasHasTheDefaults) {
    SampleModel sample;
    const DiagramComposer composer(sample.model());
    DiagramSheetCanvas canvas = composer.newSheetCanvas("MS1");
    // Addresses are compared, because the canvas must refer to the caller's model and not to a
    // copy; the model therefore has to outlive the canvas.
    EXPECT_EQ(&canvas.model(), &sample.model());
    EXPECT_EQ(canvas.sheetId(), "MS1");
    EXPECT_EQ(canvas.width(), 1000.0);
    EXPECT_EQ(canvas.height(), 460.0);
    EXPECT_EQ(canvas.labelFontSize(), 10.0);
    EXPECT_EQ(&ParkDiagramComposer(sample.model()).model(), &sample.model());
}

// Coordinates pass through in the form given, so integers and reals mix within one element. Stroke
// width is 1.7 unless a call names another. The continuation joins neighbouring points, so its
// three points give two paths.
TEST(SvgSheetWriter, PrimitivesWriteTheirElementsInFormat) {
    EXPECT_EQ(written([](SvgSheetWriter& w) { w.writeCircle(10.0, 20, 15); }),
              "<circle cx=\"10.0\" cy=\"20\" r=\"15\" stroke=\"#111111\" fill=\"none\" stroke-width=\"1.7\"/>");
    EXPECT_EQ(written([](SvgSheetWriter& w) { w.writeLine(1.0, 2.5, 430, 4.0); }),
              "<path d=\"M 1.0 2.5 L 430 4.0\" stroke=\"#111111\" fill=\"none\" stroke-width=\"1.7\"/>");
    EXPECT_EQ(written([](SvgSheetWriter& w) { w.writeLine(1.0, 2.0, 3.0, 4.0, 3); }),
              "<path d=\"M 1.0 2.0 L 3.0 4.0\" stroke=\"#111111\" fill=\"none\" stroke-width=\"3\"/>");
    EXPECT_EQ(written([](SvgSheetWriter& w) { w.writeRect(1.0, 2.0, 14, 28); }),
              "<rect x=\"1.0\" y=\"2.0\" width=\"14\" height=\"28\" fill=\"white\" stroke=\"#111111\" "
              "stroke-width=\"1.7\"/>");
    EXPECT_EQ(written([](SvgSheetWriter& w) { w.writeText(3.0, 4.0, "Zähler \"Z1\" & <Netz>", 11.0, true); }),
              "<text x=\"3.0\" y=\"4.0\" font-size=\"11.0\" font-family=\"NotoSans\" font-weight=\"bold\" "
              "fill=\"#182f40\">Zähler &quot;Z1&quot; &amp; &lt;Netz&gt;</text>");
    EXPECT_EQ(written([](SvgSheetWriter& w) { w.append(""); }), "");
    EXPECT_EQ(written([](SvgSheetWriter& w) { w.writeJunctionDot(880, 390.0); }),
              "<circle cx=\"880\" cy=\"390.0\" r=\"3\" fill=\"#111111\"/>");
    EXPECT_EQ(written([](SvgSheetWriter& w) {
                  const SheetPoint points[] = {{880, 140}, {880, 390.0}, {950.0, 390.0}};
                  w.drawTenantContinuation(points);
              }),
              "<g data-connection=\"tenant-continuation\">"
              "<path d=\"M 880 140 L 880 390.0\" stroke=\"#111111\" fill=\"none\" stroke-width=\"1.7\"/>"
              "<path d=\"M 880 390.0 L 950.0 390.0\" stroke=\"#111111\" fill=\"none\" stroke-width=\"1.7\"/></g>");
}

TEST(EscapeXml, ReplacesTheFourCharactersAndDropsWhatXmlForbids) {
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
    };
    // An ampersand in the input is escaped even if it already begins an entity, but those the
    // function writes itself are not escaped again. The control characters 01, 1f and NUL vanish
    // while 7f, tab and line ends stay. The literal is split because a hex escape would swallow
    // the B or C after it, and the length 6 covers exactly the characters before the NUL, which is
    // added separately.
    const Case cases[] = {
        {"label", "A<B & C", "A&lt;B &amp; C"},
        {"quote", "\"", "&quot;"},
        {"order", "&lt;", "&amp;lt;"},
        {"apostrophe", "Meier's", "Meier's"},
        {"greater", "a>b", "a&gt;b"},
        {"controls",
         std::string("A\x01"
                     "B\x1f"
                     "C\x7f",
                     6) +
             std::string(1, '\0'),
         "ABC\x7f"},
        {"tab and line ends stay", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"noncharacters", "x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD"},
        {"umlauts", "Zählerschrank · Süd", "Zählerschrank · Süd"},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeXml(c.text), c.escaped) << c.name;
}

// The lines a text block writes: their texts and y values.
struct BlockLine {
    std::string text;
    std::string y;
};
std::vector<BlockLine> blockLines(std::initializer_list<std::string_view> paragraphs, double maxWidth, int maxLines,
                                  double fontSize = 10.0, double y = 452.0) {
    SvgSheetWriter writer(1000.0, 460.0);
    const std::size_t before = writer.text().size();
    writer.writeTextBlock(30, y, paragraphs, maxWidth, maxLines, fontSize);
    const std::string svg = "<svg>" + std::string(writer.text().substr(before)) + "</svg>";
    const auto doc = parseSheet(svg);
    std::vector<BlockLine> lines;
    for (const pugi::xml_node& t : select(*doc, "/svg/text")) {
        EXPECT_STREQ(t.attribute("x").value(), "30");
        EXPECT_EQ(std::string(t.attribute("font-size").value()), sheetNumberText(fontSize));
        lines.push_back({t.text().get(), t.attribute("y").value()});
    }
    return lines;
}

std::size_t codePoints(const std::string& text) {
    std::size_t n = 0;
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx; leaving them out
    // counts characters, so the two bytes of ä give 1.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The limits fit a character width of 0.6 times the font size, rounded down: 180 / 6 = 30 and 940
// / 6 = 156.67, so 156.
TEST(TextBlock, WrapsWordsAtTheCharacterLimit) {
    const std::string long70(70, 'x');
    // Width 180 at size 10 allows 30 characters; 940 at 10 allows 156.
    auto lines = blockLines({"Kabel NYM-J 5x10 im Rohr"}, 180, 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Kabel NYM-J 5x10 im Rohr");
    EXPECT_EQ(lines[0].y, "452.0");

    lines = blockLines({std::string(156, 'a')}, 940, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, std::string(156, 'a'));

    // Runs of white space count as one blank; blank paragraphs give no line.
    lines = blockLines({"  Zähler \t\n Z1  ", "", "   ", "Netz"}, 180, 3, 11.0, 100.0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Zähler Z1");
    EXPECT_EQ(lines[1].text, "Netz");
    // One line step of 15 below y 100: the two blank paragraphs in between take up no height
    // either.
    EXPECT_EQ(lines[1].y, "115.0");

    // A word that just fits stays on the line; one character more moves on.
    lines = blockLines(
        {std::string(20, 'a') + " " + std::string(9, 'b'), std::string(20, 'a') + " " + std::string(10, 'b')}, 180, 5);
    // 20 + 1 + 9 = 30 characters fill one line; 20 + 1 + 10 = 31 are one too many, so the second
    // paragraph takes two.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(codePoints(lines[0].text), 30u);
    EXPECT_EQ(lines[2].text, std::string(10, 'b'));
}

// The texts and sizes of a block written into a sheet of 1000 × 460.
std::vector<std::pair<std::string, std::string>> sizedLines(std::span<const std::string_view> paragraphs, double x,
                                                            double y, double maxWidth, int maxLines,
                                                            double fontSize = 10.0) {
    SvgSheetWriter writer(1000.0, 460.0);
    const std::size_t before = writer.text().size();
    writer.writeTextBlock(x, y, paragraphs, maxWidth, maxLines, fontSize);
    const auto doc = parseSheet("<svg>" + std::string(writer.text().substr(before)) + "</svg>");
    std::vector<std::pair<std::string, std::string>> lines;
    for (const pugi::xml_node& t : select(*doc, "/svg/text")) {
        lines.emplace_back(t.text().get(), t.attribute("font-size").value());
    }
    return lines;
}

// A text is never cut: a word too long for its line breaks after a hyphen,
// else the block takes a smaller size that keeps it whole, and only where
// none does, breaks it between letters; more lines than the room grow
// downwards where the sheet has room, else the size steps down.
TEST(TextBlock, LongTextsWrapWholeInsteadOfBeingCut) {
    using Lines = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::vector<std::string_view> paragraphs;
        double y;
        double maxWidth;
        int maxLines;
        Lines lines;
    };
    const std::string long70(70, 'x');
    // The size falls in steps of 0.5 for the block as a whole. Verbrauchsabgang has 16 characters:
    // width 90 holds 15 at 9.5 but 16 at 9.0, so all three lines take 9.0. Netzanschlusspunkt-1
    // has 20, which first fit at 7.5. The word of 70 fits at no size tried; at 8.5 width 180 holds
    // 35, so two halves and Rest fill the three lines allowed, whereas 9.0 holds 33 and would need
    // four.
    const Case cases[] = {
        // Width 90 at size 10 (the consumer feeder on H1) allows 15 characters.
        {"feeder label", {"F-UV", "Verbrauchsabgang", "63 A"}, 255, 90, 3,
         {{"F-UV", "9.0"}, {"Verbrauchsabgang", "9.0"}, {"63 A", "9.0"}}},
        {"words that fit stay whole", {"F-UV Verbrauchs abgang"}, 255, 90, 3,
         {{"F-UV Verbrauchs", "10.0"}, {"abgang", "10.0"}}},
        {"after the last hyphen that fits", {"Leistungs-/Leitungsschutz"}, 255, 90, 3,
         {{"Leistungs-/", "10.0"}, {"Leitungsschutz", "10.0"}}},
        {"rest goes on with the next word", {"Einspeise-Zähler Z1"}, 255, 90, 3,
         {{"Einspeise-", "10.0"}, {"Zähler Z1", "10.0"}}},
        {"hyphen beyond the line", {"Netzanschlusspunkt-1"}, 255, 90, 3,
         {{"Netzanschlusspunkt-1", "7.5"}}},
        {"more lines grow downwards", {"eins", "zwei", "drei", "vier"}, 100, 180, 2,
         {{"eins", "10.0"}, {"zwei", "10.0"}, {"drei", "10.0"}, {"vier", "10.0"}}},
        {"at the frame the size steps down", {"Kabel NYM-J 5x10 im Rohr zum Zählerschrank"}, 452, 180, 1,
         {{"Kabel NYM-J 5x10 im Rohr zum Zählerschrank", "7.0"}}},
        {"a word no size holds breaks between letters", {long70, "Rest"}, 452, 180, 3,
         {{std::string(35, 'x'), "8.5"}, {std::string(35, 'x'), "8.5"}, {"Rest", "8.5"}}},
    };
    for (const Case& c : cases) {
        // At the right frame, where the block cannot widen.
        EXPECT_EQ(sizedLines(c.paragraphs, 981 - c.maxWidth, c.y, c.maxWidth, c.maxLines), c.lines) << c.name;
    }
}

// A growing block keeps clear of what is drawn, also what is drawn after
// it: it takes another width or a smaller size rather than a line or symbol
// across it, or a stroke between two of its lines.
TEST(TextBlock, GrowingBlocksKeepClearOfDrawnLinesAndSymbols) {
    const std::string_view name = "Hybrid-Wechselrichter 10 kW dreiphasig mit Notstromumschaltung";
    struct Case {
        const char* name;
        std::function<void(SvgSheetWriter&)> draw;
        std::vector<std::pair<std::string, std::string>> lines;
    };
    // The label has 62 characters. At size 9.5 one line is about 62 × 5.7 = 353 wide and runs from
    // x 300 to 653, which a line or box at x 600 forbids. At 8.5 it would still reach 616; at 8.0
    // it ends near 598, so that size is taken. With nothing in the way the block keeps size 10 and
    // breaks at 30 characters into three lines.
    const Case cases[] = {
        {"nothing drawn: it grows downwards", [](SvgSheetWriter&) {},
         {{"Hybrid-Wechselrichter 10 kW", "10.0"}, {"dreiphasig mit", "10.0"}, {"Notstromumschaltung", "10.0"}}},
        {"a line below: one wide line", [](SvgSheetWriter& w) { w.writeLine(250, 108, 700, 108); },
         {{std::string(name), "9.5"}}},
        {"a line between two lines", [](SvgSheetWriter& w) { w.writeLine(250, 104, 700, 104); },
         {{std::string(name), "9.5"}}},
        {"and a line to the right: smaller",
         [](SvgSheetWriter& w) {
             w.writeLine(250, 108, 700, 108);
             w.writeLine(600, 50, 600, 150);
         },
         {{std::string(name), "8.0"}}},
        {"and a symbol to the right",
         [](SvgSheetWriter& w) {
             w.writeLine(250, 108, 700, 108);
             w.reserveDrawn(SheetBox{600, 50, 640, 150});
         },
         {{std::string(name), "8.0"}}},
    };
    for (const Case& c : cases) {
        SvgSheetWriter writer(1000.0, 460.0);
        const std::size_t before = writer.text().size();
        // The block comes before the strokes on purpose. Its layout must not be final when this
        // call returns, since the same call gives different lines depending on what is drawn next.
        // The text is read only after drawing, and the part before the block must keep its length
        // for the cut to be right.
        writer.writeTextBlock(300, 100, {name}, 180, 1, 10.0);
        c.draw(writer);
        const auto doc = parseSheet("<svg>" + std::string(writer.text().substr(before)) + "</svg>");
        std::vector<std::pair<std::string, std::string>> lines;
        for (const pugi::xml_node& t : select(*doc, "/svg/text")) {
            lines.emplace_back(t.text().get(), t.attribute("font-size").value());
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(TextBlock, ALineBreakTakesThePlaceOfASeparator) {
    // Width 90 at size 10 allows 15 characters.
    struct Case {
        const char* name;
        std::vector<std::string_view> paragraphs;
        std::vector<std::string> lines;
    };
    // A separator is dropped at a break, whether it would end one line or start the next. U-PV ·
    // Ersatzstrom has 18 characters, over the limit of 15, so the dot between them goes.
    // Kompaktstation has 14 and would reach 16 with its dot, which is not carried over to 630 kVA.
    // A dot with nothing after it goes as well, and a paragraph of only a dot gives no line.
    const Case cases[] = {
        {"separator at the break", {"U-PV · Ersatzstrom · Wechselrichter"}, {"U-PV", "Ersatzstrom", "Wechselrichter"}},
        {"separator would start the line", {"Kompaktstation · 630 kVA"}, {"Kompaktstation", "630 kVA"}},
        {"separator after an empty part", {"U-BAT ·"}, {"U-BAT"}},
        {"nothing but a separator", {"·", "Netz"}, {"Netz"}},
    };
    for (const Case& c : cases) {
        SvgSheetWriter writer(1000.0, 460.0);
        const std::size_t before = writer.text().size();
        writer.writeTextBlock(880, 255, std::span<const std::string_view>(c.paragraphs), 90, 3, 10);
        const auto doc = parseSheet("<svg>" + std::string(writer.text().substr(before)) + "</svg>");
        std::vector<std::string> lines;
        for (const pugi::xml_node& t : select(*doc, "/svg/text")) lines.push_back(t.text().get());
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(TextBlock, CountsCharactersNotBytes) {
    // 30 umlauts are 60 bytes and still one line of 30 characters.
    std::string umlauts;
    for (int i = 0; i < 31; ++i) umlauts += "ä";
    // Each ä takes two bytes, so cutting off two leaves 30 of the 31 umlauts, exactly the limit at
    // this width.
    auto lines = blockLines({umlauts.substr(2), "ä"}, 180, 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(codePoints(lines[0].text), 30u);
    EXPECT_EQ(lines[1].text, "ä");
    // A word broken between letters keeps whole characters.
    std::string many;
    for (int i = 0; i < 80; ++i) many += "€";
    const std::string_view paragraphs[] = {many};
    const auto broken = sizedLines(paragraphs, 801, 452, 180, 1);
    // Even at 7.0 width 180 holds only 42 characters, so 80 need two lines although one was asked
    // for. Joined again they must give the word, with no hyphen added and nothing lost.
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken[0].first + broken[1].first, many);
}

TEST(TextBlock, DropsControlCharactersBeforeCounting) {
    // Without the three control characters the word has 2 + 28 = 30 characters and just fits;
    // counted with them it would have 33. The literal is split so that the 1 is not read as part
    // of the hex escape.
    const auto lines = blockLines({std::string("Z\x01\x02\x03"
                                               "1") +
                                   std::string(28, 'a')},
                                  180, 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Z1" + std::string(28, 'a'));
}

// A project in backup mode puts a pointer to ES1 in front of the note on other sheets; on ES1
// itself the note stays as given. The long note of 200 characters needs about 1200 at size 10 and
// so ends near x 1230 on a sheet 1400 wide.
TEST(SheetNote, CarriesTheBackupPrefixOffES1AndStaysOneWholeLine) {
    Json backup = single_line_fixtures::planProject();
    backup["inverterRequirements"] = Json::object({{"version", 1}, {"mode", "backup"}});
    struct Case {
        const char* name;
        Json project;
        const char* sheetId;
        std::string note;
        std::string expected;
        const char* size = "font-size=10.0";
    };
    const std::string longNote(200, 'n');
    const Case cases[] = {
        {"without backup", single_line_fixtures::planProject(), "H1", "Messkonzept Überschuss.",
         "Messkonzept Überschuss."},
        {"backup on H1", backup, "H1", "Messkonzept Überschuss.",
         "Ersatzstrom: Konzept / offene Punkte auf ES1. Messkonzept Überschuss."},
        {"backup on ES1", backup, "ES1", "Ersatzstrompfad.", "Ersatzstrompfad."},
        // A long note runs on along the sheet foot, whole.
        {"long note", single_line_fixtures::planProject(), "E1", longNote, longNote, "font-size=10.0"},
    };
    for (const Case& c : cases) {
        SampleModel sample(c.project);
        // The 12 given here does not reach the note, which is expected at size 10.0, and its y
        // stays 452.0 although this sheet is 800 high.
        DiagramSheetCanvas canvas(sample.model(), c.sheetId, 1400, 800, 12);
        canvas.addSheetNote(c.note);
        const DiagramSheet sheet = canvas.finishSheet("Blatt");
        const auto doc = parseSheet(sheet.svg());
        const auto texts = select(*doc, "/svg/text");
        // The 18 grid labels plus one: the note must be a single text element, and as the last one
        // written it is found at the back.
        ASSERT_EQ(texts.size(), 19u) << c.name;
        const pugi::xml_node note = texts.back();
        EXPECT_EQ(std::string(note.text().get()), c.expected) << c.name;
        EXPECT_EQ(attributes(note),
                  (std::vector<std::string>{"x=30", "y=452.0", c.size, "font-family=NotoSans",
                                            "font-weight=normal", "fill=#182f40"}))
            << c.name;
    }
}

}  // namespace
}  // namespace vantero
