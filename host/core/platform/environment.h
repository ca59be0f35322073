#pragma once
// Environment variables and the per-user folders, as the system names them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nurvela::platform {

// The program's arguments as UTF-8 text. Windows: read from the wide command
// line, so no character is lost to the ANSI code page.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// A variable's value as UTF-8 text; none when unset or empty.
std::optional<std::string> environmentVariable(const char* name);

// The per-user roaming application data folder (Windows: the known folder
// RoamingAppData; POSIX: $XDG_DATA_HOME, else ~/.local/share).
std::filesystem::path roamingAppDataFolder();

// The per-user local application data folder (Windows: LocalAppData; POSIX:
// the same folder as the roaming one).
std::filesystem::path localAppDataFolder();

}  // namespace nurvela::platform
