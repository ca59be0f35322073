#pragma once
// Removes temporary files that an interrupted run of this program left in the
// folders it owns. Only names the program itself makes for temporary files
// are touched, and only when their writer is gone: the process named in the
// file's name no longer runs, or, for names without one, the file is old
// enough that no writer can still be working on it (another instance or a
// running nurvela-cmd may be).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace nurvela::files {

inline constexpr std::chrono::minutes kStrayTemporaryAge{5};

struct SweepResult {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

// A name this program gives to a temporary file:
//   "<name>.<pid>-<n>.tmp"  (uniqueTempPath: content store, translation cache,
//                            host copies; offline audio downloads)
//   "<name>.mp3.<n>.tmp"    (offline audio downloads of earlier versions)
//   "<name>.json.XXXXXX"    (QSaveFile's fallback name, application data folder only)
bool isTemporaryName(std::string_view name, bool dataFolderTopLevel);

// The writer's process number in a temporary name, 0 when it has none.
long writerOf(std::string_view name);

// Sweeps the application data folder itself (not its other sub-folders) and,
// with all their sub-folders, "content", "offline-audio" and "quranenc".
// Symbolic links are neither followed nor removed. Failures are skipped: the
// sweep never stops the program.
SweepResult sweepStrayTemporaryFiles(const std::filesystem::path& dataDir,
                                     std::chrono::seconds minAge = kStrayTemporaryAge);

}  // namespace nurvela::files
