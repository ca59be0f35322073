#pragma once
// SHA-256 (FIPS 180-4) of a byte string, for the record mirror's history of
// texts it received.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nurvela::files {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);

// Lower-case hexadecimal of the digest (64 characters).
std::string sha256Hex(std::string_view bytes);

}  // namespace nurvela::files
