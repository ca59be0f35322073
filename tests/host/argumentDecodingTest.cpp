// Argument decoding through the real dispatch: exact integer, boolean and text
// rules, and errors that name the argument and the command.
#include <gtest/gtest.h>

#include "dispatch.h"
#include "testBodies.h"

using namespace nurvela;

namespace {

// One row of the table: the command to run, the argument whose decoding is under test, the whole
// JSON argument text given to the dispatcher, and whether the command must succeed. When a row is
// refused, the failure text must quote both the argument and the command in single quotes.
struct DecodeCase {
    const char* command;
    const char* argument;  // the argument under test
    const char* args;      // the whole argument object
    bool accepted;
};

// Lets gtest print a failing row as its command and argument text, so the report shows which row
// failed instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.command << " " << c.args; }

class ArgumentDecoding : public ::testing::TestWithParam<DecodeCase> {};

// Each row runs on two fresh dispatchers, each with its own recording bodies: once through runNow
// and once through dispatch. The two outcomes must agree in both ok and text.
TEST_P(ArgumentDecoding, AcceptsOnlyExactTypes) {
    const DecodeCase& c = GetParam();
    fakes::RecordingBodies bodies;
    // The cursor source is null because none of these commands reads the cursor. bodies.make()
    // hands the dispatcher bodies that count their runs in bodies.calls.
    Dispatcher d(Config{}, nullptr, bodies.make());
    const CommandOutcome out = d.runNow(c.command, c.args);
    if (c.accepted) {
        EXPECT_TRUE(out.ok) << out.text;
        // Exactly one body run shows that decoding passed and the command went on to its body.
        EXPECT_EQ(bodies.calls.load(), 1);
    } else {
        EXPECT_FALSE(out.ok) << out.text;
        // For example, the row with word 65536 must fail with text that contains both 'word' and
        // 'cache_word_audio'.
        EXPECT_NE(out.text.find(std::string("'") + c.argument + "'"), std::string::npos) << out.text;
        EXPECT_NE(out.text.find(std::string("'") + c.command + "'"), std::string::npos) << out.text;
        // A zero count proves that the refusal came from decoding, before any body ran, and not
        // from the body itself.
        EXPECT_EQ(bodies.calls.load(), 0) << "the body must not run";
    }
    // Task commands decode inside the task, with the same outcome.
    fakes::RecordingBodies taskBodies;
    Dispatcher td(Config{}, nullptr, taskBodies.make());
    // get() yields the task's outcome, which must match the direct run exactly.
    const CommandOutcome viaDispatch = td.dispatch(c.command, c.args).get();
    EXPECT_EQ(viaDispatch.ok, out.ok);
    EXPECT_EQ(viaDispatch.text, out.text);
}

// Short names for the two commands most rows use.
constexpr const char* kWord = "cache_word_audio";
constexpr const char* kSura = "read_content_sura";

// word is 16-bit: 65535 and 0 pass, while 65536 is one past the top and is refused. Negatives,
// fractions and whole numbers written as floats (1.0, 1e2) are refused, because only exact JSON
// integers count. Strings, null, booleans and a missing member are refused too.
INSTANTIATE_TEST_SUITE_P(
    U16, ArgumentDecoding,
    ::testing::Values(
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"word":65535,"url":"u"})", true},
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"word":0,"url":"u"})", true},
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"word":65536,"url":"u"})", false},
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"word":-1,"url":"u"})", false},
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"word":1.5,"url":"u"})", false},
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"word":1.0,"url":"u"})", false},
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"word":1e2,"url":"u"})", false},
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"word":"3","url":"u"})", false},
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"word":null,"url":"u"})", false},
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"word":true,"url":"u"})", false},
        DecodeCase{kWord, "word", R"({"surah":1,"ayah":1,"url":"u"})", false},
        DecodeCase{kWord, "surah", R"({"surah":65536,"ayah":1,"word":1,"url":"u"})", false},
        DecodeCase{"cache_verse_audio", "ayah", R"({"reciter":"r","surah":2,"ayah":-1,"url":"u"})", false},
        DecodeCase{"cache_verse_audio", "ayah", R"({"reciter":"r","surah":2,"ayah":286,"url":"u"})", true}));

// sura is 32-bit: 4294967295 passes and 4294967296 is refused. Zero passes because the range is
// checked in the body. The last row's number is past the 64-bit unsigned range and must still be
// refused, naming sura.
INSTANTIATE_TEST_SUITE_P(
    U32, ArgumentDecoding,
    ::testing::Values(DecodeCase{kSura, "sura", R"({"sura":4294967295})", true},
                      DecodeCase{kSura, "sura", R"({"sura":0})", true},  // range belongs to the body
                      DecodeCase{kSura, "sura", R"({"sura":4294967296})", false},
                      DecodeCase{kSura, "sura", R"({"sura":-1})", false},
                      DecodeCase{kSura, "sura", R"({"sura":1.5})", false},
                      DecodeCase{kSura, "sura", R"({"sura":1e2})", false},
                      DecodeCase{kSura, "sura", R"({"sura":"3"})", false},
                      DecodeCase{kSura, "sura", R"({"sura":null})", false},
                      DecodeCase{kSura, "sura", R"({})", false},
                      DecodeCase{"fetch_quranenc", "sura", R"({"key":"k","sura":18446744073709551616})", false}));

// force must be JSON true or false, so 0 and "true" are refused. Text arguments must be JSON
// strings; the empty string counts as text, while a number, null, an array or a missing member is
// refused.
INSTANTIATE_TEST_SUITE_P(
    BoolAndText, ArgumentDecoding,
    ::testing::Values(DecodeCase{"sync_content", "force", R"({"force":false})", true},
                      DecodeCase{"sync_content", "force", R"({"force":true})", true},
                      DecodeCase{"sync_content", "force", R"({})", false},
                      DecodeCase{"sync_content", "force", R"({"force":0})", false},
                      DecodeCase{"sync_content", "force", R"({"force":"true"})", false},
                      DecodeCase{"sync_content", "force", R"({"force":null})", false},
                      DecodeCase{"list_cached_verses", "reciter", R"({"reciter":"Alafasy_128kbps"})", true},
                      DecodeCase{"list_cached_verses", "reciter", R"({"reciter":5})", false},
                      DecodeCase{"list_cached_verses", "reciter", R"({"reciter":null})", false},
                      DecodeCase{"list_cached_verses", "reciter", R"({})", false},
                      DecodeCase{"fetch_quranenc", "key", R"({"key":["a"],"sura":1})", false},
                      DecodeCase{"clear_offline_audio_cache", "reciter", R"({"reciter":""})", true}));

// Truncated JSON, unparseable text and JSON values that are not objects are all refused before any
// body runs, and the text still names the command.
TEST(ArgumentObject, AnythingButAnObjectIsRefusedNamingTheCommand) {
    for (const char* args : {"[1]", "3", "\"x\"", "{\"sura\":", "not json"}) {
        fakes::RecordingBodies bodies;
        Dispatcher d(Config{}, nullptr, bodies.make());
        const CommandOutcome out = d.runNow("read_content_sura", args);
        EXPECT_FALSE(out.ok) << args;
        EXPECT_NE(out.text.find("'read_content_sura'"), std::string::npos) << out.text;
        EXPECT_EQ(bodies.calls.load(), 0);
    }
}

// Empty text, a lone space, null and {} all mean an empty argument object. list_cached_words needs
// no arguments, so each run succeeds with the recording bodies' answer.
TEST(ArgumentObject, EmptyOrNullMeansNoArguments) {
    for (const char* args : {"", "null", "{}", " "}) {
        fakes::RecordingBodies bodies;
        Dispatcher d(Config{}, nullptr, bodies.make());
        const CommandOutcome out = d.runNow("list_cached_words", args);
        EXPECT_TRUE(out.ok) << args << ": " << out.text;
        EXPECT_EQ(out.text, R"(["001_001_001"])");
    }
}

}  // namespace
