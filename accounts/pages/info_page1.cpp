/*
 * Runs Info Page 1, which shows the customer's identity and contact details, the late-charge
 * counters and the credit limit, beside contract amounts this page never saves. The constructor
 * wires per-box behaviours and focus routines, and these read the shared account record at the
 * moment they run. FillInfoPage1 writes the record into the boxes. SaveInfoPage1 first checks the
 * three editable amounts through an AmountReader and only then copies boxes back, so a rejected
 * amount changes nothing. Both exit buttons refresh and show the account card and enable its
 * Timer1; only Update saves first.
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

// The left column: who the customer is; the right one: the late-charge
// counters, the credit limit and, in yellow, the contract's amounts, which
// only the sensitive page changes.
std::vector<FieldColumn> infoPage1Fields() {
    return {
        {.fieldLeft = 1440, .captionLeft = 120, .captionWidth = 1215,
         .fields = {
             {.name = "TXTCONTRACT", .caption = "Account Numb", .top = 720, .width = 1335},
             {.name = "TXTLASTNAME", .caption = "Last Name", .top = 1080, .width = 2535},
             {.name = "txtfirstname", .caption = "First Name", .top = 1440, .width = 2055, .maxLength = 15},
             {.name = "txtaddressone", .caption = "Street Add. 1", .top = 1800, .width = 3960, .maxLength = 35},
             {.name = "txtaddresstwo", .caption = "Street Add. 2", .top = 2160, .width = 3960, .maxLength = 35},
             {.name = "txtcity", .caption = "City", .top = 2520, .width = 2535},
             {.name = "txtstate", .caption = "State", .top = 2880, .width = 495},
             {.name = "TXTZIPCODE", .caption = "Zip Code", .top = 3240, .width = 1335},
             {.name = "TxtHomeTele", .caption = "Home Tele", .top = 3600, .width = 1335},
             // Beside the home telephone, its caption box above it.
             {.name = "txttelelocation", .caption = "Location of Phone", .top = 3600, .width = 2535,
              .left = 2880, .captionLeft = 3480, .captionTop = 3240, .captionWidth = 1695},
             {.name = "TxtWorkphone", .caption = "Bus. Telephone", .top = 3960, .width = 1335},
             {.name = "txtdob", .caption = "Date of Birth", .top = 4320, .width = 1335},
             {.name = "txtpurchaserss", .caption = "Purchaser SS", .top = 4680, .width = 1335},
             {.name = "txtspousename", .caption = "Spouse Name", .top = 5040, .width = 2535},
             {.name = "txtspousess", .caption = "Spouse SS", .top = 5400, .width = 1335},
             {.name = "txtsection", .caption = "Section", .top = 5760, .width = 1335},
             {.name = "txttitle", .caption = "Title", .top = 6120, .width = 735},
             {.name = "txtstatus", .caption = "Status", .top = 6480, .width = 735},
         }},
        {.fieldLeft = 7560, .captionLeft = 5520, .captionWidth = 1935,
         .fields = {
             {.name = "txtLastMonNo", .caption = "Last Month Late Added", .top = 720, .width = 495, .maxLength = 2},
             moneyField("txtLateThisMonth", "Late $$ This Month", 1080),
             moneyField("txtLateTotal", "Total $$ Late Ever Added", 1440),
             moneyField("TxtCreditLimit", "Credit Limit", 1800),
             {.name = "Txtpchdate", .caption = "Purch. Date Most Recent", .top = 2160, .width = 1335},
             {.name = "txtorigduedate", .caption = "First Due Date Most Rec.", .top = 2520, .width = 1335},
             moneyField("txtcl", "Credit Life Amount", 2880, kYellowMoney),
             moneyField("txtans", "Accident & Sickness $$", 3240, kYellowMoney),
             moneyField("txtprop", "Property Amount", 3600, kYellowMoney),
             moneyField("txtunempl", "Unemployment Amount", 3960, kYellowMoney),
             moneyField("txtfinancecharge", "Finance Charge", 4320, kYellowMoney),
             moneyField("TxtFCST", "Finance Ch. Sales Tax", 4680, kYellowMoney),
             {.name = "txttmon1", .caption = "Number Of Even Pay.", .top = 5040, .width = 735},
             moneyField("txttamt1", "Even Payment Amount", 5400, kYellowMoney),
             moneyField("txttamt2", "Odd Payment Amount", 5760, kYellowMoney),
             moneyField("txtcurbal", "Current Balance", 6120, kYellowMoney),
             // Under its caption box, between the columns.
             {.name = "txtMailFlag", .caption = "Print On Mailing Lists", .top = 4320, .width = 300,
              .maxLength = 1, .left = 4080, .captionLeft = 3480, .captionTop = 3960, .captionWidth = 1935},
         }},
    };
}

ControlTable infoPage1Controls() {
    const std::vector<FieldColumn> fields = infoPage1Fields();
    ControlTable t;
    // Tab order: the field boxes from 0, then Update, No Update, Sensitive and Print, then the
    // caption boxes, the no-print note and the title.
    int tab = addFields(t, fields, 0);
    t.push_back({.name = "CmdUpdate", .kind = Kind::Button, .left = 7800, .top = 6600, .width = 1695, .height = 495,
                 .text = "Update Account", .look = kButton, .tab = tab++});
    t.push_back({.name = "CmdNoUpdate", .kind = Kind::Button, .left = 5040, .top = 6600, .width = 2535,
                 .height = 495, .text = "Exit with NO UPDATE", .look = kButton, .tab = tab++});
    t.push_back({.name = "CmdSensitive", .kind = Kind::Button, .left = 3240, .top = 5760, .width = 2175,
                 .height = 615, .text = "Change Yellow (sensitive) Information", .look = kButton, .tab = tab++});
    t.push_back({.name = "CmdPrint", .kind = Kind::Button, .left = 8160, .top = 120, .width = 1335, .height = 375,
                 .text = "Print Screen", .look = kButton, .tab = tab++});
    tab = addCaptionBoxes(t, fields, tab);
    // Sits at the same top as txtMailFlag, explaining what N means in that one-character box.
    t.push_back({.name = "TxtNoPrint", .kind = Kind::TextBox, .left = 4440, .top = 4320, .width = 1035,
                 .height = kRowHeight, .text = "N - NO PRINT", .look = kCaption, .tab = tab++});
    t.push_back({.name = "Label1", .kind = Kind::Label, .left = 4080, .top = 240, .width = 1815, .height = 435,
                 .text = "Info Page 1", .look = kTitle, .tab = tab++});
    return t;
}

}  // namespace

// ---- Event wiring

InfoPage1::InfoPage1(Program& p)
    : Screen(p, {.name = "chlook", .caption = "Info Page 1", .keyPreview = true}, infoPage1Controls()) {
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    // A pointer to the program's record, captured by the lambdas below. Each lambda reads the
    // record when it runs, so it sees what the latest fill or save left there, not what the record
    // held at construction.
    AccountRecord* r = &account(p);
    // Wraps a getter into FieldOptions::stored, which attach pairs with that box's behaviour.
    auto stored = [](std::function<double()> get) {
        FieldOptions o;
        o.stored = std::move(get);
        return o;
    };
    // Used only for the credit limit; the other money boxes get default options.
    FieldOptions zeroWhenEmpty;
    zeroWhenEmpty.emptyRemembersZero = true;
    // Each entry ties one box to one behaviour. The eight yellow amounts each get a getter for
    // their own record member. The two late-charge amounts and the credit limit use
    // MoneyBlankOnEntry, and the last late month uses EmptyOnFocus.
    attach(*this, {
                      {"TxtWorkphone", Behaviour::SelectAll},
                      {"txtdob", Behaviour::DateBox},
                      {"txtcl", Behaviour::MoneyShowStored, stored([r] { return r->Cl.toDouble(); })},
                      {"txtans", Behaviour::MoneyShowStored, stored([r] { return r->ans.toDouble(); })},
                      {"txtprop", Behaviour::MoneyShowStored, stored([r] { return r->Prop.toDouble(); })},
                      {"txtunempl", Behaviour::MoneyShowStored, stored([r] { return r->unempl.toDouble(); })},
                      {"TxtFCST", Behaviour::MoneyShowStored, stored([r] { return r->fcst.toDouble(); })},
                      {"txttamt1", Behaviour::MoneyShowStored, stored([r] { return r->tamt1.toDouble(); })},
                      {"txttamt2", Behaviour::MoneyShowStored, stored([r] { return r->tamt2.toDouble(); })},
                      {"txtcurbal", Behaviour::MoneyShowStored, stored([r] { return r->curbal.toDouble(); })},
                      {"txtLateThisMonth", Behaviour::MoneyBlankOnEntry},
                      {"txtLateTotal", Behaviour::MoneyBlankOnEntry},
                      {"TxtCreditLimit", Behaviour::MoneyBlankOnEntry, zeroWhenEmpty},
                      {"txtLastMonNo", Behaviour::EmptyOnFocus},
                  });
    // Fields that only show a value: left, they show the stored one again.
    addFocusRoutine(*this, "txtstatus", Event::LostFocus, [this, r] { c("txtstatus").setText(r->status); });
    addFocusRoutine(*this, "Txtpchdate", Event::LostFocus, [this, r] { c("Txtpchdate").setText(r->pchdate); });
    addFocusRoutine(*this, "txtorigduedate", Event::LostFocus,
                    [this, r] { c("txtorigduedate").setText(r->origduedate); });
    // The finance charge, once left, as a plain decimal number (1234.5).
    addFocusRoutine(*this, "txtfinancecharge", Event::LostFocus,
                    [this, r] { c("txtfinancecharge").setText(platform::moneyText(r->financecharge)); });
    on("CmdUpdate", Event::Click, [this] { CmdUpdate_Click(); });
    on("CmdNoUpdate", Event::Click, [this] { CmdNoUpdate_Click(); });
    on("CmdSensitive", Event::Click, [this] { CmdSensitive_Click(); });
    on("CmdPrint", Event::Click, [this] { CmdPrint_Click(); });
}

// ---- Routines

void InfoPage1::load() { PageSetUp(*this); }

void InfoPage1::FillInfoPage1() {
    const AccountRecord& r = account(program());
    c("TXTLASTNAME").setText(r.lastname);
    c("txtfirstname").setText(r.firstname);
    c("TXTCONTRACT").setText(r.contract);
    c("txtaddressone").setText(r.addressone);
    c("txtaddresstwo").setText(r.addresstwo);
    c("txtcity").setText(r.city);
    c("txtstate").setText(r.state);
    c("TXTZIPCODE").setText(r.zipcode);
    c("TxtHomeTele").setText(r.hometele);
    c("TxtWorkphone").setText(r.workphone);
    // The box is cleared before the check. A record whose DoB equals kNoDate then shows nothing,
    // rather than whatever date the box held before.
    c("txtdob").setText("");
    if (r.DoB != kNoDate) c("txtdob").setText(r.DoB);
    c("txtpurchaserss").setText(r.purchaserss);
    c("txtspousename").setText(r.spousename);
    c("txtspousess").setText(r.spousess);
    c("txtsection").setText(r.section);
    c("txttitle").setText(r.Title);
    c("Txtpchdate").setText(r.pchdate);
    c("txtorigduedate").setText(r.origduedate);
    c("txttelelocation").setText(r.telelocation);
    c("txtMailFlag").setText(r.mailflag);
    // FillContractAmounts runs before the lines below, so the later ShowMoney on TxtFCST is the
    // last value written to that box.
    FillContractAmounts(*this, r);
    c("txtstatus").setText(r.status);
    ShowMoney(c("txtLateThisMonth"), r.latechargethismonth.toDouble());
    // lastlatechargemonth is a float in the record; singleText gives its text for the
    // two-character box.
    c("txtLastMonNo").setText(platform::singleText(r.lastlatechargemonth));
    ShowMoney(c("txtLateTotal"), r.totalamountsforlatecharge.toDouble());
    ShowMoney(c("TxtFCST"), r.fcst.toDouble());
    ShowMoney(c("TxtCreditLimit"), r.creditlimit.toDouble());
}

bool InfoPage1::SaveInfoPage1() {
    // All three amounts are read before any check, and accept() judges them together. If it fails,
    // the function returns before the record is touched: a bad credit limit, for example, leaves
    // even the names unsaved.
    AmountReader amounts(*this);
    platform::Money lateThisMonth = amounts.numberReading("txtLateThisMonth");
    platform::Money creditLimit = amounts.numberReading("TxtCreditLimit");
    platform::Money lateTotal = amounts.numberReading("txtLateTotal");
    if (!amounts.accept()) return false;

    // Only editable boxes are copied back. The contract number, status, purchase and due dates,
    // finance charge and yellow amounts keep their stored values.
    AccountRecord& r = account(program());
    r.lastname = c("TXTLASTNAME").text();
    r.firstname = c("txtfirstname").text();
    r.addressone = c("txtaddressone").text();
    r.addresstwo = c("txtaddresstwo").text();
    r.city = c("txtcity").text();
    r.state = c("txtstate").text();
    r.zipcode = c("TXTZIPCODE").text();
    r.hometele = c("TxtHomeTele").text();
    r.workphone = c("TxtWorkphone").text();
    // Stored as the box's text, with no date check here.
    r.DoB = c("txtdob").text();
    r.purchaserss = c("txtpurchaserss").text();
    r.spousename = c("txtspousename").text();
    r.spousess = c("txtspousess").text();
    r.section = c("txtsection").text();
    r.Title = c("txttitle").text();
    r.telelocation = c("txttelelocation").text();
    r.latechargethismonth = lateThisMonth;
    r.creditlimit = creditLimit;
    r.totalamountsforlatecharge = lateTotal;
    r.mailflag = c("txtMailFlag").text();
    // At most two characters: always a month number a single holds.
    if (!c("txtLastMonNo").text().empty())
        r.lastlatechargemonth = static_cast<float>(platform::leadingNumber(c("txtLastMonNo").text()));
    return true;
}

void InfoPage1::CmdUpdate_Click() {
    // On a rejected amount the page stays open and the card is not touched.
    if (!SaveInfoPage1()) return;
    auto& card = program().screens().get<AccountCard>("AccountCard");
    card.RefreshAccountCard();
    card.show();
    // The card is refreshed and shown before this page hides. Its Timer1 is then enabled, and the
    // program yields.
    hide();
    card.c("Timer1").setTimerEnabled(true);
    program().yield();
}

void InfoPage1::CmdNoUpdate_Click() {
    // Nothing is saved, so the card is rebuilt from the record as it stands, and text typed on
    // this page never reaches the record.
    auto& card = program().screens().get<AccountCard>("AccountCard");
    card.RefreshAccountCard();
    card.show();
    card.c("Timer1").setTimerEnabled(true);
    program().yield();
}

// Hands the whole program to SensitiveCodeGate; this page does not save the yellow amounts itself.
void InfoPage1::CmdSensitive_Click() { SensitiveCodeGate(program()); }

void InfoPage1::CmdPrint_Click() { PrintScreen(*this, "Printing Info Page 1"); }

}  // namespace accounts
