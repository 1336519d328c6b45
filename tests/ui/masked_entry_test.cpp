// Typing into a masked entry box: digits fill the "#" places, the fixed
// characters stand, and an emptied box holds its mask again.
#include <gtest/gtest.h>

#include "ui/masked_entry.h"

namespace {

using ui::MaskedEdit;

constexpr const char* kDate = "##/##/####";

// Types each character from the edit, as the box takes keys one at a time.
MaskedEdit typed(MaskedEdit e, const std::string& keys, const char* mask = kDate) {
    for (char ch : keys) e = ui::maskedType(mask, e, ch).edit;
    return e;
}

TEST(MaskedEntry, TypingFillsThePlaces) {
    struct Case {
        MaskedEdit from;
        std::string keys;
        std::string text;
        int cursor;
    };
    const Case cases[] = {
        {{kDate, 0}, "01021990", "01/02/1990", 10},
        // The fixed characters may be typed too; where they are passed already they are refused.
        {{kDate, 0}, "01/02/1990", "01/02/1990", 10},
        {{kDate, 0}, "0102", "01/02/####", 6},
        // Letters and digits beyond the last place are refused.
        {{kDate, 0}, "0a1b02199055", "01/02/1990", 10},
        // A cursor after the places still empty types from the first of them.
        {{kDate, 10}, "12", "12/##/####", 3},
        {{"01/##/####", 10}, "3", "01/3#/####", 4},
        // A cursor on a filled place types over it.
        {{"01/02/1990", 3}, "15", "01/15/1990", 6},
        // A fixed character typed before its place is reached is refused.
        {{kDate, 0}, "1/", "1#/##/####", 1},
        // A text that does not follow the mask counts as the untouched mask.
        {{"", 0}, "07", "07/##/####", 3},
        {{"1/2/2005", 3}, "0", "0#/##/####", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.text + " + " + c.keys);
        MaskedEdit e = typed(c.from, c.keys);
        EXPECT_EQ(c.text, e.text);
        EXPECT_EQ(c.cursor, e.cursor);
    }
    EXPECT_FALSE(ui::maskedType(kDate, {kDate, 0}, 'x').accepted);
    EXPECT_EQ("123-45-6789", typed({"###-##-####", 0}, "123456789", "###-##-####").text);
}

TEST(MaskedEntry, ErasingPutsThePlacesBack) {
    const MaskedEdit full{"01/02/1990", 10};
    EXPECT_EQ((MaskedEdit{"01/02/199#", 9}).text, ui::maskedBackspace(kDate, full).text);
    // Backspace passes back over a fixed character.
    MaskedEdit e = ui::maskedBackspace(kDate, {"01/02/1990", 6});
    EXPECT_EQ("01/0#/1990", e.text);
    EXPECT_EQ(4, e.cursor);
    EXPECT_EQ("01/#2/1990", ui::maskedDelete(kDate, {"01/02/1990", 2}).text);
    // Select all and Delete: the mask again, which reads as untouched.
    e = ui::maskedErase(kDate, full, 0, 10);
    EXPECT_EQ(kDate, e.text);
    EXPECT_EQ(0, e.cursor);
    EXPECT_TRUE(ui::maskUntouched(kDate, e.text));
    EXPECT_FALSE(ui::maskUntouched(kDate, "01/##/####"));
    EXPECT_FALSE(ui::maskUntouched("", ""));
}

}  // namespace
