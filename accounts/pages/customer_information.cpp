/*
 * Builds the Customer Information screen and moves its text between the boxes and the shared
 * account record. The control table is laid out from two field columns, followed by buttons,
 * caption boxes, a last-account pair and a title, with tab indices numbered in push order. kFields
 * drives both FillCustomerInformation and SaveCustomerInformation through member pointers, so each
 * box and its member are listed once for both directions. The page saves before handing the record
 * on to Info Page 2 or back to the account card. Leaving the account-number box marks a number as
 * taken, and exiting then raises the last account number held in the system settings.
 */
#include "accounts/pages/account_pages.h"
#include "accounts/pages/page_parts.h"
#include "accounts/program/account_program.h"
#include "settings/program/program_settings.h"
#include "settings/system_spec.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace accounts {

using namespace ui;
using namespace pages;

namespace {

// ---- Control table

// The customer on the left, the second beneficiary and the cosigner on the
// right.
std::vector<FieldColumn> customerInformationFields() {
    return {
        {.fieldLeft = 1680, .captionLeft = 120, .captionWidth = 1455,
         .fields = {
             {.name = "TXTCONTRACT", .caption = "Account Numb", .top = 720, .width = 1335},
             {.name = "txtlastname", .caption = "Last Name", .top = 1080, .width = 2535},
             {.name = "txtfirstname", .caption = "First Name", .top = 1440, .width = 2055},
             {.name = "txtaddressone", .caption = "Street Add. 1", .top = 1800, .width = 3015},
             {.name = "Txtaddresstwo", .caption = "Street Add. 2", .top = 2160, .width = 3015},
             {.name = "txtcity", .caption = "City", .top = 2520, .width = 2535},
             {.name = "txtstate", .caption = "State", .top = 2880, .width = 495},
             {.name = "TXTZIPCODE", .caption = "Zip Code", .top = 3240, .width = 1335},
             {.name = "TxtHomeTele", .caption = "Home Tele", .top = 3600, .width = 1335},
             {.name = "TxtWorkphone", .caption = "Empl. Phone", .top = 3960, .width = 1335},
             {.name = "TxtEmployer", .caption = "Employer", .top = 4320, .width = 3015},
             {.name = "txtdob", .caption = "Date of Birth", .top = 4680, .width = 1335},
             {.name = "txtpurchaserss", .caption = "Purchaser SS", .top = 5040, .width = 1335},
             {.name = "txtspousename", .caption = "Spouse Name", .top = 5400, .width = 2535},
             {.name = "txtspousess", .caption = "Spouse SS", .top = 5760, .width = 1335},
             {.name = "txtsection", .caption = "Section", .top = 6120, .width = 1335},
             {.name = "txttitle", .caption = "Title", .top = 6480, .width = 735},
         }},
        {.fieldLeft = 7080, .captionLeft = 4800, .captionWidth = 2175,
         .fields = {
             {.name = "txt2ndBene", .caption = "2nd Beneficiary", .top = 1080, .width = 2415, .maxLength = 25},
             {.name = "TxtCosLast", .caption = "Cosigner Last Name", .top = 1440, .width = 2415},
             {.name = "TxtCosFirst", .caption = "Cosigner First Name", .top = 1800, .width = 2415},
             {.name = "txtCosAdd1", .caption = "Cosigner Street Address 1", .top = 2160, .width = 2415},
             {.name = "TxtCosAdd2", .caption = "Cosigner Street Address 2", .top = 2520, .width = 2415},
             {.name = "TxtCosCity", .caption = "Cosigner City", .top = 2880, .width = 2055},
             {.name = "TxtCosState", .caption = "Cosigner State", .top = 3240, .width = 495},
             {.name = "TxtCosZipcode", .caption = "Cosigner Zipcode", .top = 3600, .width = 1335},
             {.name = "txtCosPhone", .caption = "Cosigner Phone", .top = 3960, .width = 1335},
             {.name = "txtCosSS", .caption = "Cosigner SS#", .top = 4320, .width = 1335},
             {.name = "TxtCoSignerDOB", .caption = "Cosigner DOB", .top = 4680, .width = 1335},
             {.name = "TxtCosNotes", .caption = "Cosigner Notes", .top = 5040, .width = 2415},
         }},
    };
}

// Fields come first, so addFields numbers them from tab 0 and returns the next free index. The two
// buttons, the caption boxes, the last-account pair and the title continue from there, each taking
// tab++ in the order it is pushed.
ControlTable customerInformationControls() {
    const std::vector<FieldColumn> fields = customerInformationFields();
    ControlTable t;
    int tab = addFields(t, fields, 0);
    t.push_back({.name = "CmdInfoP2", .kind = Kind::Button, .left = 5040, .top = 6240, .width = 1335, .height = 495,
                 .text = "Info P2", .look = kButton, .tab = tab++,
                 .tooltip = "View the 2nd page of customer static information."});
    t.push_back({.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
                 .text = "&]  Negotiate", .look = kButton, .tab = tab++});
    tab = addCaptionBoxes(t, fields, tab);
    // The last account number given out, beside its caption; the screen that
    // opens the page fills it.
    t.push_back({.name = "CapLastAccount", .kind = Kind::TextBox, .left = 3240, .top = 720, .width = 1335,
                 .height = kRowHeight, .text = "Last Account #", .look = kCaption, .tab = tab++});
    // A boxed label with no text of its own; it only holds the number shown beside CapLastAccount.
    t.push_back({.name = "LblLastAccountNo", .kind = Kind::Label, .left = 4680, .top = 720, .width = 1095,
                 .height = kRowHeight, .look = kBox, .tab = tab++});
    t.push_back({.name = "Label1", .kind = Kind::Label, .left = 0, .top = 120, .width = 9600, .height = 495,
                 .text = "Customer Information", .look = kCentredTitle, .tab = tab++});
    return t;
}

// The boxes and the members they hold, in the order SaveCustomerInformation
// copies them.
struct TextField {
    const char* box;
    // A pointer to member, so a single loop can read r.*member when filling and assign to it when
    // saving.
    TextMember AccountRecord::*member;
};
constexpr TextField kFields[] = {
    {"TXTCONTRACT", &AccountRecord::contract},
    {"txtlastname", &AccountRecord::lastname},
    {"txtfirstname", &AccountRecord::firstname},
    {"txtaddressone", &AccountRecord::addressone},
    {"Txtaddresstwo", &AccountRecord::addresstwo},
    {"txtcity", &AccountRecord::city},
    {"txtstate", &AccountRecord::state},
    {"TXTZIPCODE", &AccountRecord::zipcode},
    {"txtdob", &AccountRecord::DoB},
    {"TxtHomeTele", &AccountRecord::hometele},
    {"TxtWorkphone", &AccountRecord::workphone},
    {"txtpurchaserss", &AccountRecord::purchaserss},
    {"txtspousename", &AccountRecord::spousename},
    {"txtspousess", &AccountRecord::spousess},
    {"txtsection", &AccountRecord::section},
    {"txttitle", &AccountRecord::Title},
    {"TxtCosLast", &AccountRecord::cosignerlastname},
    {"TxtCosFirst", &AccountRecord::cosignerfirstname},
    {"txtCosAdd1", &AccountRecord::cosignerstreet1},
    {"TxtCosAdd2", &AccountRecord::cosignerstreet2},
    {"TxtCosCity", &AccountRecord::cosignercity},
    {"TxtCosState", &AccountRecord::cosignerstate},
    {"TxtCosZipcode", &AccountRecord::cosignerzipcode},
    {"TxtCosNotes", &AccountRecord::cosignernotes},
    {"txtCosSS", &AccountRecord::cosignerss},
    {"TxtCoSignerDOB", &AccountRecord::cosignerdob},
    {"TxtEmployer", &AccountRecord::employer},
    {"txt2ndBene", &AccountRecord::secondbene},
};

// Written into txt2ndBene on load, and again on fill when the record's second beneficiary is
// empty. SaveCustomerInformation then stores it like typed text unless the user replaces it.
constexpr const char* kDefaultBeneficiary = "Estate";

}  // namespace

// ---- Event wiring

CustomerInformation::CustomerInformation(Program& p)
    : Screen(p, {.name = "RestOF", .caption = "Customer Information", .keyPreview = true},
             customerInformationControls()) {
    // With keyPreview set, the screen sees each key before the focused box does. AdvanceOnEnter
    // gets k by reference.
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    // Leaving the account number takes it, changed or not.
    PagesState* st = &pagesState(p);
    // The lambda keeps a pointer to the program's shared PagesState. cmdexit_Click later reads and
    // clears the same flag there.
    addFocusRoutine(*this, "TXTCONTRACT", Event::LostFocus, [st] { st->AccountNumberTaken = 1; });
    on("CmdInfoP2", Event::Click, [this] { CmdInfoP2_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void CustomerInformation::load() {
    // The default goes in after PageSetUp, so it is the last value written to txt2ndBene on load.
    PageSetUp(*this);
    c("txt2ndBene").setText(kDefaultBeneficiary);
}

void CustomerInformation::FillCustomerInformation() {
    const AccountRecord& r = account(program());
    // One pass over kFields in table order; r.*f.member reads the member that each entry points
    // to.
    for (const TextField& f : kFields) c(f.box).setText(r.*f.member);
    // No column holds the second beneficiary: a loaded account has none, and
    // the page's own default stands.
    if (r.secondbene.empty()) c("txt2ndBene").setText(kDefaultBeneficiary);
}

void CustomerInformation::SaveCustomerInformation() {
    AccountRecord& r = account(program());
    // The reverse pass: each listed box's current text replaces its member without any check, so
    // an emptied box empties the member. The beneficiary default "Estate" is saved as is if the
    // user left it.
    for (const TextField& f : kFields) r.*f.member = c(f.box).text();
}

void CustomerInformation::CmdInfoP2_Click() {
    // Saving first lets Info Page 2, which fills from the same record, show edits made here. For
    // example, a changed cosigner last name appears there, because TxtCosLast here and
    // TxtCosignerLastName there both map to cosignerlastname.
    SaveCustomerInformation();
    auto& page = program().screens().get<InfoPage2>("Cr1look");
    // Customer-Information mode: its "Exit" comes back here.
    page.c("cmdexit").setVisible(true);
    // Hiding CmdUpdate leaves Exit as the way off page 2; InfoPage2::cmdexit_Click swaps the two
    // buttons back.
    page.c("CmdUpdate").setVisible(false);
    page.FillInfoPage2();
    page.show();
}

void CustomerInformation::cmdexit_Click() {
    Program& p = program();
    // The record is saved before the counter work and before hiding, so RefreshAccountCard reads
    // this page's edits.
    SaveCustomerInformation();
    PagesState& st = pagesState(p);
    if (st.AccountNumberTaken == 1) {
        // The number as the settings now hold it, which another workstation
        // may have raised since this one read them.
        settings::LoadSystemSpec(p);
        // If the freshly loaded settings hold 1041, for example, 1042 is saved, whatever value
        // this workstation read earlier.
        settings::state(p).spec.TxtLastAccountNumber += 1;
        settings::SaveSystemSpec(p);
    }
    // Cleared on every exit, whether a number was taken or not, so a later exit that never visits
    // the account box leaves the counter alone.
    st.AccountNumberTaken = 0;
    hide();
    // The negotiation that follows belongs to the store system; here the
    // account card takes over again.
    auto& card = p.screens().get<AccountCard>("AccountCard");
    card.RefreshAccountCard();
    card.show();
}

}  // namespace accounts
