/*
 * Decides whether a signed update proof fits this program and whether a downloaded package is the
 * one it describes. verifyProgramUpdateProof checks the signature over the raw payload bytes, then
 * the payload's form, and last its fit to this product, machine, version and database. The payload
 * it returns goes to verifyProgramPackage or confirmProgramPackage, which compare the file with
 * it. Each check throws its own sentence, so the first failure ends the process. All facts about
 * the running program come from ProgramUpdateContext.
 */
#include "workspace/program_update.hpp"

#include <sodium.h>

#include <algorithm>
#include <system_error>

#include "catalog/zoned_timestamp.hpp"
#include "document/base64.hpp"
#include "document/clock.hpp"
#include "document/utf8_text.hpp"
#include "document/ed25519.hpp"
#include "workspace/files.hpp"

#ifndef VANTERO_PUBLISHER_KEY
// The publisher's public verification key; release builds set their own.
#define VANTERO_PUBLISHER_KEY "YqYF3V8I59f1JcbLbijOfVe+YIKkXd/QLELeqm3jlqY="
#endif

namespace vantero {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kVersionPartMax = 1000000;
// Five minutes in microseconds, the unit of the clock and the parsed timestamps.
constexpr std::int64_t kFutureToleranceMicros = 5LL * 60 * 1000000;

// The words here and in buildArchitecture are compared as text with the payload, so they must stay
// among those validateProgramUpdatePayload accepts.
const char* buildPlatform() {
#if defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "macos";
#else
    return "linux";
#endif
}

const char* buildArchitecture() {
#if defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#else
    return "x64";
#endif
}

// Standard or URL-safe alphabet, padding optional.
std::string decodeProofBase64(const Json& text) {
    std::string normal = text.get<std::string>();
    std::replace(normal.begin(), normal.end(), '-', '+');
    std::replace(normal.begin(), normal.end(), '_', '/');
    // Fills up to a multiple of four: a 64-byte signature without padding has 86 characters and
    // gets two "=". Text that already contains "=" is left as it is.
    if (normal.size() % 4 != 0 && normal.find('=') == std::string::npos) normal.append(4 - normal.size() % 4, '=');
    const std::optional<std::string> bytes = decodeBase64Strict(normal);
    requireCondition(bytes.has_value(), "Text ist nicht gültig Base64-kodiert.");
    return *bytes;
}

// Counts separators in parts and the digits since the last one. The first two separators must be
// ".", the third "+", and each needs a digit before it. "1.2.3+45" passes; "1.2.3" ends with two
// separators and "1..2+3" has an empty part, so both fail.
bool isVersionText(const std::string& text) {
    int parts = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
            continue;
        }
        const char expected = parts < 2 ? '.' : '+';
        if (c != expected || digits == 0 || parts >= 3) return false;
        ++parts;
        digits = 0;
    }
    return parts == 3 && digits > 0;
}

// Upper case is refused because verifyProgramPackage compares the digest as plain text.
bool isLowerHex64(const Json& value) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Only for keys already checked to hold text. The reference points into payload and lives no
// longer than it.
const std::string& textOf(const Json& payload, const char* key) { return payload.at(key).get_ref<const std::string&>(); }

}  // namespace

ProgramUpdateContext builtInProgramUpdateContext() {
    ProgramUpdateContext context;
    context.publisherKey = VANTERO_PUBLISHER_KEY;
    context.applicationVersion = VANTERO_APP_VERSION;
    context.productName = "Vantero";
    context.productFamily = {"Vantero"};
    context.platform = buildPlatform();
    context.architecture = buildArchitecture();
    context.databaseVersion = kProjectStoreVersion;
    context.updateBaseUrl = "https://updates.vantero.de/";
    context.listingFormat = "vantero.release-listing";
    // Gives, for example, "Vantero-windows-x64-".
    context.packagePrefix = std::string("Vantero-") + buildPlatform() + "-" + buildArchitecture() + "-";
    return context;
}

std::array<std::int64_t, 4> parseProgramVersion(const std::string& version) {
    requireCondition(isVersionText(version), "Version im Format x.y.z+Build eintragen.");
    std::array<std::int64_t, 4> parts{};
    std::size_t index = 0;
    bool tooLarge = false;
    for (const char c : version) {
        if (c == '.' || c == '+') {
            ++index;
            continue;
        }
        // A part stops growing once it exceeds the limit, so even a very long digit run cannot
        // overflow: it reaches at most 10000009. The limit 1000000 itself is accepted.
        if (parts[index] <= kVersionPartMax) parts[index] = parts[index] * 10 + (c - '0');
        if (parts[index] > kVersionPartMax) tooLarge = true;
    }
    requireCondition(!tooLarge, "Versionsnummer zu groß.");
    return parts;
}

// Compares numerically from left to right with the build number last, so 1.2.3+10 is newer than
// 1.2.3+9. Leading zeros make no difference. Either text being malformed throws.
int compareProgramVersions(const std::string& a, const std::string& b) {
    const auto x = parseProgramVersion(a);
    const auto y = parseProgramVersion(b);
    for (std::size_t k = 0; k < 4; ++k) {
        if (x[k] != y[k]) return x[k] < y[k] ? -1 : 1;
    }
    return 0;
}

// Checks the payload's form and inner consistency, not whether it suits this machine: any known
// platform and any product of the family passes. The text checks come before the textOf calls,
// which depend on them.
void validateProgramUpdatePayload(const Json& payload, const ProgramUpdateContext& context) {
    requireCondition(payload.is_object() && textIs(jsonAt(payload, "purpose"), kUpdatePayloadPurpose),
                     "Kein Programmupdate-Nachweis.");
    const Json& product = jsonAt(payload, "product");
    requireCondition(product.is_string() && std::find(context.productFamily.begin(), context.productFamily.end(),
                                                      product.get_ref<const std::string&>()) !=
                                                context.productFamily.end(),
                     "Unbekannte Anwendung.");
    const Json& platform = jsonAt(payload, "platform");
    const Json& architecture = jsonAt(payload, "architecture");
    requireCondition((textIs(platform, "windows") || textIs(platform, "macos") || textIs(platform, "linux")) &&
                         (textIs(architecture, "x64") || textIs(architecture, "arm64")),
                     "Zielplattform ungültig.");
    for (const char* key : {"version", "minimumVersion", "fileName", "sha256"}) {
        requireTextMaxLength(jsonAt(payload, key), key, 300);
    }
    requireTextMaxLength(jsonAt(payload, "notes"), "notes", 10000);
    const std::string& version = textOf(payload, "version");
    const std::string& minimum = textOf(payload, "minimumVersion");
    parseProgramVersion(version);
    parseProgramVersion(minimum);
    // An update that demands more than its own version could not be satisfied; equal versions are
    // allowed.
    requireCondition(compareProgramVersions(version, minimum) >= 0, "Mindestversion liegt über der Zielversion.");
    requireCondition(isLowerHex64(jsonAt(payload, "sha256")), "Paketprüfsumme ungültig.");
    const std::string& fileName = textOf(payload, "fileName");
    // The name must be a bare file name, so a payload cannot point into another folder.
    requireCondition(!fileName.empty() && fileName.find_first_of("/\\") == std::string::npos, "Paketname ungültig.");
    requireNumberInRange(jsonAt(payload, "bytes"), "Paketgröße", Json(1.0), Json(4294967296.0), true);
    requireNumberInRange(jsonAt(payload, "minDatabaseSchema"), "Kleinste Datenbankversion", Json(1.0), Json(100.0),
                         true);
    requireNumberInRange(jsonAt(payload, "maxDatabaseSchema"), "Größte Datenbankversion", Json(1.0), Json(100.0), true);
    requireCondition(readNumber(payload.at("minDatabaseSchema")) <= readNumber(payload.at("maxDatabaseSchema")),
                     "Datenbankversionsbereich ungültig.");
    const std::int64_t created = parseZonedTimestamp(jsonAt(payload, "createdAt"), "Updatezeit");
    // Allows for clocks that differ slightly: at 12:00 a proof created at 12:04 passes, one from
    // 12:06 is refused.
    requireCondition(created <= activeClock().nowMicros() + kFutureToleranceMicros, "Programmupdate liegt in der Zukunft.");
}

Json verifyProgramUpdateProof(const std::string& text, bool requireNewer, const ProgramUpdateContext& context) {
    // The size is limited before parsing, so oversized text costs no parse.
    requireCondition(utf16Length(text) <= kUpdateProofMaxChars, "Programmupdate-Nachweis zu groß.");
    const Json proof = parseJson(text);
    checkImportedJson(proof);
    requireCondition(proof.is_object() && textIs(jsonAt(proof, "format"), kUpdateProofFormat) &&
                         numberIs(jsonAt(proof, "version"), 1) && jsonAt(proof, "payload").is_string() &&
                         jsonAt(proof, "signature").is_string(),
                     "Signierter Programmupdate-Nachweis erwartet.");
    // The signature covers these decoded bytes exactly. They are verified as they came and parsed
    // only afterwards; checking a re-serialised payload instead could fail over mere spacing or
    // key order.
    const std::string payloadBytes = decodeProofBase64(proof.at("payload"));
    const std::string signature = decodeProofBase64(proof.at("signature"));
    const std::string key = decodeProofBase64(Json(context.publisherKey));
    // The lengths, 64 and 32 bytes, are settled before the verification gets the strings.
    requireCondition(signature.size() == crypto_sign_BYTES && key.size() == crypto_sign_PUBLICKEYBYTES,
                     "Signatur oder Prüfschlüssel ungültig.");
    requireCondition(verifyEd25519(payloadBytes, signature, key), "Programmupdate-Signatur ungültig.");

    requireCondition(isValidUtf8(payloadBytes), "Programmupdate-Inhalt ist kein gültiger UTF-8-Text.");
    const Json payload = parseJson(payloadBytes);
    checkImportedJson(payload);
    requireCondition(payload.is_object(), "Programmupdate-Inhalt ungültig.");

    validateProgramUpdatePayload(payload, context);
    // Narrower than the family check in the validation: here the product must be exactly this one.
    requireCondition(textOf(payload, "product") == context.productName, "Update gehört zu einer anderen Anwendung.");
    requireCondition(textOf(payload, "platform") == context.platform &&
                         textOf(payload, "architecture") == context.architecture,
                     "Update passt nicht zu Betriebssystem oder Prozessor.");
    // Without requireNewer the installed or an older version also passes, but the minimum version
    // and database range below still apply.
    if (requireNewer) {
        requireCondition(compareProgramVersions(textOf(payload, "version"), context.applicationVersion) > 0,
                         "Diese Programmversion ist bereits vorhanden oder älter.");
    }
    const std::string& minimum = textOf(payload, "minimumVersion");
    // The installed version must have reached the minimum: with 1.4.0+7 installed, a minimum of
    // 1.5.0+1 asks for that version first.
    requireCondition(compareProgramVersions(context.applicationVersion, minimum) >= 0,
                     "Zuerst mindestens Version " + minimum + " installieren.");
    const double db = context.databaseVersion;
    // Both ends of the range count as supported.
    requireCondition(readNumber(payload.at("minDatabaseSchema")) <= db && db <= readNumber(payload.at("maxDatabaseSchema")),
                     "Das Paket unterstützt die vorhandene Datenbankversion nicht.");
    return deepCopyJson(payload);
}

Json verifyProgramUpdateProof(const std::string& text, bool requireNewer) {
    return verifyProgramUpdateProof(text, requireNewer, builtInProgramUpdateContext());
}

void verifyProgramPackage(const Json& payload, const fs::path& package, const ProgramUpdateContext& context) {
    // Validated again because the payload is handed in by the caller, and the reads of bytes and
    // sha256 below rely on its form.
    validateProgramUpdatePayload(payload, context);
    std::error_code error;
    const bool present = fs::is_regular_file(package, error);
    const std::uintmax_t size = present ? fs::file_size(package, error) : 0;
    // The error_code calls turn a missing or unreadable file into this sentence instead of a
    // filesystem exception. The size is compared before the whole file is hashed. Comparing as
    // double is exact, since the permitted sizes end at 2^32, far below 2^53.
    requireCondition(present && !error && static_cast<double>(size) == readNumber(payload.at("bytes")),
                     "Programmpaket fehlt oder hat eine andere Größe.");
    requireCondition(fileSha256(package) == textOf(payload, "sha256"),
                     "Programmpaket wurde verändert oder gehört nicht zu diesem Update.");
}

// The order matters: a refused package stops before anything is saved, and saving comes before the
// backup so that the backup holds the latest state of the project. An exception from any step
// keeps the later ones from running.
BackupOutcome confirmProgramPackage(const Json& payload, const fs::path& package, const ProgramUpdateContext& context,
                                    const std::function<void()>& saveProjectNow, const ProjectStore& store,
                                    const fs::path& backupFolder) {
    verifyProgramPackage(payload, package, context);
    saveProjectNow();
    return createManualBackup(store, backupFolder, kBackupReasonBeforeProgramUpdate);
}

std::string packageCheckedStatus(const fs::path& backupFile) {
    return "Paket unverändert und passend. Sicherung erstellt: " + backupFile.string();
}

}  // namespace vantero
