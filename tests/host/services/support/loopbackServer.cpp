// A loopback HTTPS server for checking the service commands by hand (for
// example with nurvela-cmd): it prints the environment that points the host
// at it, then serves until interrupted.
//   relay      the three content snapshots, full size, generated
//   audio      any path ending in .mp3: a 4 KB body that passes the MP3 test
//   quranenc   /api/v1/...: a small JSON object
//   /slow/...  answers after 40 s, past the audio wait limit
// With --large (crash trials), every audio body is 16 MiB and every
// translation answer nearly 8 MiB, the largest each cache accepts.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "content/contentStore.h"
#include "server.h"
#include "snapshotGenerator.h"
#include "tls.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }
}  // namespace

int main(int argc, char** argv) {
    using namespace nurvela;
    const bool large = argc > 1 && std::strcmp(argv[1], "--large") == 0;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const auto snap = bench::generateSnapshots();
    testing::TestServer server(16);
    server.route(content::kCorePath, {.body = snap.core, .contentType = "application/json"});
    server.route(content::kEnglishPath, {.body = snap.english, .contentType = "application/json"});
    server.route(content::kFrenchPath, {.body = snap.french, .contentType = "application/json"});
    std::string mp3(large ? 16u << 20 : 4096u, '\x55');
    // A varying pattern, so a file torn or cut anywhere differs from it.
    for (std::size_t i = 3; large && i < mp3.size(); ++i) mp3[i] = static_cast<char>('a' + (i * 7919) % 26);
    mp3[0] = 'I', mp3[1] = 'D', mp3[2] = '3';
    std::string translation = R"({"result":[{"aya":"1","translation":"loopback"}]})";
    if (large) {
        std::string text((8u << 20) - 64, ' ');
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 104729) % 26);
        translation = R"({"result":[{"aya":1,"translation":")" + text + R"("}]})";
    }
    server.routePrefix("/slow/", {.body = mp3, .delay = std::chrono::seconds(40)});
    server.routePrefix("/api/v1/translations/list", {.body = R"({"translations":[{"key":"french_montada","version":"1"}]})",
                                                     .contentType = "application/json; charset=utf-8"});
    server.routePrefix("/api/v1/", {.body = translation, .contentType = "application/json; charset=utf-8"});
    server.routePrefix("/", {.body = mp3, .contentType = "audio/mpeg"});

    const std::string host = server.host();
    std::printf("export NURVELA_CA_FILE=%s\n", testing::testPki().caFile.c_str());
    std::printf("export NURVELA_RELAY_ORIGIN=%s\n", server.origin().c_str());
    for (const char* v : {"NURVELA_VERSE_AUDIO_HOST", "NURVELA_ALT_VERSE_AUDIO_HOST", "NURVELA_MIRROR_AUDIO_HOST",
                          "NURVELA_WORD_AUDIO_HOST", "NURVELA_QURANENC_HOST"})
        std::printf("export %s=%s\n", v, host.c_str());
    std::printf("# serving on %s until interrupted\n", server.origin().c_str());
    std::fflush(stdout);
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
