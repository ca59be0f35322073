// fetch_quranenc: a translation or tafsir of one surah, or the list of
// versions, from the QuranEnc API, with the last good answer kept on disk.
#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "../files/files.h"
#include "../net/http.h"
#include "../services.h"
#include "answerCheck.h"
#include "textDecode.h"

namespace nurvela::services {
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 4> kAllowedKeys = {"english_saheeh", "french_montada", "french_mokhtasar",
                                                          "english_mokhtasar"};

// The network path: the checked text, or the error of the first step that failed.
std::string fetchChecked(const Config& cfg, const std::string& path, translation::AnswerForm form) {
    net::Response response;
    try {
        response = net::get("https://" + cfg.quranencHost + path, net::kTranslationLimits, cfg.caFile);
    } catch (const net::FetchError& e) {
        switch (e.kind) {
            case net::FailureKind::Client: throw CommandError(std::string("Client QuranEnc indisponible: ") + e.what());
            case net::FailureKind::Transport: throw CommandError(std::string("QuranEnc injoignable: ") + e.what());
            case net::FailureKind::Status: throw CommandError(std::string("QuranEnc indisponible: ") + e.what());
            case net::FailureKind::DeclaredTooLarge: throw CommandError("Reponse QuranEnc trop volumineuse.");
            // Too long without a declared length fails the answer check.
            case net::FailureKind::TooLarge: throw CommandError("Reponse QuranEnc invalide.");
            case net::FailureKind::Read: throw CommandError(std::string("Reponse QuranEnc illisible: ") + e.what());
            case net::FailureKind::Cancelled: throw TaskCancelled();
        }
        throw;
    }
    std::string text = translation::decodeBody(response.body, response.contentType);
    const std::size_t start = translation::skipUnicodeWhiteSpace(text);
    if (text.size() > net::kTranslationLimits.maxBody || start >= text.size() || text[start] != '{')
        throw CommandError("Reponse QuranEnc invalide.");
    // A body that only starts like an object must not replace a good copy.
    if (!translation::isExpectedAnswer(text, form)) throw CommandError("Reponse QuranEnc invalide.");
    return text;
}

}  // namespace

std::string fetchQuranenc(const Config& cfg, const std::string& key, std::uint32_t sura) {
    if (sura >= 115) throw CommandError("Sourate invalide.");
    std::string path, cacheName;
    if (sura == 0) {
        path = "/api/v1/translations/list";
        cacheName = "list.json";
    } else {
        if (std::find(kAllowedKeys.begin(), kAllowedKeys.end(), key) == kAllowedKeys.end())
            throw CommandError("Traduction non autorisee.");
        path = "/api/v1/translation/sura/" + key + "/" + std::to_string(sura);
        cacheName = key + "_" + std::to_string(sura) + ".json";
    }
    if (cfg.dataDir.empty()) throw CommandError("Dossier de donnees introuvable: no application data folder");
    const fs::path folder = cfg.dataDir / "quranenc";
    const fs::path cacheFile = folder / cacheName;

    try {
        std::string text = fetchChecked(cfg, path, sura == 0 ? translation::AnswerForm::VersionList
                                                             : translation::AnswerForm::Surah);
        // Refreshing the copy is best effort; through a temporary file so a
        // crash never leaves a torn copy that would be served unchecked.
        std::error_code ec;
        fs::create_directories(folder, ec);
        (void)files::replaceFile(cacheFile, text);
        return text;
    } catch (const CommandError&) {
        std::string cached;
        if (!files::readFile(cacheFile, cached) && files::isValidUtf8(cached)) return cached;
        throw;
    }
}

}  // namespace nurvela::services
