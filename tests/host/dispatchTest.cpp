// The command surface: exact names, inline versus task, result records with
// their members in order, and failure texts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "commandError.h"
#include "dispatch.h"
#include "net/http.h"
#include "taskGate.h"
#include "workerPool.h"
#include "testBodies.h"

using namespace nurvela;

namespace {

TEST(CommandNames, TheTenNamesWithTheirRunStyle) {
    // commandNames() having exactly ten entries below proves that no other name exists beyond this
    // table.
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

TEST(CommandNames, EveryRowOfTheTableIsReachableByItsName) {
    // Each row must sit at the same index in commandNames(), carry the style that styleOf reports,
    // and carry a failure prefix only when it runs as a task.
    const auto rows = Dispatcher::commands();
    ASSERT_EQ(rows.size(), Dispatcher::commandNames().size());
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CommandRow& row = rows[i];
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(seen.insert(row.name).second) << "listed twice";
        EXPECT_EQ(Dispatcher::commandNames()[i], row.name);
        ASSERT_EQ(Dispatcher::styleOf(row.name), row.style);
        EXPECT_EQ(row.style == RunStyle::Task, !row.taskFailurePrefix.empty());
        // New bodies and a new dispatcher for each row make the call count belong to that one
        // command alone.
        fakes::RecordingBodies bodies;
        Dispatcher d(Config{}, [] { return std::pair{1.0, 2.0}; }, bodies.make());
        const CommandOutcome out = d.dispatch(std::string(row.name), "{}").get();
        // Whatever "{}" does to a known command, it must never come back as the unknown-command
        // text.
        EXPECT_NE(out.text, Dispatcher::unknownCommandText(row.name));
        if (out.ok) {
            // No arguments needed: the body ran (the cursor has no body).
            EXPECT_EQ(bodies.calls.load(), row.name == "get_cursor_position" ? 0 : 1);
        } else {
            // Refused by its own argument decoding, which names it.
            EXPECT_NE(out.text.find(std::string(row.name)), std::string::npos) << out.text;
            // A command refused while decoding its arguments must not have reached its body.
            EXPECT_EQ(bodies.calls.load(), 0);
        }
    }
}

TEST(CommandNames, MatchingIsExactAndCaseSensitive) {
    // The near misses cover case changes, surrounding spaces, a trailing newline, a hyphen,
    // camelCase, the empty name and a plural.
    for (const char* name : {"Content_status", "CONTENT_STATUS", "content_Status", " content_status",
                             "content_status ", "content-status", "contentStatus", "", "get_cursor_position\n",
                             "Get_Cursor_Position", "sync_contents"}) {
        fakes::RecordingBodies bodies;
        Dispatcher d(Config{}, [] { return std::pair{1.0, 2.0}; }, bodies.make());
        EXPECT_FALSE(Dispatcher::styleOf(name).has_value()) << name;
        const CommandOutcome out = d.dispatch(name, "{}").get();
        EXPECT_FALSE(out.ok);
        // The failure text is built from the exact name that was sent, however odd.
        EXPECT_EQ(out.text, Dispatcher::unknownCommandText(name));
        EXPECT_EQ(bodies.calls.load(), 0);
    }
}

// Bodies that build their records in the reverse order: the surface must
// still send the members in the fixed order.
CommandBodies scrambledBodies() {
    // Starting from the recording fakes keeps every body defined; five of them are then replaced
    // by records with their members out of order.
    CommandBodies b = fakes::RecordingBodies{}.make();
    b.contentStatus = [](const Config&) { return ordered_json{{"syncedAt", 1700000000u}, {"ready", true}}; };
    b.syncContent = [](const Config&, bool) { return ordered_json{{"syncedAt", 0u}, {"ready", false}}; };
    b.cacheVerseAudio = [](const Config&, const std::string&, std::uint16_t, std::uint16_t, const std::string&, bool) {
        return ordered_json{{"size_bytes", 4096u}, {"cached", true}, {"path", "/d/offline-audio/r/001001.mp3"}};
    };
    b.cacheWordAudio = [](const Config&, std::uint16_t, std::uint16_t, std::uint16_t, const std::string&, bool) {
        // The extra member "extra" is missing from the expected output, so the surface rebuilds
        // the record from the members it knows instead of forwarding it.
        return ordered_json{{"cached", false}, {"size_bytes", 1100u}, {"path", "/w.mp3"}, {"extra", 1}};
    };
    b.clearOfflineAudioCache = [](const Config&, const std::string&) {
        return ordered_json{{"deletedBytes", 12345u}, {"deletedFiles", 3u}};
    };
    return b;
}

TEST(ResultRecords, MembersGoOutInTheirFixedOrder) {
    // The cursor gives (-1280, 15), and the expected text writes both values as decimals,
    // "-1280.0" and "15.0".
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

// Bodies that return text are sent as one JSON string: quotes are escaped, a newline becomes \n
// and the Arabic letter passes through unescaped. runNow and dispatch give the same encoding.
TEST(ResultRecords, TextsTravelAsJsonStringsUnparsed) {
    CommandBodies b = fakes::RecordingBodies{}.make();
    b.readContentSura = [](const Config&, std::uint32_t) { return std::string(R"({"1:1":{"w":[]}})"); };
    b.fetchQuranenc = [](const Config&, const std::string&, std::uint32_t) { return std::string("غ \"q\"\n"); };
    // A null cursor source is enough here, since no cursor command is sent.
    Dispatcher d(Config{}, nullptr, b);
    EXPECT_EQ(d.runNow("read_content_sura", R"({"sura":1})").text, R"("{\"1:1\":{\"w\":[]}}")");
    EXPECT_EQ(d.dispatch("fetch_quranenc", R"({"key":"k","sura":1})").get().text, "\"غ \\\"q\\\"\\n\"");
}

TEST(ResultRecords, BrokenRecordFromABodyIsAFailureNotAWrongAnswer) {
    CommandBodies b = fakes::RecordingBodies{}.make();
    // "ready" holding a string instead of a boolean, and a word list of bare numbers, must each
    // give a failed outcome, not a passed-through record.
    b.contentStatus = [](const Config&) { return ordered_json{{"ready", "yes"}, {"syncedAt", 1}}; };
    b.listCachedWords = [](const Config&) { return ordered_json::array({1, 2}); };
    Dispatcher d(Config{}, nullptr, b);
    EXPECT_FALSE(d.runNow("content_status", "").ok);
    EXPECT_FALSE(d.runNow("list_cached_words", "").ok);
}

struct FailureCase {
    const char* command;
    const char* args;
    // The prefix is matched at the start of a failure text. An empty prefix makes that match
    // always succeed, so inline rows are then checked only through ok.
    const char* prefix;  // task failure prefix; "" for inline commands
};

CommandBodies throwingBodies(const std::function<void()>& thrower) {
    // Every body except the cursor calls the given thrower, so one table can drive all nine
    // commands.
    CommandBodies b;
    b.contentStatus = [thrower](const Config&) -> ordered_json { thrower(); return {}; };
    b.syncContent = [thrower](const Config&, bool) -> ordered_json { thrower(); return {}; };
    b.readContentSura = [thrower](const Config&, std::uint32_t) -> std::string { thrower(); return {}; };
    b.fetchQuranenc = [thrower](const Config&, const std::string&, std::uint32_t) -> std::string {
        thrower();
        return {};
    };
    b.cacheVerseAudio = [thrower](const Config&, const std::string&, std::uint16_t, std::uint16_t,
                                  const std::string&, bool) -> ordered_json { thrower(); return {}; };
    b.cacheWordAudio = [thrower](const Config&, std::uint16_t, std::uint16_t, std::uint16_t,
                                 const std::string&, bool) -> ordered_json { thrower(); return {}; };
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
        // A CommandError's text passes through unchanged, with no task prefix, even for task
        // commands.
        Dispatcher bodyFails(Config{}, nullptr, throwingBodies([] { throw CommandError("Sourate invalide."); }));
        const CommandOutcome a = bodyFails.dispatch(c.command, c.args).get();
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, "Sourate invalide.") << c.command;

        // Any other std::exception gets the task's prefix before its text. Inline commands have an
        // empty prefix, so their text stays bare.
        Dispatcher workerFails(Config{}, nullptr, throwingBodies([] { throw std::runtime_error("disque plein"); }));
        const CommandOutcome b = workerFails.dispatch(c.command, c.args).get();
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.text, std::string(c.prefix) + "disque plein") << c.command;

        Dispatcher oddThrow(Config{}, nullptr, throwingBodies([] { throw 42; }));
        const CommandOutcome e = oddThrow.dispatch(c.command, c.args).get();
        EXPECT_FALSE(e.ok);
        // A throw that is not an exception gives some text, which is checked only for starting
        // with the prefix.
        EXPECT_EQ(e.text.rfind(c.prefix, 0), 0u) << e.text;
    }
}

TEST(CursorPosition, ShellFailureTextWithoutPrefix) {
    // When the cursor source throws, the shell's own text is the answer, with no prefix.
    Dispatcher d(Config{}, []() -> std::pair<double, double> { throw std::runtime_error("XQueryPointer failed"); },
                 fakes::RecordingBodies{}.make());
    const CommandOutcome out = d.runNow("get_cursor_position", "{}");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, "XQueryPointer failed");
    // Arguments are not read: whatever the page sends, the shell answers.
    Dispatcher ok(Config{}, [] { return std::pair{3.0, -4.0}; }, fakes::RecordingBodies{}.make());
    // Unknown arguments are ignored and the position still comes back.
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
    // A zero wait that reports ready shows the inline answer was already set when dispatch
    // returned.
    EXPECT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(bodyThread, std::this_thread::get_id());
}

TEST(RunStyles, TasksRunOnTheWorkerPoolAndTwoInFlightBothAnswer) {
    // Each body waits until the other has started: both answer only if the
    // surface lets them run at the same time.
    std::atomic<int> started{0};
    // With a single worker, the first body would spin until its 10-second deadline and throw, so
    // r1 would fail. Both succeed only with two workers at once.
    std::atomic<bool> sawCallerThread{false};
    const auto caller = std::this_thread::get_id();
    CommandBodies b = fakes::RecordingBodies{}.make();
    b.cacheVerseAudio = [&](const Config&, const std::string& reciter, std::uint16_t, std::uint16_t,
                            const std::string&, bool) {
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
    // No task body may run on the thread that called dispatch.
    EXPECT_FALSE(sawCallerThread.load());
}


// A body that waits until the test lets it go or its task is cancelled.
struct Gate {
    std::atomic<bool> open{false};
    // entered counts bodies that have started, which shows how many hold a worker at once.
    std::atomic<int> entered{0};
    std::atomic<int> cancelled{0};
    std::vector<std::string>* log = nullptr;
    // Polls every 2 ms until the test opens the gate, the task is cancelled, which throws
    // TaskCancelled, or 30 seconds pass. It returns a record whose path is "/" followed by what.
    ordered_json wait(const std::string& what) {
        ++entered;
        // This may be null, in which case only opening the gate or the deadline ends the wait.
        const net::CancelFlag* cancel = net::CancelScope::current();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!open.load()) {
            if (cancel && cancel->load()) {
                ++cancelled;
                throw TaskCancelled();
            }
            if (std::chrono::steady_clock::now() > deadline) throw CommandError("jamais relache: " + what);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return audioCacheRecord("/" + what, false, 2000);
    }
};

using Answered = std::shared_future<CommandOutcome>;

bool finishesWithin(const Answered& f, std::chrono::seconds limit) {
    return f.wait_for(limit) == std::future_status::ready;
}

bool isFinished(const Answered& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

// For example, verseArgs(3, "verse") gives
// {"reciter":"r","surah":2,"ayah":3,"url":"u","lane":"verse"}.
std::string verseArgs(int ayah, const char* lane = nullptr) {
    std::string a = R"({"reciter":"r","surah":2,"ayah":)" + std::to_string(ayah) + R"(,"url":"u")";
    if (lane) a += std::string(R"(,"lane":")") + lane + "\"";
    return a + "}";
}

TEST(TaskLimits, AudioThatNeverAnswersLeavesWorkersForTheOtherCommands) {
    Gate gate;
    fakes::RecordingBodies recording;
    CommandBodies b = recording.make();
    b.cacheVerseAudio = [&](const Config&, const std::string&, std::uint16_t, std::uint16_t ayah, const std::string&,
                            bool) { return gate.wait(std::to_string(ayah)); };
    // Forty blocked audio tasks would take more than these 32 workers if each held one, so the
    // translation and sync answers depend on the per-kind limit.
    WorkerPool pool(32);
    Dispatcher d(Config{}, nullptr, b, [&pool](std::function<void()> task) { pool.start(std::move(task)); });
    std::vector<Answered> audio;
    for (int i = 1; i <= 40; ++i) audio.push_back(d.dispatch("cache_verse_audio", verseArgs(i)).share());
    const Answered translation = d.dispatch("fetch_quranenc", R"({"key":"french_montada","sura":2})").share();
    const Answered sync = d.dispatch("sync_content", R"({"force":false})").share();
    EXPECT_TRUE(finishesWithin(translation, std::chrono::seconds(20)));
    EXPECT_TRUE(finishesWithin(sync, std::chrono::seconds(20)));
    // The translation answers with the text "[]", sent as a JSON string.
    EXPECT_EQ(translation.get().text, R"("[]")");
    // Only a few audio bodies hold a worker; the rest wait without one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The test waits up to 20 seconds for the limit to fill, then 50 ms more to see that no extra
    // body enters.
    while (gate.entered.load() < static_cast<int>(TaskGate::kDefaultPerKind) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(gate.entered.load(), static_cast<int>(TaskGate::kDefaultPerKind));
    gate.open = true;
    for (auto& f : audio) EXPECT_TRUE(f.get().ok) << f.get().text;
    // Once the gate opens, every held audio task still gets to run its body.
    EXPECT_EQ(gate.entered.load(), 40);
}

// Tasks handed to a runner that has not run them yet, and tasks the gate
// still holds, all answer once the dispatcher is gone; none runs its body.
TEST(TaskLimits, ADispatcherGoingAwayAnswersEveryTaskItHasNotRun) {
    std::atomic<int> bodies{0};
    fakes::RecordingBodies recording;
    CommandBodies b = recording.make();
    b.cacheVerseAudio = [&](const Config&, const std::string&, std::uint16_t, std::uint16_t, const std::string&,
                            bool) {
        ++bodies;
        return audioCacheRecord("/r", false, 2000);
    };
    std::vector<std::function<void()>> handedOver;  // a runner that has not got round to them
    std::vector<Answered> all;
    {
        // This runner only stores tasks, so none runs while the dispatcher is alive.
        Dispatcher d(Config{}, nullptr, b, [&](std::function<void()> task) { handedOver.push_back(std::move(task)); });
        for (int i = 1; i <= 12; ++i) all.push_back(d.dispatch("cache_verse_audio", verseArgs(i)).share());
        // Only kDefaultPerKind tasks reach the runner; the gate keeps the other twelve minus that
        // number.
        EXPECT_EQ(handedOver.size(), TaskGate::kDefaultPerKind);
    }
    // These tasks run only after the dispatcher is destroyed, and they must answer without calling
    // a body.
    for (auto& task : handedOver) task();
    for (auto& f : all) {
        ASSERT_TRUE(isFinished(f));
        // Every request, whether handed over or held, gets the audio prefix followed by "requete
        // remplacee".
        EXPECT_EQ(f.get().text, "Tache audio interrompue: requete remplacee");
    }
    EXPECT_EQ(bodies.load(), 0);
}

TEST(TaskLanes, ALaterRequestOfALaneEndsTheEarlierOneAndTheRestAreUntouched) {
    Gate gate;
    fakes::RecordingBodies recording;
    CommandBodies b = recording.make();
    b.cacheVerseAudio = [&](const Config&, const std::string&, std::uint16_t, std::uint16_t ayah, const std::string&,
                            bool) { return gate.wait(std::to_string(ayah)); };
    Dispatcher d(Config{}, nullptr, b);
    // Forty quick verse changes: each request supersedes the one before.
    std::vector<Answered> left;
    // Thirty-nine requests in the "verse" lane; each one replaces the one before it.
    for (int i = 1; i < 40; ++i) left.push_back(d.dispatch("cache_verse_audio", verseArgs(i, "verse")).share());
    // No lane: never superseded.
    const Answered download = d.dispatch("cache_verse_audio", verseArgs(100)).share();
    const Answered current = d.dispatch("cache_verse_audio", verseArgs(40, "verse")).share();
    for (auto& f : left) {
        ASSERT_TRUE(finishesWithin(f, std::chrono::seconds(20)));
        EXPECT_EQ(f.get().text, "Tache audio interrompue: requete remplacee");
    }
    // The latest lane request and the request with no lane stay blocked on the gate; only the
    // replaced ones have answered.
    EXPECT_FALSE(isFinished(current));
    EXPECT_FALSE(isFinished(download));
    gate.open = true;
    // The surviving request is the 40th, so its path is "/40".
    EXPECT_EQ(current.get().text, R"({"path":"/40","cached":false,"size_bytes":2000})");
    EXPECT_TRUE(download.get().ok);
}

TEST(TaskLanes, LaneAndRefreshAreOptionalAndTyped) {
    // Absent, refresh reaches the body as false. Present, it must be a boolean, and lane must be a
    // string; a wrong type fails with text naming the member.
    bool sawRefresh = false;
    fakes::RecordingBodies recording;
    CommandBodies b = recording.make();
    b.cacheWordAudio = [&](const Config&, std::uint16_t, std::uint16_t, std::uint16_t, const std::string&,
                           bool refresh) {
        sawRefresh = refresh;
        return audioCacheRecord("/w.mp3", false, 1500);
    };
    Dispatcher d(Config{}, nullptr, b);
    const char* word = R"({"surah":1,"ayah":1,"word":1,"url":"u")";
    EXPECT_TRUE(d.dispatch("cache_word_audio", std::string(word) + R"(,"refresh":true,"lane":"word"})").get().ok);
    EXPECT_TRUE(sawRefresh);
    EXPECT_TRUE(d.dispatch("cache_word_audio", std::string(word) + "}").get().ok);
    EXPECT_FALSE(sawRefresh);
    const auto badRefresh = d.dispatch("cache_word_audio", std::string(word) + R"(,"refresh":"yes"})").get();
    EXPECT_FALSE(badRefresh.ok);
    EXPECT_NE(badRefresh.text.find("refresh"), std::string::npos) << badRefresh.text;
    const auto badLane = d.dispatch("cache_word_audio", std::string(word) + R"(,"lane":7})").get();
    EXPECT_FALSE(badLane.ok);
    EXPECT_NE(badLane.text.find("lane"), std::string::npos) << badLane.text;
}

}  // namespace
