/*
 * Turns a failed curl transfer into a cause and the cause into a German sentence for the user.
 * httpFailureCause combines curl's code with the system's errno and the answer of
 * anyNetworkInterfaceUp, which its caller passes in, so the mapping itself does not query the
 * system. httpFailureSentence then words the cause with or without the host's name.
 */
#include "workspace/http_failure_text.hpp"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>

namespace vantero {

HttpFailureCause httpFailureCause(int curlCode, long osErrno, bool networkUp) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            // Offline, every name fails to resolve; saying the server is
            // missing would send the user after the wrong fault.
            return networkUp ? HttpFailureCause::HostNotFound : HttpFailureCause::NoNetwork;
        // The errno decides first: a refusal proves that something answered, so it counts as
        // Refused even when networkUp is false. Without a network the fault is put on the user's
        // side, otherwise on the server's.
        case CURLE_COULDNT_CONNECT:
            if (osErrno == ECONNREFUSED) return HttpFailureCause::Refused;
            if (osErrno == ENETUNREACH || osErrno == ENETDOWN || !networkUp) return HttpFailureCause::NoNetwork;
            return HttpFailureCause::Unreachable;
        // send() sets only curl's connection time-out and ends the later waits through its
        // callbacks, so this code stands for the connection phase there.
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailureCause::ConnectTimeout;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return HttpFailureCause::Certificate;
        case CURLE_SSL_CONNECT_ERROR:
            return HttpFailureCause::SecureConnection;
        // These arise once a connection was in use, so the advice is simply to try again.
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return HttpFailureCause::Interrupted;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpFailureCause::BadAddress;
        default:
            return HttpFailureCause::Other;
    }
}

// An empty host is allowed and gives a general wording.
std::string httpFailureSentence(HttpFailureCause cause, const std::string& host) {
    const std::string server = host.empty() ? std::string("Der Server") : "Der Server „" + host + "“";
    // The dative form for the middle of a sentence: host "example.org" gives "zu „example.org“",
    // an empty one "zum Server".
    const std::string to = host.empty() ? std::string("zum Server") : "zu „" + host + "“";
    switch (cause) {
        case HttpFailureCause::NoNetwork:
            return "Keine Netzwerkverbindung. Internetzugang prüfen und erneut versuchen.";
        case HttpFailureCause::HostNotFound:
            return server + " wurde nicht gefunden. Internetverbindung und Serveradresse prüfen.";
        case HttpFailureCause::Refused:
            return server + " lehnt die Verbindung ab. Später erneut versuchen oder Serveradresse prüfen.";
        case HttpFailureCause::Unreachable:
            return server + " ist nicht erreichbar. Internetverbindung prüfen und später erneut versuchen.";
        case HttpFailureCause::ConnectTimeout:
            return server + " antwortet nicht (Zeitüberschreitung beim Verbindungsaufbau). Internetverbindung "
                            "prüfen und erneut versuchen.";
        case HttpFailureCause::Certificate:
            return "Keine sichere Verbindung " + to +
                   " möglich: Das Zertifikat des Servers wird nicht anerkannt. Systemzeit und Netzwerk prüfen.";
        case HttpFailureCause::SecureConnection:
            return "Die sichere Verbindung " + to + " konnte nicht aufgebaut werden. Später erneut versuchen.";
        case HttpFailureCause::Interrupted:
            return "Die Verbindung " + to + " wurde unterbrochen. Erneut versuchen.";
        case HttpFailureCause::BadAddress:
            return "Die Serveradresse ist ungültig; unterstützt werden nur http- und https-Adressen.";
        // Leaves the switch for the general sentence below, which also gives the function a return
        // value on every path.
        case HttpFailureCause::Other:
            break;
    }
    return "Die Datenübertragung " + (host.empty() ? std::string("mit dem Server") : "mit „" + host + "“") +
           " ist fehlgeschlagen. Erneut versuchen.";
}

// True when an interface that is up and not loopback has an IPv4 address or an IPv6 address beyond
// link-local. This shows a local network, not that the internet can be reached.
bool anyNetworkInterfaceUp() {
    ifaddrs* list = nullptr;
    // Without the list we cannot tell; assume a network rather than blame one.
    if (getifaddrs(&list) != 0) return true;
    bool up = false;
    // getifaddrs lists an interface once per address, so one interface can appear several times.
    // The loop ends at the first match.
    for (const ifaddrs* a = list; a != nullptr && !up; a = a->ifa_next) {
        // ifa_addr may be null for an interface without an address, so it is tested before
        // sa_family is read.
        if (a->ifa_addr == nullptr || (a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const int family = a->ifa_addr->sa_family;
        if (family == AF_INET) up = true;
        if (family == AF_INET6) {
            // A link-local address alone reaches no server.
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            // Assigning false here cannot undo an earlier match, because the loop stops as soon as
            // up is true.
            up = !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr);
        }
    }
    freeifaddrs(list);
    return up;
}

}  // namespace vantero
