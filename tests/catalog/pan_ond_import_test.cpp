// PAN and OND files into draft articles: the values taken over, the evidence
// kept, the diode reference and the efficiency curves, and the refusals.
#include "catalog/pan_ond_import.hpp"

#include <gtest/gtest.h>

#include "support/device_file_samples.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using samples::renderDeviceFile;
using samples::withField;
using samples::withoutField;
using testing_support::sentenceOf;

constexpr const char* kSource = "Sonnwerk, SW-400.PAN, Stand 2026-02";

// The parsed article is dropped; sentenceOf turns the refusal into its text, so a test can compare
// the whole sentence. The source defaults to a valid one, which leaves the file text as the reason
// for a refusal.
std::string importFailure(const std::string& text, const std::string& source = kSource) {
    return sentenceOf([&] { parsePanOndDeviceFile(text, source); });
}

TEST(PanImport, ModuleArticleWithReferenceAndEvidence) {
    const std::string text = renderDeviceFile(samples::panModuleLines());
    const Json article = parsePanOndDeviceFile(text, kSource);
    const std::string digest = sha256Hex(text);
    // The id takes the first 24 hex digits of the SHA-256 over the file text, so importing the
    // same file again gives the same id.
    EXPECT_EQ(article["id"], "device:" + digest.substr(0, 24));
    EXPECT_EQ(article["sku"], "SW-400 M");
    EXPECT_EQ(article["name"], "Sonnwerk SW-400 M");
    EXPECT_EQ(article["manufacturer"], "Sonnwerk");
    EXPECT_EQ(article["category"], "module");
    // An import knows no price. It leaves null together with pricePending, so that a missing price
    // cannot be taken for 0.
    EXPECT_TRUE(article["price"].is_null());
    EXPECT_EQ(article["pricePending"], true);

    const Json& e = article["electrical"];
    const std::string sourceText = std::string(kSource) + " · SHA-256 " + digest;
    EXPECT_EQ(e["source"], sourceText);
    // Imported values start as unreviewed and without a check date, even though the source line is
    // filled in.
    EXPECT_EQ(e["reviewed"], false);
    EXPECT_EQ(e["checkedAt"], "");
    EXPECT_EQ(e["wp"], 400.0);
    EXPECT_EQ(e["width"], 1.038);
    EXPECT_EQ(e["height"], 1.754);
    EXPECT_EQ(e["voc"], 49.5);
    EXPECT_EQ(e["vmp"], 41.2);
    EXPECT_EQ(e["isc"], 10.3);
    EXPECT_EQ(e["imp"], 9.71);
    EXPECT_EQ(e["maxSystemVoltage"], 1500.0);
    EXPECT_EQ(e["maxSeriesFuse"], 20.0);
    // −290 mV/°C over 49.5 V; 5.15 mA/°C over 10.3 A.
    EXPECT_NEAR(readNumber(e["betaVoc"]), -0.5859, 5e-5);
    // 0.00515 A/°C / 10.3 A × 100 = 0.05 percent per °C. The module reference further down keeps
    // the same coefficient in A/°C, as alpha.
    EXPECT_NEAR(readNumber(e["alphaIsc"]), 0.05, 1e-12);
    // The missing Vmp coefficient stays null and is asked for in the first warning; it is not
    // derived from betaVoc.
    EXPECT_TRUE(e["betaVmp"].is_null());
    EXPECT_EQ(e["maxReverseCurrent"], 0);

    const Json& record = article["manufacturerSpec"]["deviceImport"];
    EXPECT_EQ(article["manufacturerSpec"]["source"], sourceText);
    EXPECT_EQ(record["format"], "PAN");
    EXPECT_EQ(record["version"], "7.2");
    EXPECT_EQ(record["sha256"], digest);
    EXPECT_EQ(record["source"], kSource);
    // The complete text is stored beside its digest, so the evidence can be hashed again later and
    // compared.
    EXPECT_EQ(record["originalText"], text);
    // Field keys are the path through the nested objects, and the values stay text as written in
    // the file. The number 1.038 in the electrical block is the converted form of this string.
    EXPECT_EQ(record["fields"]["PVObject_/PVObject_Commercial/Width"], "1.038");
    // Reference values from the formulas evaluated in Python (math.exp) with
    // the file's parameters.
    const Json& reference = record["moduleReference"];
    EXPECT_EQ(reference["model"], "pvsyst");
    EXPECT_NEAR(readNumber(reference["a"]), 1.8128683827837797, 1e-12);
    // I0 is compared as a ratio. With a value near 1.4e-11, an absolute tolerance of 1e-9 would
    // accept 0 as well.
    EXPECT_NEAR(readNumber(reference["io"]) / 1.4128501105564944e-11, 1.0, 1e-9);
    // IL lies slightly above the Isc of 10.3 A because the model accounts for the series and shunt
    // resistances.
    EXPECT_NEAR(readNumber(reference["il"]), 10.305722222266569, 1e-9);
    EXPECT_EQ(reference["bypass"], 0.7);
    EXPECT_NEAR(readNumber(reference["alpha"]), 0.00515, 1e-15);
    EXPECT_EQ(reference["eg"], 1.121);
    EXPECT_EQ(reference["cellsSeries"], 72.0);

    const Json warnings = Json::array(
        {"Vmp-Temperaturkoeffizient, Strangsicherung und tatsächliche Zell-/Bypassgeometrie am Herstellerbeleg "
         "ergänzen.",
         "Silizium-PVsyst-Modell: IL/I0 aus Isc/Voc und Rs/Rsh bestimmt; Bandlücke 1,121 eV. Zelllage wird nicht "
         "aus der Zellzahl erfunden."});
    // Comparing the whole array also fixes the order: index 0 asks for missing data, index 1 tells
    // what became of the diode model. The notes join both with a line break in that order.
    EXPECT_EQ(record["warnings"], warnings);
    EXPECT_EQ(article["notes"], warnings[0].get<std::string>() + "\n" + warnings[1].get<std::string>());
}

TEST(PanImport, ByteOrderMarkChangesTheIdOnly) {
    const std::string text = renderDeviceFile(samples::panModuleLines());
    const Json plain = parsePanOndDeviceFile(text, kSource);
    // The three bytes are the UTF-8 byte order mark. They enter the digest and so change the id,
    // but must not disturb the reading of the first line.
    const Json marked = parsePanOndDeviceFile("\xEF\xBB\xBF" + text, kSource);
    EXPECT_NE(plain["id"], marked["id"]);
    EXPECT_EQ(plain["electrical"]["wp"], marked["electrical"]["wp"]);
    // The source text has no part in the id; the file content alone decides it.
    EXPECT_EQ(plain["id"], parsePanOndDeviceFile(text, "andere Quelle")["id"]);
}

// An unusable diode model is no reason to refuse the file. The article is still created, the
// reference is left out and the second warning says so.
TEST(PanImport, NoReferenceWithoutACompleteFiniteSiliconModel) {
    struct Case {
        const char* name;
        samples::DeviceLines lines;
    };
    const samples::DeviceLines base = samples::panModuleLines();
    const Case cases[] = {
        {"thin film", withField(base, "Technol", "mtCdTe")},
        {"no shunt resistance", withoutField(base, "RShunt")},
        // exp(Voc / a) overflows with a tiny diode factor: I0 becomes 0 or NaN.
        {"hostile gamma", withField(base, "Gamma", "0.0001")},
        {"zero shunt resistance", withField(base, "RShunt", "0")},
        {"negative gamma", withField(base, "Gamma", "-1")},
    };
    for (const Case& c : cases) {
        const Json article = parsePanOndDeviceFile(renderDeviceFile(c.lines), kSource);
        const Json& record = article["manufacturerSpec"]["deviceImport"];
        // The key must be absent, not null or half filled, so that a reader can test for its
        // presence.
        EXPECT_FALSE(record.contains("moduleReference")) << c.name;
        EXPECT_EQ(record["warnings"][1],
                  "Kein vollständiges unterstütztes Silizium-Kennlinienmodell in dieser Datei; Originalparameter "
                  "bleiben erhalten.")
            << c.name;
        // JSON has no form for NaN or infinity, so writing the article out checks that no such
        // result of the diode formulas was left in it.
        EXPECT_NO_THROW(writeJson(article)) << c.name;
    }
}

// Each case spoils one input of an otherwise accepted import, so the expected sentence belongs to
// that one change.
TEST(PanImport, Refusals) {
    struct Case {
        const char* name;
        std::string text;
        std::string source;
        std::string sentence;
    };
    const samples::DeviceLines base = samples::panModuleLines();
    const std::string good = renderDeviceFile(base);
    // The values sit close to the rules: 1001 characters is the first length over the limit, and
    // 0x31 would pass as 49 in a parser that accepts hexadecimal. 1e400 is beyond the range of a
    // double, while 4000 is a readable number that fails the limit of 2,000.
    const Case cases[] = {
        {"blank source", good, " \t", "Herstellerquelle und Dateistand angeben."},
        {"long source", good, std::string(1001, 'q'), "Importquelle: Text mit höchstens 1.000 Zeichen erforderlich."},
        {"other object", renderDeviceFile(withField(base, "PVObject_", "pvBattery")), kSource,
         "Nur PAN-Modul- und OND-Wechselrichterobjekte werden unterstützt."},
        {"no model", renderDeviceFile(withField(base, "Model", "")), kSource, "Hersteller oder Modell fehlen."},
        {"hexadecimal", renderDeviceFile(withField(base, "Voc", "0x31")), kSource, "Ungültige Zahl für Voc: 0x31"},
        {"overflow", renderDeviceFile(withField(base, "PNom", "1e400")), kSource, "Ungültige Zahl für PNom: 1e400"},
        {"power out of range", renderDeviceFile(withField(base, "PNom", "4000")), kSource,
         "Nennleistung: gültige Zahl von 1 bis 2.000 erforderlich."},
    };
    for (const Case& c : cases) EXPECT_EQ(importFailure(c.text, c.source), c.sentence) << c.name;
}

TEST(OndImport, InverterWithTrackersAndSortedCurves) {
    const std::string text = renderDeviceFile(samples::ondInverterLines());
    const Json article = parsePanOndDeviceFile(text, "Wechselwerk WW10K.OND 2026");
    EXPECT_EQ(article["category"], "inverter");
    const Json& e = article["electrical"];
    EXPECT_EQ(e["acKw"], 10.0);
    EXPECT_EQ(e["maxPvKw"], 15.0);
    EXPECT_EQ(e["maxDcVoltage"], 1000.0);
    EXPECT_TRUE(e["startVoltage"].is_null());
    EXPECT_EQ(e["phases"], 3);
    EXPECT_EQ(e["hybrid"], false);
    // The count is asserted first because the loop below would pass silently on an empty list.
    ASSERT_EQ(e["trackers"].size(), 2u);
    for (const Json& tracker : e["trackers"]) {
        EXPECT_EQ(tracker["minV"], 200.0);
        EXPECT_EQ(tracker["maxV"], 800.0);
        EXPECT_TRUE(tracker["maxI"].is_null());
    }
    const Json& record = article["manufacturerSpec"]["deviceImport"];
    EXPECT_EQ(record["format"], "OND");
    const Json& curve = record["inverterCurve"];
    EXPECT_EQ(curve["version"], 1);
    EXPECT_EQ(curve["standbyW"], 1.5);
    EXPECT_EQ(curve["startupW"], 40.0);
    EXPECT_EQ(curve["source"], e["source"]);
    ASSERT_EQ(curve["curves"].size(), 2u);
    // 350 V came second in the file and holds ProfilPIOV2.
    EXPECT_EQ(curve["curves"][0]["voltage"], 350.0);
    // The file gives pairs of DC and AC watts, the article stores DC watts and efficiency. 9850 W
    // AC from 10200 W DC gives 0.96569.
    EXPECT_EQ(curve["curves"][0]["points"], parseJson("[[100.0, 0.88], [10200.0, 0.9656862745098039]]"));
    EXPECT_EQ(curve["curves"][1]["voltage"], 600.0);
    EXPECT_EQ(curve["curves"][1]["points"][1][1], 0.97);
    EXPECT_EQ(record["warnings"].size(), 2u);
    EXPECT_EQ(record["warnings"][1],
              "OND-Stützpunkte werden linear im Wirkungsgrad interpoliert; keine Übernahme proprietärer kubischer "
              "Interpolation oder Temperatur-Abregelung.");
}

// The two changes act separately: Mono sets the phase count to 1, and the missing Night_Loss drops
// the whole curve although its points are still in the file.
TEST(OndImport, MonoAndMissingStandbyGiveNoCurve) {
    const Json article =
        parsePanOndDeviceFile(renderDeviceFile(withoutField(withField(samples::ondInverterLines(), "MonoTri", "Mono"),
                                                            "Night_Loss")),
                              kSource);
    EXPECT_EQ(article["electrical"]["phases"], 1);
    const Json& record = article["manufacturerSpec"]["deviceImport"];
    EXPECT_FALSE(record.contains("inverterCurve"));
    EXPECT_EQ(record["warnings"][1],
              "Spannungsbezogene Wirkungsgradkennlinien bzw. Start-/Nachtleistung fehlen; Kennlinien unter „Analyse & "
              "Projektakte“ › „Elektrischer Jahresertrag“ bei den Wechselrichterkennlinien ergänzen.");
}

TEST(OndImport, Refusals) {
    struct Case {
        const char* name;
        samples::DeviceLines lines;
        std::string sentence;
    };
    const samples::DeviceLines base = samples::ondInverterLines();
    // Four cases below share this sentence: too few points, a zero point, more AC than DC, and a
    // third number.
    const std::string points = "OND-Kennlinie benötigt DC-Watt und AC-Watt.";
    // 17 is the first tracker count over the limit, and 120 W AC from 100 W DC would mean an
    // efficiency of 1.2. In "600,hoch" the sentence names just the part that fails. Equal voltages
    // are refused, whereas a merely unsorted list is put in order, as the curve test above shows.
    const Case cases[] = {
        {"no phases", withoutField(base, "MonoTri"), "OND-Phasenangabe fehlt oder ist nicht unterstützt."},
        {"split phase", withField(base, "MonoTri", "Bi"), "OND-Phasenangabe fehlt oder ist nicht unterstützt."},
        {"17 trackers", withField(base, "NbMPPT", "17"), "OND benötigt 1 bis 16 eindeutig benannte MPPTs."},
        {"half tracker", withField(base, "NbMPPT", "1.5"), "OND benötigt 1 bis 16 eindeutig benannte MPPTs."},
        {"voltage text", withField(base, "VNomEff", "600,hoch"), "Ungültige Zahl für Converter/VNomEff: hoch"},
        {"one point", withField(base, "NPtsEff", "1"), "Unvollständige OND-Spannungskennlinie."},
        {"points missing", withField(base, "NPtsEff", "4"), points},
        {"zero point", withField(base, "Point_1", "0.0,0.0"), points},
        {"ac above dc", withField(base, "Point_1", "100.0,120.0"), points},
        {"three numbers", withField(base, "Point_1", "100.0,90.0,1"), points},
        {"same voltage twice", withField(base, "VNomEff", "600,600"), "Spannungen aufsteigend und eindeutig angeben."},
    };
    for (const Case& c : cases) EXPECT_EQ(importFailure(renderDeviceFile(c.lines)), c.sentence) << c.name;
}

}  // namespace
}  // namespace vantero
