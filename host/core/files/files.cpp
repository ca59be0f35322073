/*
 * Wraps C stdio and the platform layer into whole-file reads and writes that return a Fault ending
 * in the path, with disk-full errors mapped to kDiskFullCause. writeFile and replaceFile share
 * writeOpened, which always closes the stream and keeps the first error. replaceFile writes a
 * uniquely named temporary beside the target, swaps it in, then flushes the folder. Both UTF-8
 * functions rely on sequenceLength, which accepts only well-formed sequences.
 */
#include "files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../platform/durableFiles.h"
#include "../platform/pathText.h"

namespace nurvela::files {
namespace fs = std::filesystem;

namespace {

// Shared by all threads. The atomic increment gives each uniqueTempPath call its own number within
// this process.
std::atomic<std::uint64_t> gTempCounter{0};

using platform::openFile;

bool diskFull(int err) {
#ifdef EDQUOT
    if (err == EDQUOT) return true;
#endif
    return err == ENOSPC;
}

std::string errnoText(int err, const fs::path& p) {
    return std::string(diskFull(err) ? kDiskFullCause : std::strerror(err)) + " [" + pathText(p) + "]";
}

// Length of the well-formed UTF-8 sequence at s[i], 0 when ill-formed.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    // The second-byte limits exclude overlong forms (A0-BF after E0), surrogates (80-9F after ED)
    // and values above U+10FFFF (90-BF after F0, 80-8F after F4). C0, C1, F5-FF and a stray
    // continuation byte all return 0.
    if (c >= 0xC2 && c <= 0xDF) need = 1;
    else if (c == 0xE0) need = 2, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) need = 2;
    else if (c == 0xED) need = 2, hi = 0x9F;
    else if (c >= 0xEE && c <= 0xEF) need = 2;
    else if (c == 0xF0) need = 3, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) need = 3;
    else if (c == 0xF4) need = 3, hi = 0x8F;
    else return 0;
    for (std::size_t k = 1; k <= need; ++k) {
        // A sequence cut off by the end of the text counts as ill-formed, so "\xE2\x82" at the
        // very end returns 0.
        if (i + k >= s.size()) return 0;
        const unsigned char x = b(i + k);
        const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (x < l || x > h) return 0;
    }
    return need + 1;
}

// Writes into a file just opened (null: the open failed) and closes it.
Fault writeOpened(std::FILE* f, const fs::path& path, std::string_view bytes, bool sync) {
    if (!f) return errnoText(errno, path);
    // An empty write skips fwrite. Each later step runs only while nothing has failed, so err
    // keeps the first errno.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = ok ? 0 : errno;
    if (ok && std::fflush(f) != 0) ok = false, err = errno;
    Fault flushError;
    if (ok && sync) flushError = platform::flushToDisk(f);
    // fclose always runs to release the stream, but its own error is reported only when nothing
    // earlier failed.
    if (std::fclose(f) != 0 && ok && !flushError) ok = false, err = errno;
    if (flushError) return *flushError + " [" + pathText(path) + "]";
    // A failure that left errno at 0 is reported as EIO.
    if (!ok) return errnoText(err ? err : EIO, path);
    return std::nullopt;
}

}  // namespace

Fault writeFile(const fs::path& path, std::string_view bytes, bool sync) {
    return writeOpened(openFile(path, "wb"), path, bytes, sync);
}

Fault readFile(const fs::path& path, std::string& out) {
    std::FILE* f = openFile(path, "rb");
    if (!f) return errnoText(errno, path);
    out.clear();
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    // errno is read before fclose, which may change it.
    const int err = errno;
    std::fclose(f);
    if (failed) return errnoText(err, path);
    return std::nullopt;
}

Fault readRegularFile(const fs::path& path, std::uint64_t maxBytes, std::string& out) {
    const platform::BoundedRead r = platform::readRegularFile(path, maxBytes, out);
    switch (r.outcome) {
        case platform::BoundedRead::Outcome::Read: return std::nullopt;
        case platform::BoundedRead::Outcome::NotRegular: return "pas un fichier ordinaire [" + pathText(path) + "]";
        case platform::BoundedRead::Outcome::TooLarge:
            return "plus de " + std::to_string(maxBytes) + " octets [" + pathText(path) + "]";
        case platform::BoundedRead::Outcome::Failed: break;
    }
    return errnoText(r.error ? r.error : EIO, path);
}

long processId() { return platform::processId(); }

bool processRunning(long pid) { return platform::processRunning(pid); }

fs::path uniqueTempPath(const fs::path& path) {
    const std::uint64_t n = gTempCounter.fetch_add(1);
    // Appended piece by piece: GCC 12 at -O3 takes "." + std::string for an
    // overlapping copy (a false -Wrestrict, GCC bug 105329).
    std::string suffix(".");
    suffix += std::to_string(platform::processId());
    suffix += '-';
    suffix += std::to_string(n);
    suffix += ".tmp";
    fs::path tmp = path;
    tmp += suffix;
    return tmp;
}

Fault replaceFile(const fs::path& path, std::string_view bytes, Access access) {
    const fs::path tmp = uniqueTempPath(path);
    // uniqueTempPath appends to the full name, so the temporary lies in the target's own folder,
    // for example "state.json.4021-3.tmp" beside "state.json".
    std::FILE* f = access == Access::OwnerOnly ? platform::openPrivateFile(tmp) : openFile(tmp, "wb");
    Fault fault = writeOpened(f, tmp, bytes, true);
    if (!fault) fault = platform::replaceWith(tmp, path);
    // Any failure, in the write or in the swap, removes the temporary. A removal error is ignored
    // so that the original cause is the one returned.
    if (fault) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return fault;
    }
    // Reached only after a successful swap. The folder flush does not change the returned value.
    platform::flushFolder(path.parent_path());
    return std::nullopt;
}

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string toValidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceLength(s, i);
        if (n) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        // One replacement per maximal ill-formed prefix: skip the lead byte and
        // the continuation bytes that still fit it.
        out += "\xEF\xBF\xBD";
        // The lead byte decides how many continuation bytes may belong to it, using the same
        // first-byte limits as sequenceLength.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t skip = 1;
        std::size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) need = 1;
        else if (c == 0xE0) need = 2, lo = 0xA0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) need = 2;
        else if (c == 0xED) need = 2, hi = 0x9F;
        else if (c == 0xF0) need = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) need = 3;
        else if (c == 0xF4) need = 3, hi = 0x8F;
        // Skipping stops at the first byte that cannot continue, and that byte is then checked on
        // its own. "\xE2\x82A" gives one U+FFFD then "A". "\xE0\x80" gives two, since 80 is
        // outside A0-BF after E0.
        for (std::size_t k = 1; k <= need && i + k < s.size(); ++k) {
            const unsigned char x = static_cast<unsigned char>(s[i + k]);
            if (x < (k == 1 ? lo : 0x80) || x > (k == 1 ? hi : 0xBF)) break;
            skip = k + 1;
        }
        i += skip;
    }
    return out;
}

std::string pathText(const fs::path& p) { return pathToUtf8(p); }

std::string describe(const std::error_code& ec, const fs::path& p) {
    bool full = ec == std::errc::no_space_on_device;
#ifndef _WIN32
    // On POSIX the raw errno is also tested, so EDQUOT from a full quota maps to the disk-full
    // cause as well.
    full = full || (ec.category() == std::system_category() && diskFull(ec.value()));
#endif
    return (full ? std::string(kDiskFullCause) : ec.message()) + " [" + pathText(p) + "]";
}

}  // namespace nurvela::files
