#pragma once
// The utility menu: the buttons of the maintenance tools, the hidden progress
// line of the bad-data scan and the way back to the main menu.
#include <string>

#include "ui/screen.h"

namespace menus {

class UtilityMenu : public ui::Screen {
public:
    explicit UtilityMenu(ui::Program& p);
    void load() override;
    void Command1_Click();   // &A. Change System Spec.
    void Command13_Click();  // Show Special Functions Screen
    void Command16_Click();  // Create Credit Bur. Data FIle
    void Command4_Click();
    void Command5_Click();
    void Command7_Click();
    void Command12_Click();
    void Command11_Click();          // &K. Add Late Charges
    void Command10_Click();          // Convert Dos Data Files
    void CmdShowSpecialOps_Click();  // Show Special Options Screen
    void CmdPrintPayBook_Click();    // Print Payment Book
    void cmdexit_Click();

private:
    // A screen of the store system: shown, and the menu hidden.
    void openOutside(const std::string& screen);
};

// Registers the Utility screen.
void registerUtilityMenu(ui::Program& p);

}  // namespace menus
