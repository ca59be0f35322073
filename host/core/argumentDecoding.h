#pragma once
// Reads one named argument of a command from the page's argument object, with
// the exact typing the commands need: unsigned integers only as JSON integers
// (no fraction, exponent, sign, text or null), booleans only as true/false,
// texts only as strings. Failures name the argument and the command.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nurvela {

// The bridge's own error: the command body never runs.
struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the argument text sent by the page. Empty text and null count as no
// arguments; anything but an object is an error for that command.
nlohmann::json parseArguments(std::string_view command, std::string_view argsJson);

std::uint16_t decodeU16(const nlohmann::json& args, std::string_view name, std::string_view command);
std::uint32_t decodeU32(const nlohmann::json& args, std::string_view name, std::string_view command);
bool decodeBool(const nlohmann::json& args, std::string_view name, std::string_view command);
std::string decodeText(const nlohmann::json& args, std::string_view name, std::string_view command);

}  // namespace nurvela
