#include "files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace nurvela::files {
namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> gTempCounter{0};

long processId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

std::FILE* openFile(const fs::path& p, const char* mode) {
#ifdef _WIN32
    std::wstring m(mode, mode + std::strlen(mode));
    return _wfopen(p.c_str(), m.c_str());
#else
    return std::fopen(p.c_str(), mode);
#endif
}


std::string errnoText(int err, const fs::path& p) { return std::string(std::strerror(err)) + " [" + pathText(p) + "]"; }

// Length of the well-formed UTF-8 sequence at s[i], 0 when ill-formed.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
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
        if (i + k >= s.size()) return 0;
        const unsigned char x = b(i + k);
        const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (x < l || x > h) return 0;
    }
    return need + 1;
}

}  // namespace

std::optional<std::string> writeFile(const fs::path& path, std::string_view bytes, bool sync) {
    std::FILE* f = openFile(path, "wb");
    if (!f) return errnoText(errno, path);
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = ok ? 0 : errno;
    if (ok && std::fflush(f) != 0) ok = false, err = errno;
#ifdef _WIN32
    if (ok && sync && _commit(_fileno(f)) != 0) ok = false, err = errno;
#else
    if (ok && sync && fsync(fileno(f)) != 0) ok = false, err = errno;
#endif
    if (std::fclose(f) != 0 && ok) ok = false, err = errno;
    if (!ok) return errnoText(err ? err : EIO, path);
    return std::nullopt;
}

bool readFile(const fs::path& path, std::string& out, std::string* error) {
    std::FILE* f = openFile(path, "rb");
    if (!f) {
        if (error) *error = errnoText(errno, path);
        return false;
    }
    out.clear();
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) {
        if (error) *error = errnoText(err, path);
        return false;
    }
    return true;
}

fs::path uniqueTempPath(const fs::path& path) {
    const std::uint64_t n = gTempCounter.fetch_add(1);
    fs::path tmp = path;
    tmp += "." + std::to_string(processId()) + "-" + std::to_string(n) + ".tmp";
    return tmp;
}

std::optional<std::string> replaceFile(const fs::path& path, std::string_view bytes, bool sync) {
    const fs::path tmp = uniqueTempPath(path);
    if (auto err = writeFile(tmp, bytes, sync)) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return err;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return describe(ec, path);
    }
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
        for (std::size_t k = 1; k <= need && i + k < s.size(); ++k) {
            const unsigned char x = static_cast<unsigned char>(s[i + k]);
            if (x < (k == 1 ? lo : 0x80) || x > (k == 1 ? hi : 0xBF)) break;
            skip = k + 1;
        }
        i += skip;
    }
    return out;
}

std::string pathText(const fs::path& p) {
#ifdef _WIN32
    // Unpaired surrogates cannot become UTF-8: convert lossily.
    std::string out;
    const std::wstring& w = p.native();
    for (std::size_t i = 0; i < w.size(); ++i) {
        char32_t cp = w[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) out += static_cast<char>(0xC0 | (cp >> 6)), out += static_cast<char>(0x80 | (cp & 0x3F));
        else if (cp < 0x10000)
            out += static_cast<char>(0xE0 | (cp >> 12)), out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                out += static_cast<char>(0x80 | (cp & 0x3F));
        else
            out += static_cast<char>(0xF0 | (cp >> 18)), out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
#else
    return toValidUtf8(p.native());
#endif
}

std::string describe(const std::error_code& ec, const fs::path& p) {
    return ec.message() + " [" + pathText(p) + "]";
}

}  // namespace nurvela::files
