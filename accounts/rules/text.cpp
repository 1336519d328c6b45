/*
 * Text helpers that work on UTF-8 characters rather than bytes. Each function decodes its text
 * into UTF-32 code points with utf8Characters, works on whole characters and encodes the result
 * back with utf8Text. Upper case uses a C.UTF-8 locale made once, and falls back to ASCII letters
 * only when that locale cannot be created.
 */
#include "accounts/rules/text.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

#include "platform/codepage.h"

namespace accounts {

namespace {

using platform::utf8Characters;
using platform::utf8Text;

// The Unicode case table of the C library's UTF-8 locale, whatever locale the
// process runs in. Without it only ASCII letters change.
locale_t unicodeCase() {
    // Made on first use and never freed. newlocale gives null when the locale is not available,
    // and upperCase checks for that on every character.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

std::string upperCase(std::string_view s) {
    std::u32string chars = utf8Characters(s);
    locale_t loc = unicodeCase();
    for (char32_t& c : chars) {
        // towupper_l maps one code point to one code point, so the number of characters never
        // changes.
        if (loc) c = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc));
        else if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    }
    return utf8Text(chars);
}

std::string firstCharacters(std::string_view s, int n) {
    // Plain ASCII, the common case, is one character a byte.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(s.substr(0, static_cast<size_t>(std::max(n, 0))));
    std::u32string chars = utf8Characters(s);
    return utf8Text(std::u32string_view(chars).substr(0, static_cast<size_t>(std::max(n, 0))));
}

std::string midCharacters(std::string_view s, int start, int n) {
    std::u32string chars = utf8Characters(s);
    // A start below 1 counts as 1. For example, midCharacters("héllo", 2, 3) gives from = 1 and
    // takes é, l, l. A start past the end gives an empty text.
    size_t from = static_cast<size_t>(std::max(start, 1) - 1);
    if (from >= chars.size()) return {};
    return utf8Text(std::u32string_view(chars).substr(from, static_cast<size_t>(std::max(n, 0))));
}

std::string rightCharacters(std::string_view s, int n) {
    std::u32string chars = utf8Characters(s);
    // n is clamped to the text's length, so n = 10 on "abc" returns "abc", and a negative n
    // returns nothing.
    size_t take = std::min(chars.size(), static_cast<size_t>(std::max(n, 0)));
    return utf8Text(std::u32string_view(chars).substr(chars.size() - take));
}

int characterCount(std::string_view s) { return static_cast<int>(utf8Characters(s).size()); }

}  // namespace accounts
