/*
 * Asks the update server for the current release and returns its verified payload. The listing is
 * parsed and narrowed to the one entry for the context's platform and architecture; that entry's
 * file name leads to the proof, which is then verified. The listing's own version, name, size and
 * hash count only where the signed payload agrees with them. The package itself is not downloaded
 * here.
 */
#include "workspace/program_update_online.hpp"

#include <algorithm>

#include "document/utf8_text.hpp"

namespace vantero {

namespace {

// The name becomes part of a download address, so a slash, space or percent sign after the prefix
// is refused. The bare prefix is not enough: with prefix "app-", "app-" fails and "app-1.2.zip"
// passes.
bool isPackageName(const Json& value, const std::string& prefix) {
    if (!value.is_string()) return false;
    const std::string& name = value.get_ref<const std::string&>();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '+' || c == '-';
    });
}

Json parseListing(const std::string& text) {
    Json value = parseJson(text);
    checkImportedJson(value);
    return value;
}

}  // namespace

std::string fetchUpdateText(HttpClient& http, const std::string& address) {
    HttpRequest request;
    request.url = address;
    request.connectTimeout = std::chrono::seconds(10);
    request.answerTimeout = std::chrono::seconds(15);
    request.readTimeout = std::chrono::seconds(15);
    request.maxBodyBytes = kUpdateTextMaxBytes;
    request.followRedirects = false;
    HttpResponse response;
    try {
        response = http.send(request);
    } catch (const HttpError& error) {
        // Only an oversized body gets its own sentence; other transport errors reach the caller
        // unchanged.
        if (error.kind() == HttpError::Kind::TooLarge) throw FormatError("Update-Nachweis zu groß.");
        throw;
    }
    requireCondition(response.status == 200, "Die Updateprüfung ist nicht erreichbar (HTTP-Status " +
                                                  std::to_string(response.status) + ").");
    requireCondition(isValidUtf8(response.body), "Antwort der Updateprüfung ist kein gültiger UTF-8-Text.");
    return std::move(response.body);
}

Json checkOnlineForUpdate(HttpClient& http, const ProgramUpdateContext& context) {
    const Json listing = parseListing(fetchUpdateText(http, context.updateBaseUrl + "latest.json"));
    requireCondition(listing.is_object() && textIs(jsonAt(listing, "format"), context.listingFormat) &&
                         jsonAt(listing, "packages").is_array(),
                     "Das Update-Verzeichnis ist ungültig.");
    // The pointers refer into listing, which stays alive and unchanged until the function returns.
    std::vector<const Json*> matching;
    for (const Json& entry : listing.at("packages")) {
        if (entry.is_object() && textIs(jsonAt(entry, "platform"), context.platform) &&
            textIs(jsonAt(entry, "architecture"), context.architecture)) {
            matching.push_back(&entry);
        }
    }
    // Two entries for the same platform and architecture are refused just like none, so no choice
    // between them is ever made.
    requireCondition(matching.size() == 1, "Für dieses Betriebssystem ist kein Update veröffentlicht.");
    const Json& entry = *matching.front();
    requireCondition(isPackageName(jsonAt(entry, "fileName"), context.packagePrefix),
                     "Der Paketname im Update-Verzeichnis ist ungültig.");

    const std::string downloadUrl = context.updateBaseUrl + context.platform + "-" + context.architecture + "/" +
                                    entry.at("fileName").get<std::string>();
    const std::string manifestUrl = downloadUrl + ".vtupdate";
    // A newer version is not demanded here, because an equal one must get through to be reported
    // as current; the comparison follows below.
    Json payload = verifyProgramUpdateProof(fetchUpdateText(http, manifestUrl), false, context);

    const Json& bytes = jsonAt(entry, "bytes");
    // Ties the listing to the signed payload. The type test on version comes first, so at() is
    // reached only when the field exists.
    requireCondition(jsonAt(listing, "version").is_string() && jsonEquals(payload.at("version"), listing.at("version")) &&
                         jsonEquals(payload.at("fileName"), entry.at("fileName")) &&
                         jsonEquals(payload.at("sha256"), jsonAt(entry, "sha256")) && bytes.is_number() &&
                         readNumber(payload.at("bytes")) == readNumber(bytes),
                     "Update-Verzeichnis und signierter Nachweis passen nicht zusammen.");
    // Installed 2.0.0+5 against published 2.0.0+5 gives 0 and newer is false; published 2.1.0+1
    // gives newer true; 1.9.0+1 is refused.
    const int order = compareProgramVersions(payload.at("version").get<std::string>(), context.applicationVersion);
    requireCondition(order >= 0, "Die veröffentlichte Version ist älter als die installierte.");
    // These three fields are added after verification, so the signature does not cover them.
    payload["downloadUrl"] = downloadUrl;
    payload["manifestUrl"] = manifestUrl;
    payload["newer"] = order > 0;
    return payload;
}

std::string onlineCheckStatus(const Json& result) {
    if (jsonAt(result, "newer") == Json(true)) {
        return "Version " + result.at("version").get<std::string>() +
               " ist verfügbar. Paket und Nachweis herunterladen und anschließend prüfen.";
    }
    return "Die installierte Version ist aktuell.";
}

}  // namespace vantero
