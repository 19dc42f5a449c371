#pragma once
// The German sentence a user reads when an HTTP exchange fails before an
// answer arrived: one per cause, naming the server. curl's own English text
// stays in HttpError::detail() for logs.
#include <string>

namespace vantero {

enum class HttpFailureCause {
    NoNetwork,         // no interface with an address, or the network is unreachable
    HostNotFound,      // the name did not resolve
    Refused,           // nothing listens at the port
    Unreachable,       // any other failed connection attempt
    ConnectTimeout,    // no connection within the connect time-out
    Certificate,       // the server's certificate was not accepted
    SecureConnection,  // the TLS handshake failed otherwise
    Interrupted,       // the connection broke during the exchange
    BadAddress,        // a malformed address or a scheme other than http(s)
    Other,
};

// curlCode is the CURLcode of the exchange, osErrno the system's error of
// the last connection attempt (0 when none), networkUp whether this machine
// has any network interface besides loopback.
HttpFailureCause httpFailureCause(int curlCode, long osErrno, bool networkUp);

// host may be empty (the sentence then names no server).
std::string httpFailureSentence(HttpFailureCause cause, const std::string& host);

// True when an interface other than loopback is up and has an address.
bool anyNetworkInterfaceUp();

}  // namespace vantero
