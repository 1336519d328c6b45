/*
 * Applies keys to a masked box's text as pure functions that take an edit and return a new one,
 * with no shared state. Every edit first passes its text through maskedText, so a text that does
 * not follow the mask counts as the untouched mask. From there, isPlace, firstEmpty and pastFixed
 * index the text by mask position.
 */
#include "ui/masked_entry.h"

#include <algorithm>

namespace ui {

namespace {

constexpr char kPlace = '#';

// Out-of-range positions count as no place, so callers may pass -1 or the mask length.
bool isPlace(std::string_view mask, int i) { return i >= 0 && i < static_cast<int>(mask.size()) && mask[i] == kPlace; }

int length(std::string_view s) { return static_cast<int>(s.size()); }

// The first place still empty, or the end when every place is filled.
int firstEmpty(std::string_view mask, std::string_view text) {
    // Indexes text by mask position; callers pass text already made the mask's length by
    // maskedText.
    for (int i = 0; i < length(mask); ++i)
        if (isPlace(mask, i) && text[i] == kPlace) return i;
    return length(mask);
}

// Past the fixed characters from i on.
int pastFixed(std::string_view mask, int i) {
    while (i < length(mask) && !isPlace(mask, i)) ++i;
    return i;
}

}  // namespace

// An empty mask is never untouched, so an unmasked box with empty text does not count.
bool maskUntouched(std::string_view mask, std::string_view text) { return !mask.empty() && text == mask; }

std::string maskedText(std::string_view mask, std::string_view text) {
    if (text.size() != mask.size()) return std::string(mask);
    for (int i = 0; i < length(mask); ++i) {
        // A place holds "#" or a digit; any other position must equal the mask's character. With
        // mask "##/##", "12/3#" passes and "12-3#" becomes "##/##".
        bool placeOk = text[i] == kPlace || (text[i] >= '0' && text[i] <= '9');
        if (isPlace(mask, i) ? !placeOk : text[i] != mask[i]) return std::string(mask);
    }
    return std::string(text);
}

MaskedEdit maskedErase(std::string_view mask, MaskedEdit e, int start, int length_) {
    e.text = maskedText(mask, e.text);
    // start lands in [0, mask length] and end in [start, mask length], so a negative length erases
    // nothing. With mask "##/##", text "12/34", start 1 and length 3 give "1#/#4" and cursor 1.
    start = std::clamp(start, 0, length(mask));
    int end = std::clamp(start + length_, start, length(mask));
    for (int i = start; i < end; ++i)
        if (isPlace(mask, i)) e.text[i] = kPlace;
    e.cursor = start;
    return e;
}

MaskedResult maskedType(std::string_view mask, MaskedEdit e, char ch) {
    MaskedResult r{e, false};
    MaskedEdit& out = r.edit;
    out.text = maskedText(mask, out.text);
    // A cursor past the first empty place is pulled back to it. With mask "##/##" and text
    // "1#/##", cursor 4 becomes 1.
    int at = std::clamp(out.cursor, 0, firstEmpty(mask, out.text));
    if (ch >= '0' && ch <= '9') {
        // From "12/##" with at 2, the "/" is skipped, place 3 gets the digit, and the cursor goes
        // to 4.
        int place = pastFixed(mask, at);
        // Refusal returns the caller's edit, not the normalised one.
        if (place >= length(mask)) return {e, false};
        out.text[place] = ch;
        out.cursor = pastFixed(mask, place + 1);
        r.accepted = true;
        return r;
    }
    for (int i = at; i < length(mask); ++i) {
        if (isPlace(mask, i)) {
            // A fixed character typed before its place is filled up to it: only
            // when every place before it is filled does it move on.
            if (out.text[i] == kPlace) break;
            continue;
        }
        if (mask[i] == ch) {
            // From "12/##" with the cursor at 2, typing "/" moves it to 3; from "1#/##" the empty
            // place 1 stops the search first.
            out.cursor = pastFixed(mask, i + 1);
            r.accepted = true;
            return r;
        }
    }
    return {e, false};
}

MaskedEdit maskedBackspace(std::string_view mask, MaskedEdit e) {
    e.text = maskedText(mask, e.text);
    // A cursor beyond the mask counts as its end. With "12/3#" and cursor 3, the "/" is passed
    // back over, giving "1#/3#" and cursor 1.
    int i = std::min(e.cursor, length(mask)) - 1;
    while (i >= 0 && !isPlace(mask, i)) --i;
    if (i < 0) return e;
    e.text[i] = kPlace;
    e.cursor = i;
    return e;
}

MaskedEdit maskedDelete(std::string_view mask, MaskedEdit e) {
    e.text = maskedText(mask, e.text);
    // The cursor stays where it was; a negative cursor counts as 0.
    int i = pastFixed(mask, std::max(e.cursor, 0));
    if (i < length(mask)) e.text[i] = kPlace;
    return e;
}

}  // namespace ui
