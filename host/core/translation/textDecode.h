#pragma once
// Turns an answer body into UTF-8 text: the byte-order mark first, then the
// charset the answer declares, UTF-8 otherwise; undecodable bytes become U+FFFD.
#include <string>
#include <string_view>

namespace nurvela::translation {

std::string decodeBody(std::string_view body, std::string_view contentType);

// Skips leading Unicode white space (the White_Space property) of UTF-8 text
// and returns the offset of the first other character.
std::size_t skipUnicodeWhiteSpace(std::string_view text);

}  // namespace nurvela::translation
