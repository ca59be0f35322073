// Content sync and store: snapshot rules, the join, the files written, and
// the commands against a loopback relay.
#include <gtest/gtest.h>

#include <simdjson.h>

#include <fstream>

#include "content/contentStore.h"
#include "content/snapshot.h"
#include "services.h"
#include "support/fixture.h"

namespace nurvela::testing {
namespace {

namespace fs = std::filesystem;
using services::ordered_json;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A body with the spare capacity the parser reads into.
std::string padded(std::string s) {
    s.reserve(s.size() + simdjson::SIMDJSON_PADDING);
    return s;
}

std::string word(std::uint64_t id, const std::string& verseKey, const std::string& position, const std::string& text) {
    return R"({"record_type":"word","id":)" + std::to_string(id) + R"(,"verse_key":")" + verseKey +
           R"(","position":)" + position + R"(,"char_type_name":"word","text_uthmani_tajweed":")" + text + R"("})";
}

std::string snapshot(const std::vector<std::string>& records) {
    std::string s = R"({"meta":{"v":1},"records":[)";
    for (std::size_t i = 0; i < records.size(); ++i) s += (i ? "," : "") + records[i];
    return s + "]}";
}

std::string gloss(std::uint64_t id, const std::string& text) {
    return R"({"word_id":)" + std::to_string(id) + R"(,"text":")" + text + R"("})";
}

// One word in each surah from `first` to `last`; ids are surah * 1000 + 1.
std::vector<std::string> oneWordPerSurah(int first = 1, int last = 114) {
    std::vector<std::string> r;
    for (int s = first; s <= last; ++s) r.push_back(word(s * 1000 + 1, std::to_string(s) + ":1", "1", "w" + std::to_string(s)));
    return r;
}

class ContentTest : public ServiceTest {
protected:
    fs::path store() const { return cfg.dataDir / "content"; }

    void serve(const std::vector<std::string>& core, const std::vector<std::string>& en,
               const std::vector<std::string>& fr) {
        server->route(content::kCorePath, {.body = snapshot(core), .contentType = "application/json"});
        server->route(content::kEnglishPath, {.body = snapshot(en), .contentType = "application/json"});
        server->route(content::kFrenchPath, {.body = snapshot(fr), .contentType = "application/json"});
    }
    int relayHits() const {
        return server->hits(content::kCorePath) + server->hits(content::kEnglishPath) + server->hits(content::kFrenchPath);
    }
    // A ready store synchronised `age` seconds ago.
    std::uint64_t makeReadyStore(std::uint64_t age) {
        const std::uint64_t stamp = *content::systemSeconds() - age;
        for (int s = 1; s <= 114; ++s) writeAll(store() / ("words_" + std::to_string(s) + ".json"), "{\"old\":" + std::to_string(s) + "}");
        writeAll(store() / "meta.json", "{\"syncedAt\":" + std::to_string(stamp) + "}");
        return stamp;
    }
};

TEST_F(ContentTest, FullSyncWritesCompactSurahFilesThenTheTimeStamp) {
    auto core = oneWordPerSurah(3);
    // Surah 2: verses out of order, two words of 2:1 given in reverse.
    for (const auto& r : {word(21, "2:2", "1", "b"), word(22, "2:10", "1", "c"), word(23, "2:100", "1", "d"),
                          word(24, "2:1", "2", "second"), word(25, "2:1", "1", "first"), word(26, "2:199", "1", "e")})
        core.push_back(r);
    core.push_back(word(11, "1:1", "1", "<rule class=x>\xD8\xA8</rule>\xD8\xB3\xD9\x85"));
    serve(core, {gloss(25, "In"), gloss(24, "name"), gloss(11, "In the name")}, {gloss(25, "Au"), gloss(11, "Au nom")});

    const auto before = *content::systemSeconds();
    const auto result = services::syncContent(cfg, false);
    const auto after = *content::systemSeconds();
    ASSERT_TRUE(result["ready"].get<bool>());
    const auto stamp = result["syncedAt"].get<std::uint64_t>();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(result.dump(), "{\"ready\":true,\"syncedAt\":" + std::to_string(stamp) + "}");

    EXPECT_EQ(readAll(store() / "words_2.json"),
              R"({"2:1":{"w":[{"ar":"first","en":"In","fr":"Au"},{"ar":"second","en":"name","fr":""}]},)"
              R"("2:10":{"w":[{"ar":"c","en":"","fr":""}]},"2:100":{"w":[{"ar":"d","en":"","fr":""}]},)"
              R"("2:199":{"w":[{"ar":"e","en":"","fr":""}]},"2:2":{"w":[{"ar":"b","en":"","fr":""}]}})");
    EXPECT_EQ(readAll(store() / "words_1.json"),
              "{\"1:1\":{\"w\":[{\"ar\":\"\xD8\xA8\xD8\xB3\xD9\x85\",\"en\":\"In the name\",\"fr\":\"Au nom\"}]}}");
    EXPECT_EQ(readAll(store() / "meta.json"), "{\"syncedAt\":" + std::to_string(stamp) + "}");
    EXPECT_EQ(services::readContentSura(cfg, 2), readAll(store() / "words_2.json"));
    EXPECT_EQ(services::contentStatus(cfg).dump(), result.dump());

    std::vector<std::string> expected;
    for (int s = 1; s <= 114; ++s) expected.push_back("words_" + std::to_string(s) + ".json");
    expected.push_back("meta.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesBelow(store()), expected);
    EXPECT_EQ(server->hits(content::kCorePath), 1);
    EXPECT_EQ(server->lastHeaders(content::kCorePath).count("user-agent"), 0u);
}

TEST_F(ContentTest, SurahFileEscapesOnlyWhatJsonRequires) {
    auto core = oneWordPerSurah(2);
    core.push_back(word(11, "1:1", "1", R"(q\" b\\ t\t n\n c\u0001 s/ \u00e9)"));
    serve(core, {gloss(11, R"(\ud83d\ude00)")}, {});
    services::syncContent(cfg, true);
    EXPECT_EQ(readAll(store() / "words_1.json"),
              "{\"1:1\":{\"w\":[{\"ar\":\"q\\\" b\\\\ t\\t n\\n c\\u0001 s/ \xC3\xA9\",\"en\":\"\xF0\x9F\x98\x80\",\"fr\":\"\"}]}}");
}

struct JoinCase {
    const char* name;
    std::string record;
    bool kept;
    std::uint32_t surah = 0, ayah = 0, position = 0;
};

TEST(ContentJoin, RecordFilterAndVerseKeys) {
    const std::string base = R"("record_type":"word","id":7,"char_type_name":"word","text_uthmani_tajweed":"x")";
    const auto rec = [&](const std::string& extra) { return "{" + base + "," + extra + "}"; };
    const std::vector<JoinCase> cases = {
        {"plain", rec(R"("verse_key":"3:4","position":2)"), true, 3, 4, 2},
        {"position 0", rec(R"("verse_key":"3:4","position":0)"), true, 3, 4, 0},
        {"position 3.0", rec(R"("verse_key":"3:4","position":3.0)"), false},
        {"position 3e0", rec(R"("verse_key":"3:4","position":3e0)"), false},
        {"position text", rec(R"("verse_key":"3:4","position":"3")"), false},
        {"position -1", rec(R"("verse_key":"3:4","position":-1)"), false},
        {"position null", rec(R"("verse_key":"3:4","position":null)"), false},
        {"position missing", rec(R"("verse_key":"3:4")"), false},
        {"position object", rec(R"("verse_key":"3:4","position":{"a":1})"), false},
        {"position above 32 bits", rec(R"("verse_key":"3:4","position":4294967298)"), true, 3, 4, 2},
        {"position beyond 64 bits", rec(R"("verse_key":"3:4","position":123456789012345678901234567890)"), false},
        {"key without colon", rec(R"("verse_key":"34","position":1)"), false},
        {"key null", rec(R"("verse_key":null,"position":1)"), false},
        {"key missing", rec(R"("position":1)"), false},
        {"key plus signs", rec(R"("verse_key":"+3:+4","position":1)"), true, 3, 4, 1},
        {"key leading zeros", rec(R"("verse_key":"003:004","position":1)"), true, 3, 4, 1},
        {"key third part", rec(R"("verse_key":"3:4:junk","position":1)"), true, 3, 4, 1},
        {"key space", rec(R"("verse_key":"3: 4","position":1)"), false},
        {"key empty ayah", rec(R"("verse_key":"3:","position":1)"), false},
        {"key lone plus", rec(R"("verse_key":"+:4","position":1)"), false},
        {"key overflow", rec(R"("verse_key":"3:4294967296","position":1)"), false},
        {"key max", rec(R"("verse_key":"4294967295:1","position":1)"), true, 4294967295u, 1, 1},
        {"not a word record", R"({"record_type":"verse","id":7,"verse_key":"3:4","position":1,"char_type_name":"word"})", false},
        {"record type missing", R"({"id":7,"verse_key":"3:4","position":1,"char_type_name":"word"})", false},
        {"char type end", R"({"record_type":"word","id":7,"verse_key":"3:4","position":1,"char_type_name":"end"})", false},
        {"char type null", R"({"record_type":"word","id":7,"verse_key":"3:4","position":1,"char_type_name":null})", false},
        {"char type missing", R"({"record_type":"word","id":7,"verse_key":"3:4","position":1})", false},
        {"text missing", R"({"record_type":"word","verse_key":"3:4","position":1,"char_type_name":"word"})", true, 3, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<content::CoreWord> words;
        ASSERT_NO_THROW(words = content::parseCoreSnapshot(padded(snapshot({c.record}))));
        ASSERT_EQ(words.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(words[0].surah, c.surah);
            EXPECT_EQ(words[0].ayah, c.ayah);
            EXPECT_EQ(words[0].position, c.position);
        }
    }
}

TEST(ContentJoin, WrongTypesAndBadJsonMakeTheSnapshotInvalid) {
    const std::vector<std::pair<const char*, std::string>> invalid = {
        {"id as text", R"({"records":[{"id":"5"}]})"},
        {"id negative", R"({"records":[{"id":-1}]})"},
        {"id with fraction", R"({"records":[{"id":1.5}]})"},
        {"id above 64 bits", R"({"records":[{"id":18446744073709551616}]})"},
        {"id null", R"({"records":[{"id":null}]})"},
        {"record_type null", R"({"records":[{"record_type":null}]})"},
        {"record_type number", R"({"records":[{"record_type":5}]})"},
        {"verse_key number", R"({"records":[{"verse_key":34}]})"},
        {"char_type_name bool", R"({"records":[{"char_type_name":true}]})"},
        {"tajweed array", R"({"records":[{"text_uthmani_tajweed":[]}]})"},
        {"record not an object", R"({"records":[{"id":1},5]})"},
        {"records not an array", R"({"records":{}})"},
        {"records missing", R"({"data":[]})"},
        {"document an array", R"([{"records":[]}])"},
        {"trailing content", R"({"records":[]} x)"},
        {"second object", R"({"records":[]}{})"},
        {"bad literal in ignored member", R"({"records":[{"extra":tru}]})"},
        {"bad number in ignored member", R"({"other":[01],"records":[]})"},
        {"missing comma in ignored member", R"({"records":[{"extra":[1 2]}]})"},
        {"bad escape", R"({"records":[{"extra":"\q"}]})"},
        {"unclosed", R"({"records":[)"},
        {"empty", ""},
        {"invalid utf-8", "{\"records\":[{\"extra\":\"\xC3\x28\"}]}"},
    };
    for (const auto& [name, body] : invalid) {
        SCOPED_TRACE(name);
        EXPECT_THROW(content::parseCoreSnapshot(padded(body)), content::SnapshotError);
    }
    const std::vector<std::pair<const char*, std::string>> valid = {
        {"trailing white space", "{\"records\":[]} \n\t\r "},
        {"big integer elsewhere", R"({"n":123456789012345678901234567890,"records":[{"x":-0.5e-3}]})"},
        {"unknown members of any type", R"({"records":[{"a":null,"b":[true,false,{}],"c":"\u00e9\n"}]})"},
        {"id at the 64-bit maximum", R"({"records":[{"id":18446744073709551615}]})"},
        {"nullable members null", R"({"records":[{"verse_key":null,"char_type_name":null,"text_uthmani_tajweed":null}]})"},
    };
    for (const auto& [name, body] : valid) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(content::parseCoreSnapshot(padded(body)));
    }
    const std::vector<std::pair<const char*, std::string>> badGloss = {
        {"word_id missing", R"({"records":[{"text":"a"}]})"},
        {"text missing", R"({"records":[{"word_id":1}]})"},
        {"text null", R"({"records":[{"word_id":1,"text":null}]})"},
        {"word_id text", R"({"records":[{"word_id":"1","text":"a"}]})"},
        {"word_id fraction", R"({"records":[{"word_id":1.0,"text":"a"}]})"},
    };
    for (const auto& [name, body] : badGloss) {
        SCOPED_TRACE(name);
        EXPECT_THROW(content::parseGlossSnapshot(padded(body)), content::SnapshotError);
    }
    const auto table = content::parseGlossSnapshot(
        padded(R"({"records":[{"word_id":1,"text":"a","extra":0},{"word_id":2,"text":""},{"word_id":1,"text":"b"}]})"));
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(1), "b");  // the later record wins
    EXPECT_EQ(table.at(2), "");
}

TEST(ContentJoin, TagStripping) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a<b>c</b>d", "acd"},
        {"<tajweed class=ham_wasl>\xD9\xB1</tajweed>", "\xD9\xB1"},
        {"x<rule>y</rule>z", "xyz"},
        {"a>b", "ab"},
        {"a<b", "a"},
        {"a<b>c<d", "ac"},
        {">>a<<b>>c", "ac"},
        {"&amp; &lt;", "&amp; &lt;"},
        {"  spaced  ", "  spaced  "},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(content::stripTags(in), out) << in;
}

TEST(ContentJoin, EqualPositionsKeepSnapshotOrderAndGlossesJoinById) {
    std::vector<content::CoreWord> words = {
        {1, 1, 2, 10, "c"}, {1, 1, 1, 11, "a"}, {1, 1, 1, 12, "b"}, {1, 2, 0, 13, "d"},
    };
    const content::GlossTable en = {{10, "C"}, {11, "A"}, {13, "D"}};
    const content::GlossTable fr = {{12, "Bf"}};
    const auto files = content::buildSurahFiles(words, en, fr);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].second,
              R"({"1:1":{"w":[{"ar":"a","en":"A","fr":""},{"ar":"b","en":"","fr":"Bf"},{"ar":"c","en":"C","fr":""}]},)"
              R"("1:2":{"w":[{"ar":"d","en":"D","fr":""}]}})");
}

TEST_F(ContentTest, SurahCountOtherThan114WritesNothing) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"113 surahs", oneWordPerSurah(1, 113)},
        {"113 and a duplicate", [] { auto r = oneWordPerSurah(1, 113); r.push_back(word(5, "113:2", "1", "z")); return r; }()},
        {"115 surahs", [] { auto r = oneWordPerSurah(); r.push_back(word(5, "115:1", "1", "z")); return r; }()},
        {"no words", {}},
    };
    for (const auto& [name, core] : cases) {
        SCOPED_TRACE(name);
        serve(core, {}, {});
        EXPECT_EQ(errorOf([&] { services::syncContent(cfg, true); }), "Synchronisation incomplete (sourates manquantes).");
        EXPECT_FALSE(fs::exists(store()));
    }
}

// 114 distinct surahs that are not 1-114 must not be reported as a ready store.
TEST_F(ContentTest, SurahNumbersOutsideTheQuranWriteNothing) {
    auto core = oneWordPerSurah(1, 113);
    core.push_back(word(5, "0:1", "1", "z"));
    serve(core, {}, {});
    EXPECT_EQ(errorOf([&] { services::syncContent(cfg, true); }), "Synchronisation incomplete (sourates manquantes).");
    EXPECT_FALSE(fs::exists(store()));
    EXPECT_FALSE(services::contentStatus(cfg)["ready"].get<bool>());
}

TEST_F(ContentTest, FailuresOfTheFetchOnAnEmptyStore) {
    struct Case {
        const char* name;
        const char* path;
        Route route;
        std::string error;
    };
    const std::string good = snapshot(oneWordPerSurah());
    const std::vector<Case> cases = {
        {"core invalid", content::kCorePath, {.body = "{\"records\":[{\"id\":\"1\"}]}"}, "Donnees de synchronisation invalides: "},
        {"english 500", content::kEnglishPath, {.status = 500, .body = "{}"}, "Synchronisation refusee: "},
        {"french 404", content::kFrenchPath, {.status = 404, .body = "{}"}, "Synchronisation refusee: "},
        // Only a 2xx answer is content: a redirect is refused like an error status.
        {"core redirect", content::kCorePath, {.status = 302, .body = "moved", .headers = {{"Location", "/elsewhere"}}},
         "Synchronisation refusee: "},
        {"declared above 90 MiB", content::kCorePath, {.body = good, .declaredLength = 94371841ull},
         "Donnees de synchronisation trop volumineuses."},
        {"body cut short", content::kFrenchPath, {.body = good, .declaredLength = good.size() + 100},
         "Donnees de synchronisation illisibles: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(oneWordPerSurah(), {}, {});
        server->route(c.path, c.route);
        const std::string err = errorOf([&] { services::syncContent(cfg, false); });
        if (c.error.back() == ' ') EXPECT_TRUE(startsWith(err, c.error)) << err;
        else EXPECT_EQ(err, c.error);
        EXPECT_FALSE(fs::exists(store()));
    }
    EXPECT_EQ(server->hits("/elsewhere"), 0);
}

TEST_F(ContentTest, FreshStoreIsNotDownloadedAgainUnlessForced) {
    serve(oneWordPerSurah(), {}, {});
    const auto fiveDays = makeReadyStore(5 * 86400);
    EXPECT_EQ(services::syncContent(cfg, false).dump(), "{\"ready\":true,\"syncedAt\":" + std::to_string(fiveDays) + "}");
    EXPECT_EQ(relayHits(), 0);
    EXPECT_EQ(readAll(store() / "words_1.json"), "{\"old\":1}");

    const auto forced = services::syncContent(cfg, true);
    EXPECT_EQ(relayHits(), 3);
    EXPECT_GT(forced["syncedAt"].get<std::uint64_t>(), fiveDays);
    EXPECT_EQ(readAll(store() / "words_1.json"), R"({"1:1":{"w":[{"ar":"w1","en":"","fr":""}]}})");
}

TEST_F(ContentTest, StoreExactlySixDaysOldIsRefreshed) {
    serve(oneWordPerSurah(), {}, {});
    const auto stamp = makeReadyStore(content::kFreshForSeconds);
    const auto result = services::syncContent(cfg, false);
    EXPECT_EQ(relayHits(), 3);
    EXPECT_GT(result["syncedAt"].get<std::uint64_t>(), stamp);
}

TEST_F(ContentTest, ClockBeforeThe1970sOrStampInTheFutureCountsAsFresh) {
    serve(oneWordPerSurah(), {}, {});
    makeReadyStore(0);
    writeAll(store() / "meta.json", "{\"syncedAt\":99999999999}");
    EXPECT_EQ(content::syncContent(cfg, false, content::systemSeconds)["syncedAt"], 99999999999ull);
    writeAll(store() / "meta.json", "{\"syncedAt\":1000}");
    const auto before1970 = [] { return std::optional<std::uint64_t>(); };
    EXPECT_EQ(content::syncContent(cfg, false, before1970)["syncedAt"], 1000);
    EXPECT_EQ(relayHits(), 0);
    // Forced with such a clock: the stamp written is 0.
    EXPECT_EQ(content::syncContent(cfg, true, before1970).dump(), R"({"ready":true,"syncedAt":0})");
    EXPECT_EQ(readAll(store() / "meta.json"), R"({"syncedAt":0})");
}

TEST_F(ContentTest, FailedSyncKeepsAReadyStoreAndDropsTheError) {
    const auto stamp = makeReadyStore(30 * 86400);
    const std::string expected = "{\"ready\":true,\"syncedAt\":" + std::to_string(stamp) + "}";
    // French glosses refused.
    serve(oneWordPerSurah(), {}, {});
    server->route(content::kFrenchPath, {.status = 404, .body = "no"});
    EXPECT_EQ(services::syncContent(cfg, false).dump(), expected);
    // Network off.
    Config offline = cfg;
    offline.relayOrigin = "https://127.0.0.1:" + std::to_string(closedPort());
    EXPECT_EQ(services::syncContent(offline, false).dump(), expected);
    for (int s = 1; s <= 114; ++s) EXPECT_EQ(readAll(store() / ("words_" + std::to_string(s) + ".json")), "{\"old\":" + std::to_string(s) + "}");
    EXPECT_EQ(readAll(store() / "meta.json"), "{\"syncedAt\":" + std::to_string(stamp) + "}");
}

TEST_F(ContentTest, OfflineWithAnEmptyStoreFails) {
    Config offline = cfg;
    offline.relayOrigin = "https://127.0.0.1:" + std::to_string(closedPort());
    EXPECT_TRUE(startsWith(errorOf([&] { services::syncContent(offline, false); }), "Synchronisation impossible: "));
    offline.relayOrigin = "http://" + server->host();
    EXPECT_TRUE(startsWith(errorOf([&] { services::syncContent(offline, false); }), "Synchronisation impossible: "));
    offline = cfg;
    offline.caFile = (data->path() / "none.pem").string();
    EXPECT_TRUE(startsWith(errorOf([&] { services::syncContent(offline, false); }),
                           "Client de synchronisation indisponible: "));
}

TEST_F(ContentTest, WriteFailureLeavesEarlierSurahsNewAndLaterOnesOld) {
    const auto stamp = makeReadyStore(30 * 86400);
    fs::remove(store() / "words_5.json");
    fs::create_directories(store() / "words_5.json" / "blocker");
    serve(oneWordPerSurah(), {}, {});
    // The store is still ready (words_114.json and the stamp), so the error is dropped.
    EXPECT_EQ(services::syncContent(cfg, false)["syncedAt"], stamp);
    EXPECT_EQ(readAll(store() / "words_4.json"), R"({"4:1":{"w":[{"ar":"w4","en":"","fr":""}]}})");
    EXPECT_EQ(readAll(store() / "words_6.json"), "{\"old\":6}");
    EXPECT_EQ(readAll(store() / "meta.json"), "{\"syncedAt\":" + std::to_string(stamp) + "}");
    for (const auto& f : filesBelow(store())) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;

    // Not ready: the write error reaches the caller.
    fs::remove(store() / "meta.json");
    const std::string err = errorOf([&] { services::syncContent(cfg, false); });
    EXPECT_TRUE(startsWith(err, "Ecriture du contenu impossible: ")) << err;
}

TEST_F(ContentTest, ContentFolderThatCannotBeCreated) {
    writeAll(store(), "a file in the way");
    serve(oneWordPerSurah(), {}, {});
    EXPECT_TRUE(startsWith(errorOf([&] { services::syncContent(cfg, false); }), "Dossier de contenu impossible: "));
}

TEST_F(ContentTest, TimeStampFileVariants) {
    writeAll(store() / "words_114.json", "");
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {R"({"syncedAt":5})", 5},
        {R"({"syncedAt":18446744073709551615})", 18446744073709551615ull},
        {R"( {"syncedAt" : 7 , "other":[1]} )", 7},
        {R"({"syncedAt":"5"})", 0},
        {R"({"syncedAt":-5})", 0},
        {R"({"syncedAt":5.0})", 0},
        {R"({"syncedAt":null})", 0},
        {R"({"synced_at":5})", 0},
        {R"({})", 0},
        {R"([5])", 0},
        {R"(5)", 0},
        {R"({"syncedAt":5} x)", 0},
        {R"({"syncedAt":0})", 0},
        {"", 0},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        writeAll(store() / "meta.json", text);
        EXPECT_EQ(services::contentStatus(cfg).dump(),
                  std::string("{\"ready\":") + (value ? "true" : "false") + ",\"syncedAt\":" + std::to_string(value) + "}");
    }
    fs::remove(store() / "meta.json");
    EXPECT_EQ(services::contentStatus(cfg).dump(), R"({"ready":false,"syncedAt":0})");
    writeAll(store() / "meta.json", R"({"syncedAt":5})");
    fs::remove(store() / "words_114.json");
    EXPECT_EQ(services::contentStatus(cfg).dump(), R"({"ready":false,"syncedAt":5})");
}

TEST_F(ContentTest, ReadingASurahFile) {
    EXPECT_EQ(errorOf([&] { services::readContentSura(cfg, 0); }), "Sourate invalide.");
    EXPECT_EQ(errorOf([&] { services::readContentSura(cfg, 115); }), "Sourate invalide.");
    EXPECT_EQ(errorOf([&] { services::readContentSura(cfg, 1); }), "Contenu non synchronise.");
    writeAll(store() / "words_1.json", "not json at all \xD8\xA8");
    EXPECT_EQ(services::readContentSura(cfg, 1), "not json at all \xD8\xA8");
    writeAll(store() / "words_114.json", "{\"a\":\"\xC3\x28\"}");
    EXPECT_EQ(errorOf([&] { services::readContentSura(cfg, 114); }), "Contenu non synchronise.");
    fs::create_directories(store() / "words_3.json");
    EXPECT_EQ(errorOf([&] { services::readContentSura(cfg, 3); }), "Contenu non synchronise.");

    Config noData = cfg;
    noData.dataDir.clear();
    EXPECT_EQ(errorOf([&] { services::readContentSura(noData, 200); }), "Sourate invalide.");
    for (const auto& fn : std::vector<std::function<void()>>{[&] { services::readContentSura(noData, 1); },
                                                            [&] { services::contentStatus(noData); },
                                                            [&] { services::syncContent(noData, true); }})
        EXPECT_TRUE(startsWith(errorOf(fn), "Dossier de donnees introuvable: "));
}

}  // namespace
}  // namespace nurvela::testing
