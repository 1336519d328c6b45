#pragma once
// The account pages: the account card (a stand-in for the store system's own,
// with what the pages hand to it), Info Page 1 and Info Page 2, Customer
// Information, the sensitive information page and the credit-bureau special
// data page. The pages change only the account record; the card's "&Store"
// writes it into the account's row of the customer file.
#include <cstdint>
#include <string>

#include "accounts/rules/account_figures.h"
#include "ui/screen.h"

namespace accounts {

// Shared values of the pages (one instance for the program).
struct PagesState {
    // 1 once the account-number box of Customer Information has been left;
    // "&]  Negotiate" then gives out the next account number.
    int16_t AccountNumberTaken = 0;
    // The card's figures of its last refresh (AmountNeeded, LateCharge,
    // MonthsBehind, MonthsDue, DaysIntoPeriod and the working values).
    DueFigures figures;
};
PagesState& pagesState(ui::Program& p);

// The account card (screen AccountCard): the account's name, address,
// schedule and figures, the buttons to its pages, "&Store" and the way back
// to the main menu. Its row stays in edit from the lookup until it is stored
// or the card is left.
class AccountCard : public ui::Screen {
public:
    explicit AccountCard(ui::Program& p);
    void load() override;
    // Fills the card from the account record and works out its figures; when
    // the store uses the account timer, Timer1 is restarted.
    void RefreshAccountCard();
    void CmdInfo1_Click();
    void CmdInfo2_Click();
    void CmdCustInfo_Click();
    void CmdStore_Click();
    void cmdexit_Click();
    // Switches Timer1 off, lets pending window events run, switches it on
    // and lets them run again.
    void RestartTimer();
    // The record as it was last loaded or stored, to tell unstored changes.
    void rememberStored();

private:
    bool warnedUnstored_ = false;
};

// What the main menu's "&A.  Account Lookup      " runs: asks the account
// number in an input box, finds the account (SeekAccount), loads it,
// refreshes the card and shows it in place of the main menu. An account that
// is not found, or that cannot be read, is said in a message and the main
// menu stays.
void AccountLookup(ui::Program& p);

// Info Page 1 (screen chlook).
class InfoPage1 : public ui::Screen {
public:
    explicit InfoPage1(ui::Program& p);
    void load() override;
    void FillInfoPage1();
    // The changeable fields into the record. False (nothing copied, a message
    // naming the field shown) when an amount cannot be held as money.
    bool SaveInfoPage1();
    void CmdUpdate_Click();
    void CmdNoUpdate_Click();
    void CmdSensitive_Click();
    void CmdPrint_Click();
};

// Info Page 2 (screen Cr1look): in account-card mode "Update Account" is
// shown, in Customer-Information mode "Exit".
class InfoPage2 : public ui::Screen {
public:
    explicit InfoPage2(ui::Program& p);
    void load() override;
    void FillInfoPage2();
    // As SaveInfoPage1: false when an amount cannot be held as money.
    bool SaveInfoPage2();
    void CmdUpdate_Click();
    void cmdexit_Click();
    void CmdPrint_Click();
};

// Customer Information (screen RestOF).
class CustomerInformation : public ui::Screen {
public:
    explicit CustomerInformation(ui::Program& p);
    void load() override;
    // What the screen that opens the page does: every box from the record.
    void FillCustomerInformation();
    void SaveCustomerInformation();
    void CmdInfoP2_Click();
    void cmdexit_Click();
};

// The sensitive information page (screen Sensitive1).
class SensitivePage : public ui::Screen {
public:
    explicit SensitivePage(ui::Program& p);
    void load() override;
    void FillSensitivePage();
    // As SaveInfoPage1: false when an amount cannot be held as money.
    bool SaveSensitivePage();
    void cmdexit_Click();
    void CmdSpecial_Click();
    void CmdPrint_Click();
    void CmdChangeCode_Click();
};

// The credit-bureau special-data page (screen CBISpecialData).
class SpecialData : public ui::Screen {
public:
    explicit SpecialData(ui::Program& p);
    void load() override;
    void FillSpecialData();
    // As SaveInfoPage1: false when the charge-off amount cannot be held as money.
    bool SaveSpecialData();
    void cmdexit_Click();
};

// Info Page 1's "Change Yellow (sensitive) Information": asks for the store's
// sensitive code when one is set and opens the sensitive page when it is
// typed; a wrong code returns to Info Page 1 without a word.
void SensitiveCodeGate(ui::Program& p);

// Print Screen of a page: `what` into the printer choice screen's Text1, the
// screen shown modally, and the page's image printed when PrintFlag reads as
// the number 1. An image that went to a PDF file (no printer installed) is
// said in a message naming the file.
void PrintScreen(ui::Screen& page, const std::string& what);

// Registers the card, the pages and the shared values of the pages.
void registerPages(ui::Program& p);

}  // namespace accounts
