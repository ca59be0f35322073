#include "trust.h"

#include <map>
#include <memory>
#include <mutex>

#include "../files/files.h"
#include "../platform/pathText.h"
#include "http.h"

namespace nurvela::net {
namespace {

// The extra bundle, and what it is added to, for one CA file name.
struct Trust {
    std::string blob;  // PEM text handed to libcurl
};

// Where libcurl has no certificate folder of its own (OpenSSL reads one
// lazily, by subject hash) the system bundle file goes into the blob too,
// since a blob replaces libcurl's bundle file.
std::string systemBundleUnlessFolder() {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> probe(curl_easy_init(), &curl_easy_cleanup);
    if (!probe) return {};
    const char* bundle = nullptr;
    const char* folder = nullptr;
    curl_easy_getinfo(probe.get(), CURLINFO_CAINFO, &bundle);
    curl_easy_getinfo(probe.get(), CURLINFO_CAPATH, &folder);
    if ((folder && *folder) || !bundle || !*bundle) return {};
    std::string text;
    if (files::readFile(pathFromUtf8(bundle), text)) return {};
    return text + "\n";
}

// The bundle files are read with no lock held: whatever a file does (a
// FIFO, a slow disk), requests for other trust stores go on.
const Trust& trustFor(const std::string& caFile) {
    static std::mutex mutex;
    static std::map<std::string, Trust> trusts;
    {
        std::lock_guard lock(mutex);
        if (auto it = trusts.find(caFile); it != trusts.end()) return it->second;
    }
    Trust t;
    t.blob = systemBundleUnlessFolder() + readCaBundle(caFile);
    std::lock_guard lock(mutex);
    // Another request may have read it meanwhile: the first one stays.
    return trusts.try_emplace(caFile, std::move(t)).first->second;
}

}  // namespace

std::string readCaBundle(const std::string& path) {
    std::string text;
    // Only a regular file of bounded size: a FIFO or a device would never
    // answer, or answer without end.
    if (auto fault = files::readRegularFile(pathFromUtf8(path), kMaxCaFileBytes, text))
        throw FetchError(FailureKind::Client, "cannot read CA file: " + *fault);
    if (text.find("-----BEGIN CERTIFICATE-----") == std::string::npos)
        throw FetchError(FailureKind::Client, "no certificate in CA file " + path);
    return text;
}

void applyTrust(CURL* h, const std::string& caFile) {
#ifdef _WIN32
    // Windows' own certificate store: Schannel uses it anyway; an OpenSSL
    // libcurl has no bundle file there and needs to be told.
    curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    if (caFile.empty()) return;
    // The blob stays alive for the process, so libcurl need not copy it.
    const Trust& t = trustFor(caFile);
    curl_blob blob{const_cast<char*>(t.blob.data()), t.blob.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
}

}  // namespace nurvela::net
