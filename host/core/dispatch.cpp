#include "dispatch.h"

#include <array>
#include <stdexcept>

#include "argumentDecoding.h"
#include "commandError.h"
#include "services.h"
#include "workerPool.h"

namespace nurvela {
namespace {

using json = nlohmann::json;

struct CommandInfo {
    std::string_view name;
    RunStyle style;
    std::string_view taskFailurePrefix;  // tasks only
};

constexpr std::array<CommandInfo, 10> kCommands{{
    {"content_status", RunStyle::Inline, ""},
    {"sync_content", RunStyle::Task, "Tache de synchronisation interrompue: "},
    {"read_content_sura", RunStyle::Inline, ""},
    {"fetch_quranenc", RunStyle::Task, "Tache QuranEnc interrompue: "},
    {"cache_verse_audio", RunStyle::Task, "Tache audio interrompue: "},
    {"cache_word_audio", RunStyle::Task, "Tache audio mot interrompue: "},
    {"list_cached_verses", RunStyle::Inline, ""},
    {"list_cached_words", RunStyle::Inline, ""},
    {"clear_offline_audio_cache", RunStyle::Task, "Tache nettoyage audio interrompue: "},
    {"get_cursor_position", RunStyle::Inline, ""},
}};

const CommandInfo* find(std::string_view name) {
    for (const auto& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

// A body that breaks the record shape is a fault of the host, not of the page.
[[noreturn]] void badResult(std::string_view command, const std::string& what) {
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
    return v;
}

std::string toJsonText(const ordered_json& v) {
    // Texts of files are passed through as they are; broken UTF-8 must not
    // turn a good answer into an exception.
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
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
    if (!runner_) {
        // Task bodies mostly wait on the network: many may be in flight at once.
        ownPool_ = std::make_unique<WorkerPool>(32);
        runner_ = [pool = ownPool_.get()](std::function<void()> task) { pool->start(std::move(task)); };
    }
}

Dispatcher::~Dispatcher() = default;

std::optional<RunStyle> Dispatcher::styleOf(std::string_view command) {
    const auto* info = find(command);
    if (!info) return std::nullopt;
    return info->style;
}

const std::vector<std::string>& Dispatcher::commandNames() {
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
    const CommandInfo* info = find(command);
    if (!info) return {false, unknownCommandText(command)};
    const std::string name(command);
    try {
        const json args = parseArguments(name, argsJson);
        ordered_json value;
        if (name == "content_status") {
            value = asContentStatus(bodies_.contentStatus(config_), name);
        } else if (name == "sync_content") {
            const bool force = decodeBool(args, "force", name);
            value = asContentStatus(bodies_.syncContent(config_, force), name);
        } else if (name == "read_content_sura") {
            const auto sura = decodeU32(args, "sura", name);
            value = bodies_.readContentSura(config_, sura);
        } else if (name == "fetch_quranenc") {
            const auto key = decodeText(args, "key", name);
            const auto sura = decodeU32(args, "sura", name);
            value = bodies_.fetchQuranenc(config_, key, sura);
        } else if (name == "cache_verse_audio") {
            const auto reciter = decodeText(args, "reciter", name);
            const auto surah = decodeU16(args, "surah", name);
            const auto ayah = decodeU16(args, "ayah", name);
            const auto url = decodeText(args, "url", name);
            value = asAudioCache(bodies_.cacheVerseAudio(config_, reciter, surah, ayah, url), name);
        } else if (name == "cache_word_audio") {
            const auto surah = decodeU16(args, "surah", name);
            const auto ayah = decodeU16(args, "ayah", name);
            const auto word = decodeU16(args, "word", name);
            const auto url = decodeText(args, "url", name);
            value = asAudioCache(bodies_.cacheWordAudio(config_, surah, ayah, word, url), name);
        } else if (name == "list_cached_verses") {
            const auto reciter = decodeText(args, "reciter", name);
            value = asTextArray(bodies_.listCachedVerses(config_, reciter), name);
        } else if (name == "list_cached_words") {
            value = asTextArray(bodies_.listCachedWords(config_), name);
        } else if (name == "clear_offline_audio_cache") {
            const auto reciter = decodeText(args, "reciter", name);
            value = asCacheClear(bodies_.clearOfflineAudioCache(config_, reciter), name);
        } else if (name == "get_cursor_position") {
            // The window shell's own description, without a French prefix.
            if (!cursor_) throw std::runtime_error("no window shell to report the cursor position");
            const auto [x, y] = cursor_();
            value = cursorPositionRecord(x, y);
        }
        return {true, toJsonText(value)};
    } catch (const ArgumentError& e) {
        return {false, e.what()};
    } catch (const CommandError& e) {
        return {false, e.what()};
    } catch (const std::exception& e) {
        return {false, std::string(info->taskFailurePrefix) + e.what()};
    } catch (...) {
        return {false, std::string(info->taskFailurePrefix) + "erreur inconnue"};
    }
}

void Dispatcher::dispatch(const std::string& command, const std::string& argsJson, Answer answer) {
    if (styleOf(command) == RunStyle::Task) {
        // The whole message moves into the task; decoding happens there too.
        runner_([this, command, argsJson, answer = std::move(answer)] { answer(execute(command, argsJson)); });
        return;
    }
    answer(execute(command, argsJson));
}

std::future<CommandOutcome> Dispatcher::dispatch(const std::string& command, const std::string& argsJson) {
    auto done = std::make_shared<std::promise<CommandOutcome>>();
    std::future<CommandOutcome> answered = done->get_future();
    dispatch(command, argsJson, [done](CommandOutcome o) { done->set_value(std::move(o)); });
    return answered;
}

CommandOutcome Dispatcher::runNow(const std::string& command, const std::string& argsJson) {
    return execute(command, argsJson);
}

}  // namespace nurvela
