#pragma once
// Setting and clearing environment variables from tests, UTF-8 values
// included, the same way on Windows and POSIX.
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include "platform/pathText.h"
#endif

namespace nurvela::testenv {

inline void set(const std::string& name, const std::string& utf8Value) {
#ifdef _WIN32
    _wputenv_s(utf8ToWide(name).c_str(), utf8ToWide(utf8Value).c_str());
#else
    ::setenv(name.c_str(), utf8Value.c_str(), 1);
#endif
}

inline void unset(const std::string& name) {
#ifdef _WIN32
    _wputenv_s(utf8ToWide(name).c_str(), L"");
#else
    ::unsetenv(name.c_str());
#endif
}

}  // namespace nurvela::testenv
