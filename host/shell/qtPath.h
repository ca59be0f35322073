#pragma once
// Paths to QString and back: UTF-16 on both sides on Windows, UTF-8 text
// (the core's pathToUtf8) on POSIX; never through the narrow code page.
#include <QString>
#include <filesystem>

#include "platform/pathText.h"

namespace nurvela {

inline QString toQString(const std::filesystem::path& p) {
#ifdef _WIN32
    return QString::fromStdWString(p.native());
#else
    return QString::fromStdString(pathToUtf8(p));
#endif
}

inline std::filesystem::path pathFromQString(const QString& s) {
#ifdef _WIN32
    return std::filesystem::path(s.toStdWString());
#else
    return pathFromUtf8(s.toStdString());
#endif
}

}  // namespace nurvela
