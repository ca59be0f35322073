// A loopback HTTPS server for checking the service commands by hand (for
// example with nurvela-cmd): it prints the environment that points the host
// at it, then serves until interrupted.
//   relay      the three content snapshots, full size, generated
//   audio      any path ending in .mp3: a 4 KB body that passes the MP3 test
//   quranenc   /api/v1/...: a small JSON object
//   /slow/...  answers after 40 s, past the audio wait limit
#include <csignal>
#include <cstdio>
#include <thread>

#include "content/contentStore.h"
#include "server.h"
#include "snapshotGenerator.h"
#include "tls.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }
}  // namespace

int main() {
    using namespace nurvela;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const auto snap = bench::generateSnapshots();
    testing::TestServer server(16);
    server.route(content::kCorePath, {.body = snap.core, .contentType = "application/json"});
    server.route(content::kEnglishPath, {.body = snap.english, .contentType = "application/json"});
    server.route(content::kFrenchPath, {.body = snap.french, .contentType = "application/json"});
    std::string mp3(4096, '\x55');
    mp3[0] = 'I', mp3[1] = 'D', mp3[2] = '3';
    server.routePrefix("/slow/", {.body = mp3, .delay = std::chrono::seconds(40)});
    server.routePrefix("/api/v1/", {.body = R"({"result":[{"aya":"1","translation":"loopback"}]})",
                                    .contentType = "application/json; charset=utf-8"});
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
