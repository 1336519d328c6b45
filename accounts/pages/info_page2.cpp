/*
 * Runs Info Page 2, which shows employment, incomes, three relatives and the cosigner, in one of
 * two modes. Opened from the account card, it shows Update Account. Opened from Customer
 * Information, whose CmdInfoP2_Click hides CmdUpdate and shows cmdexit, it shows Exit instead, and
 * cmdexit_Click restores the card mode. kTextFields drives the text copy in both directions, while
 * the incomes and years employed are converted separately. SaveInfoPage2 checks the income amounts
 * first and writes nothing to the record when they are rejected.
 */
#include "accounts/pages/account_pages.h"
#include "accounts/pages/page_parts.h"
#include "accounts/program/account_program.h"
#include "platform/numbers.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace accounts {

using namespace ui;
using namespace pages;

namespace {

// ---- Control table

// The left column: employment, incomes and the first relative; the right
// one: the other relatives and the cosigner; the cosigner notes across the
// bottom.
std::vector<FieldColumn> infoPage2Fields() {
    return {
        {.fieldLeft = 1440, .captionLeft = 120, .captionWidth = 1215,
         .fields = {
             {.name = "TXTCONTRACT", .caption = "Account Numb", .top = 480, .width = 1335},
             {.name = "TXTLASTNAME", .caption = "Last Name", .top = 840, .width = 2535, .enabled = false},
             {.name = "txtfirstname", .caption = "First Name", .top = 1200, .width = 2055, .enabled = false},
             {.name = "TxtEmployer", .caption = "Employer", .top = 1560, .width = 3375, .maxLength = 30},
             {.name = "txtEmployerAddress", .caption = "Employer Addr.", .top = 1920, .width = 3375,
              .maxLength = 50},
             {.name = "TxtEmployedHowLong", .caption = "How Long Empl", .top = 2280, .width = 735},
             {.name = "txtSalary", .caption = "Salary", .top = 2640, .width = 1335},
             {.name = "TxtSpouseEmployer", .caption = "Sp. Employer", .top = 3000, .width = 3375, .maxLength = 30},
             {.name = "TxtSpouseEmployerAddress", .caption = "Sp. Emp. Addr.", .top = 3360, .width = 3375,
              .maxLength = 50},
             {.name = "TxtSpouseSalary", .caption = "Sp. Salary", .top = 3720, .width = 1335},
             {.name = "TxtOtherIncome", .caption = "Other $ Income", .top = 4080, .width = 1335},
             {.name = "TxtOtherIncomeDesc", .caption = "Other $ Source", .top = 4440, .width = 3375,
              .maxLength = 35},
             {.name = "TxtRelative1", .caption = "Relative #1", .top = 4800, .width = 2535, .maxLength = 25},
             {.name = "TxtRelation1", .caption = "Relation #1", .top = 5160, .width = 1335, .maxLength = 10},
             {.name = "txtRadd1", .caption = "Rel 1 Address", .top = 5520, .width = 3375, .maxLength = 35},
             {.name = "TxtRphone1", .caption = "Rel. 1 Phone#", .top = 5880, .width = 1335, .maxLength = 12},
             {.name = "txtCosignerSS", .caption = "Cosigner SS#", .top = 6240, .width = 1335, .maxLength = 35},
         }},
        {.fieldLeft = 6240, .captionLeft = 4920, .captionWidth = 1215,
         .fields = {
             {.name = "TxtRelative2", .caption = "Relative #2", .top = 840, .width = 2535, .maxLength = 25},
             {.name = "TxtRelation2", .caption = "Relation #2", .top = 1200, .width = 1335, .maxLength = 10},
             {.name = "TxtRadd2", .caption = "Rel 2 Address", .top = 1560, .width = 3255, .maxLength = 35},
             {.name = "txtRphone2", .caption = "Rel. 2 Phone#", .top = 1920, .width = 1335, .maxLength = 12},
             {.name = "txtrelative3", .caption = "Relative #3", .top = 2280, .width = 2535, .maxLength = 25},
             {.name = "TxtRelation3", .caption = "Relation #3", .top = 2640, .width = 1335, .maxLength = 10},
             {.name = "TxtRadd3", .caption = "Rel 3 Address", .top = 3000, .width = 3255, .maxLength = 35},
             {.name = "TxtRphone3", .caption = "Rel. 3 Phone#", .top = 3360, .width = 1335, .maxLength = 12},
             {.name = "TxtCosignerLastName", .caption = "CoSgn LName", .top = 3720, .width = 2535, .maxLength = 35},
             {.name = "TxtCosFirstname", .caption = "CoSgn FName", .top = 4080, .width = 2535, .maxLength = 35},
             {.name = "TxtCosignerStreet1", .caption = "CoSg Str Ad 1", .top = 4440, .width = 3255, .maxLength = 35},
             {.name = "TxtCosignerStreet2", .caption = "CoSg Str Ad 2", .top = 4800, .width = 3255, .maxLength = 35},
             {.name = "TxtCosignerCity", .caption = "Cosigner City", .top = 5160, .width = 2535, .maxLength = 35},
             {.name = "TxtCosignerState", .caption = "Cosigner State", .top = 5520, .width = 495, .maxLength = 2},
             {.name = "TxtCosignerZipcode", .caption = "Cosigner Zip", .top = 5880, .width = 1335, .maxLength = 10},
             {.name = "TxtCosignerPhone", .caption = "Cosigner Phone", .top = 6240, .width = 1695, .maxLength = 35},
             // Across the bottom.
             {.name = "txtcosignernotes", .caption = "Cosigner Notes ---->", .top = 6600, .width = 5535,
              .maxLength = 50, .left = 2280, .captionLeft = 120, .captionWidth = 2055},
         }},
    };
}

ControlTable infoPage2Controls() {
    const std::vector<FieldColumn> fields = infoPage2Fields();
    ControlTable t;
    // Field boxes take tab indices from 0; Update, Exit, Print, the caption boxes and the title
    // follow in that order.
    int tab = addFields(t, fields, 0);
    t.push_back({.name = "CmdUpdate", .kind = Kind::Button, .left = 8040, .top = 6360, .width = 1455, .height = 615,
                 .text = "Update Account", .look = kButton, .tab = tab++,
                 .tooltip = "Takes you back to the Account Card"});
    // Hidden by default, so the page opens in account-card mode unless a caller shows this button.
    t.push_back({.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 5640, .width = 1455, .height = 615,
                 .text = "Exit", .look = kButton, .tab = tab++, .tooltip = "Takes you back from whence you came",
                 .visible = false});
    t.push_back({.name = "CmdPrint", .kind = Kind::Button, .left = 8520, .top = 240, .width = 975, .height = 375,
                 .text = "Print Screen", .look = kButton, .tab = tab++});
    tab = addCaptionBoxes(t, fields, tab);
    t.push_back({.name = "Label1", .kind = Kind::Label, .left = 3720, .top = 240, .width = 1815, .height = 435,
                 .text = "Info Page 2", .look = kTitle, .tab = tab++});
    return t;
}

// The text members of the page, box and member.
struct TextField {
    const char* box;
    // A member pointer shared by the fill loop and the save loop.
    TextMember AccountRecord::*member;
};
// Used by both FillInfoPage2 and SaveInfoPage2. TXTLASTNAME and txtfirstname are disabled in the
// control table but still listed, so a save writes back whatever the fill put in them. TXTCONTRACT
// and the four numeric boxes are not listed and are handled one by one.
constexpr TextField kTextFields[] = {
    {"TXTLASTNAME", &AccountRecord::lastname},
    {"txtfirstname", &AccountRecord::firstname},
    {"TxtEmployer", &AccountRecord::employer},
    {"txtEmployerAddress", &AccountRecord::employeraddress},
    {"TxtSpouseEmployer", &AccountRecord::spouseemployer},
    {"TxtSpouseEmployerAddress", &AccountRecord::spouseemployeraddress},
    {"TxtOtherIncomeDesc", &AccountRecord::otherincomedesc},
    {"TxtRelative1", &AccountRecord::relative1},
    {"TxtRelation1", &AccountRecord::relation1},
    {"txtRadd1", &AccountRecord::radd1},
    {"TxtRphone1", &AccountRecord::rphone1},
    {"TxtRelative2", &AccountRecord::relative2},
    {"TxtRelation2", &AccountRecord::relation2},
    {"TxtRadd2", &AccountRecord::radd2},
    {"txtRphone2", &AccountRecord::rphone2},
    {"txtrelative3", &AccountRecord::relative3},
    {"TxtRelation3", &AccountRecord::relation3},
    {"TxtRadd3", &AccountRecord::radd3},
    {"TxtRphone3", &AccountRecord::rphone3},
    {"TxtCosignerLastName", &AccountRecord::cosignerlastname},
    {"TxtCosFirstname", &AccountRecord::cosignerfirstname},
    {"TxtCosignerStreet1", &AccountRecord::cosignerstreet1},
    {"TxtCosignerStreet2", &AccountRecord::cosignerstreet2},
    {"TxtCosignerCity", &AccountRecord::cosignercity},
    {"TxtCosignerState", &AccountRecord::cosignerstate},
    {"TxtCosignerZipcode", &AccountRecord::cosignerzipcode},
    {"TxtCosignerPhone", &AccountRecord::cosignerphone},
    {"txtCosignerSS", &AccountRecord::cosignerss},
    {"txtcosignernotes", &AccountRecord::cosignernotes},
};

}  // namespace

// ---- Event wiring

InfoPage2::InfoPage2(Program& p)
    : Screen(p, {.name = "Cr1look", .caption = "Info Page 2", .keyPreview = true}, infoPage2Controls()) {
    // With keyPreview set, AdvanceOnEnter sees each key before the focused box does.
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    on("CmdUpdate", Event::Click, [this] { CmdUpdate_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
    on("CmdPrint", Event::Click, [this] { CmdPrint_Click(); });
}

// ---- Routines

void InfoPage2::load() { PageSetUp(*this); }

void InfoPage2::FillInfoPage2() {
    const AccountRecord& r = account(program());
    // The account number is shown here, but because it is outside kTextFields, it is never saved
    // from this page.
    c("TXTCONTRACT").setText(r.contract);
    for (const TextField& f : kTextFields) c(f.box).setText(r.*f.member);
    // Plain numbers, no money format.
    c("TxtEmployedHowLong").setText(platform::numberText(r.employedhowlong));
    // moneyText gives each income as a plain decimal, such as 1234.5.
    c("txtSalary").setText(platform::moneyText(r.salary));
    c("TxtSpouseSalary").setText(platform::moneyText(r.spousesalary));
    c("TxtOtherIncome").setText(platform::moneyText(r.otherincome));
}

bool InfoPage2::SaveInfoPage2() {
    AmountReader amounts(*this);
    // The three incomes go through AmountReader's leadingNumber and are checked together by
    // accept(). A failure returns before any member of the record changes.
    platform::Money salary = amounts.leadingNumber("txtSalary");
    platform::Money spouseSalary = amounts.leadingNumber("TxtSpouseSalary");
    platform::Money otherIncome = amounts.leadingNumber("TxtOtherIncome");
    if (!amounts.accept()) return false;

    AccountRecord& r = account(program());
    for (const TextField& f : kTextFields) r.*f.member = c(f.box).text();
    // Parsed directly, outside the AmountReader, so years employed play no part in the accept()
    // check; "3" stores 3.
    r.employedhowlong = platform::leadingNumber(c("TxtEmployedHowLong").text());
    r.salary = salary;
    r.spousesalary = spouseSalary;
    r.otherincome = otherIncome;
    return true;
}

void InfoPage2::CmdUpdate_Click() {
    // A rejected amount leaves the page open with the user's text still in the boxes.
    if (!SaveInfoPage2()) return;
    auto& card = program().screens().get<AccountCard>("AccountCard");
    card.RefreshAccountCard();
    card.show();
    // This page hides after the card is shown; RestartTimer on the card follows.
    hide();
    card.RestartTimer();
}

void InfoPage2::cmdexit_Click() {
    // If the save fails, the page stays open in Customer Information mode, with Exit still
    // showing.
    if (!SaveInfoPage2()) return;
    // Back to account-card mode; Customer Information lies underneath.
    c("cmdexit").setVisible(false);
    c("CmdUpdate").setVisible(true);
    hide();
    // The card is not shown here; only its timer is restarted.
    program().screens().get<AccountCard>("AccountCard").RestartTimer();
}

void InfoPage2::CmdPrint_Click() { PrintScreen(*this, "Printing Info Page 2"); }

}  // namespace accounts
