// libFuzzer target: a translation-service answer as the host decodes and
// checks it. Input: a Content-Type value, a NUL byte, then the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "files/files.h"
#include "translation/answerCheck.h"
#include "translation/textDecode.h"

using namespace nurvela;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nul = input.find('\0');
    const std::string_view contentType = nul == std::string_view::npos ? std::string_view() : input.substr(0, nul);
    const std::string_view body = nul == std::string_view::npos ? input : input.substr(nul + 1);

    const std::string text = translation::decodeBody(body, contentType);
    // Whatever came in, what goes to the page and the cache is UTF-8.
    if (!files::isValidUtf8(text)) std::abort();
    if (files::toValidUtf8(text) != text) std::abort();
    const std::size_t start = translation::skipUnicodeWhiteSpace(text);
    if (start > text.size()) std::abort();
    // Valid UTF-8 passes through UTF-8 decoding unchanged.
    if (files::isValidUtf8(body) && body.substr(0, 3) != "\xEF\xBB\xBF" && contentType.empty() &&
        body.substr(0, 2) != "\xFE\xFF" && body.substr(0, 2) != "\xFF\xFE" && text != body)
        std::abort();

    // An answer that passes the shape check is one JSON object.
    for (auto form : {translation::AnswerForm::Surah, translation::AnswerForm::VersionList}) {
        if (!translation::isExpectedAnswer(text, form)) continue;
        const auto doc = nlohmann::json::parse(text, nullptr, false);
        if (!doc.is_object()) std::abort();
        if (form == translation::AnswerForm::Surah) {
            const auto& result = doc.at("result");
            if (!result.is_array() || result.empty()) std::abort();
            for (const auto& record : result)
                if (!record.is_object() || !record.contains("aya") ||
                    !(record["aya"].is_number_integer() || record["aya"].is_string()))
                    std::abort();
        }
    }
    return 0;
}
