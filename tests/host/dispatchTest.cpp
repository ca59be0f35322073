// The command surface: exact names, inline versus task, result records with
// their members in order, and failure texts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "commandError.h"
#include "dispatch.h"
#include "testBodies.h"

using namespace nurvela;

namespace {

TEST(CommandNames, TheTenNamesWithTheirRunStyle) {
    const std::pair<const char*, RunStyle> table[] = {
        {"content_status", RunStyle::Inline},      {"sync_content", RunStyle::Task},
        {"read_content_sura", RunStyle::Inline},   {"fetch_quranenc", RunStyle::Task},
        {"cache_verse_audio", RunStyle::Task},     {"cache_word_audio", RunStyle::Task},
        {"list_cached_verses", RunStyle::Inline},  {"list_cached_words", RunStyle::Inline},
        {"clear_offline_audio_cache", RunStyle::Task}, {"get_cursor_position", RunStyle::Inline},
    };
    for (const auto& [name, style] : table) {
        ASSERT_TRUE(Dispatcher::styleOf(name).has_value()) << name;
        EXPECT_EQ(*Dispatcher::styleOf(name), style) << name;
    }
    EXPECT_EQ(Dispatcher::commandNames().size(), 10u);
}

TEST(CommandNames, MatchingIsExactAndCaseSensitive) {
    for (const char* name : {"Content_status", "CONTENT_STATUS", "content_Status", " content_status",
                             "content_status ", "content-status", "contentStatus", "", "get_cursor_position\n",
                             "Get_Cursor_Position", "sync_contents"}) {
        fakes::RecordingBodies bodies;
        Dispatcher d(Config{}, [] { return std::pair{1.0, 2.0}; }, bodies.make());
        EXPECT_FALSE(Dispatcher::styleOf(name).has_value()) << name;
        const CommandOutcome out = d.dispatch(name, "{}").get();
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.text, Dispatcher::unknownCommandText(name));
        EXPECT_EQ(bodies.calls.load(), 0);
    }
}

// Bodies that build their records in the reverse order: the surface must
// still send the members in the fixed order.
CommandBodies scrambledBodies() {
    CommandBodies b = fakes::RecordingBodies{}.make();
    b.contentStatus = [](const Config&) { return ordered_json{{"syncedAt", 1700000000u}, {"ready", true}}; };
    b.syncContent = [](const Config&, bool) { return ordered_json{{"syncedAt", 0u}, {"ready", false}}; };
    b.cacheVerseAudio = [](const Config&, const std::string&, std::uint16_t, std::uint16_t, const std::string&) {
        return ordered_json{{"size_bytes", 4096u}, {"cached", true}, {"path", "/d/offline-audio/r/001001.mp3"}};
    };
    b.cacheWordAudio = [](const Config&, std::uint16_t, std::uint16_t, std::uint16_t, const std::string&) {
        return ordered_json{{"cached", false}, {"size_bytes", 1100u}, {"path", "/w.mp3"}, {"extra", 1}};
    };
    b.clearOfflineAudioCache = [](const Config&, const std::string&) {
        return ordered_json{{"deletedBytes", 12345u}, {"deletedFiles", 3u}};
    };
    return b;
}

TEST(ResultRecords, MembersGoOutInTheirFixedOrder) {
    Dispatcher d(Config{}, [] { return std::pair{-1280.0, 15.0}; }, scrambledBodies());
    struct Case {
        const char* command;
        const char* args;
        const char* expected;
    } cases[] = {
        {"content_status", "{}", R"({"ready":true,"syncedAt":1700000000})"},
        {"sync_content", R"({"force":false})", R"({"ready":false,"syncedAt":0})"},
        {"cache_verse_audio", R"({"reciter":"r","surah":1,"ayah":1,"url":"u"})",
         R"({"path":"/d/offline-audio/r/001001.mp3","cached":true,"size_bytes":4096})"},
        {"cache_word_audio", R"({"surah":1,"ayah":1,"word":1,"url":"u"})",
         R"({"path":"/w.mp3","cached":false,"size_bytes":1100})"},
        {"clear_offline_audio_cache", R"({"reciter":"r"})", R"({"deletedFiles":3,"deletedBytes":12345})"},
        {"get_cursor_position", "", R"({"x":-1280.0,"y":15.0})"},
    };
    for (const auto& c : cases) {
        const CommandOutcome out = d.dispatch(c.command, c.args).get();
        ASSERT_TRUE(out.ok) << c.command << ": " << out.text;
        EXPECT_EQ(out.text, c.expected) << c.command;
    }
}

TEST(ResultRecords, TextsTravelAsJsonStringsUnparsed) {
    CommandBodies b = fakes::RecordingBodies{}.make();
    b.readContentSura = [](const Config&, std::uint32_t) { return std::string(R"({"1:1":{"w":[]}})"); };
    b.fetchQuranenc = [](const Config&, const std::string&, std::uint32_t) { return std::string("غ \"q\"\n"); };
    Dispatcher d(Config{}, nullptr, b);
    EXPECT_EQ(d.runNow("read_content_sura", R"({"sura":1})").text, R"("{\"1:1\":{\"w\":[]}}")");
    EXPECT_EQ(d.dispatch("fetch_quranenc", R"({"key":"k","sura":1})").get().text, "\"غ \\\"q\\\"\\n\"");
}

TEST(ResultRecords, BrokenRecordFromABodyIsAFailureNotAWrongAnswer) {
    CommandBodies b = fakes::RecordingBodies{}.make();
    b.contentStatus = [](const Config&) { return ordered_json{{"ready", "yes"}, {"syncedAt", 1}}; };
    b.listCachedWords = [](const Config&) { return ordered_json::array({1, 2}); };
    Dispatcher d(Config{}, nullptr, b);
    EXPECT_FALSE(d.runNow("content_status", "").ok);
    EXPECT_FALSE(d.runNow("list_cached_words", "").ok);
}

struct FailureCase {
    const char* command;
    const char* args;
    const char* prefix;  // task failure prefix; "" for inline commands
};

CommandBodies throwingBodies(const std::function<void()>& thrower) {
    CommandBodies b;
    b.contentStatus = [thrower](const Config&) -> ordered_json { thrower(); return {}; };
    b.syncContent = [thrower](const Config&, bool) -> ordered_json { thrower(); return {}; };
    b.readContentSura = [thrower](const Config&, std::uint32_t) -> std::string { thrower(); return {}; };
    b.fetchQuranenc = [thrower](const Config&, const std::string&, std::uint32_t) -> std::string {
        thrower();
        return {};
    };
    b.cacheVerseAudio = [thrower](const Config&, const std::string&, std::uint16_t, std::uint16_t,
                                  const std::string&) -> ordered_json { thrower(); return {}; };
    b.cacheWordAudio = [thrower](const Config&, std::uint16_t, std::uint16_t, std::uint16_t,
                                 const std::string&) -> ordered_json { thrower(); return {}; };
    b.listCachedVerses = [thrower](const Config&, const std::string&) -> ordered_json { thrower(); return {}; };
    b.listCachedWords = [thrower](const Config&) -> ordered_json { thrower(); return {}; };
    b.clearOfflineAudioCache = [thrower](const Config&, const std::string&) -> ordered_json {
        thrower();
        return {};
    };
    return b;
}

TEST(FailureTexts, BodyTextAsIsWorkerFailureWithTheTaskPrefix) {
    const FailureCase cases[] = {
        {"sync_content", R"({"force":false})", "Tache de synchronisation interrompue: "},
        {"fetch_quranenc", R"({"key":"k","sura":1})", "Tache QuranEnc interrompue: "},
        {"cache_verse_audio", R"({"reciter":"r","surah":1,"ayah":1,"url":"u"})", "Tache audio interrompue: "},
        {"cache_word_audio", R"({"surah":1,"ayah":1,"word":1,"url":"u"})", "Tache audio mot interrompue: "},
        {"clear_offline_audio_cache", R"({"reciter":"r"})", "Tache nettoyage audio interrompue: "},
        {"content_status", "{}", ""},
        {"read_content_sura", R"({"sura":1})", ""},
        {"list_cached_verses", R"({"reciter":"r"})", ""},
        {"list_cached_words", "{}", ""},
    };
    for (const auto& c : cases) {
        Dispatcher bodyFails(Config{}, nullptr, throwingBodies([] { throw CommandError("Sourate invalide."); }));
        const CommandOutcome a = bodyFails.dispatch(c.command, c.args).get();
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, "Sourate invalide.") << c.command;

        Dispatcher workerFails(Config{}, nullptr, throwingBodies([] { throw std::runtime_error("disque plein"); }));
        const CommandOutcome b = workerFails.dispatch(c.command, c.args).get();
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.text, std::string(c.prefix) + "disque plein") << c.command;

        Dispatcher oddThrow(Config{}, nullptr, throwingBodies([] { throw 42; }));
        const CommandOutcome e = oddThrow.dispatch(c.command, c.args).get();
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.text.rfind(c.prefix, 0), 0u) << e.text;
    }
}

TEST(CursorPosition, ShellFailureTextWithoutPrefix) {
    Dispatcher d(Config{}, []() -> std::pair<double, double> { throw std::runtime_error("XQueryPointer failed"); },
                 fakes::RecordingBodies{}.make());
    const CommandOutcome out = d.runNow("get_cursor_position", "{}");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, "XQueryPointer failed");
    // Arguments are not read: whatever the page sends, the shell answers.
    Dispatcher ok(Config{}, [] { return std::pair{3.0, -4.0}; }, fakes::RecordingBodies{}.make());
    EXPECT_EQ(ok.runNow("get_cursor_position", R"({"anything":1})").text, R"({"x":3.0,"y":-4.0})");
}

TEST(RunStyles, InlineAnswersBeforeDispatchReturnsOnTheCallingThread) {
    std::thread::id bodyThread;
    CommandBodies b = fakes::RecordingBodies{}.make();
    b.listCachedWords = [&bodyThread](const Config&) {
        bodyThread = std::this_thread::get_id();
        return ordered_json::array();
    };
    Dispatcher d(Config{}, nullptr, b);
    std::future<CommandOutcome> f = d.dispatch("list_cached_words", "{}");
    EXPECT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(bodyThread, std::this_thread::get_id());
}

TEST(RunStyles, TasksRunOnTheWorkerPoolAndTwoInFlightBothAnswer) {
    // Each body waits until the other has started: both answer only if the
    // surface lets them run at the same time.
    std::atomic<int> started{0};
    std::atomic<bool> sawCallerThread{false};
    const auto caller = std::this_thread::get_id();
    CommandBodies b = fakes::RecordingBodies{}.make();
    b.cacheVerseAudio = [&](const Config&, const std::string& reciter, std::uint16_t, std::uint16_t,
                            const std::string&) {
        if (std::this_thread::get_id() == caller) sawCallerThread = true;
        ++started;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (started.load() < 2) {
            if (std::chrono::steady_clock::now() > deadline) throw CommandError("l'autre tache n'a jamais demarre");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return audioCacheRecord("/" + reciter, true, 2000);
    };
    Dispatcher d(Config{}, nullptr, b);
    auto f1 = d.dispatch("cache_verse_audio", R"({"reciter":"a","surah":1,"ayah":1,"url":"u"})");
    auto f2 = d.dispatch("cache_verse_audio", R"({"reciter":"b","surah":1,"ayah":2,"url":"u"})");
    const CommandOutcome r1 = f1.get();
    const CommandOutcome r2 = f2.get();
    EXPECT_TRUE(r1.ok) << r1.text;
    EXPECT_TRUE(r2.ok) << r2.text;
    EXPECT_EQ(r1.text, R"({"path":"/a","cached":true,"size_bytes":2000})");
    EXPECT_EQ(r2.text, R"({"path":"/b","cached":true,"size_bytes":2000})");
    EXPECT_FALSE(sawCallerThread.load());
}

}  // namespace
