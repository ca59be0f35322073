#pragma once
// Replacing a file by another in one step, pushing data to the disk, bounded
// reads that never wait on what is not a file, and whether a writer lives.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "../fault.h"

namespace nurvela::platform {

// Flushes an open file's data to the disk (Windows: FlushFileBuffers; POSIX:
// fsync).
Fault flushToDisk(std::FILE* f);

// Opens a file through the platform's wide or narrow call. Windows: readers
// share delete access, so a replacement may go over a file being read.
std::FILE* openFile(const std::filesystem::path& p, const char* mode);

// Creates or truncates a file for writing that only its owner may read
// (POSIX: mode 0600; Windows: the folder's own access rules, the per-user
// data folder's).
std::FILE* openPrivateFile(const std::filesystem::path& p);

// Puts `source` in the place of `target` in one step, replacing it when it
// exists, also while other handles read it. POSIX: rename. Windows: a rename
// with POSIX semantics where the system offers it, else MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, retried for a short
// while when another program holds the target without sharing deletion.
// On failure `source` is left in place.
Fault replaceWith(const std::filesystem::path& source, const std::filesystem::path& target);

// Makes a folder's entries (new names, renames) durable. POSIX: fsync of the
// folder; Windows has no such call and needs none after a write-through move.
void flushFolder(const std::filesystem::path& folder);

// Whether a folder entry is a link or another reparse point (Windows
// junctions included), which the sweeps neither follow nor remove.
bool isLinkOrReparsePoint(const std::filesystem::path& p);

// This process's id.
long processId();

// Whether a process with this id runs (any user's). Errs towards "yes" when
// the system will not tell (Windows: access denied; POSIX: EPERM).
bool processRunning(long pid);

struct BoundedRead {
    enum class Outcome { Read, NotRegular, TooLarge, Failed };
    Outcome outcome = Outcome::Failed;
    int error = 0;  // errno of the failed call
};

// Reads a regular file of at most `maxBytes` bytes into `out` (emptied on any
// failure). Anything else (a FIFO, a device, a folder) is refused without
// waiting on it (POSIX: opened non-blocking, so a FIFO with no writer answers
// at once), and so is a longer file, whatever size it claims.
BoundedRead readRegularFile(const std::filesystem::path& p, std::uint64_t maxBytes, std::string& out);

}  // namespace nurvela::platform
