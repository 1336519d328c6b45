// Money text, dates, page set-up, the confirmation screen's table and the
// password entry's key rule.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "ui/conventions.h"
#include "ui/dialog_screens.h"
#include "ui/password.h"
#include "ui/program.h"
#include "ui/screen.h"
#include "tests/support/failures.h"
#include "tests/support/program_fixture.h"

namespace fs = std::filesystem;
using platform::Money;

namespace {

// A program over fresh temporary drives with the dialog screens.
class ProgramFixture : public vtest::ProgramFixture {
protected:
    // Registered before each test body runs, so the AreYouSure and Passwordbox screens can be
    // looked up.
    ProgramFixture() { ui::registerDialogScreens(p()); }
};

}  // namespace

TEST(FormatMoney, TableOfCases) {
    struct Case {
        double value;
        const char* text;
    };
    // Texts are right-aligned to at least ten characters, and wider amounts grow: " $1,234.50"
    // keeps one space, while "$100,000.00" has eleven characters. Halves round away from zero:
    // 0.005 gives $0.01 and -0.005 gives -$0.01. A value that rounds to zero, such as -0.004 or
    // -0.0, shows no minus. The sign goes before the dollar sign.
    const Case cases[] = {
        {0, "     $0.00"},          {1234.5, " $1,234.50"},     {99999.99, "$99,999.99"},
        {-12.3, "   -$12.30"},      {0.005, "     $0.01"},      {-0.005, "    -$0.01"},
        {2.675, "     $2.68"},      {1.005, "     $1.01"},      {0.125, "     $0.13"},
        {-0.004, "     $0.00"},     {-0.0, "     $0.00"},       {999.995, " $1,000.00"},
        {999999.995, "$1,000,000.00"}, {100000, "$100,000.00"}, {-10000, "-$10,000.00"},
        {-9999.99, "-$9,999.99"},   {1e15, "$1,000,000,000,000,000.00"},
        {123456789.126, "$123,456,789.13"}, {0.1 + 0.2, "     $0.30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.text, ui::FormatMoney(c.value));
    }
    // A text is read by the leading-number rule.
    EXPECT_EQ("     $1.00", ui::FormatMoney(std::string("1,500")));
    EXPECT_EQ("     $0.00", ui::FormatMoney(std::string("")));
    EXPECT_EQ("     $0.00", ui::FormatMoney(std::string("$15")));
    EXPECT_EQ("    $12.35", ui::FormatMoney(std::string(" 12.345abc")));
    // Not-a-number and infinity both throw failure 6 instead of producing a text.
    EXPECT_FAILURE(6, ui::FormatMoney(std::nan("")));
    EXPECT_FAILURE(6, ui::FormatMoney(HUGE_VAL));
}

TEST(FormatMoney, AmountsAreExactAndRoundHalfAwayFromZero) {
    struct Case {
        int64_t tenThousandths;
        const char* text;
    };
    // 50 ten-thousandths is half a cent, which rounds up to $0.01; 49 rounds down. 999999950 is
    // 99,999.995, which carries to $100,000.00. The INT64 limits end in .5807 and .5808, and both
    // show .58 with no overflow at the negative end.
    const Case cases[] = {
        {0, "     $0.00"},       {12345000, " $1,234.50"},   {50, "     $0.01"},   {49, "     $0.00"},
        {-50, "    -$0.01"},     {-49, "     $0.00"},      {999999950, "$100,000.00"},
        {INT64_MAX, "$922,337,203,685,477.58"}, {INT64_MIN, "-$922,337,203,685,477.58"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tenThousandths);
        EXPECT_EQ(c.text, ui::FormatMoney(Money::fromTenThousandths(c.tenThousandths)));
    }
}

// The screens read money fields back by number reading: every money text,
// the wide ones included, reads back as the value it shows.
TEST(FormatMoney, EveryMoneyTextReadsBack) {
    const double values[] = {0, 0.01, -0.01, 12.3, -12.3, 99999.99, 100000, -10000, 1234567.89, -987654321.5, 1e13};
    for (double v : values) {
        SCOPED_TRACE(v);
        std::string t = ui::FormatMoney(v);
        EXPECT_GE(t.size(), 10u);
        auto back = ui::readNumberOrNothing(t);
        ASSERT_TRUE(back.has_value()) << t;
        // The expected value is v rounded to cents, as the text shows it: 12.3 reads back as 12.3
        // and -987654321.5 as -987654321.5.
        EXPECT_EQ(std::round(v * 100) / 100, *back) << t;
    }
}

TEST_F(ProgramFixture, MoneyToTextAndShowMoney) {
    // -1234.567 rounds to -$1,234.57, which already fills ten characters, so there is no padding.
    shared().MoneyValue = -1234.567;
    ui::MoneyToText(p());
    EXPECT_EQ("-$1,234.57", shared().MoneyText);
    // A box limited to 15 characters is widened for a wider money text.
    ui::Screen s(p(), {.name = "T"},
                 {{.name = "txtmoney", .kind = ui::Kind::TextBox, .width = 1335, .height = 285, .tab = 0, .maxLength = 15}});
    // The text is 21 characters long, more than the box's limit of 15.
    ui::ShowMoney(s.c("txtmoney"), 1234567890123.0);
    EXPECT_EQ("$1,234,567,890,123.00", s.c("txtmoney").text());
    ui::ShowMoney(s.c("txtmoney"), 5);
    EXPECT_EQ("     $5.00", s.c("txtmoney").text());
}

TEST_F(ProgramFixture, CheckDate) {
    // A fixed short-date form keeps the expectations from depending on the machine's settings.
    p().workstation().setShortDateFormat("MM/dd/yyyy");
    struct Case {
        const char* text;
        const char* result;  // "FAIL" for no date
    };
    // A two-digit year such as 05 gives 2005. Month 13, February 30, an empty text, placeholder
    // marks and trailing characters all fail, and DateText itself then becomes "FAIL".
    const Case cases[] = {
        {"1/2/2005", "01/02/2005"}, {"3/4/05", "03/04/2005"}, {"12/31/1999", "12/31/1999"},
        {"13/45/2005", "FAIL"},     {"02/30/2005", "FAIL"},   {"", "FAIL"},
        {"##/##/####", "FAIL"},     {"1/2/2005x", "FAIL"},
        // The short-date form is the date alone, whatever time of day is typed.
        {"01/02/2005 10:30", "01/02/2005"}, {"12/28/2005 14:03:59", "12/28/2005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        shared().DateText = c.text;
        ui::CheckDate(p());
        bool date = std::string(c.result) != "FAIL";
        EXPECT_EQ(c.result, shared().DateText);
        // DateIsValid is -1 for a date and 0 for none.
        EXPECT_EQ(date ? -1 : 0, shared().DateIsValid);
        EXPECT_EQ(date ? 16777215.0 : 8438015.0, shared().DateBoxColour);
    }
}

TEST_F(ProgramFixture, PageSetUp) {
    // The screen becomes 9600 by 7200 twips, centred on the display: on a display 19200 wide, left
    // is (19200 - 9600) / 2 = 4800.
    int w = p().displayWidthTwips(), h = p().displayHeightTwips();
    ui::Screen s(p(), {.name = "T"},
                 {{.name = "cmdexit", .kind = ui::Kind::Button, .left = 8160, .top = 6600, .width = 1335, .height = 735,
                   .text = "&]  Exit", .tab = 0}});
    ui::PageSetUp(s);
    EXPECT_EQ((w - 9600) / 2, s.left());
    EXPECT_EQ((h - 7200) / 2, s.top());
    EXPECT_EQ(9600, s.width());
    EXPECT_EQ(7200, s.height());
    EXPECT_EQ(8160, s.c("cmdexit").left());
    // The printer choice screen: 8200 high, placed as a 7200 page; the back button moved.
    ui::PageSetUp(s, ui::MoveExit::Yes, 8200);
    EXPECT_EQ((h - 7200) / 2, s.top());
    EXPECT_EQ(8200, s.height());
    EXPECT_EQ(8040, s.c("cmdexit").left());
    EXPECT_EQ(6240, s.c("cmdexit").top());
}

TEST_F(ProgramFixture, ConfirmationButtonsByActionCode) {
    struct Case {
        const char* code;
        bool goOn;
        double answer;   // ConfirmAnswer afterwards (the caller set 1)
        double scratch;  // ScratchNumber afterwards (it was 7)
        bool postingShown;
    };
    // Going on (Command2) leaves ScratchNumber at 7, and going back (Command1) sets it to 0.
    // ConfirmAnswer becomes 12 on going on and 13 on going back, except for the late-charge and
    // hand-sale codes, which leave it at 1. Only the hand-sale code shows the posting screen.
    const Case cases[] = {
        {"DELETE MAIL RECORD", true, 12, 7, false}, {"DELETE MAIL RECORD", false, 13, 0, false},
        {"ADD LATE CHARGES", true, 1, 7, false},    {"ADD LATE CHARGES", false, 1, 0, false},
        {"POSTHANDSALE", true, 1, 7, true},         {"POSTHANDSALE", false, 1, 0, true},
        {"SOMETHING ELSE", true, 12, 7, false},     {"SOMETHING ELSE", false, 13, 0, false},
    };
    auto& sure = p().screens().get<ui::AreYouSure>("AreYouSure");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.goOn ? " go on" : " go back"));
        // Both hand-sale screens are reset for each case, so visibility left by one case cannot
        // leak into the next.
        p().screens().get(ui::kHandSalePostingScreen).hide();
        p().screens().get(ui::kHandSaleScreen).show();
        shared().ActionCode = c.code;
        shared().ConfirmAnswer = 1;
        shared().ScratchNumber = 7;
        sure.show();
        if (c.goOn) sure.Command2_Click();
        else sure.Command1_Click();
        EXPECT_FALSE(sure.visible());
        EXPECT_EQ(c.answer, shared().ConfirmAnswer);
        EXPECT_EQ(c.scratch, shared().ScratchNumber);
        EXPECT_EQ(c.postingShown, p().screens().get(ui::kHandSalePostingScreen).visible());
        // Only going on from a posting hides the sales-side screen.
        EXPECT_EQ(!(c.postingShown && c.goOn), p().screens().get(ui::kHandSaleScreen).visible());
    }
}

TEST_F(ProgramFixture, PasswordKeyRule) {
    // Shift-state bits as passed to Text2_KeyDown.
    constexpr int none = 0, shiftKey = 1, ctrl = 2, alt = 4;
    struct Key {
        int code, shift;
        std::string text;
    };
    struct Case {
        const char* what;
        int16_t length;
        int maxLength;  // the box's limit (0 none)
        std::vector<Key> keys;
        std::string typed;
        bool complete;
    };
    // Each key is its code, its shift state and the text it produces; a star is a shifted key
    // whose text is "*".
    const Key enter{ui::key::Enter, none, "\r"}, backspace{ui::key::Backspace, none, "\b"},
        del{ui::key::Delete, none, "\x7f"}, escape{ui::key::Escape, none, "\x1b"}, left{ui::key::Left, none, ""},
        shiftAlone{ui::key::Shift, shiftKey, ""}, caps{ui::key::CapsLock, none, ""}, star{0, shiftKey, "*"};
    auto ch = [](char c) { return Key{0, none, std::string(1, c)}; };
    // A star as the first key is held as a character, while a later star removes the last held
    // character. A key that has no printable text, or comes with Ctrl or Alt, removes one held
    // character: abcdef with Enter and Backspace leaves abcd. With nothing held, nothing is
    // removed. The entry completes once it holds PasswordLength characters.
    const Case cases[] = {
        {"characters add", 9, 0, {ch('a'), ch('B'), ch('1'), ch(' ')}, "aB1 ", false},
        {"a star first is held", 9, 0, {star, ch('x')}, "*x", false},
        {"a later star removes", 9, 0, {ch('a'), ch('b'), star}, "a", false},
        {"two stars leave nothing", 9, 0, {star, star}, "", false},
        {"keys without a character remove", 9, 0, {ch('a'), ch('b'), ch('c'), ch('d'), ch('e'), ch('f'), enter, backspace}, "abcd", false},
        {"more keys without a character", 9, 0, {ch('a'), ch('b'), ch('c'), ch('d'), del, escape, left, shiftAlone}, "", false},
        {"nothing held, nothing removed", 9, 0, {caps, enter, ch('z')}, "z", false},
        {"with Ctrl or Alt no character", 9, 0, {ch('a'), ch('b'), ch('c'), {'V', ctrl, "\x16"}, {'X', alt, "x"}}, "a", false},
        {"a character of any script", 9, 0, {{0, none, "\xc3\xa9"}, ch('a'), backspace}, "\xc3\xa9", false},
        {"the length completes", 3, 0, {ch('a'), ch('b'), ch('c')}, "abc", true},
        {"a star completes a one-character entry", 1, 0, {star}, "*", true},
        {"a full box refuses the character", 9, 2, {ch('a'), ch('b'), ch('c')}, "a", false},
    };
    auto& pb = p().screens().get<ui::PasswordBox>("Passwordbox");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ResetPasswordEntry(p());
        shared().PasswordLength = c.length;
        pb.c("Text2").setMaxLength(c.maxLength);
        // Each key reports true, meaning the entry handled it.
        for (const auto& k : c.keys) EXPECT_TRUE(pb.Text2_KeyDown(k.code, k.shift, k.text));
        EXPECT_EQ(c.typed, shared().PasswordTyped);
        EXPECT_EQ(c.complete ? "go" : "wait", shared().PasswordWait);
        EXPECT_EQ(c.complete ? c.typed : "", shared().EnteredPassword);
        if (!c.complete) {
            // One star per character held, never a typed character.
            size_t n = 0;
            // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "\xc3\xa9"
            // counts as one character and shows one star.
            for (unsigned char b : c.typed) n += (b & 0xC0) != 0x80;
            EXPECT_EQ(std::string(n, '*'), pb.c("Text2").text());
        } else {
            EXPECT_EQ(0, pb.c("Text2").maxLength());  // the limit is lifted
        }
    }
    // Tab is left to move the focus.
    EXPECT_FALSE(pb.Text2_KeyDown(ui::key::Tab, none, "\t"));
    // More characters than the mask row has stars show the whole row.
    ui::ResetPasswordEntry(p());
    shared().PasswordLength = 0;
    pb.c("Text2").setMaxLength(0);
    // With no length and no limit, all 110 characters are held, but the mask shows at most 107
    // stars.
    for (int i = 0; i < 110; ++i) pb.Text2_KeyDown('A', none, "a");
    EXPECT_EQ(110u, shared().PasswordTyped.size());
    EXPECT_EQ(std::string(107, '*'), pb.c("Text2").text());
    EXPECT_EQ("wait", shared().PasswordWait);
}

TEST_F(ProgramFixture, ProcessPasswordCompletesWithWhatIsHeld) {
    auto& pb = p().screens().get<ui::PasswordBox>("Passwordbox");
    shared().PasswordLength = 9;
    // Showing the entry sets the box's limit to PasswordLength, here 9.
    ui::ShowPasswordEntry(p());
    EXPECT_TRUE(pb.visible());
    EXPECT_EQ(9, pb.c("Text2").maxLength());
    EXPECT_EQ("wait", shared().PasswordWait);
    // Cancel completes the entry with nothing entered, hides the box and lifts its limit.
    pb.Cancel_Click();
    EXPECT_EQ("go", shared().PasswordWait);
    EXPECT_EQ("", shared().EnteredPassword);
    EXPECT_FALSE(pb.visible());
    EXPECT_EQ(0, pb.c("Text2").maxLength());
}

TEST(Password, SensitiveCode) {
    struct Case {
        const char* entry;
        int64_t storedTimes11;  // whole units
        bool match;
    };
    // The stored value is eleven times the code: 1234 × 11 = 13574 and 9999 × 11 = 109989. Spaces
    // inside the entry are ignored ("12 34" matches) and trailing letters are dropped ("1234abc"
    // matches). "abc" does not match 13574, an empty entry matches 0, and "1e300" does not match.
    const Case cases[] = {
        {"1234", 13574, true}, {"12 34", 13574, true}, {"1234abc", 13574, true}, {"1235", 13574, false},
        {"", 0, true},         {"abc", 13574, false},  {"1e300", 13574, false},  {"9999", 109989, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(c.match, ui::SensitiveCodeMatches(c.entry, Money::fromWhole(c.storedTimes11)));
    }
    // A code with decimals, stored as money.
    EXPECT_TRUE(ui::SensitiveCodeMatches("1000.1", Money::fromTenThousandths(110011000)));
}
