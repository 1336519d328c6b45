/*
 * Converts between Windows-1252 bytes and the program's UTF-8 text, splits UTF-8 into code points
 * and joins them back, and offers ASCII-only case helpers. Both code-page directions share the
 * 32-entry table for 0x80..0x9F and the UTF-8 encoder. Bytes and code points below 0x80 pass
 * through unchanged in every conversion.
 */
#include "platform/codepage.h"

#include <cstdint>

namespace platform {

namespace {
// 0x80..0x9F of Windows-1252; 0 marks the five undefined positions.
const char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes c in one to four bytes chosen by its range; for example, U+00E9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
// One character starting at s[i]: its code point, and its length in `len`.
char32_t decodeUtf8(std::string_view s, size_t i, size_t& len) {
    constexpr char32_t kReplacement = 0xFFFD;
    unsigned char c = static_cast<unsigned char>(s[i]);
    len = 1;
    if (c < 0x80) return c;
    // The lead byte's high bits give the sequence length: 110 means two bytes, 1110 three and
    // 11110 four. A stray continuation byte or any other pattern gives zero.
    size_t need = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // On a bad or truncated sequence len stays 1, so the caller resumes at the next byte and each
    // bad byte yields its own U+FFFD.
    if (need == 0 || i + need > s.size()) return kReplacement;
    // 0x7F >> need keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three and 0x07
    // for four.
    char32_t cp = c & (0x7F >> need);
    for (size_t k = 1; k < need; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (d & 0x3F);
    }
    len = need;
    return cp;
}
}  // namespace

std::u32string utf8Characters(std::string_view text) {
    std::u32string out;
    for (size_t i = 0, len = 0; i < text.size(); i += len) out += decodeUtf8(text, i, len);
    return out;
}

std::string utf8Text(std::u32string_view characters) {
    std::string out;
    for (char32_t c : characters) appendUtf8(out, c);
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Bytes 0x80..0x9F take the table's code point, and the five undefined ones keep their byte
    // value as the code point. Bytes from 0xA0 up are the same code point, so 0xE9 becomes U+00E9.
    for (unsigned char b : bytes) {
        if (b < 0x80) out += static_cast<char>(b);
        else if (b < 0xA0) appendUtf8(out, kHigh[b - 0x80] ? kHigh[b - 0x80] : char32_t(b));
        else appendUtf8(out, b);
    }
    return out;
}

std::string utf8ToCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c;
        size_t len;
        // The lead byte is decoded without decodeUtf8's U+FFFD handling. A sequence that would run
        // past the end becomes '?', and only one byte is consumed.
        if (b < 0x80) { c = b; len = 1; }
        else if ((b >> 5) == 6 && i + 1 < s.size()) { c = ((b & 0x1F) << 6) | (s[i + 1] & 0x3F); len = 2; }
        else if ((b >> 4) == 14 && i + 2 < s.size()) {
            c = ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F); len = 3;
        } else if ((b >> 3) == 30 && i + 3 < s.size()) {
            c = ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
        } else { c = '?'; len = 1; }
        i += len;
        // Code points below 0x80 and from 0xA0 to 0xFF are the same byte in the code page. Any
        // other code point is searched for in the table.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) { out += static_cast<char>(c); continue; }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == c) { mapped = static_cast<char>(0x80 + k); break; }
        // U+0080..U+009F go back as their own byte, which matches how cp1252ToUtf8 carries the
        // undefined positions, so those bytes survive a round trip.
        if (c >= 0x80 && c < 0xA0) mapped = static_cast<char>(c);
        out += mapped;
    }
    return out;
}

std::string asciiUpper(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}
std::string asciiLower(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}
bool equalsNoCase(std::string_view a, std::string_view b) {
    // The lengths must match first. Only A-Z are folded, so bytes above 0x7F compare exactly.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace platform
