#pragma once
// The program's own log file in the data folder: configuration problems and
// start-up failures, which a Windows program without a console would
// otherwise lose with its standard error. Small and bounded: each run starts
// a new file, the previous run's is kept beside it as "nurvela.log.1".
#include <cstdint>
#include <filesystem>
#include <string>

namespace nurvela::program_log {

inline constexpr const char* kFileName = "nurvela.log";
inline constexpr const char* kPreviousFileName = "nurvela.log.1";
inline constexpr std::uintmax_t kMaxBytes = 256 * 1024;
// Lines written before the log has a file are held until it has one.
inline constexpr std::size_t kMaxHeldLines = 64;

// This run's log: the previous one becomes nurvela.log.1 (replacing the one
// before it), then the held lines are written. Only the folder's owner
// (the single instance) starts the log. False when the file cannot be made.
bool start(const std::filesystem::path& folder);

// Writes to the folder's current log without starting a new one (a start
// that ends because another instance owns the folder).
bool attach(const std::filesystem::path& folder);

// Appends one line with its UTC time. Lines past the size limit are dropped,
// after one line that says so. Safe from any thread.
void write(const std::string& line);

// Forgets the file and the held lines (tests).
void reset();

}  // namespace nurvela::program_log
