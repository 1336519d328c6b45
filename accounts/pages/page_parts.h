#pragma once
// What the account pages share: their looks, the rows of a field with its
// caption box, money text into a box, and the reading of amounts back into
// the record.
#include <optional>
#include <string>
#include <vector>

#include "accounts/rules/account_record.h"
#include "platform/money.h"
#include "ui/controls.h"

namespace ui {
class Program;
class Screen;
}  // namespace ui

namespace accounts::pages {

using ui::Align;
using ui::Look;
namespace colour = ui::colour;

inline const Look kTitle{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                         .bold = true, .underline = true, .border = false};
inline const Look kCentredTitle{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman",
                                .size = 17.25, .bold = true, .underline = true, .align = Align::Center,
                                .border = false};
// Silver boxes holding a field's caption.
inline const Look kCaption{.back = colour::Grey, .fore = colour::Black};
inline const Look kBox{.back = colour::White, .fore = colour::Black};
inline const Look kYellowBox{.back = colour::Yellow, .fore = colour::Black};
inline const Look kMoney{.back = colour::White, .fore = colour::Black, .font = "Courier New", .size = 9.75};
inline const Look kYellowMoney{.back = colour::Yellow, .fore = colour::Black, .font = "Courier New", .size = 9.75};
inline const Look kButton{.back = colour::Window, .wrap = true};

// Money fields: at most 15 characters typed, 1335 twips wide.
inline constexpr int kMoneyWidth = 1335;
inline constexpr int kMoneyMaxLength = 15;
inline constexpr int kRowHeight = 285;

// A field of a page with its caption box, placed by its column unless it
// says otherwise.
struct CaptionedField {
    const char* name;
    const char* caption;
    int top;
    int width;
    Look look = kBox;
    int maxLength = 0;
    bool visible = true;
    bool enabled = true;
    std::string tooltip = {};
    int left = 0;                // 0: the column's
    int captionLeft = 0;         // 0: the column's
    int captionTop = 0;          // 0: the field's own top
    int captionWidth = 0;        // 0: the column's
};

// A money field: 1335 twips wide, at most 15 characters typed, in Courier New.
inline CaptionedField moneyField(const char* name, const char* caption, int top, Look look = kMoney) {
    return {.name = name, .caption = caption, .top = top, .width = kMoneyWidth, .look = look,
            .maxLength = kMoneyMaxLength};
}

// Fields standing in a column, their caption boxes at the left of them.
struct FieldColumn {
    int fieldLeft;
    int captionLeft;
    int captionWidth;
    std::vector<CaptionedField> fields;
};

// The name of a field's caption box.
inline std::string captionOf(const std::string& field) { return "Cap" + field; }

// Appends every field of the columns (column by column, top down as listed),
// taking the tab positions from `tab` on, so Enter walks the fields. Returns
// the next free position.
int addFields(ui::ControlTable& table, const std::vector<FieldColumn>& columns, int tab);
// Appends the fields' caption boxes, taking the tab positions from `tab` on
// (after the fields and the buttons). A hidden field's caption box is hidden
// too. Returns the next free position.
int addCaptionBoxes(ui::ControlTable& table, const std::vector<FieldColumn>& columns, int tab);

// Money text of an amount into a box through the shared MoneyValue and
// MoneyText, as the fill routines do; a value wider than the box's limit
// widens the limit, so that no digit is lost.
void MoneyTextInto(ui::Program& p, ui::Control& box, double value);

// The contract's amounts as Info Page 1 and the sensitive page both show
// them, in this order: money text of Cl, ans, Prop, unempl into txtcl,
// txtans, txtprop, txtunempl; the plain number of tmon1 into txttmon1; money
// text of tamt1, tamt2, curbal, financecharge into txttamt1, txttamt2,
// txtcurbal, txtfinancecharge.
void FillContractAmounts(ui::Screen& page, const AccountRecord& r);

// Reads a page's amounts for its save routine. Each reading gives the amount
// or, when the text cannot be held as money, 0 and remembers the first field
// that failed; `accept` then says so in a message naming the field, and the
// caller keeps nothing of the page.
class AmountReader {
public:
    explicit AmountReader(ui::Screen& page) : page_(page) {}
    // Number reading: the whole text must be a number.
    platform::Money numberReading(const std::string& box);
    // The leading-number rule: never "no number", only too large.
    platform::Money leadingNumber(const std::string& box);
    // True when every amount was read; otherwise shows the message.
    bool accept();

private:
    platform::Money fail(const std::string& box, const std::string& why);
    ui::Screen& page_;
    std::optional<std::string> failure_;
};

}  // namespace accounts::pages
