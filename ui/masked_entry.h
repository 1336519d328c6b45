#pragma once
// Typing into a masked entry box, as plain functions of the box's text: the
// mask's "#" places take one digit each and read "#" while empty, its other
// characters stand as they are. An untouched box therefore holds its mask as
// its text ("##/##/####"), and a box emptied again holds it once more.
#include <string>
#include <string_view>

namespace ui {

struct MaskedEdit {
    std::string text;
    int cursor = 0;  // character position, 0 .. text length
};

// Whether the box holds nothing typed: its text is its mask.
bool maskUntouched(std::string_view mask, std::string_view text);

// The text a key meets: a text that does not follow the mask (set by a
// routine, or emptied) counts as the untouched mask.
std::string maskedText(std::string_view mask, std::string_view text);

// Empties the places of [start, start + length) back to "#"; the cursor goes
// to start.
MaskedEdit maskedErase(std::string_view mask, MaskedEdit e, int start, int length);

// A typed character at the cursor. The cursor never stands after an empty
// place (a user types from the first place still empty). A digit fills the
// next place and the cursor moves past it and past the fixed characters that
// follow; a fixed character of the mask ("/", "-") moves the cursor past its
// next occurrence. Anything else, or a digit with no place left, is refused:
// nullopt-like, `accepted` false and the edit unchanged.
struct MaskedResult {
    MaskedEdit edit;
    bool accepted = false;
};
MaskedResult maskedType(std::string_view mask, MaskedEdit e, char ch);

// Backspace: empties the place before the cursor (passing back over fixed
// characters); Delete: empties the place at or after it.
MaskedEdit maskedBackspace(std::string_view mask, MaskedEdit e);
MaskedEdit maskedDelete(std::string_view mask, MaskedEdit e);

}  // namespace ui
