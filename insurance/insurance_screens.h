#pragma once
// The month's insurance report screen, and the stand-in for the wider store
// system's "Other Printing" screen, from which the main menu reaches it.
#include "ui/screen.h"

namespace insurance {

class InsuranceReport : public ui::Screen {
public:
    explicit InsuranceReport(ui::Program& p);
    void load() override;
    void Command1_Click();  // A. Print Insurance Report
    void Command2_Click();  // B. Clear Insurance Report
    void cmdEXIT_Click();

    // The screen the back button returns to; set by whatever opens the report.
    void setOpenedFrom(const std::string& screen) { openedFrom_ = screen; }

private:
    std::string openedFrom_ = "Utility";
};

// Shows the report screen (not modal) and hides `from`, to which the
// report's back button then returns.
void ShowInsuranceReport(ui::Program& p, ui::Screen& from);

class OtherPrinting : public ui::Screen {
public:
    explicit OtherPrinting(ui::Program& p);
    void load() override;
    void CmdInsurance_Click();
    void cmdexit_Click();
};

// Registers InsuranceReport and OtherPrinting.
void registerScreens(ui::Program& p);

}  // namespace insurance
