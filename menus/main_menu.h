#pragma once
// The main menu: ten lettered buttons, Exit, and the running clock line.
#include <string>

#include "ui/screen.h"

namespace platform {
class Keyboard;
}

namespace menus {

class MainMenu : public ui::Screen {
public:
    explicit MainMenu(ui::Program& p);
    void load() override;
    // The clock line: 12-28-2005 14:03:59, whatever the short-date format.
    std::string clockLine();
    void activate() override;
    void Timer1_Timer();
    void cmdlookup_Click();
    void Cmdsales_Click();
    void CMDContract_Click();
    void CMDList_Click();
    void CMDOTHERP_Click();
    void cmdinven_Click();
    void CMDIprint_Click();
    void CMDCHeckup_Click();
    void CMDUtility_Click();
    void cmdexit_Click();
    // F1: topic 1000 of the help file, when the file is there.
    void ShowHelp();

private:
    // Buttons D to J: the clock stops, the screen is shown, the menu hidden.
    void openWorkArea(const std::string& screen);
};

inline constexpr const char* kHelpFile = "M:\\WVELMORA.hlp";

// The help file and topic last opened ("" when none), for inspection.
struct HelpShown {
    std::string what;
};
std::string& helpShown(ui::Program& p);

// The session's keyboard, opened on first use.
platform::Keyboard& keyboard(ui::Program& p);
// Switches Caps Lock on when it is off.
void ForceCapsLock(ui::Program& p);

// The way back to the main menu from a screen it opened: its clock runs
// again, it is shown, `from` is hidden and the Exit button has the focus.
void ReturnToMainMenu(ui::Program& p, ui::Screen& from);

// Puts the ten tooltips on the main menu's buttons and its help context 1000.
void SetMainMenuTooltips(ui::Program& p);

// Registers the main menu screen and the settings load's hook that creates it.
void registerScreens(ui::Program& p);

}  // namespace menus
