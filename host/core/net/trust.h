#pragma once
// Which certificates a request trusts, through options every libcurl TLS
// backend supports: the system's store by default, and the extra CA bundle
// of NURVELA_CA_FILE (tests, self-hosted relays) as an in-memory blob.
// Verification is never turned off.
#include <curl/curl.h>

#include <string>

namespace nurvela::net {

// The bytes of the extra CA bundle: PEM text holding at least one
// certificate. Throws FetchError(Client) when it cannot be read or holds
// no certificate.
std::string readCaBundle(const std::string& path);

// Sets the trust options on a handle for `caFile` ("" = the system store
// only). The bundle is read once per process and kept for every handle.
void applyTrust(CURL* handle, const std::string& caFile);

}  // namespace nurvela::net
