/*
 * Converts answer bodies to UTF-8: decodeBody checks for a byte-order mark first, then the
 * Content-Type charset label through charsetParam and charsetOf, and hands the bytes to a
 * Windows-1252 or UTF-16 converter or to files::toValidUtf8. Both converters emit code points
 * through appendUtf8. skipUnicodeWhiteSpace then finds where the decoded text really starts, so a
 * caller can test its first character.
 */
#include "textDecode.h"

#include <algorithm>
#include <cctype>

#include "../files/files.h"
#include "../utf8.h"

namespace nurvela::translation {
namespace {

enum class Charset { Utf8, Windows1252, Utf16Le, Utf16Be };

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The charset parameter of a Content-Type value, lower-cased, unquoted.
std::string charsetParam(std::string_view contentType) {
    const std::string ct = lower(contentType);
    std::size_t pos = 0;
    // Example: "Text/JSON; Charset=\"UTF-8\"" is lower-cased, the parameter after the first ';'
    // matches, and the quotes are stripped, giving utf-8; other parameters are skipped.
    while ((pos = ct.find(';', pos)) != std::string::npos) {
        ++pos;
        std::size_t start = ct.find_first_not_of(" \t", pos);
        if (start == std::string::npos) break;
        if (ct.compare(start, 8, "charset=") != 0) continue;
        std::string value = ct.substr(start + 8);
        const auto end = value.find(';');
        if (end != std::string::npos) value.resize(end);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return "";
}

// Labels outside this short list fall back to UTF-8.
Charset charsetOf(const std::string& label) {
    static const char* const kLatin[] = {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",  "l1",      "us-ascii",
                                         "ascii",      "windows-1252", "cp1252", "x-cp1252", "cp819", "ibm819"};
    for (const char* l : kLatin)
        if (label == l) return Charset::Windows1252;
    // A bare utf-16 label without a byte-order mark is read as little-endian.
    if (label == "utf-16le" || label == "utf-16") return Charset::Utf16Le;
    if (label == "utf-16be") return Charset::Utf16Be;
    return Charset::Utf8;
}

std::string fromWindows1252(std::string_view in) {
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(in.size());
    for (char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes 0x80 to 0x9F are looked up in kHigh; every other byte is the same code point, as
        // in Latin-1.
        appendUtf8(out, c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
    }
    return out;
}

std::string fromUtf16(std::string_view in, bool bigEndian) {
    std::string out;
    out.reserve(in.size());
    const auto unit = [&](std::size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
        return bigEndian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
    };
    std::size_t i = 0;
    for (; i + 1 < in.size(); i += 2) {
        const char16_t u = unit(i);
        // A high surrogate pairs only with a following low one, and only when both bytes of that
        // unit are present.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < in.size()) {
            const char16_t v = unit(i + 2);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                // Example: 0xD83D then 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (v - 0xDC00));
                i += 2;
                continue;
            }
        }
        // Unpaired surrogates become U+FFFD.
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    if (i < in.size()) appendUtf8(out, 0xFFFD);  // a lone trailing byte
    return out;
}

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string decodeBody(std::string_view body, std::string_view contentType) {
    // A byte-order mark wins over any declared charset and is removed from the text.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") return files::toValidUtf8(body.substr(3));
    if (body.substr(0, 2) == "\xFE\xFF") return fromUtf16(body.substr(2), true);
    if (body.substr(0, 2) == "\xFF\xFE") return fromUtf16(body.substr(2), false);
    switch (charsetOf(charsetParam(contentType))) {
        case Charset::Windows1252: return fromWindows1252(body);
        case Charset::Utf16Le: return fromUtf16(body, false);
        case Charset::Utf16Be: return fromUtf16(body, true);
        case Charset::Utf8: break;
    }
    return files::toValidUtf8(body);
}

std::size_t skipUnicodeWhiteSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        std::size_t n;
        // Continuation bytes are taken without checking their top bits; a lead byte whose sequence
        // runs past the end stops the scan.
        if (c < 0x80) cp = c, n = 1;
        else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) cp = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F), n = 2;
        else if ((c & 0xF0) == 0xE0 && i + 2 < text.size())
            cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F), n = 3;
        else break;  // four-byte characters are never white space
        // Example: a body starting with C2 A0 then '{' yields 0xA0, white space, so the offset
        // returned is 2.
        if (!isWhiteSpace(cp)) break;
        i += n;
    }
    return i;
}

}  // namespace nurvela::translation
