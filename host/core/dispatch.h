#pragma once
// The command surface: the ten command names, how each runs (inline on the
// calling thread, or as a task on the worker pool), argument decoding, result
// records and failure texts. Knows nothing of windows: the cursor position
// comes from a source the caller supplies, and so may the worker pool.
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config.h"
#include "taskGate.h"

namespace nurvela {

using ordered_json = nlohmann::ordered_json;

enum class RunStyle { Inline, Task };

// One answer: the JSON text of the value, or the failure text.
struct CommandOutcome {
    bool ok = false;
    std::string text;
};

// Position of the pointer in physical pixels of the virtual screen. Throws
// std::runtime_error with the window shell's description when it cannot tell.
using CursorSource = std::function<std::pair<double, double>()>;

// The command bodies, replaceable so the surface can be tested on its own.
struct CommandBodies {
    std::function<ordered_json(const Config&)> contentStatus;
    std::function<ordered_json(const Config&, bool)> syncContent;
    std::function<std::string(const Config&, std::uint32_t)> readContentSura;
    std::function<std::string(const Config&, const std::string&, std::uint32_t)> fetchQuranenc;
    // The last argument: drop the stored file and fetch it again.
    std::function<ordered_json(const Config&, const std::string&, std::uint16_t, std::uint16_t, const std::string&,
                               bool)>
        cacheVerseAudio;
    std::function<ordered_json(const Config&, std::uint16_t, std::uint16_t, std::uint16_t, const std::string&, bool)>
        cacheWordAudio;
    std::function<ordered_json(const Config&, const std::string&)> listCachedVerses;
    std::function<ordered_json(const Config&)> listCachedWords;
    std::function<ordered_json(const Config&, const std::string&)> clearOfflineAudioCache;
};

// The real bodies (services.h).
CommandBodies serviceBodies();

// Runs a task on a worker thread (the window shell's pool).
using TaskRunner = std::function<void(std::function<void()>)>;

class WorkerPool;

// What a command's row runs with.
struct CommandContext {
    const Config& config;
    const CommandBodies& bodies;
    const CursorSource& cursor;
};

// One command of the surface (the table is in dispatch.cpp).
struct CommandRow {
    std::string_view name;
    RunStyle style;
    std::string_view taskFailurePrefix;  // tasks only
    std::string_view gateKind;           // tasks only: those of one kind share a limit
    bool takesLane;                      // a later request of its lane supersedes the earlier one
    // Decodes the arguments (failures name the command) and calls the body.
    ordered_json (*run)(const CommandContext&, const nlohmann::json& args, const std::string& name);
    // The body's value as sent: records rebuilt with their members in order.
    ordered_json (*answer)(const ordered_json& value, std::string_view name);
};

class Dispatcher {
public:
    // runner: where task commands run; none = a pool owned by the dispatcher.
    Dispatcher(Config config, CursorSource cursor, CommandBodies bodies = serviceBodies(), TaskRunner runner = {});
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    static std::span<const CommandRow> commands();
    // Exact, case-sensitive match against the ten names; none for anything else.
    static std::optional<RunStyle> styleOf(std::string_view command);
    static const std::vector<std::string>& commandNames();
    static const std::vector<std::string>& taskCommandNames();
    static std::string unknownCommandText(std::string_view command);

    // Inline commands and unknown names answer before this returns, on the
    // calling thread; task commands start on the pool and answer there when
    // done. At most TaskGate::kDefaultPerKind tasks of one kind (audio,
    // translation, sync, clearing) run at once, the others wait without a
    // worker. An audio request with a `lane` supersedes the earlier one of its
    // lane: that one never starts, or its download stops, and it answers with
    // the task prefix and "requete remplacee".
    using Answer = std::function<void(CommandOutcome)>;
    void dispatch(const std::string& command, const std::string& argsJson, Answer answer);
    // The same, answered through a future.
    std::future<CommandOutcome> dispatch(const std::string& command, const std::string& argsJson);

    // Lane names longer than this are taken as no lane.
    static constexpr std::size_t kMaxLaneLength = 32;

    // Runs any command to completion on the calling thread, with the same
    // texts as dispatch (developer tool, tests).
    CommandOutcome runNow(const std::string& command, const std::string& argsJson);

    const Config& config() const { return config_; }

private:
    CommandOutcome execute(std::string_view command, const std::string& argsJson) const;

    Config config_;
    CursorSource cursor_;
    CommandBodies bodies_;
    std::unique_ptr<WorkerPool> ownPool_;  // before runner_, which may use it
    TaskRunner runner_;
    TaskGate gate_;
    // Shared with every task handed to the runner, which may outlive the dispatcher.
    struct Life {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
        bool closing = false;
    };
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

// Result records, members in the order the page expects.
ordered_json contentStatusRecord(bool ready, std::uint64_t syncedAt);
ordered_json cursorPositionRecord(double x, double y);
ordered_json audioCacheRecord(const std::string& path, bool cached, std::uint64_t sizeBytes);
ordered_json cacheClearRecord(std::uint64_t deletedFiles, std::uint64_t deletedBytes);

}  // namespace nurvela
