// A loopback HTTPS server for checking the service commands by hand (for
// example with nurvela-cmd): it prints the environment that points the host
// at it, then serves until interrupted.
//   relay      the three content snapshots, full size, generated
//   audio      any path ending in .mp3: a 4 KB body that passes the MP3 test
//   quranenc   /api/v1/...: a small JSON object
//   /slow/...  answers after 40 s, past the audio wait limit
// With --large (crash trials), every audio body is 16 MiB and every
// translation answer nearly 8 MiB, the largest each cache accepts.
// With --small (host end-to-end tests), the relay serves small snapshots
// (three words a verse) and each translation and tafsir answer gives every
// ayah of its surah a text naming it: "Saheeh S:A", "Montada S:A",
// "Mukhtasar FR S:A" then a second line "ligne 2", "Mukhtasar EN S:A".
// --log FILE appends the path of every request to FILE, one a line.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "content/contentStore.h"
#include "mp3Body.h"
#include "server.h"
#include "snapshotGenerator.h"
#include "tls.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }
}  // namespace

int main(int argc, char** argv) {
    using namespace nurvela;
    bool large = false, small = false;
    const char* log = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0) large = true;
        else if (std::strcmp(argv[i], "--small") == 0) small = true;
        else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) log = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--large | --small] [--log FILE]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const auto snap = small ? bench::smallSnapshots() : bench::generateSnapshots();
    testing::TestServer server(16);
    if (log) server.logRequestsTo(log);
    server.route(content::kCorePath, {.body = snap.core, .contentType = "application/json"});
    server.route(content::kEnglishPath, {.body = snap.english, .contentType = "application/json"});
    server.route(content::kFrenchPath, {.body = snap.french, .contentType = "application/json"});
    std::string mp3 = testing::mp3Body(large ? 16u << 20 : 4096u);
    // A varying pattern past the frames the MP3 test reads, so a file torn or
    // cut anywhere differs from it.
    for (std::size_t i = 1024; large && i < mp3.size(); ++i) mp3[i] = static_cast<char>('a' + (i * 7919) % 26);
    std::string translation = R"({"result":[{"aya":"1","translation":"loopback"}]})";
    if (large) {
        std::string text((8u << 20) - 64, ' ');
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 104729) % 26);
        translation = R"({"result":[{"aya":1,"translation":")" + text + R"("}]})";
    }
    if (small) {
        const std::pair<const char*, std::string> texts[] = {{"english_saheeh", "Saheeh "},
                                                             {"french_montada", "Montada "},
                                                             {"french_mokhtasar", "Mukhtasar FR "},
                                                             {"english_mokhtasar", "Mukhtasar EN "}};
        for (const auto& [key, label] : texts)
            for (int surah = 1; surah <= 114; ++surah) {
                std::string body = R"({"result":[)";
                for (int ayah = 1; ayah <= bench::ayahCount(surah); ++ayah) {
                    const std::string where = std::to_string(surah) + ":" + std::to_string(ayah);
                    const std::string more = label == "Mukhtasar FR " ? "\\nligne 2" : "";
                    body += (ayah > 1 ? "," : "") + std::string(R"({"aya":")") + std::to_string(ayah) +
                            R"(","translation":")" + label + where + more + R"("})";
                }
                body += "]}";
                server.route("/api/v1/translation/sura/" + std::string(key) + "/" + std::to_string(surah),
                             {.body = body, .contentType = "application/json; charset=utf-8"});
            }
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
