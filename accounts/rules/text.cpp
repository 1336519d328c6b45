#include "accounts/rules/text.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

namespace accounts {

namespace {

// One character of UTF-8 text starting at s[i]: its code point and length.
// A byte that starts no valid sequence is one replacement character, as the
// toolkit's conversion reads it.
char32_t decode(std::string_view s, size_t i, size_t& len) {
    constexpr char32_t kReplacement = 0xFFFD;
    unsigned char c = static_cast<unsigned char>(s[i]);
    len = 1;
    if (c < 0x80) return c;
    size_t need = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (need == 0 || i + need > s.size()) return kReplacement;
    char32_t cp = c & (0x7F >> need);
    for (size_t k = 1; k < need; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (d & 0x3F);
    }
    len = need;
    return cp;
}

void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u32string characters(std::string_view s) {
    std::u32string out;
    for (size_t i = 0, len = 0; i < s.size(); i += len) out += decode(s, i, len);
    return out;
}

std::string utf8(std::u32string_view chars) {
    std::string out;
    for (char32_t c : chars) encode(c, out);
    return out;
}

// The Unicode case table of the C library's UTF-8 locale, whatever locale the
// process runs in. Without it only ASCII letters change.
locale_t unicodeCase() {
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

std::string upperCase(std::string_view s) {
    std::u32string chars = characters(s);
    locale_t loc = unicodeCase();
    for (char32_t& c : chars) {
        if (loc) c = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc));
        else if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    }
    return utf8(chars);
}

std::string firstCharacters(std::string_view s, int n) {
    size_t i = 0;
    for (int count = 0; i < s.size() && count < n; ++count) {
        size_t len = 0;
        decode(s, i, len);
        i += len;
    }
    return std::string(s.substr(0, i));
}

std::string leftCharacters(std::string_view s, int n) { return firstCharacters(s, n); }

std::string midCharacters(std::string_view s, int start, int n) {
    std::u32string chars = characters(s);
    size_t from = static_cast<size_t>(std::max(start, 1) - 1);
    if (from >= chars.size()) return {};
    return utf8(std::u32string_view(chars).substr(from, static_cast<size_t>(std::max(n, 0))));
}

std::string rightCharacters(std::string_view s, int n) {
    std::u32string chars = characters(s);
    size_t take = std::min(chars.size(), static_cast<size_t>(std::max(n, 0)));
    return utf8(std::u32string_view(chars).substr(chars.size() - take));
}

int characterCount(std::string_view s) { return static_cast<int>(characters(s).size()); }

}  // namespace accounts
