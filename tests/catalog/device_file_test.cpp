// The text reader of PAN and OND files: its checks in order, the nesting by
// indentation, and the number reader.
#include "catalog/device_file.hpp"

#include <gtest/gtest.h>

#include "support/device_file_samples.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using samples::DeviceLines;
using samples::renderDeviceFile;
using testing_support::sentenceOf;

// Joins by append: g++ 12 warns falsely on "literal" + std::string.
std::string joined(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) text.append(part);
    return text;
}

// Gives the sentence of the first check that fails, or "" if the text is read. The byte check runs
// before the field reader, so a text that breaks both rules reports the byte failure.
std::string readFailure(const std::string& text) {
    return sentenceOf([&] {
        checkDeviceFileBytes(text);
        readDeviceFileFields(text);
    });
}

// A line with "=" stores a value under its path, a line without it only adds a step. "Variant=B"
// on level 3 follows "Model=SW" on level 2 and so becomes
// PVObject_/PVObject_Commercial/Model/Variant, while "Remarks" has no entry of its own but is part
// of the path of "Line". The split is at the first "=", which leaves "eins=zwei" whole.
TEST(DeviceFile, PathsFollowIndentationThroughFieldAndCommentLines) {
    const DeviceLines lines = {
        {0, "PVObject_=pvModule"},
        {1, "PVObject_Commercial=pvCommercial"},
        {2, "Manufacturer = Sonnwerk "},
        // A field line is the parent of the deeper lines after it.
        {2, "Model=SW"},
        {3, "Variant=B"},
        {2, "Remarks"},
        {3, "Line=eins=zwei"},
        {1, "End of PVObject pvCommercial"},
        {1, "PNom=400"},
        {0, "End of PVObject pvModule"},
    };
    // The blank lines added at the end are accepted after the closed object and leave no entry.
    const DeviceFileFields fields = readDeviceFileFields(renderDeviceFile(lines, "  ", "\n") + "\n\n");
    const Json expected = parseJson(R"({"PVObject_": "pvModule",
        "PVObject_/PVObject_Commercial": "pvCommercial",
        "PVObject_/PVObject_Commercial/Manufacturer": "Sonnwerk",
        "PVObject_/PVObject_Commercial/Model": "SW",
        "PVObject_/PVObject_Commercial/Model/Variant": "B",
        "PVObject_/PVObject_Commercial/Remarks/Line": "eins=zwei",
        "PVObject_/PNom": "400"})");
    EXPECT_EQ(fields.toJson(), expected);
    // The number is asked for by its bare name although its path is PVObject_/PNom. A name that is
    // absent gives an empty optional, not a failure.
    EXPECT_EQ(*readDeviceNumber(fields, "PNom"), 400.0);
    EXPECT_FALSE(readDeviceNumber(fields, "Voc").has_value());
}

TEST(DeviceFile, IndentationRules) {
    // A level is two whitespace characters wide. One tab per level puts the first nested line at
    // width 1, which fits no level; two tabs make width 2, which is level 1.
    const DeviceLines module = samples::panModuleLines();
    EXPECT_EQ(readFailure(renderDeviceFile(module, "\t")), "Unbekannte Einrückung im PAN-/OND-Textformat.");
    EXPECT_EQ(readFailure(renderDeviceFile(module, "\t\t")), "");

    // Level 12 (24 spaces) is the deepest; 26 spaces are refused.
    DeviceLines deep = {{0, "PVObject_=pvModule"}};
    // The lines carry no "=", so each is a comment line that becomes the parent of the next one,
    // and no step skips a level.
    for (int level = 1; level <= 12; ++level) deep.push_back({level, joined({"B", std::to_string(level)})});
    deep.push_back({0, "End of PVObject pvModule"});
    EXPECT_EQ(readFailure(renderDeviceFile(deep)), "");
    DeviceLines tooDeep = deep;
    // Inserted before the closing line, B13 is a direct child of B12, so its depth is the only
    // rule it breaks.
    tooDeep.insert(tooDeep.end() - 1, {13, "B13=1"});
    EXPECT_EQ(readFailure(renderDeviceFile(tooDeep)), "Unbekannte Einrückung im PAN-/OND-Textformat.");
}

// Each text gets past the checks before the one it names. 5000 line ends make 5001 lines, the last
// one empty. Four spaces directly under level 0 jump to level 2, and the sentence then depends on
// whether the line has an "=". In the repeated path, B lies between the two A lines but on the
// same level, so both give PVObject_/A.
TEST(DeviceFile, RefusalsInTheOrderTheChecksRun) {
    struct Case {
        const char* name;
        std::string text;
        std::string sentence;
    };
    const std::string good = renderDeviceFile(samples::panModuleLines());
    const Case cases[] = {
        {"too large", std::string(kDeviceFileMaxBytes + 1, ' '), "Gerätedatei zu groß (maximal 256 KiB)."},
        {"control character", "PVObject_=pvModule\x01\n", "Binäre PAN-/OND-Datei nicht unterstützt. Textfassung exportieren."},
        {"malformed UTF-8", "PVObject_=pv\xC3Module\n", "Binäre PAN-/OND-Datei nicht unterstützt. Textfassung exportieren."},
        {"5001 lines", std::string(5000, '\n'), "Zu viele Zeilen in der Gerätedatei."},
        {"second object", good + "PVObject_=pvModule\n", "Daten nach dem Ende des Geräteobjekts."},
        {"end too deep", "PVObject_=pvModule\n  End of x\n", "Unerwartetes Objektende."},
        {"comment skips a level", "PVObject_=pvModule\n    Block\n", "Unvollständiger Kommentarblock."},
        {"field skips a level", "PVObject_=pvModule\n    A=1\n", "Ungültiger PAN-/OND-Eintrag."},
        {"empty key", "PVObject_=pvModule\n  =1\n", "Ungültiger PAN-/OND-Eintrag."},
        {"key of 101", joined({"PVObject_=pvModule\n  ", std::string(101, 'k'), "=1\n"}), "Ungültiger PAN-/OND-Eintrag."},
        {"value of 4001", joined({"PVObject_=pvModule\n  A=", std::string(4001, 'v'), "\n"}), "Ungültiger PAN-/OND-Eintrag."},
        {"repeated path", "PVObject_=pvModule\n  A=1\n  B\n  A=2\n", "Doppelter Geräteparameter: PVObject_/A"},
        {"not closed", "PVObject_=pvModule\n  A=1\n", "Geräteobjekt nicht vollständig abgeschlossen."},
    };
    for (const Case& c : cases) EXPECT_EQ(readFailure(c.text), c.sentence) << c.name;
    // 5000 lines (4999 line ends) are still split.
    EXPECT_EQ(readFailure(std::string(4999, '\n')), "Geräteobjekt nicht vollständig abgeschlossen.");
    // Keys and values at their limits are read.
    EXPECT_EQ(readFailure(joined({"PVObject_=pvModule\n  ", std::string(100, 'k'), "=", std::string(4000, 'v'),
                                 "\nEnd of x\n"})),
              "");
}

TEST(DeviceFile, ByteOrderMarkIsNoIndentation) {
    // The empty sentence shows that both the byte check and the field reader let the three mark
    // bytes pass.
    EXPECT_EQ(readFailure(joined({"\xEF\xBB\xBF", renderDeviceFile(samples::panModuleLines())})), "");
}

// The whole text, apart from outer spaces, must be one finite decimal with a point. "12 V" fails
// on what is left after the number, "49,5" on the comma, and "1e999" because it exceeds the range
// of double.
TEST(DeviceFile, NumbersAreLocaleFreeFiniteDecimals) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"49.5", 49.5}, {" -290 ", -290.0}, {"1.5E-3", 0.0015}, {".5", 0.5},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x1A", std::nullopt}, {"1e999", std::nullopt},
        {"49,5", std::nullopt}, {"", std::nullopt}, {"12 V", std::nullopt}, {"infinity", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDeviceDecimal(c.text), c.value) << c.text;

    const DeviceFileFields fields = readDeviceFileFields("PVObject_=pvModule\n  Voc=inf\nEnd of x\n");
    // A field that is present but unreadable throws with its name and text, unlike an absent one,
    // which readDeviceNumber reports as an empty optional.
    EXPECT_EQ(sentenceOf([&] { readDeviceNumber(fields, "Voc"); }), "Ungültige Zahl für Voc: inf");
}

}  // namespace
}  // namespace vantero
