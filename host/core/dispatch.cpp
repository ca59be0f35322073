/*
 * Routes page commands through one constant table. Each row decodes its arguments, calls a body
 * from CommandBodies, and rebuilds the returned record so its members and types are checked before
 * it becomes JSON text. execute runs a row in the calling thread and turns each exception kind
 * into a failed outcome. dispatch runs Inline rows the same way and hands Task rows to the gate
 * under their gate kind and lane, then to the runner. A shared `life_` state counts running tasks,
 * so the destructor can wait for them and any task starting later answers cancelled.
 */
#include "dispatch.h"

#include <memory>
#include <stdexcept>

#include "argumentDecoding.h"
#include "commandError.h"
#include "net/http.h"
#include "services.h"
#include "workerPool.h"

namespace nurvela {
namespace {

using json = nlohmann::json;

// A body that breaks the record shape is a fault of the host, not of the page.
[[noreturn]] void badResult(std::string_view command, const std::string& what) {
    // A logic_error carries no French command prefix of its own; execute's std::exception branch
    // adds the row's failure prefix.
    throw std::logic_error("resultat invalide de " + std::string(command) + ": " + what);
}

const ordered_json& field(const ordered_json& v, const char* name, std::string_view command) {
    if (!v.is_object()) badResult(command, "objet attendu");
    auto it = v.find(name);
    if (it == v.end()) badResult(command, std::string("membre '") + name + "' absent");
    return *it;
}

bool boolField(const ordered_json& v, const char* name, std::string_view command) {
    const auto& f = field(v, name, command);
    if (!f.is_boolean()) badResult(command, std::string("membre '") + name + "' non booleen");
    return f.get<bool>();
}

std::uint64_t u64Field(const ordered_json& v, const char* name, std::string_view command) {
    const auto& f = field(v, name, command);
    // Accepts an unsigned number, or a signed one that is not negative; -1 is rejected.
    if (!f.is_number_unsigned() && !(f.is_number_integer() && f.get<std::int64_t>() >= 0))
        badResult(command, std::string("membre '") + name + "' non entier positif");
    return f.get<std::uint64_t>();
}

std::string textField(const ordered_json& v, const char* name, std::string_view command) {
    const auto& f = field(v, name, command);
    if (!f.is_string()) badResult(command, std::string("membre '") + name + "' non texte");
    return f.get<std::string>();
}

// Rebuilds each record from its members so the order on the wire never depends
// on how a body assembled it.
ordered_json asContentStatus(const ordered_json& v, std::string_view c) {
    return contentStatusRecord(boolField(v, "ready", c), u64Field(v, "syncedAt", c));
}
ordered_json asAudioCache(const ordered_json& v, std::string_view c) {
    return audioCacheRecord(textField(v, "path", c), boolField(v, "cached", c), u64Field(v, "size_bytes", c));
}
ordered_json asCacheClear(const ordered_json& v, std::string_view c) {
    return cacheClearRecord(u64Field(v, "deletedFiles", c), u64Field(v, "deletedBytes", c));
}
ordered_json asTextArray(const ordered_json& v, std::string_view c) {
    if (!v.is_array()) badResult(c, "tableau attendu");
    for (const auto& e : v)
        if (!e.is_string()) badResult(c, "tableau de textes attendu");
    // The array is returned unchanged once every element is known to be a string.
    return v;
}

std::string toJsonText(const ordered_json& v) {
    // Texts of files are passed through as they are; broken UTF-8 must not
    // turn a good answer into an exception.
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Used where the body already builds the exact record; nothing is checked.
ordered_json asIs(const ordered_json& v, std::string_view) { return v; }

using Ctx = CommandContext;

// One row a command: what the page calls it, how it runs, the text its worker
// failures start with, the limit it shares (tasks), whether it takes a
// superseding `lane`, how its arguments are decoded and its body called, and
// how the body's value is put on the wire. Nothing else in the host lists the
// names.
constexpr CommandRow kCommands[] = {
    {"content_status", RunStyle::Inline, "", "", false,
     [](const Ctx& c, const json&, const std::string&) { return c.bodies.contentStatus(c.config); }, asContentStatus},
    {"sync_content", RunStyle::Task, "Tache de synchronisation interrompue: ", "sync_content", false,
     [](const Ctx& c, const json& a, const std::string& n) {
         // Arguments are decoded inside the row, so for Task commands a bad argument surfaces in
         // the task as an ArgumentError caught by execute.
         const bool force = decodeBool(a, "force", n);
         return c.bodies.syncContent(c.config, force);
     },
     asContentStatus},
    {"read_content_sura", RunStyle::Inline, "", "", false,
     [](const Ctx& c, const json& a, const std::string& n) {
         const auto sura = decodeU32(a, "sura", n);
         return ordered_json(c.bodies.readContentSura(c.config, sura));
     },
     asIs},
    {"fetch_quranenc", RunStyle::Task, "Tache QuranEnc interrompue: ", "fetch_quranenc", false,
     [](const Ctx& c, const json& a, const std::string& n) {
         const auto key = decodeText(a, "key", n);
         const auto sura = decodeU32(a, "sura", n);
         return ordered_json(c.bodies.fetchQuranenc(c.config, key, sura));
     },
     asIs},
    {"cache_verse_audio", RunStyle::Task, "Tache audio interrompue: ", "audio", true,
     [](const Ctx& c, const json& a, const std::string& n) {
         // Verse and word audio rows share the gate kind "audio" and both take a lane.
         const auto reciter = decodeText(a, "reciter", n);
         const auto surah = decodeU16(a, "surah", n);
         const auto ayah = decodeU16(a, "ayah", n);
         const auto url = decodeText(a, "url", n);
         const bool refresh = decodeOptionalBool(a, "refresh", n, false);
         decodeOptionalText(a, "lane", n);  // used by the dispatch; typed here
         return c.bodies.cacheVerseAudio(c.config, reciter, surah, ayah, url, refresh);
     },
     asAudioCache},
    {"cache_word_audio", RunStyle::Task, "Tache audio mot interrompue: ", "audio", true,
     [](const Ctx& c, const json& a, const std::string& n) {
         const auto surah = decodeU16(a, "surah", n);
         const auto ayah = decodeU16(a, "ayah", n);
         const auto word = decodeU16(a, "word", n);
         const auto url = decodeText(a, "url", n);
         const bool refresh = decodeOptionalBool(a, "refresh", n, false);
         decodeOptionalText(a, "lane", n);
         return c.bodies.cacheWordAudio(c.config, surah, ayah, word, url, refresh);
     },
     asAudioCache},
    {"list_cached_verses", RunStyle::Inline, "", "", false,
     [](const Ctx& c, const json& a, const std::string& n) {
         const auto reciter = decodeText(a, "reciter", n);
         return c.bodies.listCachedVerses(c.config, reciter);
     },
     asTextArray},
    {"list_cached_words", RunStyle::Inline, "", "", false,
     [](const Ctx& c, const json&, const std::string&) { return c.bodies.listCachedWords(c.config); }, asTextArray},
    {"clear_offline_audio_cache", RunStyle::Task, "Tache nettoyage audio interrompue: ", "clear_offline_audio_cache",
     false,
     [](const Ctx& c, const json& a, const std::string& n) {
         const auto reciter = decodeText(a, "reciter", n);
         return c.bodies.clearOfflineAudioCache(c.config, reciter);
     },
     asCacheClear},
    {"get_cursor_position", RunStyle::Inline, "", "", false,
     [](const Ctx& c, const json&, const std::string&) {
         // The window shell's own description, without a French prefix.
         if (!c.cursor) throw std::runtime_error("no window shell to report the cursor position");
         // A throw from the cursor source reaches execute's std::exception branch; this row's
         // empty prefix leaves the message bare.
         const auto [x, y] = c.cursor();
         return cursorPositionRecord(x, y);
     },
     asIs},
};

const CommandRow* find(std::string_view name) {
    // Linear search of the table by exact name; nullptr for anything not listed.
    for (const auto& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

// The lane an audio request names, "" for none or anything unusable (the
// decoding in the task then says what is wrong with it).
std::string laneOf(const CommandRow& command, const std::string& argsJson) {
    if (!command.takesLane) return "";
    // Parsed without exceptions; malformed text becomes a discarded value and fails the object
    // test.
    const json args = json::parse(argsJson, nullptr, false);
    if (!args.is_object()) return "";
    const auto it = args.find("lane");
    if (it == args.end() || !it->is_string()) return "";
    std::string lane = it->get<std::string>();
    // A lane longer than kMaxLaneLength counts as no lane at all, rather than being cut short.
    return lane.size() <= Dispatcher::kMaxLaneLength ? lane : "";
}

}  // namespace

ordered_json contentStatusRecord(bool ready, std::uint64_t syncedAt) {
    ordered_json r = ordered_json::object();
    r["ready"] = ready;
    r["syncedAt"] = syncedAt;
    return r;
}

ordered_json cursorPositionRecord(double x, double y) {
    ordered_json r = ordered_json::object();
    r["x"] = x;
    r["y"] = y;
    return r;
}

ordered_json audioCacheRecord(const std::string& path, bool cached, std::uint64_t sizeBytes) {
    ordered_json r = ordered_json::object();
    r["path"] = path;
    r["cached"] = cached;
    r["size_bytes"] = sizeBytes;
    return r;
}

ordered_json cacheClearRecord(std::uint64_t deletedFiles, std::uint64_t deletedBytes) {
    ordered_json r = ordered_json::object();
    r["deletedFiles"] = deletedFiles;
    r["deletedBytes"] = deletedBytes;
    return r;
}

CommandBodies serviceBodies() {
    CommandBodies b;
    b.contentStatus = services::contentStatus;
    b.syncContent = services::syncContent;
    b.readContentSura = services::readContentSura;
    b.fetchQuranenc = services::fetchQuranenc;
    b.cacheVerseAudio = services::cacheVerseAudio;
    b.cacheWordAudio = services::cacheWordAudio;
    b.listCachedVerses = services::listCachedVerses;
    b.listCachedWords = services::listCachedWords;
    b.clearOfflineAudioCache = services::clearOfflineAudioCache;
    return b;
}

Dispatcher::Dispatcher(Config config, CursorSource cursor, CommandBodies bodies, TaskRunner runner)
    : config_(std::move(config)), cursor_(std::move(cursor)), bodies_(std::move(bodies)), runner_(std::move(runner)) {
    // A pool is built only when no runner is supplied; ownPool_ keeps it alive for the
    // dispatcher's lifetime.
    if (!runner_) {
        // Task bodies mostly wait on the network: many may be in flight at once.
        ownPool_ = std::make_unique<WorkerPool>(32);
        // The lambda holds a raw pointer, valid because ownPool_ owns the pool until the
        // dispatcher is destroyed.
        runner_ = [pool = ownPool_.get()](std::function<void()> task) { pool->start(std::move(task)); };
    }
}

Dispatcher::~Dispatcher() {
    {
        // Tasks still queued in the runner answer without the dispatcher;
        // those running are waited for (they use its bodies and gate).
        std::unique_lock lock(life_->mutex);
        // Set before waiting, so any task that takes the lock afterwards answers cancelled instead
        // of incrementing `running`.
        life_->closing = true;
        // Woken by the notify_all each task sends after decrementing `running`.
        life_->idle.wait(lock, [&] { return life_->running == 0; });
    }
    // Tasks the gate still holds never start: they answer now.
    gate_.dropWaiting();
}

std::span<const CommandRow> Dispatcher::commands() { return kCommands; }

std::optional<RunStyle> Dispatcher::styleOf(std::string_view command) {
    const auto* row = find(command);
    if (!row) return std::nullopt;
    return row->style;
}

const std::vector<std::string>& Dispatcher::commandNames() {
    // Built once on first call; static initialisation makes that first build thread-safe.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& c : kCommands) v.emplace_back(c.name);
        return v;
    }();
    return names;
}

const std::vector<std::string>& Dispatcher::taskCommandNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& c : kCommands)
            if (c.style == RunStyle::Task) v.emplace_back(c.name);
        return v;
    }();
    return names;
}

std::string Dispatcher::unknownCommandText(std::string_view command) {
    return "Commande inconnue: '" + std::string(command) + "'";
}

CommandOutcome Dispatcher::execute(std::string_view command, const std::string& argsJson) const {
    const CommandRow* row = find(command);
    // An unknown name fails without throwing, with only the unknown-command text.
    if (!row) return {false, unknownCommandText(command)};
    const std::string name(command);
    try {
        const json args = parseArguments(name, argsJson);
        const CommandContext context{config_, bodies_, cursor_};
        // `run` calls the body and `answer` rebuilds its value; a wrong shape throws logic_error,
        // which becomes a failure.
        return {true, toJsonText(row->answer(row->run(context, args, name), name))};
    } catch (const ArgumentError& e) {
        return {false, e.what()};
    } catch (const CommandError& e) {
        return {false, e.what()};
    } catch (const std::exception& e) {
        return {false, std::string(row->taskFailurePrefix) + e.what()};
    } catch (...) {
        return {false, std::string(row->taskFailurePrefix) + "erreur inconnue"};
    }
}

void Dispatcher::dispatch(const std::string& command, const std::string& argsJson, Answer answer) {
    const CommandRow* row = find(command);
    // Unknown names also take this path, so they get execute's unknown-command outcome.
    if (!row || row->style != RunStyle::Task) {
        answer(execute(command, argsJson));
        return;
    }
    // The whole message moves into the task; decoding happens there too.
    // Answered once: by the task, or by the gate when it is superseded first.
    auto answerOnce = std::make_shared<Answer>(std::move(answer));
    const std::string kind(row->gateKind);
    const std::string prefix(row->taskFailurePrefix);
    gate_.submit(
        kind, laneOf(*row, argsJson),
        [this, answerOnce, command, argsJson, kind, prefix, life = life_](TaskGate::CancelFlag cancel) {
            runner_([this, answerOnce, command, argsJson, kind, prefix, life, cancel] {
                {
                    std::lock_guard lock(life->mutex);
                    // Testing `closing` and incrementing `running` under one lock means the
                    // destructor either sees this task counted or this task sees `closing`.
                    if (life->closing) {
                        (*answerOnce)(CommandOutcome{false, prefix + TaskCancelled().what()});
                        return;
                    }
                    ++life->running;
                }
                CommandOutcome outcome;
                {
                    // The gate's cancel flag is in scope only while execute runs.
                    const net::CancelScope scope(cancel.get());
                    outcome = execute(command, argsJson);
                }
                (*answerOnce)(std::move(outcome));
                // The gate hears that this kind's task ended only after its answer has been sent.
                gate_.finished(kind);
                std::lock_guard lock(life->mutex);
                --life->running;
                // Wakes the destructor, which waits for `running` to reach zero.
                life->idle.notify_all();
            });
        },
        [answerOnce, prefix] { (*answerOnce)(CommandOutcome{false, prefix + TaskCancelled().what()}); });
}

std::future<CommandOutcome> Dispatcher::dispatch(const std::string& command, const std::string& argsJson) {
    // The promise is shared because the Answer callback is copyable while a promise is not.
    auto done = std::make_shared<std::promise<CommandOutcome>>();
    std::future<CommandOutcome> answered = done->get_future();
    // For Inline and unknown commands the future is already set when this returns.
    dispatch(command, argsJson, [done](CommandOutcome o) { done->set_value(std::move(o)); });
    return answered;
}

CommandOutcome Dispatcher::runNow(const std::string& command, const std::string& argsJson) {
    // Runs any command in the calling thread, Task rows included, bypassing the gate and the
    // runner.
    return execute(command, argsJson);
}

}  // namespace nurvela
