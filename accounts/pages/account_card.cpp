/*
 * Builds the account card from a fixed control table, fills it from the current account record and
 * its worked-out due figures, and routes its buttons to the info pages, to storing and back to the
 * main menu. AccountLookup finds and loads a row, remembers a copy of the record, refreshes the
 * card and shows it. That copy, kept as a program part, is what cmdexit_Click compares against to
 * detect unstored changes, so rememberStored has to follow each load and each successful store.
 * The store writes the record into the open row of the customer table and commits it; leaving the
 * card cancels any edit still pending on that row.
 */
#include "accounts/pages/account_pages.h"
#include "accounts/pages/page_parts.h"
#include "accounts/program/account_program.h"
#include "platform/failure.h"
#include "platform/numbers.h"
#include "settings/program/program_settings.h"
#include "settings/system_spec.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace accounts {

using namespace ui;
using namespace pages;

namespace {

// ---- Control table

// The card of the store system is not part of this program: this one shows
// what the pages hand to it, in two columns of captions and values, the
// comment line in its frame `cfg`, and the buttons to the pages.
ControlTable accountCardControls() {
    const Look caption{.back = colour::Grey, .fore = colour::Black};
    const Look value{.back = colour::White, .fore = colour::Black};
    const Look money{.back = colour::White, .fore = colour::Black, .font = "Courier New", .size = 9.75};
    const Look figure{.back = colour::Yellow, .fore = colour::Black, .font = "Courier New", .size = 9.75,
                      .bold = true};
    // Left edges of the two caption and value columns; a value whose left edge is exactly
    // leftValue gets its caption in the left column, and any captioned value elsewhere gets one in
    // the right column.
    constexpr int leftCaption = 120, leftValue = 1680, rightCaption = 5280, rightValue = 7200;
    // The fixed controls take tab positions 0 to 8, so the generated values below continue from 9.
    ControlTable t = {
        {.name = "CmdInfo1", .kind = Kind::Button, .left = 120, .top = 6240, .width = 1455, .height = 495,
         .text = "Info Page &1", .look = kButton, .tab = 0},
        {.name = "CmdInfo2", .kind = Kind::Button, .left = 1680, .top = 6240, .width = 1455, .height = 495,
         .text = "Info Page &2", .look = kButton, .tab = 1},
        {.name = "CmdCustInfo", .kind = Kind::Button, .left = 3240, .top = 6240, .width = 2295, .height = 495,
         .text = "&Customer Information", .look = kButton, .tab = 2},
        {.name = "CmdStore", .kind = Kind::Button, .left = 5640, .top = 6240, .width = 1215, .height = 495,
         .text = "&Store", .look = kButton, .tab = 3, .tooltip = "Store the account into the customer file."},
        {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
         .text = "&]  Main Menu", .look = kButton, .tab = 4},
        {.name = "Command1", .kind = Kind::Button, .left = 120, .top = 6840, .width = 1455, .height = 315,
         .text = "Command1", .look = kButton, .tab = 5, .visible = false},
        {.name = "Command2", .kind = Kind::Button, .left = 1680, .top = 6840, .width = 1455, .height = 315,
         .text = "Command2", .look = kButton, .tab = 6, .visible = false},
        // The comment line in its frame (the frame first, so the line lies on it).
        {.name = "cfg", .kind = Kind::Picture, .left = 120, .top = 5100, .width = 9360, .height = 615, .look = value},
        {.name = "CMNT", .kind = Kind::TextBox, .left = 240, .top = 5250, .width = 9120, .height = 315, .look = value,
         .tab = 7, .tooltip = "Comment"},
        {.name = "Label1", .kind = Kind::Label, .left = 0, .top = 120, .width = 9600, .height = 495,
         .text = "Account Card", .look = kCentredTitle, .tab = 8},
        {.name = "Timer1", .kind = Kind::Timer},
    };
    // Each value with its caption beside it.
    struct CardValue {
        const char* name;
        Kind kind;
        int left;
        int top;
        int width;
        Look look;
        const char* caption;  // nullptr: shares the caption of its row
    };
    // Value rows step 360 twips down from 720 in each column; Lstate, TXTZIPCODE and Text5 sit
    // beside another value on the same row and carry no caption.
    const CardValue values[] = {
        {.name = "lcontract", .kind = Kind::Label, .left = leftValue, .top = 720, .width = 1695, .look = value,
         .caption = "Account"},
        {.name = "lLastname", .kind = Kind::Label, .left = leftValue, .top = 1080, .width = 3495, .look = value,
         .caption = "Last Name"},
        {.name = "lfirstname", .kind = Kind::Label, .left = leftValue, .top = 1440, .width = 3495, .look = value,
         .caption = "First Name"},
        {.name = "laddressone", .kind = Kind::Label, .left = leftValue, .top = 1800, .width = 3495, .look = value,
         .caption = "Address"},
        {.name = "lcity", .kind = Kind::Label, .left = leftValue, .top = 2160, .width = 1815, .look = value,
         .caption = "City, State, Zip"},
        {.name = "Lstate", .kind = Kind::Label, .left = 3600, .top = 2160, .width = 375, .look = value},
        {.name = "TXTZIPCODE", .kind = Kind::TextBox, .left = 4080, .top = 2160, .width = 1095, .look = value},
        {.name = "LHomeTele", .kind = Kind::Label, .left = leftValue, .top = 2520, .width = 1695, .look = value,
         .caption = "Home Tele"},
        {.name = "txtsection", .kind = Kind::TextBox, .left = leftValue, .top = 2880, .width = 1095, .look = value,
         .caption = "Section"},
        {.name = "txtstatus", .kind = Kind::TextBox, .left = leftValue, .top = 3240, .width = 495, .look = value,
         .caption = "Status"},
        {.name = "txtclimit", .kind = Kind::TextBox, .left = leftValue, .top = 3600, .width = kMoneyWidth,
         .look = money, .caption = "Credit Limit"},
        {.name = "txtprompayamount", .kind = Kind::TextBox, .left = leftValue, .top = 3960, .width = kMoneyWidth,
         .look = money, .caption = "Promised $"},
        {.name = "txtprompaydate", .kind = Kind::TextBox, .left = leftValue, .top = 4320, .width = 1215,
         .look = value, .caption = "Promised Date"},
        {.name = "txtPromisetopaynote", .kind = Kind::TextBox, .left = leftValue, .top = 4680, .width = 3495,
         .look = value, .caption = "Promise Note"},
        {.name = "LTMON1", .kind = Kind::Label, .left = rightValue, .top = 720, .width = 735, .look = value,
         .caption = "Even Payments"},
        {.name = "tamt1", .kind = Kind::TextBox, .left = rightValue, .top = 1080, .width = kMoneyWidth,
         .look = money, .caption = "Even Amount"},
        {.name = "Ltmon2", .kind = Kind::Label, .left = rightValue, .top = 1440, .width = 735, .look = value,
         .caption = "Odd Payments"},
        {.name = "Text5", .kind = Kind::TextBox, .left = 8040, .top = 1440, .width = 735, .look = value},
        {.name = "tamt2", .kind = Kind::TextBox, .left = rightValue, .top = 1800, .width = kMoneyWidth,
         .look = money, .caption = "Odd Amount"},
        {.name = "duedate", .kind = Kind::TextBox, .left = rightValue, .top = 2160, .width = 1215, .look = value,
         .caption = "First Due Date"},
        {.name = "curbal", .kind = Kind::TextBox, .left = rightValue, .top = 2520, .width = kMoneyWidth,
         .look = money, .caption = "Current Balance"},
        {.name = "LNeedpay", .kind = Kind::Label, .left = rightValue, .top = 2880, .width = kMoneyWidth,
         .look = figure, .caption = "Amount Needed"},
        {.name = "LALATE", .kind = Kind::Label, .left = rightValue, .top = 3240, .width = kMoneyWidth,
         .look = figure, .caption = "Late Charge"},
        {.name = "LTOTDUE", .kind = Kind::Label, .left = rightValue, .top = 3600, .width = kMoneyWidth,
         .look = figure, .caption = "Total Due"},
        {.name = "monthslate", .kind = Kind::Label, .left = rightValue, .top = 3960, .width = 735, .look = value,
         .caption = "Payments Late"},
        {.name = "MonthsLeft", .kind = Kind::Label, .left = rightValue, .top = 4320, .width = 735, .look = value,
         .caption = "Months Left"},
        {.name = "TXTPAYOUT", .kind = Kind::Label, .left = rightValue, .top = 4680, .width = kMoneyWidth,
         .look = money, .caption = "Payout"},
    };
    // Caption labels are numbered from Label2 because Label1 is the title. Trace: lcontract tab 9,
    // Label2 tab 10, lLastname 11, Label3 12 and so on, until Lstate (19) and TXTZIPCODE (20) add
    // no label, so LHomeTele takes 21 and Label7 22.
    int tab = 9, n = 2;
    for (const CardValue& v : values) {
        t.push_back({.name = v.name, .kind = v.kind, .left = v.left, .top = v.top, .width = v.width,
                     .height = kRowHeight, .look = v.look, .tab = tab++});
        if (!v.caption) continue;
        // Left captions are 1455 twips wide and right ones 1815, matching the wider right caption
        // column.
        bool left = v.left == leftValue;
        t.push_back({.name = "Label" + std::to_string(n++), .kind = Kind::Label,
                     .left = left ? leftCaption : rightCaption, .top = v.top, .width = left ? 1455 : 1815,
                     .height = kRowHeight, .text = v.caption, .look = caption, .tab = tab++});
    }
    return t;
}

// Every member alike, as text.
bool sameRecord(const AccountRecord& a, const AccountRecord& b) {
    // Compares every listed member through its text form and stops at the first one that differs;
    // two records with equal text in all members count as the same.
    for (const MemberInfo& m : accountMembers())
        if (memberText(a, m) != memberText(b, m)) return false;
    return true;
}

// The record as last loaded or stored.
struct StoredCopy {
    // Lives in the program as a part rather than in the card, and is overwritten whole by
    // rememberStored.
    AccountRecord record;
};

}  // namespace

// The shared page values are a single part of the program, so every page that calls this sees the
// same AccountNumberTaken and figures.
PagesState& pagesState(Program& p) { return p.part<PagesState>(); }

// ---- Event wiring

AccountCard::AccountCard(Program& p)
    : Screen(p, {.name = "AccountCard", .caption = "Account Card"}, accountCardControls()) {
    on("CmdInfo1", Event::Click, [this] { CmdInfo1_Click(); });
    on("CmdInfo2", Event::Click, [this] { CmdInfo2_Click(); });
    on("CmdCustInfo", Event::Click, [this] { CmdCustInfo_Click(); });
    on("CmdStore", Event::Click, [this] { CmdStore_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void AccountCard::load() { PageSetUp(*this); }

// The figures come from the record, the settings' system spec, the program date and the
// workstation locale; they are saved in the shared page state so other pages read the same numbers
// as the card.
void AccountCard::RefreshAccountCard() {
    Program& p = program();
    const AccountRecord& r = account(p);
    const settings::SettingsState& st = settings::state(p);
    CardFace face = accounts::RefreshAccountCard(r, st.spec, st.programDate, p.workstation().locale());
    pagesState(p).figures = face.figures;

    c("lcontract").setCaption(r.contract);
    c("lLastname").setCaption(r.lastname);
    c("txtsection").setText(r.section);
    c("TXTZIPCODE").setText(r.zipcode);
    c("lfirstname").setCaption(r.firstname);
    c("laddressone").setCaption(r.addressone);
    c("LHomeTele").setCaption(r.hometele);
    c("lcity").setCaption(r.city);
    c("Lstate").setCaption(r.state);
    c("LTMON1").setCaption(platform::numberText(r.tmon1));
    // The odd payments as the row on file holds them, which the pages may
    // have changed in the record meanwhile; nothing when there is no row.
    std::string onFile;
    // Reads tmon2 from the table's current row, not from the record; a null value leaves the box
    // empty, and a failure is swallowed so the rest of the card still fills.
    try {
        platform::Value v = customerTable(customerFile(p)).field("tmon2");
        if (!v.isNull()) onFile = platform::numberText(v.toDouble());
    } catch (const platform::Failure&) {
    }
    c("Text5").setText(onFile);
    // Ltmon2 shows the record's odd payments beside Text5's file value, so a difference between
    // the two shows a change not yet stored.
    c("Ltmon2").setCaption(platform::numberText(r.tmon2));
    MoneyTextInto(p, c("tamt2"), r.tamt2.toDouble());
    MoneyTextInto(p, c("tamt1"), r.tamt1.toDouble());
    c("CMNT").setText(r.CMNT);
    c("cfg").setBackColor(face.cfgBack);
    c("duedate").setText(r.origduedate);
    MoneyTextInto(p, c("curbal"), r.curbal.toDouble());
    c("txtstatus").setText(r.status);
    MoneyTextInto(p, c("txtprompayamount"), r.prompayamount.toDouble());
    c("txtprompaydate").setText(r.prompaydate);
    ShowMoney(c("txtclimit"), r.creditlimit.toDouble());
    // ComputeDueFigures' captions.
    MoneyTextInto(p, c("LNeedpay"), face.figures.AmountNeeded.toDouble());
    MoneyTextInto(p, c("LALATE"), face.figures.LateCharge.toDouble());
    MoneyTextInto(p, c("LTOTDUE"), face.figures.TotalDue.toDouble());
    c("monthslate").setCaption(platform::numberText(face.monthslate));
    MoneyTextInto(p, c("TXTPAYOUT"), r.payout);
    // Command1 and Command2 are hidden again on every refresh, whatever the table set.
    c("Command1").setVisible(false);
    c("Command2").setVisible(false);
    c("txtPromisetopaynote").setText(r.stringspare1);
    // MonthsLeft is optional in the face; without a value the caption is emptied rather than
    // showing a number.
    c("MonthsLeft").setCaption(face.MonthsLeft ? platform::numberText(*face.MonthsLeft) : std::string());
    if (face.restartTimer) RestartTimer();
}

void AccountCard::RestartTimer() {
    // Yielding after each switch lets queued window events run between turning the timer off and
    // turning it on again.
    c("Timer1").setTimerEnabled(false);
    program().yield();
    c("Timer1").setTimerEnabled(true);
    program().yield();
}

void AccountCard::rememberStored() {
    program().part<StoredCopy>().record = account(program());
    // Clearing the flag means that the next exit after further changes warns once more.
    warnedUnstored_ = false;
}

void AccountCard::CmdInfo1_Click() {
    auto& page = program().screens().get<InfoPage1>("chlook");
    // Each page button turns Timer1 off before leaving; only RestartTimer, reached from a refresh,
    // turns it back on.
    c("Timer1").setTimerEnabled(false);
    page.FillInfoPage1();
    page.show();
    hide();
}

void AccountCard::CmdInfo2_Click() {
    auto& page = program().screens().get<InfoPage2>("Cr1look");
    c("Timer1").setTimerEnabled(false);
    // Account-card mode.
    page.c("CmdUpdate").setVisible(true);
    page.c("cmdexit").setVisible(false);
    page.FillInfoPage2();
    page.show();
    hide();
}

void AccountCard::CmdCustInfo_Click() {
    Program& p = program();
    auto& page = p.screens().get<CustomerInformation>("RestOF");
    c("Timer1").setTimerEnabled(false);
    page.FillCustomerInformation();
    // The last account number comes from the settings' system spec, not from the record.
    page.c("LblLastAccountNo").setCaption(platform::numberText(settings::state(p).spec.TxtLastAccountNumber));
    page.show();
    hide();
}

void AccountCard::CmdStore_Click() {
    Program& p = program();
    CustomerFile& cf = customerFile(p);
    // Without an open table no lookup has succeeded, so there is no row to write into.
    if (!cf.CustomerTable) {
        p.dialogs().message("No account is open: look one up from the main menu first.");
        return;
    }
    platform::Recordset& t = *cf.CustomerTable;
    try {
        // The lookup began the row's edit; a second store begins its own.
        if (t.editMode() == platform::EditMode::None) t.edit();
        // StoreAccountRecord copies the record into the row's columns and update then commits the
        // row; an exception from either leaves update's commit undone.
        StoreAccountRecord(env(p));
        t.update();
    } catch (const platform::Failure& f) {
        // StoreAccountRecord cancels the row's change when a column is
        // refused, so nothing of the row was written.
        try {
            // Cancelling only when an edit is still open; a failure while cancelling is ignored so
            // the message about the store failure still shows.
            if (t.editMode() != platform::EditMode::None) t.cancelUpdate();
        } catch (const platform::Failure&) {
        }
        p.dialogs().message("Account " + account(p).contract + " was not stored: " + f.description() + ".");
        return;
    }
    // Reached only after update succeeded, so the stored copy matches what is now on file.
    rememberStored();
}

void AccountCard::cmdexit_Click() {
    Program& p = program();
    // Example: with a changed record, the first exit sets the flag, shows the warning and stays; a
    // second exit with the flag set passes on without storing.
    if (!warnedUnstored_ && !sameRecord(account(p), p.part<StoredCopy>().record)) {
        warnedUnstored_ = true;
        p.dialogs().message("The changes to account " + account(p).contract +
                            " are not stored. Press \"Store\" to keep them, or \"Main Menu\" again to leave them.");
        return;
    }
    // The row stays as it is on file, and other workstations may edit it again.
    CustomerFile& cf = customerFile(p);
    try {
        // A pending edit is cancelled only when there is a table and it is still in edit mode;
        // cancel failures are ignored so the user can always leave.
        if (cf.CustomerTable && cf.CustomerTable->editMode() != platform::EditMode::None)
            cf.CustomerTable->cancelUpdate();
    } catch (const platform::Failure&) {
    }
    c("Timer1").setTimerEnabled(false);
    p.screens().get("mainmnu").show();
    hide();
}

void AccountLookup(Program& p) {
    // The system spec is reloaded before each lookup so the card's figures use current settings.
    settings::LoadSystemSpec(p);
    std::optional<std::string> number = p.dialogs().input("Account number to look up:", "Account Lookup", "");
    // Cancelling the input box or typing only spaces returns without a message.
    if (!number || number->find_first_not_of(' ') == std::string::npos) return;
    CustomerFile& cf = customerFile(p);
    cf.AccountToFind = *number;
    SeekAccount(env(p));
    // A nonzero seek error number stops the lookup before the table's match state is read.
    if (cf.SeekErrorNumber != 0) {
        p.dialogs().message("Account " + *number + " could not be looked up in the customer file.\r\n\r\n" +
                            cf.SeekErrorDescription + " (error " + platform::numberText(cf.SeekErrorNumber) + ").");
        return;
    }
    if (cf.CustomerTable->noMatch()) {
        p.dialogs().message("Account " + *number + " was not found.");
        return;
    }
    LoadReport report;
    try {
        // The report lists the amount columns that had no value; a failure instead drops the
        // partly loaded values and the row's edit.
        report = LoadAccountRecord(env(p));
    } catch (const platform::Failure& f) {
        // Part of this row and part of the account before: nothing to show.
        ResetAccountValues(cf);
        try {
            cf.CustomerTable->cancelUpdate();
        } catch (const platform::Failure&) {
        }
        p.dialogs().message("Account " + *number + " could not be read: " + f.description() + ".");
        return;
    }
    // Amounts without a value are read as 0, and stored so by "Store".
    if (!report.withoutValue.empty()) {
        std::string columns;
        // Joins the column names with ", ", so three columns read as "a, b, c".
        for (const std::string& c : report.withoutValue) columns += (columns.empty() ? "" : ", ") + c;
        p.dialogs().message("Account " + cf.account.contract + " had amounts without a value; they are shown as 0: " +
                            columns + ".");
    }
    auto& card = p.screens().get<AccountCard>("AccountCard");
    // The copy is taken before the refresh, so a record just loaded counts as stored and an
    // immediate exit gives no warning.
    card.rememberStored();
    card.RefreshAccountCard();
    card.show();
    // The menu is hidden only if it has already been created; existing gives null otherwise.
    if (Screen* menu = p.screens().existing("mainmnu")) menu->hide();
}

}  // namespace accounts
