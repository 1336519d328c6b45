#pragma once
// The settings screens: the system specification screen (SystemSpec) with
// its sensitive page (Sensitive2), and the special functions screen
// (SpecialFunctions). The first and the last stand in for the store system's
// own screens, with what makes the settings usable here.
#include "ui/screen.h"

namespace settings {

// The store's settings in boxes named after their fields, with their
// captions; "&Save" copies them back and saves them, "&Sensitive Settings"
// opens the sensitive page.
class SystemSpecScreen : public ui::Screen {
public:
    explicit SystemSpecScreen(ui::Program& p);
    void load() override;
    // Each box's text from the settings in memory, in the boxes' order.
    void FillSystemSpec();
    void CmdSave_Click();
    void CmdSensitive_Click();
    void cmdexit_Click();
};

// The internal version number of the data, shown and not changed: it steers
// the data upgrade.
class SpecialFunctions : public ui::Screen {
public:
    explicit SpecialFunctions(ui::Program& p);
    void load() override;
    void cmdexit_Click();
};

// The workstation's receipt and backup settings, the next receipt and stock
// numbers, and the change of the store's sensitive code.
class SensitiveSettingsPage : public ui::Screen {
public:
    explicit SensitiveSettingsPage(ui::Program& p);
    void load() override;
    // What the page shows when it opens (see settings::SensitiveSettingsShown).
    void FillSensitiveSettings();
    void TxtCanWriteReceipt_LostFocus();
    void TxtReceiptWidth_LostFocus();
    void Command1_Click();  // Change Sensitive Code !NUMBER!
    void cmdexit_Click();   // &] Change System Spec
};

// What the utility menu's "&A. Change System Spec." does: reloads the
// settings, fills the system specification screen and shows it.
void ShowSystemSpec(ui::Program& p);
// What "Show Special Functions Screen" does: reloads the settings, puts the
// internal version number on the special functions screen and shows it.
void ShowSpecialFunctions(ui::Program& p);

// Registers SystemSpec, SpecialFunctions and Sensitive2.
void registerScreens(ui::Program& p);
void registerSpecialFunctions(ui::Program& p);

}  // namespace settings
