#pragma once
// Add New Accounts: the screen on which an account is typed in and appended
// to the customer file as it stands in the boxes, with the odd payment worked
// out from the total of payments.
#include "ui/screen.h"

namespace accounts {

class Adact : public ui::Screen {
public:
    explicit Adact(ui::Program& p);
    void load() override;
    void AddAccount();
    void ClearAddScreen();
    void FigureOddPayment();
    void FillOddPayment();
    void cmdEXIT_Click();
    void Error_Click();
};

// Registers Adact.
void registerAddNewAccounts(ui::Program& p);

}  // namespace accounts
