/*
 * Turns the page's argument text into a JSON object and reads typed values out of it by name,
 * throwing ArgumentError for each rejection. parseArguments runs first and yields the object that
 * the decode functions read. Each decoder finds its key through member, checks the exact JSON type
 * and reports failures through fail, with describe naming what actually arrived. The two unsigned
 * decoders share one template that checks the value against the width of the target type.
 */
#include "argumentDecoding.h"

#include <limits>

namespace nurvela {
namespace {

using json = nlohmann::json;

// Always throws. The message names the argument, the command and the cause, so the page can tell
// which field of which command was refused.
[[noreturn]] void fail(std::string_view name, std::string_view command, const std::string& cause) {
    throw ArgumentError("Argument '" + std::string(name) + "' invalide pour la commande '" + std::string(command) +
                        "': " + cause);
}

// Short description of what was received, for the error text.
std::string describe(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "booleen " + v.dump();
        case json::value_t::string: return "texte " + v.dump();
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "entier " + v.dump();
        case json::value_t::number_float: return "nombre non entier " + v.dump();
        case json::value_t::array: return "tableau";
        case json::value_t::object: return "objet";
        default: return "valeur inattendue";
    }
}

// A missing key is an error, never a default value. args is expected to be the object that
// parseArguments returned.
const json& member(const json& args, std::string_view name, std::string_view command) {
    auto it = args.find(std::string(name));
    if (it == args.end()) fail(name, command, "cle requise absente");
    return *it;
}

template <typename T>
T decodeUnsigned(const json& args, std::string_view name, std::string_view command, const char* typeName) {
    const json& v = member(args, name, command);
    // nlohmann keeps integers written without fraction or exponent apart from
    // floats, and non-negative ones as unsigned: exactly what is accepted.
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        // For std::uint16_t, 65535 passes, while 65536 fails with the out-of-range message below.
        if (n <= std::numeric_limits<T>::max()) return static_cast<T>(n);
        fail(name, command, std::string(typeName) + " attendu, entier hors limites " + v.dump());
    }
    // Negative integers arrive as number_integer rather than unsigned, so they end here too. -1
    // reports "entier -1" and 3.0 reports "nombre non entier 3.0".
    fail(name, command, std::string(typeName) + " attendu, recu " + describe(v));
}

}  // namespace

json parseArguments(std::string_view command, std::string_view argsJson) {
    // Text made only of spaces, tabs, CR and LF means no arguments. Each later decode then fails
    // with "cle requise absente" rather than a parse error.
    if (argsJson.find_first_not_of(" \t\r\n") == std::string_view::npos) return json::object();
    json parsed;
    try {
        parsed = json::parse(argsJson);
    } catch (const json::exception& e) {
        throw ArgumentError("Arguments illisibles pour la commande '" + std::string(command) + "': " + e.what());
    }
    // The literal null is treated like empty text.
    if (parsed.is_null()) return json::object();
    if (!parsed.is_object())
        throw ArgumentError("Arguments invalides pour la commande '" + std::string(command) +
                            "': objet attendu, recu " + describe(parsed));
    return parsed;
}

std::uint16_t decodeU16(const json& args, std::string_view name, std::string_view command) {
    return decodeUnsigned<std::uint16_t>(args, name, command, "entier non signe 16 bits");
}

std::uint32_t decodeU32(const json& args, std::string_view name, std::string_view command) {
    return decodeUnsigned<std::uint32_t>(args, name, command, "entier non signe 32 bits");
}

bool decodeBool(const json& args, std::string_view name, std::string_view command) {
    const json& v = member(args, name, command);
    if (!v.is_boolean()) fail(name, command, "booleen attendu, recu " + describe(v));
    return v.get<bool>();
}

std::string decodeText(const json& args, std::string_view name, std::string_view command) {
    const json& v = member(args, name, command);
    if (!v.is_string()) fail(name, command, "texte attendu, recu " + describe(v));
    return v.get<std::string>();
}

}  // namespace nurvela
