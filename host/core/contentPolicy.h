#pragma once
// The page's content security policy and the app origin's details. The scheme
// handlers cannot set headers, so the policy travels as a <meta http-equiv>
// written into index.html as it is served.
#include <string>
#include <vector>

#include "config.h"

namespace nurvela {

inline constexpr const char* kAppScheme = "nurvela";
inline constexpr const char* kAppHost = "app";

// host or host:port, nothing else: a configured value must not be able to
// add sources or directives to the policy.
bool isPlainHost(const std::string& host);

// The three audio hosts the page may load media from (verse, mirror, word),
// those that are plain hosts; the alternate verse host stays host-only.
std::vector<std::string> pageAudioHosts(const Config& cfg);

std::string contentSecurityPolicy(const Config& cfg);

// index.html with the policy as the first element of <head>.
std::string withPolicyMeta(const std::string& indexHtml, const std::string& policy);

}  // namespace nurvela
