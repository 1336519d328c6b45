/*
 * Builds the system specification screen from the 34 setting boxes plus its buttons, status label
 * and title, and wires its events. ShowSystemSpec reloads the settings, fills the boxes and shows
 * the screen. Save reads every box back and saves, Sensitive Settings fills and opens the
 * Sensitive2 page, and exit returns to Utility. registerScreens adds this screen, Sensitive2 and
 * SpecialFunctions.
 */
#include "settings/program/program_settings.h"
#include "settings/screens/setting_box_rows.h"
#include "settings/screens/settings_screens.h"
#include "settings/system_spec.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace settings {

using namespace ui;

namespace {

// ---- Control tables

// The 34 boxes in two columns of 17, filled top down, left column first;
// the buttons along the bottom.
ControlTable systemSpecControls() {
    ControlTable t;
    // Both columns start at top 720 with the default step 315, so the 17th row sits at 720 + 16 ×
    // 315 = 5760, above the buttons at 6240.
    int tab = addSettingBoxes(t, systemSpecBoxes(),
                              {{.captionLeft = 120, .captionWidth = 2055, .boxLeft = 2235, .boxWidth = 2400,
                                .rows = 17, .top = 720},
                               {.captionLeft = 4800, .captionWidth = 2055, .boxLeft = 6915, .boxWidth = 2520,
                                .rows = 17, .top = 720}},
                              0);
    const ControlTable rest = {
        {.name = "CmdSave", .kind = Kind::Button, .left = 120, .top = 6240, .width = 1335, .height = 735,
         .text = "&Save", .look = kSettingsButton},
        {.name = "CmdSensitive", .kind = Kind::Button, .left = 1560, .top = 6240, .width = 1815, .height = 735,
         .text = "&Sensitive Settings", .look = kSettingsButton},
        // Moved to the common place by the load.
        {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
         .text = "&]  Utility Menu", .look = kSettingsButton},
        // Says when the settings were last saved from this screen.
        {.name = "LblStatus", .kind = Kind::Label, .left = 3480, .top = 6420, .width = 4440, .height = 375,
         .look = kSettingsStatus},
        {.name = "Label1", .kind = Kind::Label, .left = 0, .top = 120, .width = 9600, .height = 495,
         .text = "System Specification", .look = kSettingsTitle},
    };
    // Copied by value so each row can take the next tab position after the boxes and captions:
    // with 34 boxes, CmdSave gets 68 and Label1 gets 72.
    for (ControlDef row : rest) {
        row.tab = tab++;
        t.push_back(row);
    }
    return t;
}

}  // namespace

// ---- Event wiring

SystemSpecScreen::SystemSpecScreen(Program& p)
    : Screen(p, {.name = "SystemSpec", .caption = "System Specification", .keyPreview = true},
             systemSpecControls()) {
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    on("CmdSave", Event::Click, [this] { CmdSave_Click(); });
    on("CmdSensitive", Event::Click, [this] { CmdSensitive_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void ShowSystemSpec(Program& p) {
    LoadSystemSpec(p);
    auto& screen = p.screens().get<SystemSpecScreen>("SystemSpec");
    // FillSystemSpec clears LblStatus as well, so a save time from an earlier visit is not shown.
    screen.FillSystemSpec();
    screen.show();
}

void SystemSpecScreen::load() { PageSetUp(*this, MoveExit::Yes); }

void SystemSpecScreen::FillSystemSpec() {
    FillSettingBoxes(*this, systemSpecBoxes(), state(program()).spec);
    c("LblStatus").setCaption("");
}

// On a refusal the focus stays on the refused box and nothing is saved; the returned flag is not
// needed here.
void SystemSpecScreen::CmdSave_Click() { SaveSettingBoxes(*this, systemSpecBoxes()); }

void SystemSpecScreen::CmdSensitive_Click() {
    auto& page = program().screens().get<SensitiveSettingsPage>("Sensitive2");
    // Filled before showing; the page's exit shows this screen again without a refill.
    page.FillSensitiveSettings();
    page.show();
    hide();
}

void SystemSpecScreen::cmdexit_Click() {
    program().screens().get("Utility").show();
    hide();
}

void registerScreens(Program& p) {
    registerSpecialFunctions(p);
    p.screens().add("SystemSpec", [](Program& pr) { return std::make_unique<SystemSpecScreen>(pr); });
    p.screens().add("Sensitive2", [](Program& pr) { return std::make_unique<SensitiveSettingsPage>(pr); });
}

}  // namespace settings
