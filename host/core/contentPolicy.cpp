/*
 * Builds the page's content security policy from the configured audio hosts and writes it into
 * index.html as a meta element. Each host must first pass a regular-expression check, so only
 * dot-separated labels with an optional port reach the policy text.
 */
#include "contentPolicy.h"

#include <regex>

#include "localFileScope.h"

namespace nurvela {

bool isPlainHost(const std::string& host) {
    static const std::regex re(R"(^([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(:[0-9]{1,5})?$)");
    // The length test runs first, so an overlong value never reaches the regex.
    return host.size() <= 260 && std::regex_match(host, re);
}

std::vector<std::string> pageAudioHosts(const Config& cfg) {
    std::vector<std::string> out;
    // A host that fails the check is dropped without an error; the policy simply omits it.
    for (const auto* h : {&cfg.verseAudioHost, &cfg.mirrorAudioHost, &cfg.wordAudioHost})
        if (isPlainHost(*h)) out.push_back(*h);
    return out;
}

std::string contentSecurityPolicy(const Config& cfg) {
    const std::string local = std::string(kLocalFileScheme) + ":";
    std::string remote;
    for (const auto& h : pageAudioHosts(cfg)) remote += " https://" + h;
    // Remote hosts appear only in connect-src and media-src, each with the https scheme.
    return "default-src 'self' " + local + "; connect-src 'self'" + remote + "; media-src 'self' " + local + remote +
           "; font-src 'self' " + local + "; style-src 'self' 'unsafe-inline' " + local +
           "; script-src 'self'; base-uri 'none'; object-src 'none'; form-action 'none'";
}

std::string withPolicyMeta(const std::string& indexHtml, const std::string& policy) {
    // The policy holds only plain hosts and fixed keywords: no quote can end the attribute.
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">";
    // \s or > must follow "<head", so "<header>" does not match; case is ignored.
    static const std::regex head(R"(<head(\s[^>]*)?>)", std::regex::icase);
    std::smatch m;
    if (std::regex_search(indexHtml, m, head)) {
        const auto at = static_cast<std::size_t>(m.position(0) + m.length(0));
        return indexHtml.substr(0, at) + meta + indexHtml.substr(at);
    }
    // Without a head tag the meta element is put at the very start of the text.
    return meta + indexHtml;
}

}  // namespace nurvela
