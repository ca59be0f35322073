// Content sync and store: snapshot rules, the join, the files written, and
// the commands against a loopback relay.
#include <gtest/gtest.h>

#include <simdjson.h>

#include <atomic>
#include <fstream>
#include <future>
#include <set>
#include <thread>
#include <tuple>

#include "content/contentStore.h"
#include "content/snapshot.h"
#include "services.h"
#include "support/fixture.h"

namespace nurvela::testing {
namespace {

namespace fs = std::filesystem;
using services::ordered_json;

// Reads the whole file as raw bytes, so the surah texts compare byte for byte with no newline
// translation. A file that cannot be opened gives an empty string, because the iterators then
// yield nothing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, so a test can plant a file inside a generation folder, or in a
// folder that stands where a file should be, in one call. The temporary stream truncates any old
// content and closes at the end of the statement, so the text is on disk before the next line
// runs.
void writeAll(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A body with the spare capacity the parser reads into.
std::string padded(std::string s) {
    // The text stays the same and only the capacity grows, so the simdjson parser can read
    // SIMDJSON_PADDING bytes past the end without leaving the allocation. Every body handed
    // straight to parseCoreSnapshot, parseGlossSnapshot or SnapshotParser goes through here.
    s.reserve(s.size() + simdjson::SIMDJSON_PADDING);
    return s;
}

// `position` goes into the JSON unquoted, so callers pass number text such as "1". `verseKey` and
// `text` are pasted in without escaping, so a caller that wants escapes writes them already in
// JSON form.
std::string word(std::uint64_t id, const std::string& verseKey, const std::string& position, const std::string& text) {
    return R"({"record_type":"word","id":)" + std::to_string(id) + R"(,"verse_key":")" + verseKey +
           R"(","position":)" + position + R"(,"char_type_name":"word","text_uthmani_tajweed":")" + text + R"("})";
}

std::string snapshot(const std::vector<std::string>& records) {
    // Records are joined with a comma before each one except the first. An empty vector gives
    // `"records":[]`, which the sync accepts as a snapshot with no records.
    std::string s = R"({"meta":{"v":1},"records":[)";
    for (std::size_t i = 0; i < records.size(); ++i) s += (i ? "," : "") + records[i];
    return s + "]}";
}

std::string gloss(std::uint64_t id, const std::string& text) {
    // The text is inserted without escaping, just like in `word`.
    return R"({"word_id":)" + std::to_string(id) + R"(,"text":")" + text + R"("})";
}

// One word in each surah from `first` to `last`; ids are surah * 1000 + 1.
std::vector<std::string> oneWordPerSurah(int first = 1, int last = 114) {
    // For example, surah 7 gives id 7001, key "7:1", position 1 and Arabic "w7". The default range
    // 1 to 114 is the full set of surahs that a sync needs before it writes anything.
    std::vector<std::string> r;
    for (int s = first; s <= last; ++s) r.push_back(word(s * 1000 + 1, std::to_string(s) + ":1", "1", "w" + std::to_string(s)));
    return r;
}

// Uses the `cfg` and `server` that ServiceTest provides. These tests read and plant store files
// directly on disk, next to the service calls.
class ContentTest : public ServiceTest {
protected:
    // The tests take the store to be the "content" folder under the data folder, and place
    // old-layout files and leftovers there directly.
    fs::path store() const { return cfg.dataDir / "content"; }
    // The generation folder the store's pointer names, "" when there is none.
    std::string generation() const { return fs::is_regular_file(store() / "current") ? readAll(store() / "current") : ""; }
    // A file of the store in use: in the current generation, or loose in the store folder.
    fs::path storeFile(const std::string& name) const {
        // The pointer file is read on every call, so after a sync this follows the new generation.
        // A store written by `makeReadyStore` has no pointer, and its files are found loose in the
        // folder.
        const std::string g = generation();
        return g.empty() ? store() / name : store() / g / name;
    }

    void serve(const std::vector<std::string>& core, const std::vector<std::string>& en,
               const std::vector<std::string>& fr) {
        // Each call replaces all three routes, so a test can serve good snapshots first and then
        // overwrite just one route to make it fail.
        server->route(content::kCorePath, {.body = snapshot(core), .contentType = "application/json"});
        server->route(content::kEnglishPath, {.body = snapshot(en), .contentType = "application/json"});
        server->route(content::kFrenchPath, {.body = snapshot(fr), .contentType = "application/json"});
    }
    int relayHits() const {
        // A sync that downloads adds 3 here, one per snapshot. A sync answered from a fresh store
        // adds 0.
        return server->hits(content::kCorePath) + server->hits(content::kEnglishPath) + server->hits(content::kFrenchPath);
    }
    // A ready store synchronised `age` seconds ago.
    std::uint64_t makeReadyStore(std::uint64_t age) {
        // Dereferences the clock's optional, so the test assumes a clock after 1970. The surah
        // files hold `{"old":N}` instead of real surah JSON, which lets a test tell an untouched
        // file from one the sync wrote. The files are loose in the folder, with no pointer, as in
        // the layout before generation folders.
        const std::uint64_t stamp = *content::systemSeconds() - age;
        for (int s = 1; s <= 114; ++s) writeAll(store() / ("words_" + std::to_string(s) + ".json"), "{\"old\":" + std::to_string(s) + "}");
        writeAll(store() / "meta.json", "{\"syncedAt\":" + std::to_string(stamp) + "}");
        return stamp;
    }
};

TEST_F(ContentTest, FullSyncWritesCompactSurahFilesThenTheTimeStamp) {
    // Surahs 3 to 114 come from the helper. Surahs 1 and 2 are added below, so the full set of 114
    // is only there once those records are pushed.
    auto core = oneWordPerSurah(3);
    // Surah 2: verses out of order, two words of 2:1 given in reverse.
    for (const auto& r : {word(21, "2:2", "1", "b"), word(22, "2:10", "1", "c"), word(23, "2:100", "1", "d"),
                          word(24, "2:1", "2", "second"), word(25, "2:1", "1", "first"), word(26, "2:199", "1", "e")})
        core.push_back(r);
    // The tajweed tags are stripped, and the Arabic bytes inside and after them are kept in order,
    // as the expected words_1.json shows.
    core.push_back(word(11, "1:1", "1", "<rule class=x>\xD8\xA8</rule>\xD8\xB3\xD9\x85"));
    // Word 24 has only an English gloss, so its "fr" must come out empty. A missing gloss becomes
    // "", and the word is still written.
    serve(core, {gloss(25, "In"), gloss(24, "name"), gloss(11, "In the name")}, {gloss(25, "Au"), gloss(11, "Au nom")});

    // The two clock readings around the sync bound the time stamp it writes.
    const auto before = *content::systemSeconds();
    const auto result = services::syncContent(cfg, false);
    const auto after = *content::systemSeconds();
    ASSERT_TRUE(result["ready"].get<bool>());
    const auto stamp = result["syncedAt"].get<std::uint64_t>();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    // The answer has exactly two members, "ready" and then "syncedAt", with nothing else.
    EXPECT_EQ(result.dump(), "{\"ready\":true,\"syncedAt\":" + std::to_string(stamp) + "}");

    // Verse keys come out in text order, not in number order: "2:1" < "2:10" < "2:100" < "2:199" <
    // "2:2". Within a verse, words are sorted by position, so "first" (position 1) comes before
    // "second" (position 2) even though the snapshot listed them the other way round. The output
    // is compact, with no spaces.
    EXPECT_EQ(readAll(storeFile("words_2.json")),
              R"({"2:1":{"w":[{"ar":"first","en":"In","fr":"Au"},{"ar":"second","en":"name","fr":""}]},)"
              R"("2:10":{"w":[{"ar":"c","en":"","fr":""}]},"2:100":{"w":[{"ar":"d","en":"","fr":""}]},)"
              R"("2:199":{"w":[{"ar":"e","en":"","fr":""}]},"2:2":{"w":[{"ar":"b","en":"","fr":""}]}})");
    EXPECT_EQ(readAll(storeFile("words_1.json")),
              "{\"1:1\":{\"w\":[{\"ar\":\"\xD8\xA8\xD8\xB3\xD9\x85\",\"en\":\"In the name\",\"fr\":\"Au nom\"}]}}");
    EXPECT_EQ(readAll(storeFile("meta.json")), "{\"syncedAt\":" + std::to_string(stamp) + "}");
    // readContentSura returns the stored file text unchanged.
    EXPECT_EQ(services::readContentSura(cfg, 2), readAll(storeFile("words_2.json")));
    EXPECT_EQ(services::contentStatus(cfg).dump(), result.dump());

    // One generation folder, named by the pointer file, beside the lock file.
    const std::string g = generation();
    ASSERT_FALSE(g.empty());
    // Gives 117 files in all: the pointer, the lock, meta.json and 114 surah files. Later tests
    // count on this same total.
    std::vector<std::string> expected = {"current", "sync.lock", g + "/meta.json"};
    for (int s = 1; s <= 114; ++s) expected.push_back(g + "/words_" + std::to_string(s) + ".json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesBelow(store()), expected);
    // The core snapshot is fetched once, and the request carries no User-Agent header.
    EXPECT_EQ(server->hits(content::kCorePath), 1);
    EXPECT_EQ(server->lastHeaders(content::kCorePath).count("user-agent"), 0u);
}

TEST_F(ContentTest, SurahFileEscapesOnlyWhatJsonRequires) {
    auto core = oneWordPerSurah(2);
    core.push_back(word(11, "1:1", "1", R"(q\" b\\ t\t n\n c\u0001 s/ \u00e9)"));
    serve(core, {gloss(11, R"(\ud83d\ude00)")}, {});
    services::syncContent(cfg, true);
    EXPECT_EQ(readAll(storeFile("words_1.json")),
              "{\"1:1\":{\"w\":[{\"ar\":\"q\\\" b\\\\ t\\t n\\n c\\u0001 s/ \xC3\xA9\",\"en\":\"\xF0\x9F\x98\x80\",\"fr\":\"\"}]}}");
}

struct JoinCase {
    const char* name;
    std::string record;
    bool kept;
    // The three numbers are checked only when `kept` is true.
    std::uint32_t surah = 0, ayah = 0, position = 0;
};

TEST(ContentJoin, RecordFilterAndVerseKeys) {
    const std::string base = R"("record_type":"word","id":7,"char_type_name":"word","text_uthmani_tajweed":"x")";
    const auto rec = [&](const std::string& extra) { return "{" + base + "," + extra + "}"; };
    // Positions must be written as plain integers: "3.0" and "3e0" are dropped. A position above
    // 32 bits is kept but wraps: 4294967298 is 2^32 + 2, so the record gets position 2. A verse
    // key, in contrast, drops the record once a part passes 4294967295. Leading plus signs,
    // leading zeros and a third part after the ayah are all accepted. The last case has no id and
    // no text, and it is still kept.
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
        // A record that is filtered out only drops that record. It never makes the snapshot throw,
        // unlike the wrong types in the next test.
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
    // A known member with the wrong type fails the whole snapshot, even in a record that would be
    // filtered out anyway. So does any JSON syntax error, even inside a member that is otherwise
    // ignored. The document has to be exactly one object that holds a "records" array.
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
    // Unknown members may hold any valid JSON, including integers too big for 64 bits. The
    // nullable core members may be null. The id accepts the full unsigned 64-bit range.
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
    // In a gloss record, both word_id and text are required and cannot be null. A word_id written
    // as 1.0 is refused, just like the core ids.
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
    // Word id 1 appears twice, so the table has two entries. The extra member in the first record
    // is ignored.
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
    // Everything from a '<' up to the next '>' is dropped. A '<' that is never closed drops the
    // rest of the text, and a lone '>' is dropped by itself. For example, "a<b>c<d" keeps "a",
    // drops "<b>", keeps "c" and drops the unclosed "<d", giving "ac". Entities and spaces are not
    // touched.
    for (const auto& [in, out] : cases) EXPECT_EQ(content::stripTags(in), out) << in;
}

TEST(ContentJoin, EqualPositionsKeepSnapshotOrderAndGlossesJoinById) {
    // The fields are surah, ayah, position, id and Arabic. Words 11 and 12 share position 1 in
    // verse 1:1 and come out a then b, in the order the snapshot gave them. Word c, at position 2,
    // follows. Position 0 is allowed.
    std::vector<content::CoreWord> words = {
        {1, 1, 2, 10, "c"}, {1, 1, 1, 11, "a"}, {1, 1, 1, 12, "b"}, {1, 2, 0, 13, "d"},
    };
    const content::GlossTable en = {{10, "C"}, {11, "A"}, {13, "D"}};
    const content::GlossTable fr = {{12, "Bf"}};
    // Returns one entry per surah found in the words. Each entry is paired with its file text,
    // which `second` holds.
    const auto files = content::buildSurahFiles(words, en, fr);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].second,
              R"({"1:1":{"w":[{"ar":"a","en":"A","fr":""},{"ar":"b","en":"","fr":"Bf"},{"ar":"c","en":"C","fr":""}]},)"
              R"("1:2":{"w":[{"ar":"d","en":"D","fr":""}]}})");
}

TEST_F(ContentTest, SurahCountOtherThan114WritesNothing) {
    // The second case has 114 words but only 113 distinct surahs, so what matters is the number of
    // distinct surahs, not the number of words. In every case the sync writes nothing, not even
    // the store folder.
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
    // Surahs 0 to 113 make 114 distinct numbers, but surah 0 is outside 1 to 114, so the set is
    // still refused.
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
    // 90 MiB is 94,371,840 bytes, so the declared length here is one byte over the cap. It is
    // refused from the header alone. "body cut short" declares 100 bytes more than are sent, so
    // the read fails as unreadable.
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
        // The good routes are restored on each pass, and then only the route under test is
        // replaced. Each error therefore comes from that one snapshot.
        serve(oneWordPerSurah(), {}, {});
        server->route(c.path, c.route);
        const std::string err = errorOf([&] { services::syncContent(cfg, false); });
        // An expected message ending in a space is a prefix, because the detail after it varies.
        // Any other message must match exactly.
        if (c.error.back() == ' ') EXPECT_TRUE(startsWith(err, c.error)) << err;
        else EXPECT_EQ(err, c.error);
        EXPECT_FALSE(fs::exists(store()));
    }
    // The redirect is never followed.
    EXPECT_EQ(server->hits("/elsewhere"), 0);
}

TEST_F(ContentTest, FreshStoreIsNotDownloadedAgainUnlessForced) {
    serve(oneWordPerSurah(), {}, {});
    // A store five days old is fresh, so the non-forced sync answers from meta.json. It sends no
    // request and leaves the loose files as they are.
    const auto fiveDays = makeReadyStore(5 * 86400);
    EXPECT_EQ(services::syncContent(cfg, false).dump(), "{\"ready\":true,\"syncedAt\":" + std::to_string(fiveDays) + "}");
    EXPECT_EQ(relayHits(), 0);
    EXPECT_EQ(readAll(store() / "words_1.json"), "{\"old\":1}");

    const auto forced = services::syncContent(cfg, true);
    EXPECT_EQ(relayHits(), 3);
    EXPECT_GT(forced["syncedAt"].get<std::uint64_t>(), fiveDays);
    EXPECT_EQ(readAll(storeFile("words_1.json")), R"({"1:1":{"w":[{"ar":"w1","en":"","fr":""}]}})");
}

TEST_F(ContentTest, StoreExactlySixDaysOldIsRefreshed) {
    serve(oneWordPerSurah(), {}, {});
    // A store exactly kFreshForSeconds old is stale, so it is fresh only while its age is below
    // that bound.
    const auto stamp = makeReadyStore(content::kFreshForSeconds);
    const auto result = services::syncContent(cfg, false);
    EXPECT_EQ(relayHits(), 3);
    EXPECT_GT(result["syncedAt"].get<std::uint64_t>(), stamp);
}

TEST_F(ContentTest, ClockBeforeThe1970sOrStampInTheFutureCountsAsFresh) {
    serve(oneWordPerSurah(), {}, {});
    makeReadyStore(0);
    writeAll(store() / "meta.json", "{\"syncedAt\":99999999999}");
    // A stamp in the future counts as fresh. content::syncContent takes its clock as the third
    // argument, which lets the test pass an empty reading to stand for a clock before 1970. That
    // reading also keeps the store.
    EXPECT_EQ(content::syncContent(cfg, false, content::systemSeconds)["syncedAt"], 99999999999ull);
    writeAll(store() / "meta.json", "{\"syncedAt\":1000}");
    const auto before1970 = [] { return std::optional<std::uint64_t>(); };
    EXPECT_EQ(content::syncContent(cfg, false, before1970)["syncedAt"], 1000);
    EXPECT_EQ(relayHits(), 0);
    // Forced with such a clock: the stamp written is 0.
    EXPECT_EQ(content::syncContent(cfg, true, before1970).dump(), R"({"ready":true,"syncedAt":0})");
    EXPECT_EQ(readAll(storeFile("meta.json")), R"({"syncedAt":0})");
}

TEST_F(ContentTest, FailedSyncKeepsAReadyStoreAndDropsTheError) {
    const auto stamp = makeReadyStore(30 * 86400);
    const std::string expected = "{\"ready\":true,\"syncedAt\":" + std::to_string(stamp) + "}";
    // French glosses refused.
    serve(oneWordPerSurah(), {}, {});
    server->route(content::kFrenchPath, {.status = 404, .body = "no"});
    // The store is ready, so the refused French snapshot only skips the update. The caller gets
    // the old stamp, not the error.
    EXPECT_EQ(services::syncContent(cfg, false).dump(), expected);
    // Network off.
    Config offline = cfg;
    offline.relayOrigin = "https://127.0.0.1:" + std::to_string(closedPort());
    // The same holds for a port nobody listens on. The loops below check that neither failure
    // touched a single file.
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

// A sync that fails while writing leaves the previous store whole: no surah
// new and the next one old, no half-written generation left behind.
TEST_F(ContentTest, WriteFailureLeavesTheOldStoreWhole) {
    const auto stamp = makeReadyStore(30 * 86400);
    // The pointer cannot be replaced: a folder with a file in it holds its name.
    writeAll(store() / "current" / "blocker", "x");
    serve(oneWordPerSurah(), {}, {});
    // The store is still ready, so the error is dropped.
    EXPECT_EQ(services::syncContent(cfg, false)["syncedAt"], stamp);
    for (int s = 1; s <= 114; ++s)
        EXPECT_EQ(readAll(store() / ("words_" + std::to_string(s) + ".json")), "{\"old\":" + std::to_string(s) + "}");
    EXPECT_EQ(readAll(store() / "meta.json"), "{\"syncedAt\":" + std::to_string(stamp) + "}");
    // Neither temporary files nor a new generation folder are left behind after the failed write.
    for (const auto& f : filesBelow(store())) {
        EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
        EXPECT_EQ(f.find("gen-"), std::string::npos) << f;
    }

    // Not ready: the write error reaches the caller.
    fs::remove(store() / "meta.json");
    const std::string err = errorOf([&] { services::syncContent(cfg, false); });
    EXPECT_TRUE(startsWith(err, "Ecriture du contenu impossible: ")) << err;
}

TEST_F(ContentTest, ContentFolderThatCannotBeCreated) {
    // A plain file holds the store folder's name.
    writeAll(store(), "a file in the way");
    serve(oneWordPerSurah(), {}, {});
    EXPECT_TRUE(startsWith(errorOf([&] { services::syncContent(cfg, false); }), "Dossier de contenu impossible: "));
}

TEST_F(ContentTest, TimeStampFileVariants) {
    // A store written before generations (files loose in the folder) and one in a generation folder.
    for (const std::string layout : {"", "gen-1-2-3"}) {
        SCOPED_TRACE("layout " + layout);
        fs::remove_all(store());
        const fs::path folder = layout.empty() ? store() : store() / layout;
        if (!layout.empty()) writeAll(store() / "current", layout);
        writeAll(folder / "words_114.json", "");
        // A stamp counts only if the document is a single object whose "syncedAt" is an unsigned
        // integer. Anything else reads as 0, and so does an explicit 0. A stamp of 0 makes the
        // status not ready.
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
            writeAll(folder / "meta.json", text);
            // Ready needs both a non-zero stamp and words_114.json. An empty words_114.json is
            // enough.
            EXPECT_EQ(services::contentStatus(cfg).dump(),
                      std::string("{\"ready\":") + (value ? "true" : "false") + ",\"syncedAt\":" + std::to_string(value) + "}");
        }
        fs::remove(folder / "meta.json");
        EXPECT_EQ(services::contentStatus(cfg).dump(), R"({"ready":false,"syncedAt":0})");
        writeAll(folder / "meta.json", R"({"syncedAt":5})");
        fs::remove(folder / "words_114.json");
        // Without words_114.json the store is not ready, but the stamp is still reported.
        EXPECT_EQ(services::contentStatus(cfg).dump(), R"({"ready":false,"syncedAt":5})");
    }
}

TEST_F(ContentTest, ReadingASurahFile) {
    EXPECT_EQ(errorOf([&] { services::readContentSura(cfg, 0); }), "Sourate invalide.");
    EXPECT_EQ(errorOf([&] { services::readContentSura(cfg, 115); }), "Sourate invalide.");
    EXPECT_EQ(errorOf([&] { services::readContentSura(cfg, 1); }), "Contenu non synchronise.");
    writeAll(store() / "words_1.json", "not json at all \xD8\xA8");
    // The content is returned as it is, even when it is not JSON. Invalid UTF-8, as in surah 114,
    // or a folder in place of the file reads as not synchronised.
    EXPECT_EQ(services::readContentSura(cfg, 1), "not json at all \xD8\xA8");
    writeAll(store() / "words_114.json", "{\"a\":\"\xC3\x28\"}");
    EXPECT_EQ(errorOf([&] { services::readContentSura(cfg, 114); }), "Contenu non synchronise.");
    fs::create_directories(store() / "words_3.json");
    EXPECT_EQ(errorOf([&] { services::readContentSura(cfg, 3); }), "Contenu non synchronise.");

    Config noData = cfg;
    noData.dataDir.clear();
    EXPECT_EQ(errorOf([&] { services::readContentSura(noData, 200); }), "Sourate invalide.");
    // With no data folder, all three commands fail with the same prefix.
    for (const auto& fn : std::vector<std::function<void()>>{[&] { services::readContentSura(noData, 1); },
                                                            [&] { services::contentStatus(noData); },
                                                            [&] { services::syncContent(noData, true); }})
        EXPECT_TRUE(startsWith(errorOf(fn), "Dossier de donnees introuvable: "));
}

// `levels` arrays or objects nested inside each other around `inner`.
std::string nested(int levels, bool objects, const std::string& inner = "1") {
    std::string s;
    // Each object level takes 6 bytes: 5 to open with {"a": and 1 to close. Arrays need only 2
    // bytes per level, so the reserve is enough in both cases. For example, nested(2, false) gives
    // "[[1]]".
    s.reserve(static_cast<std::size_t>(levels) * 6 + inner.size());
    for (int i = 0; i < levels; ++i) s += objects ? "{\"a\":" : "[";
    s += inner;
    for (int i = 0; i < levels; ++i) s += objects ? '}' : ']';
    return s;
}

// Deep nesting anywhere in a snapshot fails like any other bad snapshot
// instead of exhausting the stack. Up to 32 levels (the document object is
// the first, a record the third) are read.
TEST(ContentSnapshot, NestingIsBounded) {
    struct Case {
        const char* name;
        std::string body;
        bool gloss;
        bool valid;
    };
    // Depth counts every container. "31 levels beside the records" is the document plus 31 arrays,
    // which makes 32 and passes, while 32 arrays make 33 and fail. In a record, the document, the
    // records array and the record come to 3, so 29 objects reach 32. In a gloss record, the inner
    // "[]" adds one more, so 28 arrays reach 32.
    const std::vector<Case> cases = {
        {"50,000 arrays beside the records", "{\"x\":" + nested(50000, false) + ",\"records\":[]}", false, false},
        {"50,000 objects beside the records", "{\"x\":" + nested(50000, true) + ",\"records\":[]}", false, false},
        {"50,000 arrays in a core record", "{\"records\":[{\"extra\":" + nested(50000, false) + "}]}", false, false},
        {"50,000 objects as a position", "{\"records\":[{\"position\":" + nested(50000, true) + "}]}", false, false},
        {"50,000 arrays in a gloss record", "{\"records\":[{\"word_id\":1,\"text\":\"a\",\"e\":" + nested(50000, false) + "}]}", true, false},
        {"50,000 objects beside gloss records", "{\"records\":[],\"x\":" + nested(50000, true) + "}", true, false},
        {"31 levels beside the records", "{\"x\":" + nested(31, false) + ",\"records\":[]}", false, true},
        {"32 levels beside the records", "{\"x\":" + nested(32, false) + ",\"records\":[]}", false, false},
        {"29 levels in a record", "{\"records\":[{\"extra\":" + nested(29, true) + "}]}", false, true},
        {"30 levels in a record", "{\"records\":[{\"extra\":" + nested(30, true) + "}]}", false, false},
        {"29 levels in a gloss record", "{\"records\":[{\"word_id\":1,\"text\":\"a\",\"e\":" + nested(29, false, "[]") + "}]}", true, false},
        {"28 levels in a gloss record", "{\"records\":[{\"word_id\":1,\"text\":\"a\",\"e\":" + nested(28, false, "[]") + "}]}", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parse = [&] {
            if (c.gloss) content::parseGlossSnapshot(padded(c.body));
            else content::parseCoreSnapshot(padded(c.body));
        };
        if (c.valid) {
            EXPECT_NO_THROW(parse());
        } else {
            try {
                parse();
                ADD_FAILURE() << "accepted";
            } catch (const content::SnapshotError& e) {
                // Every refused case must fail for its depth, with this exact message. The
                // 50,000-level cases fail this way rather than overflowing the stack.
                EXPECT_EQ(std::string(e.what()), "nesting deeper than 32 levels");
            }
        }
    }
}

TEST_F(ContentTest, DeeplyNestedSnapshotFailsTheSync) {
    const std::string deep = "{\"x\":" + nested(50000, false) + ",\"records\":[]}";
    for (const char* path : {content::kCorePath, content::kFrenchPath}) {
        SCOPED_TRACE(path);
        serve(oneWordPerSurah(), {}, {});
        server->route(path, {.body = deep, .contentType = "application/json"});
        // The parser's message is passed on after the sync's prefix. A deep French snapshot fails
        // the same way as a deep core one.
        EXPECT_EQ(errorOf([&] { services::syncContent(cfg, true); }),
                  "Donnees de synchronisation invalides: nesting deeper than 32 levels");
        EXPECT_FALSE(fs::exists(store()));
    }
}

// A member may appear once in the snapshot object and once in each record;
// names are compared after unescaping.
TEST(ContentSnapshot, RepeatedMembersMakeTheSnapshotInvalid) {
    std::string manyMembers = "{\"records\":[{";
    // Twenty members m0 to m19 come first. `distinct` adds m20, while `repeatedLate` repeats m3
    // after all twenty, so a repeat is found wherever it sits among many names.
    for (int i = 0; i < 20; ++i) manyMembers += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    const std::string distinct = manyMembers + "\"m20\":0}]}";
    const std::string repeatedLate = manyMembers + "\"m3\":0}]}";
    const std::string words = word(1, "1:1", "1", "a");
    const std::vector<std::tuple<const char*, std::string, bool>> invalid = {
        {"records twice", "{\"records\":[" + words + "],\"records\":[" + words + "]}", false},
        {"records twice, once escaped", R"({"records":[],"r\u0065cords":[]})", false},
        {"another top-level member twice", R"({"meta":1,"records":[],"meta":2})", false},
        {"record_type twice", R"({"records":[{"record_type":"word","record_type":"word"}]})", false},
        {"id twice", R"({"records":[{"id":1,"id":2}]})", false},
        {"verse_key twice", R"({"records":[{"verse_key":"1:1","verse_key":null}]})", false},
        {"position twice", R"({"records":[{"position":1,"position":2}]})", false},
        {"char_type_name twice", R"({"records":[{"char_type_name":"word","char_type_name":"word"}]})", false},
        {"text_uthmani_tajweed twice", R"({"records":[{"text_uthmani_tajweed":"a","text_uthmani_tajweed":"b"}]})", false},
        {"unknown member twice", R"({"records":[{"x":1,"id":1,"x":1}]})", false},
        {"unknown member twice among many", repeatedLate, false},
        {"word_id twice", R"({"records":[{"word_id":1,"text":"a","word_id":2}]})", true},
        {"text twice", R"({"records":[{"word_id":1,"text":"a","text":"b"}]})", true},
        {"gloss unknown member twice", R"({"records":[{"word_id":1,"text":"a","l":"en","l":"fr"}]})", true},
        {"gloss records twice", R"({"records":[],"records":[{"word_id":1,"text":"a"}]})", true},
    };
    for (const auto& [name, body, gloss] : invalid) {
        SCOPED_TRACE(name);
        if (gloss) EXPECT_THROW(content::parseGlossSnapshot(padded(body)), content::SnapshotError);
        else EXPECT_THROW(content::parseCoreSnapshot(padded(body)), content::SnapshotError);
    }
    // The same names in different records, and many distinct names, are fine.
    EXPECT_EQ(content::parseCoreSnapshot(padded(snapshot({words, words}))).size(), 2u);
    EXPECT_NO_THROW(content::parseCoreSnapshot(padded(distinct)));
    EXPECT_EQ(content::parseGlossSnapshot(padded(R"({"records":[{"word_id":1,"text":"a"},{"word_id":2,"text":"b"}]})")).size(), 2u);
}

// A core snapshot whose records appear twice would store every word twice;
// it is refused and the ready store stays as it was.
TEST_F(ContentTest, RepeatedRecordsKeepTheStore) {
    const auto stamp = makeReadyStore(30 * 86400);
    std::string records;
    // The full list of 114 records appears under two "records" members. That duplicate member
    // makes the core snapshot invalid.
    for (const auto& r : oneWordPerSurah()) records += (records.empty() ? "" : ",") + r;
    server->route(content::kCorePath, {.body = "{\"records\":[" + records + "],\"records\":[" + records + "]}",
                                       .contentType = "application/json"});
    server->route(content::kEnglishPath, {.body = snapshot({}), .contentType = "application/json"});
    server->route(content::kFrenchPath, {.body = snapshot({}), .contentType = "application/json"});
    // Even forced, the invalid snapshot leaves a ready store and its stamp in place. Once
    // meta.json is gone, the store is not ready and the parse error reaches the caller.
    EXPECT_EQ(services::syncContent(cfg, true).dump(), "{\"ready\":true,\"syncedAt\":" + std::to_string(stamp) + "}");
    EXPECT_EQ(services::readContentSura(cfg, 1), "{\"old\":1}");
    fs::remove(store() / "meta.json");
    EXPECT_TRUE(startsWith(errorOf([&] { services::syncContent(cfg, true); }), "Donnees de synchronisation invalides: "));
}

// One parser reads snapshots one after the other exactly as fresh ones do.
TEST(ContentSnapshot, ReusedParserReadsLikeAFreshOne) {
    std::vector<std::string> many;
    // The records spread over verses 2:1 to 2:7, and their positions include 0. The 300 records
    // give one run that is much larger than the small one.
    for (int i = 0; i < 300; ++i) many.push_back(word(i, "2:" + std::to_string(i % 7 + 1), std::to_string(i % 5), "t" + std::to_string(i)));
    const std::string big = padded(snapshot(many));
    const std::string small = padded(snapshot({word(9, "1:1", "1", "<b>s</b>")}));
    const std::string glosses = padded(snapshot({gloss(1, "one"), gloss(2, "two \\u00e9")}));
    const auto same = [](const std::vector<content::CoreWord>& a, const std::vector<content::CoreWord>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return x.surah == y.surah && x.ayah == y.ayah && x.position == y.position && x.id == y.id && x.ar == y.ar;
               });
    };
    // One parser reads big, then a gloss snapshot, then small, then a failing body, then big
    // again. Each result must match what a fresh parse of the same text gives, so neither state
    // left from the last call nor a failure changes later reads.
    content::SnapshotParser parser;
    const auto first = parser.core(big);
    const auto table = parser.gloss(glosses);
    const auto second = parser.core(small);
    EXPECT_THROW(parser.core(padded("{\"records\":[{\"id\":\"x\"}]}")), content::SnapshotError);
    const auto third = parser.core(big);
    EXPECT_TRUE(same(first, content::parseCoreSnapshot(big)));
    EXPECT_TRUE(same(second, content::parseCoreSnapshot(small)));
    EXPECT_TRUE(same(third, first));
    EXPECT_EQ(table, content::parseGlossSnapshot(glosses));
    EXPECT_EQ(first.size(), 300u);
    // The tags in "<b>s</b>" are stripped from the Arabic.
    EXPECT_EQ(second.at(0).ar, "s");
}

// A store written before generation folders is read as it is, and the first
// sync replaces it whole: the loose files go once the new generation is current.
TEST_F(ContentTest, StoreWithoutGenerationsIsReadThenReplacedWhole) {
    const auto stamp = makeReadyStore(30 * 86400);
    // A temporary file is left over from the old layout. It has to be gone after the sync.
    writeAll(store() / "words_7.json.tmp", "left by an older sync");
    EXPECT_EQ(services::contentStatus(cfg).dump(), "{\"ready\":true,\"syncedAt\":" + std::to_string(stamp) + "}");
    EXPECT_EQ(services::readContentSura(cfg, 114), "{\"old\":114}");

    serve(oneWordPerSurah(), {}, {});
    const auto result = services::syncContent(cfg, true);
    EXPECT_GT(result["syncedAt"].get<std::uint64_t>(), stamp);
    EXPECT_EQ(services::contentStatus(cfg).dump(), result.dump());
    for (std::uint32_t s = 1; s <= 114; ++s)
        EXPECT_EQ(services::readContentSura(cfg, s),
                  "{\"" + std::to_string(s) + ":1\":{\"w\":[{\"ar\":\"w" + std::to_string(s) + "\",\"en\":\"\",\"fr\":\"\"}]}}");
    const std::string g = generation();
    // Once the new generation is current, only the pointer, the lock and that generation's files
    // are left. The loose old files and the .tmp file are removed.
    for (const auto& f : filesBelow(store()))
        EXPECT_TRUE(f == "current" || f == "sync.lock" || f.rfind(g + "/", 0) == 0) << f;
    // 114 surah files plus meta.json.
    EXPECT_EQ(filesBelow(store() / g).size(), 115u);

    // The next forced sync makes a new generation and removes the previous one.
    const auto again = services::syncContent(cfg, true);
    EXPECT_NE(generation(), g);
    EXPECT_FALSE(fs::exists(store() / g));
    // 115 files in the new generation plus the pointer and the lock. No file of the previous
    // generation is left.
    EXPECT_EQ(filesBelow(store()).size(), 117u);
    EXPECT_EQ(services::contentStatus(cfg).dump(), again.dump());
}

// What a sync killed before its switch leaves (a generation folder never made
// current, a half-written pointer) is ignored by the readers and removed by
// the next sync_content, even one that downloads nothing.
TEST_F(ContentTest, LeftoversOfAnInterruptedSyncAreIgnoredThenRemoved) {
    serve(oneWordPerSurah(), {}, {});
    const auto result = services::syncContent(cfg, true);
    const std::string g = generation();
    // A generation folder that was never made current, a temporary pointer that names it, and a
    // loose surah file all imitate a sync that was killed before its switch. notes.txt has a name
    // the store does not use.
    writeAll(store() / "gen-99-1-0" / "words_1.json", "{\"half\":1}");
    writeAll(store() / "gen-99-1-0" / "words_114.json", "{\"half\":114}");
    writeAll(store() / "gen-99-1-0" / "meta.json", "{\"syncedAt\":99}");
    writeAll(store() / "current.1234-0.tmp", "gen-99-1-0");
    writeAll(store() / "words_3.json", "{\"loose\":3}");
    writeAll(store() / "notes.txt", "not ours");
    EXPECT_EQ(services::contentStatus(cfg).dump(), result.dump());
    EXPECT_EQ(services::readContentSura(cfg, 1), R"({"1:1":{"w":[{"ar":"w1","en":"","fr":""}]}})");
    // Surah 3 comes from the generation, not from the loose words_3.json.
    EXPECT_EQ(services::readContentSura(cfg, 3), R"({"3:1":{"w":[{"ar":"w3","en":"","fr":""}]}})");

    const int hits = relayHits();
    // The non-forced sync sends no request, keeps the generation, and still removes the leftovers.
    // Only notes.txt stays, since its name is not one the store uses.
    EXPECT_EQ(services::syncContent(cfg, false).dump(), result.dump());
    EXPECT_EQ(relayHits(), hits);
    EXPECT_EQ(generation(), g);
    EXPECT_FALSE(fs::exists(store() / "gen-99-1-0"));
    EXPECT_FALSE(fs::exists(store() / "current.1234-0.tmp"));
    EXPECT_FALSE(fs::exists(store() / "words_3.json"));
    EXPECT_TRUE(fs::exists(store() / "notes.txt"));
}

// Readers running beside forced syncs always find a whole store: status
// ready and every surah file of one sync or the other, never missing.
TEST_F(ContentTest, ReadersBesideForcedSyncsSeeOneWholeStore) {
    serve(oneWordPerSurah(), {}, {});
    services::syncContent(cfg, true);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, faults{0};
    // errorOf gives an empty string when the call succeeds, which the check below relies on. Any
    // status that is not ready, or any surah that cannot be read during the six forced syncs,
    // counts as a fault.
    std::thread reader([&] {
        while (!done) {
            const auto status = services::contentStatus(cfg);
            if (!status["ready"].get<bool>()) ++faults;
            for (std::uint32_t s : {1u, 57u, 114u}) {
                const std::string err = errorOf([&] { services::readContentSura(cfg, s); });
                if (!err.empty()) ++faults;
            }
            ++reads;
        }
    });
    for (int i = 0; i < 6; ++i) services::syncContent(cfg, true);
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(faults.load(), 0);
    // Six syncs later, no earlier generation remains: the same 117 files are there.
    EXPECT_EQ(filesBelow(store()).size(), 117u);
}

// Calls that arrive while a synchronisation runs share it: one download of
// each snapshot, one answer for all.
TEST_F(ContentTest, ConcurrentSyncsShareOneRun) {
    serve(oneWordPerSurah(), {}, {});
    // Holding the core answer back for 400 ms makes the eight calls overlap. Half of them are
    // forced and half are not, and they still share one run and one answer.
    server->route(content::kCorePath, {.body = snapshot(oneWordPerSurah()), .contentType = "application/json",
                                       .delay = std::chrono::milliseconds(400)});
    std::vector<std::future<std::string>> calls;
    for (int i = 0; i < 8; ++i)
        calls.push_back(std::async(std::launch::async, [&, i] { return services::syncContent(cfg, i % 2 == 0).dump(); }));
    std::set<std::string> answers;
    for (auto& c : calls) answers.insert(c.get());
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(server->hits(content::kCorePath), 1);
    EXPECT_EQ(relayHits(), 3);
    EXPECT_EQ(*answers.begin(), services::contentStatus(cfg).dump());

    // A failure is shared the same way.
    fs::remove_all(store());
    // The store is removed, so the failure cannot be dropped in favour of a ready store. The
    // shared run makes the second core request, which brings the count to 2.
    server->route(content::kCorePath, {.status = 503, .body = "busy", .delay = std::chrono::milliseconds(400)});
    std::vector<std::future<std::string>> failing;
    for (int i = 0; i < 4; ++i)
        failing.push_back(std::async(std::launch::async, [&] { return errorOf([&] { services::syncContent(cfg, true); }); }));
    for (auto& c : failing) EXPECT_TRUE(startsWith(c.get(), "Synchronisation refusee: "));
    EXPECT_EQ(server->hits(content::kCorePath), 2);
}

// The two gloss snapshots are requested while the core snapshot is read, not
// after: here the French request arrives while the English answer is held back.
TEST_F(ContentTest, GlossesAreFetchedTogether) {
    serve(oneWordPerSurah(), {}, {});
    // The English answer is held back for a minute. The loop waits for up to 30 seconds for both
    // requests to arrive, which they can only do if they are sent without waiting for each other.
    server->route(content::kEnglishPath, {.body = snapshot({}), .contentType = "application/json",
                                          .delay = std::chrono::seconds(60)});
    auto sync = std::async(std::launch::async, [&] { return errorOf([&] { services::syncContent(cfg, true); }); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((server->hits(content::kFrenchPath) == 0 || server->hits(content::kEnglishPath) == 0) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server->hits(content::kEnglishPath), 1);
    EXPECT_EQ(server->hits(content::kFrenchPath), 1);
    // The sync's result is ignored. The test only needs it to end before the test does.
    server->stop();  // releases the held answer
    sync.get();
}

// When the core snapshot turns out invalid, the gloss downloads still
// running are cancelled: the sync ends at once, not when they end.
TEST_F(ContentTest, AFailedCoreSnapshotCancelsTheGlossDownloads) {
    server->route(content::kCorePath, {.body = R"({"records":[{"id":"1"}]})", .contentType = "application/json"});
    // Glosses held for a minute, in their headers and in their body.
    server->route(content::kEnglishPath, {.body = snapshot({}), .contentType = "application/json",
                                          .delay = std::chrono::seconds(60)});
    std::string frenchBody = snapshot({gloss(1001, std::string(200000, 'x'))});
    // The English answer is held back in its headers. The French body stalls after 100 bytes. The
    // 200,000-byte gloss makes sure the stall point comes well before the end of the body.
    server->route(content::kFrenchPath, {.body = frenchBody, .contentType = "application/json", .stallAt = 100,
                                         .stall = std::chrono::seconds(60)});
    const auto start = std::chrono::steady_clock::now();
    auto sync = std::async(std::launch::async, [&] { return errorOf([&] { services::syncContent(cfg, true); }); });
    // Far below the minute either gloss would hold a sync that read them to the end.
    ASSERT_EQ(sync.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Ending within 30 seconds shows that neither held gloss was read to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(startsWith(sync.get(), "Donnees de synchronisation invalides: "));
    // No pointer is written, so the failed sync did not switch to a new generation.
    EXPECT_FALSE(fs::exists(store() / "current"));
}

// A gloss is a few words: a snapshot carrying a longer text (or a longer
// Arabic word) is refused whole and the store is not touched.
TEST(ContentSnapshot, EachTextIsBounded) {
    const std::string glossAtBound(content::kMaxGlossBytes, 'g');
    // A gloss of exactly kMaxGlossBytes is accepted. The error below names record 1, which counts
    // from zero, so the first record is 0.
    EXPECT_EQ(content::parseGlossSnapshot(padded(snapshot({gloss(1, glossAtBound)}))).at(1), glossAtBound);
    try {
        content::parseGlossSnapshot(padded(snapshot({gloss(1, "a"), gloss(2, glossAtBound + "g")})));
        ADD_FAILURE() << "a gloss over the bound passed";
    } catch (const content::SnapshotError& e) {
        EXPECT_NE(std::string(e.what()).find("record 1, member text: longer than"), std::string::npos) << e.what();
    }
    const std::string arabic(content::kMaxArabicBytes + 1, 'a');
    // An Arabic text one byte over kMaxArabicBytes is refused, and one at the bound is kept. A
    // verse key followed by 40 more digits throws, while the 10-digit overflow key in
    // RecordFilterAndVerseKeys only dropped its record.
    EXPECT_THROW(content::parseCoreSnapshot(padded(snapshot({word(1, "1:1", "1", arabic)}))), content::SnapshotError);
    EXPECT_EQ(content::parseCoreSnapshot(padded(snapshot({word(1, "1:1", "1", arabic.substr(1))}))).size(), 1u);
    EXPECT_THROW(content::parseCoreSnapshot(padded(snapshot({word(1, "1:1" + std::string(40, '0'), "1", "w")}))),
                 content::SnapshotError);
}

TEST_F(ContentTest, AHugeGlossFailsTheSyncAndKeepsTheStore) {
    const auto stamp = makeReadyStore(7 * 86400);
    // Within the 90 MiB cap, far beyond any gloss.
    serve(oneWordPerSurah(), {gloss(2001, std::string(2 << 20, 'x'))}, {});
    EXPECT_EQ(services::syncContent(cfg, false)["syncedAt"], stamp);
    // No generation was made, so storeFile still finds the old loose file.
    EXPECT_EQ(readAll(storeFile("words_2.json")), "{\"old\":2}");
}

}  // namespace
}  // namespace nurvela::testing
