/*
 * Builds and runs the sensitive information page: the contract's dates and amounts, a code box,
 * and buttons for changing the code, editing special data, printing and leaving. SensitiveCodeGate
 * checks the stored code from the system spec, then fills this page from the account record and
 * swaps it in for Info Page 1. Leaving reads every amount through AmountReader first and writes
 * the record only when all readings succeed, then refills Info Page 1. kAmounts ties each money
 * box to its record member, so the field wiring and the save walk the same list.
 */
#include "accounts/pages/account_pages.h"
#include "accounts/pages/page_parts.h"
#include "accounts/program/account_program.h"
#include "platform/numbers.h"
#include "settings/program/program_settings.h"
#include "settings/program/sensitive_code_change.h"
#include "settings/system_spec.h"
#include "ui/conventions.h"
#include "ui/password.h"
#include "ui/program.h"

namespace accounts {

using namespace ui;
using namespace pages;

namespace {

// Text1 is set to this text every time the gate opens the page, and the control table uses it as
// the initial text too.
constexpr const char* kCodeNotShown = "Current Code Number NOT Displayed";

// ---- Control table

// The contract's amounts and dates down the left; the sensitive code on the
// right.
std::vector<FieldColumn> sensitiveFields() {
    // The second column's two 0/1 flags start hidden, and addCaptionBoxes hides their caption
    // boxes with them.
    return {
        {.fieldLeft = 2280, .captionLeft = 240, .captionWidth = 1935,
         .fields = {
             {.name = "Txtpchdate", .caption = "Purch. Date Most Recent", .top = 840, .width = 1335},
             {.name = "txtorigduedate", .caption = "First Due Date Most Rec.", .top = 1200, .width = 1335},
             moneyField("TxtMerchandise", "Merchandise", 1560, kYellowMoney),
             moneyField("TxtSalesTax", "Salestax", 1920, kYellowMoney),
             moneyField("txtcl", "Credit Life Amount", 2280, kYellowMoney),
             moneyField("txtans", "Accident & Sickness $$", 2640, kYellowMoney),
             moneyField("txtprop", "Property Amount", 3000, kYellowMoney),
             moneyField("txtunempl", "Unemployment Amount", 3360, kYellowMoney),
             moneyField("txtfinancecharge", "Finance Charge", 3720, kYellowMoney),
             moneyField("TxtFCST", "Finance Ch. Sales Tax", 4080, kYellowMoney),
             {.name = "txttmon1", .caption = "Number Of Even Pay.", .top = 4440, .width = 735, .look = kYellowBox},
             moneyField("txttamt1", "Even Payment Amount", 4800, kYellowMoney),
             moneyField("txttamt2", "Odd Payment Amount", 5160, kYellowMoney),
             moneyField("txtcurbal", "Current Balance", 5520, kYellowMoney),
             {.name = "txtstatus", .caption = "Status", .top = 5880, .width = 735, .look = kYellowBox},
             moneyField("txtCreditLimit", "Credit Limit", 6240, kYellowMoney),
             moneyField("TxtRecordFee", "Record Fee", 6600, kYellowMoney),
         }},
        {.fieldLeft = 7320, .captionLeft = 4080, .captionWidth = 3135,
         .fields = {
             {.name = "TxtRebateFC", .caption = "Rebate FC at End -  0 No - 1 Yes", .top = 5400, .width = 375,
              .maxLength = 1, .visible = false},
             {.name = "TxtHadLateCharge", .caption = "Had Late Charge ?  - 0 No - 1 Yes", .top = 5760,
              .width = 375, .maxLength = 1, .visible = false},
         }},
    };
}

// The 19 fields take tabs 0 to 18, then the four buttons and Text1 take 19 to 23, the caption
// boxes 24 to 42, Label2 43, TxtWarning 44 and Label1 45. This way Enter walks the editable fields
// before reaching the buttons.
ControlTable sensitiveControls() {
    const Look notice{.back = colour::Yellow, .fore = colour::Red, .font = "MS Sans Serif", .size = 9.75,
                      .bold = true, .align = Align::Center};
    const Look warning{.back = colour::Yellow, .fore = colour::Red, .font = "MS Sans Serif", .size = 12,
                       .bold = true, .align = Align::Center, .multiline = true};
    const Look codeBox{.back = colour::White, .fore = colour::Black, .bold = true, .align = Align::Center};
    const std::vector<FieldColumn> fields = sensitiveFields();
    ControlTable t;
    int tab = addFields(t, fields, 0);
    const ControlTable buttons = {
        {.name = "CmdChangeCode", .kind = Kind::Button, .left = 6360, .top = 2400, .width = 2895, .height = 495,
         .text = "Change Sensitive Code !NUMBER!", .look = kButton},
        {.name = "CmdSpecial", .kind = Kind::Button, .left = 4080, .top = 2640, .width = 2175, .height = 495,
         .text = "Edit Special CBI Data", .look = kButton},
        {.name = "CmdPrint", .kind = Kind::Button, .left = 5160, .top = 6600, .width = 1335, .height = 375,
         .text = "Print Screen", .look = kButton},
        // Moved to the common place by the load.
        {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6600, .width = 1335, .height = 735,
         .text = "&] Info Page 1", .look = kButton},
        {.name = "Text1", .kind = Kind::TextBox, .left = 5280, .top = 3720, .width = 3735, .height = 375,
         .text = kCodeNotShown, .look = codeBox},
    };
    // Each entry is copied out of the const table so its tab can be set before it is pushed.
    for (ControlDef b : buttons) {
        b.tab = tab++;
        t.push_back(b);
    }
    tab = addCaptionBoxes(t, fields, tab);
    t.push_back({.name = "Label2", .kind = Kind::Label, .left = 4800, .top = 1200, .width = 4575, .height = 975,
                 .text = "This MUST BE a NUMBER!\r\nfrom 1000 to 9999\r\nExcept for 0 (ZERO) - no Password\r\n",
                 .look = notice, .tab = tab++});
    // Starts hidden; cmdexit_Click hides it again before every save.
    t.push_back({.name = "TxtWarning", .kind = Kind::TextBox, .left = 5040, .top = 4200, .width = 4215,
                 .height = 1095, .text = "PASS CODE NOT VALID \r\nSET TO ZERO FOR \r\nNO PASSCODE!!\r\n",
                 .look = warning, .tab = tab++, .visible = false});
    t.push_back({.name = "Label1", .kind = Kind::Label, .left = 0, .top = 120, .width = 9600, .height = 495,
                 .text = "Sensitive Information Page 1", .look = kCentredTitle, .tab = tab++});
    return t;
}

// The money fields, box and member, in the order SaveSensitivePage reads them.
struct AmountField {
    const char* box;
    MoneyMember AccountRecord::*member;
};
// SaveSensitivePage reads the boxes in this order, so when several are bad the message names the
// one that comes first here.
constexpr AmountField kAmounts[] = {
    {"txtcl", &AccountRecord::Cl},
    {"txtans", &AccountRecord::ans},
    {"txtprop", &AccountRecord::Prop},
    {"txtunempl", &AccountRecord::unempl},
    {"txttamt1", &AccountRecord::tamt1},
    {"txttamt2", &AccountRecord::tamt2},
    {"txtcurbal", &AccountRecord::curbal},
    {"txtfinancecharge", &AccountRecord::financecharge},
    {"TxtFCST", &AccountRecord::fcst},
    {"txtCreditLimit", &AccountRecord::creditlimit},
    {"TxtRecordFee", &AccountRecord::recordfee},
    {"TxtMerchandise", &AccountRecord::origpurchase},
    {"TxtSalesTax", &AccountRecord::SalesTax},
};

}  // namespace

// ---- Event wiring

SensitivePage::SensitivePage(Program& p)
    : Screen(p, {.name = "Sensitive1", .caption = "Sensitive Information Page 1", .keyPreview = true},
             sensitiveControls()) {
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    // The date callbacks capture this record pointer. A valid date therefore reaches the record as
    // soon as its box is left, even if the page's save later fails over an amount.
    AccountRecord* r = &account(p);
    // A valid date is in the record as soon as its box is left.
    attachDateBox(*this, "Txtpchdate", [r](const std::string& d) { r->pchdate = d; });
    attachDateBox(*this, "txtorigduedate", [r](const std::string& d) { r->origduedate = d; });
    // Every amount box is wired as a reformatting money field. Only TxtSalesTax gets
    // rememberOnChange; the others keep default options.
    for (const AmountField& a : kAmounts) {
        FieldOptions o;
        // The sales tax takes its remembered value at every change of its text.
        o.rememberOnChange = std::string(a.box) == "TxtSalesTax";
        attachMoneyField(*this, a.box, MoneyPattern::Reformat, o);
    }
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
    on("CmdSpecial", Event::Click, [this] { CmdSpecial_Click(); });
    on("CmdPrint", Event::Click, [this] { CmdPrint_Click(); });
    on("CmdChangeCode", Event::Click, [this] { CmdChangeCode_Click(); });
}

// ---- Routines

void SensitiveCodeGate(Program& p) {
    // The code as last set on any workstation.
    settings::LoadSystemSpec(p);
    auto& page1 = p.screens().get<InfoPage1>("chlook");
    // A default (zero) Money means no code is set, and the password prompt is skipped entirely.
    const platform::Money code = settings::state(p).spec.SensitiveCodeTimes11;
    if (code != platform::Money()) {
        p.yield();
        page1.hide();
        p.yield();
        // The entry is checked with SensitiveCodeMatches against the stored value. On a mismatch
        // PasswordWait is cleared, Info Page 1 is shown again, and this page is neither filled nor
        // shown.
        std::string entry = AskPassword(p, 9);
        if (!SensitiveCodeMatches(entry, code)) {
            p.yield();
            p.shared().PasswordWait = "";
            page1.show();
            p.yield();
            return;
        }
    }
    p.yield();
    auto& page = p.screens().get<SensitivePage>("Sensitive1");
    // The page is filled before it is shown. Text1 is reset on every opening, so whatever it held
    // from an earlier visit is replaced.
    page.FillSensitivePage();
    page.c("Text1").setText(kCodeNotShown);
    page.show();
    page1.hide();
}

void SensitivePage::load() { PageSetUp(*this, MoveExit::Yes); }

void SensitivePage::FillSensitivePage() {
    Program& p = program();
    const AccountRecord& r = account(p);
    c("Txtpchdate").setText(r.pchdate);
    c("txtorigduedate").setText(r.origduedate);
    // Merchandise and sales tax go through MoneyTextInto like the contract amounts. fcst, credit
    // limit and record fee go straight to ShowMoney, and the two flags are written as plain money
    // text.
    MoneyTextInto(p, c("TxtMerchandise"), r.origpurchase.toDouble());
    MoneyTextInto(p, c("TxtSalesTax"), r.SalesTax.toDouble());
    FillContractAmounts(*this, r);
    c("txtstatus").setText(r.status);
    ShowMoney(c("TxtFCST"), r.fcst.toDouble());
    ShowMoney(c("txtCreditLimit"), r.creditlimit.toDouble());
    ShowMoney(c("TxtRecordFee"), r.recordfee.toDouble());
    c("TxtRebateFC").setText(platform::moneyText(r.rebatefc));
    c("TxtHadLateCharge").setText(platform::moneyText(r.hadlatecharge));
}

// Every reading happens before any write. If one fails, accept shows the message and nothing here
// touches the record; dates stored when their boxes were left stay stored.
bool SensitivePage::SaveSensitivePage() {
    AmountReader amounts(*this);
    platform::Money read[std::size(kAmounts)];
    for (size_t i = 0; i < std::size(kAmounts); ++i) read[i] = amounts.numberReading(kAmounts[i].box);
    platform::Money rebate = amounts.leadingNumber("TxtRebateFC");
    platform::Money hadLate = amounts.leadingNumber("TxtHadLateCharge");
    if (!amounts.accept()) return false;

    AccountRecord& r = account(program());
    r.pchdate = c("Txtpchdate").text();
    r.origduedate = c("txtorigduedate").text();
    r.status = c("txtstatus").text();
    for (size_t i = 0; i < std::size(kAmounts); ++i) r.*kAmounts[i].member = read[i];
    // tmon1 uses the leading-number rule with no failure check, and tmon2 is set to 1 on every
    // successful save.
    r.tmon1 = platform::leadingNumber(c("txttmon1").text());
    r.tmon2 = 1;
    r.rebatefc = rebate;
    r.hadlatecharge = hadLate;
    return true;
}

// The warning is hidden before the save is tried, so a failed save leaves it hidden with this page
// still open. On success Info Page 1 is refilled from the updated record before it is shown.
void SensitivePage::cmdexit_Click() {
    c("TxtWarning").setVisible(false);
    if (!SaveSensitivePage()) return;
    auto& page1 = program().screens().get<InfoPage1>("chlook");
    page1.FillInfoPage1();
    page1.show();
    hide();
}

void SensitivePage::CmdSpecial_Click() {
    // What was typed here stays in the boxes; nothing of it is saved yet.
    auto& special = program().screens().get<SpecialData>("CBISpecialData");
    // SpecialData is filled from the record, not from this page's boxes. Its exit shows this page
    // again without refilling it, so unsaved edits here are still in place.
    special.FillSpecialData();
    special.show();
    hide();
}

void SensitivePage::CmdPrint_Click() { PrintScreen(*this, "Printing Sensitive Page 1"); }

void SensitivePage::CmdChangeCode_Click() { settings::ChangeSensitiveCode(*this); }

}  // namespace accounts
