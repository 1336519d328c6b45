#pragma once
// The credit-bureau screen (CBIReport, "CBI Reporting"): the choices for the
// store's credit-bureau data file, the way to the credit-bureau constants
// and the list of accounts the data file left out. The constants screen
// (CBIConstants) stands in for the store system's own, with the nine boxes
// it needs and their save.
#include "ui/screen.h"

namespace creditbureau {

class CBIReport : public ui::Screen {
public:
    explicit CBIReport(ui::Program& p);
    void load() override;
    void Picture1_Click();
    void Command3_Click();          // Update Credit Bureau Constants
    void Command4_Click();          // Print List of Non Reported Accounts
    void CMDCancelReport_Click();
    void cmdEXIT_Click();
};

class CBIConstants : public ui::Screen {
public:
    explicit CBIConstants(ui::Program& p);
    void load() override;
    void CmdSave_Click();
    void cmdexit_Click();
};

// Registers CBIReport and CBIConstants.
void registerScreens(ui::Program& p);
void registerConstants(ui::Program& p);

}  // namespace creditbureau
