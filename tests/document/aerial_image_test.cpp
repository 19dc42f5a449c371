#include <gtest/gtest.h>

#include "document/aerial_image.hpp"
#include "document/base64.hpp"
#include "image_fixture.hpp"

using namespace vantero;
using namespace vantero::testing;

namespace {

const std::string kSizeRule = "Luftbild: 32–4096 Pixel je Seite, höchstens 8 Millionen Pixel, keine Animation.";
const std::string kDamaged =
    "Luftbild beschädigt oder mit EXIF-Drehung. Ein nordorientiertes Original ohne EXIF-Drehung verwenden.";

template <typename F>
std::string failureOf(F&& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

std::string inspectFailure(const std::string& bytes) {
    return failureOf([&] { inspectAerialImageBytes(bytes); });
}

Json makeAerial(const std::string& bytes, int width, int height, double widthM, double heightM) {
    return Json{{"version", 1},
                {"crs", "EPSG:25832"},
                {"bbox", Json::array({500000.0, 5600000.0, 500000.0 + widthM, 5600000.0 + heightM})},
                {"source", "Geobasis NRW DOP"},
                {"attribution", "© Geobasis NRW, dl-de/zero-2-0"},
                {"sourceUrl", "https://www.wms.nrw.de/geobasis/wms_nw_dop"},
                {"alignmentStamp", ""},
                {"capturedOn", "2023-06-01"},
                {"retrievedOn", "2024-03-05"},
                {"imageBase64", encodeBase64(bytes)},
                {"sha256", sha256Hex(bytes)},
                {"width", width},
                {"height", height},
                {"mime", bytes[0] == '\x89' ? "image/png" : "image/jpeg"}};
}

std::string aerialFailure(const Json& aerial) {
    return failureOf([&] { validateAerialImage(aerial); });
}

// A PNG of 64 × 64 and its aerial record over 64 m × 64 m.
Json smallAerial() { return makeAerial(makePng(64, 64), 64, 64, 64.0, 64.0); }

}  // namespace

TEST(AerialImageBytes, SizeAndFormatComeFirst) {
    EXPECT_EQ(inspectFailure(""), "Luftbild: höchstens 4 MiB PNG oder JPEG.");
    EXPECT_EQ(inspectFailure(std::string(4194305, '\x89')), "Luftbild: höchstens 4 MiB PNG oder JPEG.");
    EXPECT_EQ(inspectFailure("GIF89a\x20\x00\x20\x00"), "Luftbild muss ein PNG oder JPEG sein.");
    EXPECT_EQ(inspectFailure(std::string("\x89PNG\r\n\x1a", 7)), "Luftbild muss ein PNG oder JPEG sein.");
    EXPECT_EQ(inspectFailure(std::string("\x89PNG\r\n\x1a\n", 8)), kSizeRule);
    EXPECT_EQ(inspectFailure(std::string("\xff\xd8\xff\xe0garbage", 11)), kSizeRule);
}

TEST(AerialImageBytes, PixelLimitsAtTheEdges) {
    const auto size = inspectAerialImageBytes(makePng(4096, 1953));
    EXPECT_EQ(size[0], 4096);
    EXPECT_EQ(size[1], 1953);
    EXPECT_EQ(inspectFailure(pngHeaderOnly(4096, 1954)), kSizeRule);
    EXPECT_EQ(inspectFailure(pngHeaderOnly(4097, 100)), kSizeRule);
    EXPECT_EQ(inspectFailure(pngHeaderOnly(31, 100)), kSizeRule);
    EXPECT_EQ(inspectFailure(pngHeaderOnly(0xFFFFFFFFu, 0xFFFFFFFFu)), kSizeRule);
    EXPECT_EQ(inspectAerialImageBytes(makePng(32, 4096))[1], 4096);
    EXPECT_EQ(inspectFailure(makeJpeg(4096, 1954)), kSizeRule);
    EXPECT_EQ(inspectAerialImageBytes(makeJpeg(40, 33))[0], 40);
    const auto progressive = inspectAerialImageBytes(makeJpeg(300, 200, 1, true));
    EXPECT_EQ(progressive[0], 300);
    EXPECT_EQ(progressive[1], 200);
}

TEST(AerialImageBytes, AnimatedPngIsRefused) {
    const std::string png = makePng(64, 64);
    const std::string twoFrames = insertPngChunk(png, "acTL", std::string("\0\0\0\x02\0\0\0\0", 8));
    EXPECT_EQ(inspectFailure(twoFrames), kSizeRule);
    const std::string oneFrame = insertPngChunk(png, "acTL", std::string("\0\0\0\x01\0\0\0\0", 8));
    EXPECT_EQ(inspectFailure(oneFrame), "");
}

TEST(AerialImageBytes, ExifOrientation) {
    EXPECT_EQ(inspectFailure(makeJpeg(64, 48, 1)), "");
    EXPECT_EQ(inspectFailure(makeJpeg(64, 48)), "");
    EXPECT_EQ(inspectFailure(makeJpeg(64, 48, 6)),
              "Luftbild: EXIF-Drehung ist nicht unterstützt. Nordorientiertes Original verwenden.");
    EXPECT_EQ(inspectFailure(makeJpeg(64, 48, 3)),
              "Luftbild: EXIF-Drehung ist nicht unterstützt. Nordorientiertes Original verwenden.");
    EXPECT_EQ(inspectFailure(insertPngChunk(makePng(64, 64), "eXIf", std::string("MM\0\x2a\0\0\0\x08\0\0", 10))),
              "Luftbild: PNG mit EXIF ist nicht unterstützt. Nordorientiertes Original verwenden.");
}

TEST(AerialImageBytes, ChunkWalkCatchesCutAndLyingLengths) {
    const std::string png = makePng(64, 64);
    // Cut inside the image data chunk (after IHDR, before IEND).
    EXPECT_EQ(inspectFailure(png.substr(0, png.size() - 20)), "Luftbild: PNG unvollständig.");
    // A length near 2^32 must not wrap around.
    std::string lying = insertPngChunk(png, "tEXt", "a");
    lying[33] = lying[34] = lying[35] = lying[36] = '\xff';
    EXPECT_EQ(inspectFailure(lying), "Luftbild: PNG unvollständig.");
    std::string nonAscii = insertPngChunk(png, "tEXt", "a");
    nonAscii[37] = '\xc4';
    EXPECT_EQ(inspectFailure(nonAscii), "Luftbild: PNG enthält einen ungültigen Datenblock.");
    // Fewer than 12 trailing bytes end the walk; the decode still has its image.
    EXPECT_EQ(inspectFailure(png + std::string(11, '\0')), "");
}

TEST(AerialImageBytes, DamagedDataFailsTheDecode) {
    const std::string png = makePng(64, 64);
    EXPECT_EQ(inspectFailure(pngHeaderOnly(64, 64)), kDamaged);
    std::string flipped = png;
    flipped[png.size() / 2] ^= 0x55;
    EXPECT_EQ(inspectFailure(flipped), kDamaged);
    // A header that claims more pixels than the data holds.
    std::string bigger = png;
    bigger[19] = 100;
    EXPECT_EQ(inspectFailure(bigger), kDamaged);

    const std::string jpeg = makeJpeg(64, 64);
    EXPECT_EQ(inspectFailure(jpeg.substr(0, jpeg.size() * 3 / 4)), kDamaged);
}

TEST(AerialImageBytes, NoCutOrFlipCrashes) {
    // Every outcome is a result or a FormatError, never a crash or another error.
    for (const std::string& image : {makePng(48, 40), makeJpeg(48, 40, 1)}) {
        for (std::size_t cut = 1; cut < image.size(); cut += 7) {
            EXPECT_NO_THROW(inspectFailure(image.substr(0, cut))) << cut;
        }
        for (std::size_t at = 0; at < image.size(); at += 5) {
            std::string changed = image;
            changed[at] = static_cast<char>(changed[at] ^ 0xA5);
            EXPECT_NO_THROW(inspectFailure(changed)) << at;
        }
    }
}

TEST(AerialImage, ValidRecordsPass) {
    EXPECT_EQ(aerialFailure(smallAerial()), "");
    EXPECT_EQ(aerialFailure(makeAerial(makePng(1600, 1020), 1600, 1020, 1600.0, 1020.0)), "");
    EXPECT_EQ(aerialFailure(makeAerial(makeJpeg(100, 50, 1), 100, 50, 200.0, 100.0)), "");
    Json empties = smallAerial();
    empties["sourceUrl"] = "";
    empties["capturedOn"] = "";
    empties["crs"] = "EPSG:3857";
    EXPECT_EQ(aerialFailure(empties), "");
}

TEST(AerialImage, RecordRulesInOrder) {
    const struct {
        void (*edit)(Json&);
        const char* message;
    } cases[] = {
        {[](Json& a) { a["version"] = 2; }, "Luftbildformat ungültig."},
        {[](Json& a) { a["crs"] = "EPSG:4326"; }, "Luftbild: Koordinatensystem nicht unterstützt."},
        {[](Json& a) { a["bbox"].erase(3); }, "Luftbild: vier endliche BBOX-Koordinaten erforderlich."},
        {[](Json& a) { a["bbox"][1] = "5600000"; }, "Luftbild: vier endliche BBOX-Koordinaten erforderlich."},
        {[](Json& a) { a["bbox"][2] = 500000.0; }, "Luftbild: BBOX muss positive Ausdehnung haben (höchstens 10 km)."},
        {[](Json& a) { a["bbox"][2] = 510000.5; }, "Luftbild: BBOX muss positive Ausdehnung haben (höchstens 10 km)."},
        {[](Json& a) { a["bbox"] = Json::array({99999.0, 0.0, 100063.0, 64.0}); },
         "Luftbild: BBOX passt nicht zum Koordinatensystem."},
        {[](Json& a) { a["bbox"] = Json::array({899937.0, 0.0, 900001.0, 64.0}); },
         "Luftbild: BBOX passt nicht zum Koordinatensystem."},
        {[](Json& a) {
             a["crs"] = "EPSG:3857";
             a["bbox"] = Json::array({20037446.0, 0.0, 20037510.0, 64.0});
         },
         "Luftbild: BBOX passt nicht zum Koordinatensystem."},
        {[](Json& a) { a["source"] = std::string(601, 's'); },
         "Luftbild Quelle: Text mit höchstens 600 Zeichen erforderlich."},
        {[](Json& a) { a.erase("attribution"); }, "Luftbild Bildnachweis: Text mit höchstens 600 Zeichen erforderlich."},
        {[](Json& a) { a["sourceUrl"] = std::string(2001, 'u'); },
         "Luftbild Quelladresse: Text mit höchstens 2.000 Zeichen erforderlich."},
        {[](Json& a) { a["alignmentStamp"] = nullptr; },
         "Luftbild Ausrichtungsstand: Text mit höchstens 600 Zeichen erforderlich."},
        {[](Json& a) { a["source"] = " \t\u00a0"; }, "Quelle und Nutzungsnachweis des Luftbilds fehlen."},
        {[](Json& a) { a["attribution"] = ""; }, "Quelle und Nutzungsnachweis des Luftbilds fehlen."},
        {[](Json& a) { a["capturedOn"] = "2023-02-30"; }, "Luftbild-Aufnahmedatum: gültiges Datum erforderlich."},
        {[](Json& a) { a["retrievedOn"] = ""; }, "Luftbild-Abrufdatum: gültiges Datum erforderlich."},
        {[](Json& a) { a["imageBase64"] = std::string(5592409, 'A'); }, "Luftbild ist zu groß."},
        {[](Json& a) { a["imageBase64"] = 5; }, "Luftbild ist zu groß."},
        {[](Json& a) { a["imageBase64"] = a["imageBase64"].get<std::string>() + "\n"; },
         "Luftbild: Bilddaten sind kein gültiges Base64."},
        {[](Json& a) { a["imageBase64"] = encodeBase64(std::string(4194305, 'x')); }, "Luftbild-Prüfsumme stimmt nicht."},
        {[](Json& a) { a["sha256"] = std::string(64, '0'); }, "Luftbild-Prüfsumme stimmt nicht."},
        {[](Json& a) { a["width"] = 65; }, "Luftbild-Pixelmaße oder Dateityp stimmen nicht."},
        {[](Json& a) { a["height"] = "64"; }, "Luftbild-Pixelmaße oder Dateityp stimmen nicht."},
        {[](Json& a) { a["mime"] = "image/jpeg"; }, "Luftbild-Pixelmaße oder Dateityp stimmen nicht."},
        {[](Json& a) { a["bbox"][3] = 5600065.0; },
         "Luftbild: BBOX und Pixel-Seitenverhältnis weichen ab; verzerrtes Bild nicht übernehmen."},
    };
    for (const auto& c : cases) {
        Json aerial = smallAerial();
        c.edit(aerial);
        EXPECT_EQ(aerialFailure(aerial), c.message) << c.message;
    }
    EXPECT_EQ(aerialFailure(Json("luftbild")), "Luftbildformat ungültig.");
}

TEST(AerialImage, BboxEdges) {
    Json tenKm = makeAerial(makePng(100, 100), 100, 100, 10000.0, 10000.0);
    EXPECT_EQ(aerialFailure(tenKm), "");
    Json mercator = smallAerial();
    mercator["crs"] = "EPSG:3857";
    mercator["bbox"] = Json::array({20037444.9, -64.0, 20037508.9, 0.0});
    EXPECT_EQ(aerialFailure(mercator), "");
    Json utm33 = smallAerial();
    utm33["crs"] = "EPSG:25833";
    utm33["bbox"] = Json::array({100000.0, 0.0, 100064.0, 64.0});
    EXPECT_EQ(aerialFailure(utm33), "");
    // 1600 × 1020 pixels over 1600 m × 1040 m is off by about 1.9 %.
    EXPECT_EQ(aerialFailure(makeAerial(makePng(1600, 1020), 1600, 1020, 1600.0, 1040.0)),
              "Luftbild: BBOX und Pixel-Seitenverhältnis weichen ab; verzerrtes Bild nicht übernehmen.");
}

TEST(AerialImage, SourceUrlMustBeHttpsWithoutCredentials) {
    const std::string refused = "Luftbildquelle muss eine HTTPS-Adresse ohne Zugangsdaten sein.";
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.org/wms?layer=dop", true},
        {"HTTPS://Example.org", true},
        {"https://example.org:8443/x", true},
        {"https://[2001:db8::1]/tiles", true},
        {"http://example.org/wms", false},
        {"https://user:secret@example.org/wms", false},
        {"https://user@example.org", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"https:example.org", false},
        {"ftp://example.org", false},
        {"https://exa mple.org", false},
        {"https://example.org:port", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        Json aerial = smallAerial();
        aerial["sourceUrl"] = c.url;
        EXPECT_EQ(aerialFailure(aerial), c.ok ? "" : refused) << c.url;
    }
}

TEST(AerialImage, SizesAreCachedPerImage) {
    clearAerialImageCache();
    const Json aerial = smallAerial();
    validateAerialImage(aerial);
    validateAerialImage(aerial);
    EXPECT_EQ(aerialImageInspections(), 1u);
    EXPECT_EQ(aerialImageCacheKeys(), std::vector<std::string>{aerial["sha256"].get<std::string>()});

    clearAerialImageCache();
    std::vector<std::string> keys;
    for (int i = 0; i < 9; ++i) {
        const Json next = makeAerial(makePng(40 + i, 40 + i), 40 + i, 40 + i, 40.0 + i, 40.0 + i);
        validateAerialImage(next);
        keys.push_back(next["sha256"].get<std::string>());
    }
    EXPECT_EQ(aerialImageInspections(), 9u);
    EXPECT_EQ(aerialImageCacheKeys(), std::vector<std::string>(keys.begin() + 1, keys.end()));
    // A cached size still has to match the record.
    Json stale = makeAerial(makePng(48, 48), 48, 48, 48.0, 48.0);
    stale["width"] = 47;
    EXPECT_EQ(aerialFailure(stale), "Luftbild-Pixelmaße oder Dateityp stimmen nicht.");
    EXPECT_EQ(aerialImageInspections(), 9u);
}
