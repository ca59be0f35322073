// libFuzzer target: the page's argument text as the command surface decodes
// it. Input: a command name, a NUL byte, then the argument text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "argumentDecoding.h"

using namespace nurvela;

namespace {

// The decoded value must be what the JSON member holds, and only an
// ArgumentError may report a refusal.
template <typename T, typename Decode>
void decodeOne(const nlohmann::json& args, std::string_view name, std::string_view command, Decode decode) {
    try {
        const T v = decode(args, name, command);
        const auto& m = args.at(std::string(name));
        if constexpr (std::is_same_v<T, std::string>) {
            if (!m.is_string() || m.get<std::string>() != v) std::abort();
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!m.is_boolean() || m.get<bool>() != v) std::abort();
        } else {
            if (!m.is_number_unsigned() || m.get<std::uint64_t>() != v) std::abort();
        }
    } catch (const ArgumentError& e) {
        // The text names the argument and the command.
        const std::string text = e.what();
        if (text.find("'" + std::string(name) + "'") == std::string::npos) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nul = input.find('\0');
    const std::string_view command = nul == std::string_view::npos ? std::string_view("fuzz") : input.substr(0, nul);
    const std::string_view argsText = nul == std::string_view::npos ? input : input.substr(nul + 1);

    nlohmann::json args;
    try {
        args = parseArguments(command, argsText);
    } catch (const ArgumentError& e) {
        if (std::string(e.what()).find(std::string(command)) == std::string::npos) std::abort();
        return 0;
    }
    if (!args.is_object()) std::abort();
    for (const char* name : {"sura", "surah", "ayah", "word"}) {
        decodeOne<std::uint16_t>(args, name, command, decodeU16);
        decodeOne<std::uint32_t>(args, name, command, decodeU32);
    }
    decodeOne<bool>(args, "force", command, decodeBool);
    for (const char* name : {"key", "reciter", "url"}) decodeOne<std::string>(args, name, command, decodeText);
    return 0;
}
