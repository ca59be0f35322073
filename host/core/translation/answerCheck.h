#pragma once
// Whether a translation-service answer has the shape the page reads, checked
// before it may replace the last good copy on disk.
#include <string_view>

namespace nurvela::translation {

enum class AnswerForm {
    Surah,        // {"result": [ {"aya": number or text, ...}, ... ]}, at least one record
    VersionList,  // an object with at least one member that is an array
};

// `text` must be one complete JSON document (UTF-8) of the given form.
// Nesting deeper than kMaxAnswerDepth is refused without building anything.
bool isExpectedAnswer(std::string_view text, AnswerForm form);

inline constexpr int kMaxAnswerDepth = 32;

}  // namespace nurvela::translation
