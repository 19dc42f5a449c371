/*
 * Checks a program update on its way from a version text through the signed proof to the
 * downloaded package and the backup that goes with it. Each refusal is compared by its exact
 * German message, so a case shows which rule stopped the input and not just that something did.
 * The fixture pins the clock and signs proofs with a test publisher whose key is in the context,
 * which lets a test break one detail and keep the rest valid. The later tests write real package
 * files and use a real project store to show that checking comes before saving and saving before
 * the backup.
 */
#include "workspace/program_update.hpp"

#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "temp_dir.hpp"
#include "update_signing.hpp"
#include "workspace/files.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

// Turns the outcome of an action into text: the message of a std::exception, or a marker when
// nothing was thrown. With the marker, passing and refused cases fit into the same table and go
// through one EXPECT_EQ. Anything thrown that does not derive from std::exception passes through
// and fails the test.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

// The order of the members matters. The scoped clock refers to the clock above it and the context
// is built from the publisher, so each has to be declared after what it uses. Destruction runs in
// reverse, so the scoped clock ends while the fixed one still exists.
struct ProgramUpdate : ::testing::Test {
    FixedClock clock{test::kUpdateNow};
    ScopedClock scoped{clock};
    test::TestPublisher publisher;
    ProgramUpdateContext context = test::testUpdateContext(publisher);

    // Asks for a newer version by default, as most callers test other rules. Passing false accepts
    // a proof for the version already installed.
    std::string verifyError(const std::string& text, bool requireNewer = true) {
        return errorOf([&] { verifyProgramUpdateProof(text, requireNewer, context); });
    }
};

TEST(ProgramVersion, FormatRangeAndOrder) {
    EXPECT_EQ(parseProgramVersion("0.52.2+75"), (std::array<std::int64_t, 4>{0, 52, 2, 75}));
    // One million is still accepted as a part; the cases below show 1000001 refused.
    EXPECT_EQ(parseProgramVersion("1.0.0+1000000")[3], 1000000);
    // The whole text has to match the format: a leading "v" or blank, a second "+" part or a
    // missing build number is refused, with nothing trimmed or filled in.
    for (const char* bad : {"1.2.3", "1.2.3+", "1.2+3", "v1.2.3+4", "1.2.3+4+5", "1.2.3-4", " 1.2.3+4", ""}) {
        EXPECT_EQ(errorOf([&] { parseProgramVersion(bad); }), "Version im Format x.y.z+Build eintragen.") << bad;
    }
    // The last value has more digits than std::int64_t can hold. It must end in the same message
    // as 1000001 and must not wrap around or surface as a conversion error.
    for (const char* big : {"1.2.3+1000001", "1000001.0.0+0", "1.2.3+99999999999999999999999"}) {
        EXPECT_EQ(errorOf([&] { parseProgramVersion(big); }), "Versionsnummer zu groß.") << big;
    }
    // Parts are compared as numbers from left to right. As text "1.10" would sort before "1.9",
    // and here the 10 outranks the 9 before the builds 1 and 99 are looked at. Likewise build 4 is
    // below build 10, and a leading zero makes no difference.
    EXPECT_GT(compareProgramVersions("1.10.0+1", "1.9.9+99"), 0);
    EXPECT_LT(compareProgramVersions("1.2.3+4", "1.2.3+10"), 0);
    EXPECT_EQ(compareProgramVersions("01.2.3+4", "1.2.3+4"), 0);
}

TEST_F(ProgramUpdate, SignedProofGivesItsPayload) {
    const Json payload = test::updatePayload();
    EXPECT_EQ(verifyProgramUpdateProof(publisher.proof(payload), true, context), payload);
    // URL-safe Base64 without padding is read as well.
    Json proof = parseJson(publisher.proof(payload));
    // Rewrites both fields in the other Base64 spelling while the decoded bytes stay the same. A
    // 64-byte signature loses its two "=" signs this way, 88 characters becoming 86. The proof
    // still passes, so the signature covers the decoded payload and not its Base64 text.
    for (const char* key : {"payload", "signature"}) {
        std::string text = proof[key].get<std::string>();
        std::replace(text.begin(), text.end(), '+', '-');
        std::replace(text.begin(), text.end(), '/', '_');
        while (!text.empty() && text.back() == '=') text.pop_back();
        proof[key] = text;
    }
    EXPECT_EQ(verifyProgramUpdateProof(writeJson(proof), true, context), payload);
}

TEST_F(ProgramUpdate, TamperedPayloadSignatureOrKeyIsRefused) {
    const std::string bytes = writeJson(test::updatePayload());
    const Json good = parseJson(publisher.proofOverBytes(bytes));
    const std::string signature = *decodeBase64Strict(good["signature"].get<std::string>());

    // Flips the lowest bit of the first, middle and last byte. The first byte goes from "{" to
    // "z", which is no longer JSON, yet the signature message is expected: the signature has to be
    // checked before the payload is parsed.
    for (const std::size_t at : {std::size_t{0}, bytes.size() / 2, bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        Json proof = good;
        proof["payload"] = encodeBase64(changed);
        EXPECT_EQ(verifyError(writeJson(proof)), "Programmupdate-Signatur ungültig.") << at;
    }
    // First and last byte of the 64-byte signature, so a comparison that stops early would be
    // noticed.
    for (const std::size_t at : {std::size_t{0}, std::size_t{63}}) {
        std::string changed = signature;
        changed[at] = static_cast<char>(changed[at] ^ 0x80);
        Json proof = good;
        proof["signature"] = encodeBase64(changed);
        EXPECT_EQ(verifyError(writeJson(proof)), "Programmupdate-Signatur ungültig.") << at;
    }
    // One byte short is a malformed signature, reported with a different message from one of the
    // right length that does not match.
    Json shortSignature = good;
    shortSignature["signature"] = encodeBase64(signature.substr(0, 63));
    EXPECT_EQ(verifyError(writeJson(shortSignature)), "Signatur oder Prüfschlüssel ungültig.");

    // This proof is well formed and correctly signed, but by another publisher. The key in the
    // context decides, so a valid signature alone is not enough.
    const test::TestPublisher stranger;
    EXPECT_EQ(verifyError(stranger.proof(test::updatePayload())), "Programmupdate-Signatur ungültig.");
    ProgramUpdateContext shortKey = context;
    // A key of 31 bytes is refused for its length, with the same message as the short signature,
    // even though the proof itself is good.
    shortKey.publisherKey = encodeBase64(std::string(31, 'k'));
    EXPECT_EQ(errorOf([&] { verifyProgramUpdateProof(writeJson(good), true, shortKey); }),
              "Signatur oder Prüfschlüssel ungültig.");
}

TEST_F(ProgramUpdate, ProofEnvelopeRules) {
    const std::string good = publisher.proof(test::updatePayload());
    // Starts from the good proof on each call and replaces one field, so a refusal can be traced
    // to that field.
    const auto with = [&](const char* key, const Json& value) {
        Json proof = parseJson(good);
        proof[key] = value;
        return writeJson(proof);
    };
    const std::string expected = "Signierter Programmupdate-Nachweis erwartet.";
    EXPECT_EQ(verifyError("[]"), expected);
    EXPECT_EQ(verifyError(with("format", "vantero.catalog-update")), expected);
    EXPECT_EQ(verifyError(with("version", 2)), expected);
    EXPECT_EQ(verifyError(with("payload", 5)), expected);
    EXPECT_EQ(verifyError(with("payload", "ab$c")), "Text ist nicht gültig Base64-kodiert.");
    // The text has nine characters and breaks off there. Positions count from one, so the error
    // points at character 10, just past the end.
    EXPECT_EQ(verifyError("{\"format\""), "Ungültiges JSON (Zeichen 10).");
    // One byte more than 256 KiB. Blanks alone are not JSON either, so the size message shows that
    // the length is tested before parsing.
    EXPECT_EQ(verifyError(std::string(262145, ' ')), "Programmupdate-Nachweis zu groß.");
    // These two payloads are properly signed, which gets them past the signature check and on to
    // the rules for the content: first valid UTF-8, then a JSON object.
    EXPECT_EQ(verifyError(publisher.proofOverBytes("\xff\xfe{}")), "Programmupdate-Inhalt ist kein gültiger UTF-8-Text.");
    EXPECT_EQ(verifyError(publisher.proofOverBytes("[1]")), "Programmupdate-Inhalt ungültig.");
}

TEST_F(ProgramUpdate, PayloadRulesInTheirOrder) {
    // Each row changes one field of a valid payload. The version of 301 digits is reported for its
    // length although its format is wrong too, so text lengths are checked before formats. A file
    // name with a slash or backslash is refused, which keeps it from naming another folder.
    struct Case {
        const char* key;
        Json value;
        std::string message;
    } cases[] = {
        {"purpose", "vantero.program-update/v2", "Kein Programmupdate-Nachweis."},
        {"product", "Solkit", "Unbekannte Anwendung."},
        {"platform", "android", "Zielplattform ungültig."},
        {"architecture", "x86", "Zielplattform ungültig."},
        {"version", std::string(301, '1'), "Version: Text mit höchstens 300 Zeichen erforderlich."},
        {"fileName", 7, "Dateiname: Text erforderlich."},
        {"notes", std::string(10001, 'n'), "Notizen: Text mit höchstens 10.000 Zeichen erforderlich."},
        {"version", "0.53", "Version im Format x.y.z+Build eintragen."},
        {"minimumVersion", "0.54.0+1", "Mindestversion liegt über der Zielversion."},
        {"sha256", std::string(64, 'A'), "Paketprüfsumme ungültig."},
        {"sha256", std::string(63, 'a'), "Paketprüfsumme ungültig."},
        {"fileName", "", "Paketname ungültig."},
        {"fileName", "..\\Vantero.zip", "Paketname ungültig."},
        {"fileName", "a/b.zip", "Paketname ungültig."},
        {"bytes", 0, "Paketgröße: gültige Zahl von 1 bis 4.294.967.296 erforderlich."},
        {"bytes", 1.5, "Paketgröße: gültige Zahl von 1 bis 4.294.967.296 erforderlich."},
        {"bytes", 4294967297LL, "Paketgröße: gültige Zahl von 1 bis 4.294.967.296 erforderlich."},
        {"minDatabaseSchema", 0, "Kleinste Datenbankversion: gültige Zahl von 1 bis 100 erforderlich."},
        {"maxDatabaseSchema", 101, "Größte Datenbankversion: gültige Zahl von 1 bis 100 erforderlich."},
        {"minDatabaseSchema", 4, "Datenbankversionsbereich ungültig."},
        {"createdAt", "2024-03-05T06:00:00", "Updatezeit: Zeitstempel mit Zeitzone erforderlich."},
        {"createdAt", "2024-03-05T06:13:09Z", "Programmupdate liegt in der Zukunft."},
    };
    for (const Case& c : cases) {
        Json payload = test::updatePayload();
        payload[c.key] = c.value;
        EXPECT_EQ(verifyError(publisher.proof(payload)), c.message) << c.key;
    }
    Json fourMinutesAhead = test::updatePayload();
    // With the offset removed this is 06:11:08Z, four minutes after the fixed time of 06:07:08Z,
    // and it is accepted. The last row of the table is 6 minutes and 1 second ahead and is
    // refused, so small clock differences are tolerated and the zone is taken into account.
    fourMinutesAhead["createdAt"] = "2024-03-05T08:11:08+02:00";
    EXPECT_EQ(verifyError(publisher.proof(fourMinutesAhead)), "(kein Fehler)");
    Json upperBound = test::updatePayload();
    // Two to the power of 32 is the largest size allowed; the table above refuses one byte more.
    upperBound["bytes"] = 4294967296LL;
    EXPECT_EQ(verifyError(publisher.proof(upperBound)), "(kein Fehler)");
}

TEST_F(ProgramUpdate, ProofMustFitThisInstallation) {
    // These values are valid in themselves and fail against the context. "linux" is a known
    // platform but not this one, unlike "android" in the test before. The installed version
    // 0.52.2+75 is refused as an update and accepted once requireNewer is false.
    struct Case {
        const char* key;
        Json value;
        bool requireNewer;
        std::string message;
    } cases[] = {
        {"product", "Vantero Park", true, "Update gehört zu einer anderen Anwendung."},
        {"platform", "linux", true, "Update passt nicht zu Betriebssystem oder Prozessor."},
        {"architecture", "arm64", true, "Update passt nicht zu Betriebssystem oder Prozessor."},
        {"version", "0.52.2+75", true, "Diese Programmversion ist bereits vorhanden oder älter."},
        {"version", "0.52.2+75", false, "(kein Fehler)"},
        {"version", "0.52.2+74", true, "Diese Programmversion ist bereits vorhanden oder älter."},
        {"minimumVersion", "0.52.3+0", true, "Zuerst mindestens Version 0.52.3+0 installieren."},
        {"maxDatabaseSchema", 2, true, "Das Paket unterstützt die vorhandene Datenbankversion nicht."},
    };
    for (const Case& c : cases) {
        Json payload = test::updatePayload();
        payload[c.key] = c.value;
        // The rows with an old target version would otherwise fail earlier, because the minimum
        // version may not lie above the target. Lowering it lets them reach the comparison with
        // the installed version.
        if (std::string(c.key) == "version") payload["minimumVersion"] = "0.1.0+0";
        EXPECT_EQ(verifyError(publisher.proof(payload), c.requireNewer), c.message) << c.key;
    }
}

TEST_F(ProgramUpdate, PackageMustMatchSizeAndChecksum) {
    test::TempDir dir;
    const std::string package = dir.file("Vantero-windows-x64-0.53.0+80.zip");
    test::writeBytes(package, "PK-Programm");  // 11 bytes
    Json payload = test::updatePayload();
    payload["bytes"] = 11;
    payload["sha256"] = fileSha256(package);
    EXPECT_NO_THROW(verifyProgramPackage(payload, package, context));

    // Same length of 11 bytes with one letter changed, so the size check passes and the checksum
    // has to find the difference.
    test::writeBytes(package, "PK-Programn");
    EXPECT_EQ(errorOf([&] { verifyProgramPackage(payload, package, context); }),
              "Programmpaket wurde verändert oder gehört nicht zu diesem Update.");
    // Twelve bytes in place of 11. A wrong size and a missing file share one message.
    test::writeBytes(package, "PK-Programm!");
    EXPECT_EQ(errorOf([&] { verifyProgramPackage(payload, package, context); }),
              "Programmpaket fehlt oder hat eine andere Größe.");
    EXPECT_EQ(errorOf([&] { verifyProgramPackage(payload, dir.file("fehlt.zip"), context); }),
              "Programmpaket fehlt oder hat eine andere Größe.");
    // The file on disk still has the wrong size here, yet the purpose is reported. The payload
    // rules are run again before the package is looked at.
    payload["purpose"] = "x";
    EXPECT_EQ(errorOf([&] { verifyProgramPackage(payload, package, context); }), "Kein Programmupdate-Nachweis.");
}

TEST_F(ProgramUpdate, OnlyAPassedPackageSavesAndBacksUp) {
    test::TempDir dir;
    ProjectStore store = openProjectStore(dir.file("vantero.sqlite"));
    const fs::path folder = dir.path() / "backups";
    const std::string package = dir.file("paket.zip");
    test::writeBytes(package, "PK-Programm");
    Json payload = test::updatePayload();
    payload["bytes"] = 11;
    // A well-formed checksum that does not belong to the file, so the payload rules pass and the
    // refusal comes from comparing the package.
    payload["sha256"] = std::string(64, '0');
    int saves = 0;
    const auto save = [&] { ++saves; };

    EXPECT_EQ(errorOf([&] { confirmProgramPackage(payload, package, context, save, store, folder); }),
              "Programmpaket wurde verändert oder gehört nicht zu diesem Update.");
    // The save callback was not called and the backup folder was not even created, so a refused
    // package leaves nothing behind.
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(fs::exists(folder));

    payload["sha256"] = fileSha256(package);
    const BackupOutcome outcome = confirmProgramPackage(payload, package, context, save, store, folder);
    EXPECT_EQ(saves, 1);
    // The name carries the time of the fixed clock, with hyphens in place of the colons, and the
    // reason for the backup.
    EXPECT_EQ(outcome.file.filename(), "Vantero-2024-03-05T06-07-08.000Z-vor-programmupdate.sqlite");
    EXPECT_EQ(packageCheckedStatus(outcome.file), "Paket unverändert und passend. Sicherung erstellt: " + outcome.file.string());

    // A failed save stops before the backup.
    clock.advanceMicros(1000);
    EXPECT_EQ(errorOf([&] {
                  confirmProgramPackage(payload, package, context, [] { throw FormatError("Speichern fehlgeschlagen."); },
                                        store, folder);
              }),
              "Speichern fehlgeschlagen.");
    // The clock was moved on by 1 ms, so a backup made in spite of the failed save would carry
    // .001Z in its name and show up as a second file. One file means that the save's exception
    // ended the run before the backup.
    EXPECT_EQ(listBackupFiles(folder).size(), 1u);
}

TEST(ProgramUpdateBuild, BuiltInContextDescribesThisBuild) {
    const ProgramUpdateContext context = builtInProgramUpdateContext();
    EXPECT_EQ(context.applicationVersion, VANTERO_APP_VERSION);
    EXPECT_NO_THROW(parseProgramVersion(context.applicationVersion));
    // The decoded publisher key needs 32 bytes; with any other length the proofs would be refused,
    // as the 31-byte key above shows.
    EXPECT_EQ(decodeBase64Strict(context.publisherKey)->size(), 32u);
    EXPECT_EQ(context.databaseVersion, kProjectStoreVersion);
    // For Windows on x64 this gives "Vantero-windows-x64-", the start of the package name used in
    // the package test above.
    EXPECT_EQ(context.packagePrefix, "Vantero-" + context.platform + "-" + context.architecture + "-");
}

}  // namespace
}  // namespace vantero
