// The page's content security policy: configured audio hosts, and nothing a
// configured value could smuggle in.
#include <gtest/gtest.h>

#include "contentPolicy.h"

using namespace nurvela;

namespace {

// Builds a Config whose alternate verse host is always "alt.example" while the other three hosts
// come from the arguments, so a test can check which hosts reach the policy and which do not.
Config hosts(std::string verse, std::string mirror, std::string word) {
    Config c;
    c.verseAudioHost = std::move(verse);
    c.altVerseAudioHost = "alt.example";
    c.mirrorAudioHost = std::move(mirror);
    c.wordAudioHost = std::move(word);
    return c;
}

TEST(ContentPolicy, DirectivesWithTheConfiguredHosts) {
    const std::string csp = contentSecurityPolicy(hosts("127.0.0.1:8443", "m.example", "w.example"));
    EXPECT_EQ(csp,
              "default-src 'self' nurvela-file:; "
              "connect-src 'self' https://127.0.0.1:8443 https://m.example https://w.example; "
              "media-src 'self' nurvela-file: https://127.0.0.1:8443 https://m.example https://w.example; "
              "font-src 'self' nurvela-file:; "
              "style-src 'self' 'unsafe-inline' nurvela-file:; "
              "script-src 'self'; "
              "base-uri 'none'; object-src 'none'; form-action 'none'");
    EXPECT_EQ(csp.find("alt.example"), std::string::npos) << "the alternate host is the host's alone";
}

TEST(ContentPolicy, OnlyPlainHostsAreAccepted) {
    // Rejected cases include an empty host, a wildcard, a directive separator, quote and markup
    // characters, a scheme, a path, a colon with no port, a leading hyphen and an empty label
    // between dots.
    const std::pair<const char*, bool> table[] = {
        {"verses.quran.com", true}, {"127.0.0.1:8443", true}, {"localhost", true}, {"a-b.c", true},
        {"", false}, {"*", false}, {"evil.com; script-src *", false}, {"evil.com\"><script>", false},
        {"https://x.com", false}, {"x.com/path", false}, {"x.com:", false}, {"-x.com", false}, {"x..com", false},
    };
    for (const auto& [h, ok] : table) EXPECT_EQ(isPlainHost(h), ok) << h;
    // A verse host carrying its own directive is dropped whole rather than escaped: no trace of
    // "evil" remains, and script-src stays exactly 'self'.
    const std::string csp = contentSecurityPolicy(hosts("evil.com; script-src *", "m.example", "w.example"));
    EXPECT_EQ(csp.find("evil"), std::string::npos);
    EXPECT_NE(csp.find("script-src 'self'"), std::string::npos);
}

TEST(ContentPolicy, MetaGoesFirstInHead) {
    const std::string html = R"(<!doctype html><html><head lang="fr"><meta charset="UTF-8"><title>N</title></head></html>)";
    // The expected output shows the policy meta placed right after the opening head tag, which
    // keeps its attributes, and before the charset meta.
    const std::string out = withPolicyMeta(html, "script-src 'self'");
    EXPECT_EQ(out, R"(<!doctype html><html><head lang="fr"><meta http-equiv="Content-Security-Policy" content="script-src 'self'"><meta charset="UTF-8"><title>N</title></head></html>)");
    // A page with no head element still gets the policy meta.
    EXPECT_NE(withPolicyMeta("<p>x</p>", "a").find("Content-Security-Policy"), std::string::npos);
    // <header> is not <head>.
    const std::string tricky = "<html><HEAD><header></header></HEAD></html>";
    // "<html>" is six characters, so "<HEAD><meta" at index 6 means the meta followed the
    // uppercase HEAD tag and not <header>. Tag matching therefore ignores case but needs the tag
    // name to end after "head".
    EXPECT_EQ(withPolicyMeta(tricky, "a").find("<HEAD><meta"), 6u);
}

}  // namespace
