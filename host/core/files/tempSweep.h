#pragma once
// Removes temporary files that an interrupted run of this program left in the
// folders it owns. Only names the program itself makes for temporary files
// are touched, and only when they are old enough that no writer can still be
// working on them (another instance or a running nurvela-cmd may be).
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
//   "<name>.<pid>-<n>.tmp"  (uniqueTempPath: content store, translation cache, host copies)
//   "<name>.mp3.<n>.tmp"    (offline audio downloads)
//   "<name>.json.XXXXXX"    (QSaveFile's fallback name, application data folder only)
bool isTemporaryName(std::string_view name, bool dataFolderTopLevel);

// Sweeps the application data folder itself (not its other sub-folders) and,
// with all their sub-folders, "content", "offline-audio" and "quranenc".
// Symbolic links are neither followed nor removed. Failures are skipped: the
// sweep never stops the program.
SweepResult sweepStrayTemporaryFiles(const std::filesystem::path& dataDir,
                                     std::chrono::seconds minAge = kStrayTemporaryAge);

}  // namespace nurvela::files
