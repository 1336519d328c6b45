/*
 * Builds the shared control rows for the account pages and reads typed amounts back. addFields and
 * addCaptionBoxes turn each FieldColumn into text-box rows, fill a field's zero placement values
 * from its column and number the tab positions one after another. MoneyTextInto formats a value
 * through the program's shared MoneyValue. AmountReader gathers amount readings, keeps only the
 * first failure and reports it through accept, which the caller must check before writing anything
 * to the record.
 */
#include "accounts/pages/page_parts.h"

#include "platform/failure.h"
#include "platform/numbers.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace accounts::pages {

// Fields are pushed column by column in the order listed, each taking the next tab. For example,
// starting at tab 5 with one column of three fields gives them 5, 6 and 7, and the function
// returns 8.
int addFields(ui::ControlTable& table, const std::vector<FieldColumn>& columns, int tab) {
    for (const FieldColumn& col : columns)
        for (const CaptionedField& f : col.fields)
            table.push_back({.name = f.name, .kind = ui::Kind::TextBox, .left = f.left ? f.left : col.fieldLeft,
                             .top = f.top, .width = f.width, .height = kRowHeight, .look = f.look, .tab = tab++,
                             .tooltip = f.tooltip, .maxLength = f.maxLength, .visible = f.visible,
                             .enabled = f.enabled});
    return tab;
}

// A caption with captionTop 0 sits on its field's own row. The caption box copies the field's
// visible flag but not enabled, and it has no maxLength.
int addCaptionBoxes(ui::ControlTable& table, const std::vector<FieldColumn>& columns, int tab) {
    for (const FieldColumn& col : columns)
        for (const CaptionedField& f : col.fields)
            table.push_back({.name = captionOf(f.name), .kind = ui::Kind::TextBox,
                             .left = f.captionLeft ? f.captionLeft : col.captionLeft,
                             .top = f.captionTop ? f.captionTop : f.top,
                             .width = f.captionWidth ? f.captionWidth : col.captionWidth, .height = kRowHeight,
                             .text = f.caption, .look = kCaption, .tab = tab++, .visible = f.visible});
    return tab;
}

// MoneyToText works on the program's shared values. ShowMoney then receives s.MoneyValue as it
// stands after that call, not the value that was passed in.
void MoneyTextInto(ui::Program& p, ui::Control& box, double value) {
    ui::SharedValues& s = p.shared();
    s.MoneyValue = value;
    ui::MoneyToText(p);
    ui::ShowMoney(box, s.MoneyValue);
}

// Every amount goes through MoneyTextInto except tmon1, which is a count and is written as plain
// number text.
void FillContractAmounts(ui::Screen& page, const AccountRecord& r) {
    ui::Program& p = page.program();
    MoneyTextInto(p, page.c("txtcl"), r.Cl.toDouble());
    MoneyTextInto(p, page.c("txtans"), r.ans.toDouble());
    MoneyTextInto(p, page.c("txtprop"), r.Prop.toDouble());
    MoneyTextInto(p, page.c("txtunempl"), r.unempl.toDouble());
    page.c("txttmon1").setText(platform::numberText(r.tmon1));
    MoneyTextInto(p, page.c("txttamt1"), r.tamt1.toDouble());
    MoneyTextInto(p, page.c("txttamt2"), r.tamt2.toDouble());
    MoneyTextInto(p, page.c("txtcurbal"), r.curbal.toDouble());
    MoneyTextInto(p, page.c("txtfinancecharge"), r.financecharge.toDouble());
}

// There are three failure paths. numberReading throwing is reported as too large, an empty result
// means the text is not an amount, and Money::fromDouble throwing is also too large. Each failure
// returns a zero Money.
platform::Money AmountReader::numberReading(const std::string& box) {
    std::string text = page_.c(box).text();
    std::optional<double> v;
    try {
        v = platform::numberReading(text);
    } catch (const platform::Failure&) {
        return fail(box, "\"" + text + "\" is too large for an amount");
    }
    if (!v) return fail(box, "\"" + text + "\" is not an amount");
    try {
        return platform::Money::fromDouble(*v);
    } catch (const platform::Failure&) {
        return fail(box, "\"" + text + "\" is too large for an amount");
    }
}

// leadingNumber always yields a number here, so the only failure that can be reported is the Money
// conversion throwing.
platform::Money AmountReader::leadingNumber(const std::string& box) {
    std::string text = page_.c(box).text();
    try {
        return platform::Money::fromDouble(platform::leadingNumber(text));
    } catch (const platform::Failure&) {
        return fail(box, "\"" + text + "\" is too large for an amount");
    }
}

// Only the first failure is stored. Later failures still return zero but do not overwrite it, so
// the message names the first bad box in reading order. The caption box's text is used as the
// field's name, or the box name when the page has no such caption box.
platform::Money AmountReader::fail(const std::string& box, const std::string& why) {
    if (!failure_) {
        ui::Control* caption = page_.find(captionOf(box));
        std::string name = caption ? caption->text() : box;
        failure_ = "Nothing on this page was kept: " + name + " " + why + ".";
    }
    return platform::Money();
}

// With no failure this returns true and shows nothing. Otherwise it shows the stored message and
// returns false.
bool AmountReader::accept() {
    if (!failure_) return true;
    page_.program().dialogs().message(*failure_);
    return false;
}

}  // namespace accounts::pages
