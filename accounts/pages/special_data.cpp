/*
 * Builds and runs the credit-bureau special data page, reached from the sensitive page.
 * bureauFields pairs each field with an optional label giving its number in the reporting format,
 * and the control table lays the fields out in one column with the labels to their right. Filling
 * copies the text members through kTextFields, plus the comment code and the charge-off amount.
 * The exit saves only when the charge-off amount reads as money, then returns to the sensitive
 * page.
 */
#include "accounts/pages/account_pages.h"
#include "accounts/pages/page_parts.h"
#include "accounts/program/account_program.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace accounts {

using namespace ui;
using namespace pages;

namespace {

// ---- Control table

// Each field beside the number of its field in the credit-bureau reporting
// format (none for the payment history profile).
struct BureauField {
    CaptionedField field;
    // A null label means the field gets no label row; only the payment history profile has none.
    const char* label;
};

// The vector is a function-local static, built on the first call only; the two Look locals matter
// only for that call. Both loops in specialDataControls therefore see the same entries.
const std::vector<BureauField>& bureauFields() {
    const Look history{.back = colour::White, .fore = colour::Black, .font = "Courier New", .size = 9.75};
    const Look amount{.back = colour::White, .fore = colour::Black, .font = "Courier New", .size = 9.75,
                      .align = Align::Right};
    static const std::vector<BureauField> fields = {
        {.field = {.name = "TxtDateOpened", .caption = "Date Opened", .top = 1440, .width = 1335,
                   .tooltip = "The VERY FIRST Contract Date on this account."},
         .label = "< - Field 10"},
        {.field = {.name = "tXtDateClosed", .caption = "Date Closed", .top = 1800, .width = 1335,
                   .tooltip = "Usually the last payment date that closed the account."},
         .label = "< - Field 26"},
        {.field = {.name = "TxtDate1stDel", .caption = "Date of 1st Delinquency", .top = 2160, .width = 1335,
                   .tooltip = "See CBI Manual for the complete explanation."},
         .label = "< - Field 25"},
        {.field = {.name = "TxtECOACode", .caption = "ECOA Code", .top = 2520, .width = 375, .maxLength = 1},
         .label = "< - Field 37 / 1 Individual / 2 Joint / Z Delete Borrower"},
        {.field = {.name = "TxtGenerationCode", .caption = "Generation Code", .top = 2880, .width = 375,
                   .maxLength = 1},
         .label = "< - Field 33 - J = Junior / S Senior / 2 - II / 3- III / 4 - IV / 5 - V"},
        {.field = {.name = "TxtConsumerInfoIndicator", .caption = "Consumer Info Indicator", .top = 3240,
                   .width = 495, .maxLength = 2},
         .label = "< - Field 38"},
        {.field = {.name = "TxtOrigChargeOffAmt", .caption = "Orig. Amt. Charged Off", .top = 3600,
                   .width = kMoneyWidth, .look = amount, .maxLength = kMoneyMaxLength,
                   .tooltip = "Dollars (WHOLE NO CENTS) charged off."},
         .label = "< - Field 23"},
        {.field = {.name = "TxtPaymentHistoryProfile", .caption = "Payment History Profile", .top = 3960,
                   .width = 3255, .look = history, .maxLength = 24},
         .label = nullptr},
        {.field = {.name = "TxtDOB", .caption = "Purchaser DOB", .top = 4320, .width = 1335, .maxLength = 10,
                   .tooltip = "MM/DD/YYYY ONLY"},
         .label = "< - Field 35"},
        {.field = {.name = "TxtPurchaserSS", .caption = "Purchaser SS#", .top = 4680, .width = 1335, .maxLength = 11,
                   .tooltip = "XXX-YY-ZZZZ Format ONLY !!"},
         .label = "< - Field 34"},
        {.field = {.name = "TxtCBIRating", .caption = "FORCE Rating to THIS ->", .top = 5040, .width = 495,
                   .maxLength = 2, .tooltip = "BE VERY CAREFUL HERE Please !! See web site for ratings to force."},
         .label = "< - Field 17A"},
        {.field = {.name = "TxtSpecialCommentCode", .caption = "Special Comment Code", .top = 5400, .width = 495,
                   .maxLength = 2, .tooltip = "CBI Stuff Exhibit 6."},
         .label = "< - Field 19"},
    };
    return fields;
}

// Used both for the field column and for placing the labels, so the labels follow the fields' left
// edge.
constexpr int kFieldLeft = 2520;

ControlTable specialDataControls() {
    const Look banner{.back = colour::Yellow, .fore = colour::Red, .font = "MS Sans Serif", .size = 9.75,
                      .bold = true, .align = Align::Center};
    const Look fieldLabel{.back = colour::Blue, .fore = colour::White, .bold = true, .border = false};
    FieldColumn column{.fieldLeft = kFieldLeft, .captionLeft = 120, .captionWidth = 2295, .fields = {}};
    // The fields leave their left and caption settings at zero, so they all take the column's
    // 2520, 120 and 2295.
    for (const BureauField& f : bureauFields()) column.fields.push_back(f.field);
    const std::vector<FieldColumn> fields = {column};
    ControlTable t;
    // The 12 fields take tabs 0 to 11, the exit button 12 and the caption boxes 13 to 24. The
    // labels for the 11 labelled fields take 25 to 35, then Label2 takes 36 and Label1 37.
    int tab = addFields(t, fields, 0);
    // Moved to the common place by the load.
    t.push_back({.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6600, .width = 1335, .height = 735,
                 .text = "&]  Exit", .look = kButton, .tab = tab++, .tooltip = "Back to Account Info."});
    tab = addCaptionBoxes(t, fields, tab);
    for (const BureauField& f : bureauFields()) {
        if (!f.label) continue;
        // A label starts 120 twips right of its field and ends at 9480. For example, a 1335-wide
        // field gives left 2520+1335+120 = 3975 and width 9480-3975 = 5505.
        int left = kFieldLeft + f.field.width + 120;
        t.push_back({.name = "Lbl" + std::string(f.field.name), .kind = Kind::Label, .left = left,
                     .top = f.field.top, .width = 9480 - left, .height = kRowHeight, .text = f.label,
                     .look = fieldLabel, .tab = tab++});
    }
    t.push_back({.name = "Label2", .kind = Kind::Label, .left = 120, .top = 600, .width = 9360, .height = 615,
                 .text = "PLEASE TRUST US - If you do not know EXACTLY WHAT YOU ARE DOING \r\nchanging these fields - "
                         "PLEASE CALL First - PLEASE !!!!!!!\r\n",
                 .look = banner, .tab = tab++});
    t.push_back({.name = "Label1", .kind = Kind::Label, .left = 0, .top = 120, .width = 9600, .height = 435,
                 .text = "CBI Special Data Fields", .look = kCentredTitle, .tab = tab++});
    return t;
}

// The text members, box and member.
struct TextField {
    const char* box;
    TextMember AccountRecord::*member;
};
// TxtOrigChargeOffAmt and TxtSpecialCommentCode are not listed: the first is money read through
// AmountReader and the second is stored in stringspare4 as a Value, so fill and save handle both
// separately.
constexpr TextField kTextFields[] = {
    {"TxtDateOpened", &AccountRecord::dateopened},
    {"tXtDateClosed", &AccountRecord::dateclosed},
    {"TxtDate1stDel", &AccountRecord::CBIDateof1stDel},
    {"TxtECOACode", &AccountRecord::CBIECOACode},
    {"TxtGenerationCode", &AccountRecord::generationcode},
    {"TxtConsumerInfoIndicator", &AccountRecord::CBIConsumerInfoCode},
    {"TxtPaymentHistoryProfile", &AccountRecord::CBIPayHistoryProfile},
    {"TxtDOB", &AccountRecord::DoB},
    {"TxtPurchaserSS", &AccountRecord::purchaserss},
    {"TxtCBIRating", &AccountRecord::stringspare3},
};

}  // namespace

// ---- Event wiring

SpecialData::SpecialData(Program& p)
    : Screen(p, {.name = "CBISpecialData", .caption = "CBI Special Data Fields", .keyPreview = true},
             specialDataControls()) {
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    attach(*this, {
                      {"TxtECOACode", Behaviour::EmptyOnFocus},
                      {"TxtGenerationCode", Behaviour::EmptyOnFocus},
                      {"TxtConsumerInfoIndicator", Behaviour::EmptyOnFocus},
                  });
    attachMoneyField(*this, "TxtOrigChargeOffAmt", MoneyPattern::Reformat);
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void SpecialData::load() { PageSetUp(*this, MoveExit::Yes); }

void SpecialData::FillSpecialData() {
    const AccountRecord& r = account(program());
    for (const TextField& f : kTextFields) c(f.box).setText(r.*f.member);
    // A null stringspare4 shows as empty text; toText is called only when the value is not null.
    c("TxtSpecialCommentCode").setText(r.stringspare4.isNull() ? std::string() : r.stringspare4.toText());
    ShowMoney(c("TxtOrigChargeOffAmt"), r.CBIOrigChargeOffAmount.toDouble());
}

// Only the charge-off amount can make the save fail. The text members are copied as typed, with no
// format check.
bool SpecialData::SaveSpecialData() {
    AmountReader amounts(*this);
    platform::Money chargedOff = amounts.numberReading("TxtOrigChargeOffAmt");
    if (!amounts.accept()) return false;
    AccountRecord& r = account(program());
    for (const TextField& f : kTextFields) r.*f.member = c(f.box).text();
    // The comment code is always stored as a Value built from the box text, empty text included.
    r.stringspare4 = platform::Value(c("TxtSpecialCommentCode").text());
    r.CBIOrigChargeOffAmount = chargedOff;
    return true;
}

// On a failed save the message has already been shown and this page stays open. On success the
// sensitive page is shown as it was left, without being refilled.
void SpecialData::cmdexit_Click() {
    if (!SaveSpecialData()) return;
    program().screens().get("Sensitive1").show();
    hide();
}

}  // namespace accounts
