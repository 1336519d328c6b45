/*
 * Builds the main menu screen, wires its buttons, and provides program-wide helpers that other
 * screens use around it. A clock line is refreshed on each Timer1 tick; every button that leaves
 * the menu stops the timer and hides the menu, and ReturnToMainMenu restarts it. Load and each
 * activation read the system settings again, and activation also turns Caps Lock on. The session's
 * keyboard and the last help file opened are kept as program parts and registered as shared values
 * for inspection.
 */
#include "menus/main_menu.h"

#include <cstdio>

#include "accounts/pages/account_pages.h"
#include "menus/stand_ins.h"
#include "platform/dates.h"
#include "platform/keyboard.h"
#include "platform/workstation.h"
#include "settings/program/program_settings.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace menus {

using namespace ui;

namespace {

// ---- Control table

ControlTable mainMenuControls() {
    // Each Look sets only the fields where it differs from the control defaults; a control's
    // appearance is whichever Look the table gives it.
    const Look button{.back = colour::Window};
    const Look exit{.back = colour::Window, .font = "MS Sans Serif", .size = 12, .bold = true};
    const Look contract{.back = colour::DarkGrey};
    const Look name{.back = colour::Grey, .fore = colour::Red, .font = "MS Sans Serif", .size = 12, .bold = true,
                    .border = false};
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .border = false};
    const Look clock{.back = colour::Blue, .fore = colour::White, .border = false};
    const Look windows{.back = colour::Grey, .fore = colour::Red, .font = "Times New Roman", .size = 12.75,
                       .bold = true, .italic = true, .border = false};
    const Look version{.back = colour::Grey, .fore = colour::Red, .font = "MS Sans Serif", .size = 12, .bold = true,
                       .align = Align::Center, .border = false};
    const Look notice{.back = colour::Blue, .fore = colour::White, .align = Align::Center, .border = false};
    // The tab values fix the order in which Enter moves the focus, with Exit at 0, the ten
    // lettered buttons at 1 to 10 and the display boxes after them.
    return {
        {.name = "cmdexit", .kind = Kind::Button, .left = 8160, .top = 6240, .width = 1335, .height = 735,
         .text = "&]  Exit", .look = exit, .tab = 0},
        {.name = "cmdlookup", .kind = Kind::Button, .left = 480, .top = 960, .width = 2292, .height = 492,
         .text = "&A.  Account Lookup      ", .look = button, .tab = 1},
        {.name = "Cmdsales", .kind = Kind::Button, .left = 480, .top = 2040, .width = 2292, .height = 492,
         .text = "&B.  Sales Menu              ", .look = button, .tab = 2},
        {.name = "CMDContract", .kind = Kind::Button, .left = 480, .top = 3120, .width = 2292, .height = 492,
         .text = "&C.  Contract Sales         ", .look = contract, .tab = 3},
        {.name = "CMDList", .kind = Kind::Button, .left = 480, .top = 4200, .width = 2292, .height = 492,
         .text = "&D. Account Lists           ", .look = button, .tab = 4},
        {.name = "CMDOTHERP", .kind = Kind::Button, .left = 480, .top = 5280, .width = 2292, .height = 492,
         .text = "&E.  Other Printing          ", .look = button, .tab = 5},
        {.name = "cmdinven", .kind = Kind::Button, .left = 6720, .top = 960, .width = 2295, .height = 495,
         .text = "&F.  Inventory Operations", .look = button, .tab = 6},
        {.name = "CMDIprint", .kind = Kind::Button, .left = 6720, .top = 2040, .width = 2295, .height = 495,
         .text = "&G.  Inventory Printing     ", .look = button, .tab = 7},
        {.name = "CMDMAil", .kind = Kind::Button, .left = 6720, .top = 3120, .width = 2295, .height = 495,
         .text = "&H.  Mailing Lists            ", .look = button, .tab = 8},
        {.name = "CMDCHeckup", .kind = Kind::Button, .left = 6720, .top = 4200, .width = 2295, .height = 495,
         .text = "&I.  Checkup                  ", .look = button, .tab = 9},
        {.name = "CMDUtility", .kind = Kind::Button, .left = 6720, .top = 5280, .width = 2295, .height = 495,
         .text = "&J.  Utilities                   ", .look = button, .tab = 10},
        {.name = "Text1", .kind = Kind::TextBox, .left = 120, .top = 6600, .width = 2532, .height = 285,
         .text = "  V e l m o r a ", .look = name, .tab = 11},
        // The maker's copyright notice holds the tab position between the
        // product name and the title. With it the screen has 18 controls, so
        // Enter on the last tab position (16, Text7) targets 17, which no
        // control holds, and the focus stays where it is.
        {.name = "Text2", .kind = Kind::TextBox, .left = 2880, .top = 6240, .width = 3735, .height = 285,
         .look = notice, .tab = 12},
        {.name = "Label1", .kind = Kind::Label, .left = 2760, .top = 240, .width = 4095, .height = 375,
         .text = "Velmora Main Menu", .look = title, .tab = 13},
        // The clock line.
        {.name = "Text3", .kind = Kind::TextBox, .left = 4080, .top = 6840, .width = 1935, .height = 285,
         .look = clock, .tab = 14},
        {.name = "Text4", .kind = Kind::TextBox, .left = 600, .top = 6840, .width = 1335, .height = 285,
         .text = "W i n d o w s", .look = windows, .tab = 15},
        {.name = "Text7", .kind = Kind::TextBox, .left = 3600, .top = 2880, .width = 2055, .height = 285,
         .text = "Ver. 11/10/05a", .look = version, .tab = 16},
        {.name = "Timer1", .kind = Kind::Timer, .interval = 1000},
    };
}

}  // namespace

// ---- Event wiring

MainMenu::MainMenu(Program& p)
    : Screen(p, {.name = "mainmnu", .caption = "Velmora Main Menu", .keyPreview = true}, mainMenuControls()) {
    // The key preview set in the constructor lets the screen see Enter before the focused control
    // does, and AdvanceOnEnter uses that to move along the tab positions.
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    // F1 gives no character, so the key preview never sees it: every control
    // that can have the focus hands it on.
    for (auto& ctl : controls())
        if (ctl->kind() != Kind::Timer)
            onKeyDown(ctl->name(), [this](int keyCode, int, const std::string&) {
                // Returning false leaves every other key to the control's own handling; true marks
                // F1 as dealt with here.
                if (keyCode != key::F1) return false;
                ShowHelp();
                return true;
            });
    // Timer1 has an interval of 1000 in the table, so the clock line is rewritten on each tick
    // only while the timer is enabled.
    on("Timer1", Event::Timer, [this] { Timer1_Timer(); });
    on("cmdlookup", Event::Click, [this] { cmdlookup_Click(); });
    on("Cmdsales", Event::Click, [this] { Cmdsales_Click(); });
    on("CMDContract", Event::Click, [this] { CMDContract_Click(); });
    on("CMDList", Event::Click, [this] { CMDList_Click(); });
    on("CMDOTHERP", Event::Click, [this] { CMDOTHERP_Click(); });
    on("cmdinven", Event::Click, [this] { cmdinven_Click(); });
    on("CMDIprint", Event::Click, [this] { CMDIprint_Click(); });
    // "&H.  Mailing Lists" has no click action.
    on("CMDCHeckup", Event::Click, [this] { CMDCHeckup_Click(); });
    on("CMDUtility", Event::Click, [this] { CMDUtility_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

std::string MainMenu::clockLine() {
    // The time is read from the workstation on every call and not kept, so each tick shows the
    // workstation's current clock.
    platform::Date d = program().workstation().now();
    return platform::formatMDY(d, '-') + " " + platform::formatTime(d);
}

void MainMenu::load() {
    PageSetUp(*this);
    // The end year of the notice is the workstation's year at load, and it is not refreshed while
    // the menu stays open.
    c("Text2").setText("Copyright (C) Torvane Inc. 1997-" + std::to_string(program().workstation().now().year));
    c("Text3").setText(clockLine());
    // Settings are read here once and again in every activate, so a change made elsewhere is
    // picked up when the menu comes back.
    settings::LoadSystemSpec(program());
}

// Every time the menu becomes the active screen: a settings file another
// workstation changed is picked up here.
void MainMenu::activate() {
    // The shared values are reset before the settings are loaded, so the values the load sets are
    // the ones left in place.
    ForceCapsLock(program());
    settings::ResetSharedValues(program());
    settings::LoadSystemSpec(program());
}

void MainMenu::Timer1_Timer() {
    c("Text3").setText(clockLine());
    // Because this is repeated on every tick, another screen's change to ScratchNumber lasts at
    // most until the next tick while the menu's clock runs.
    program().shared().ScratchNumber = 3;
}

void MainMenu::cmdlookup_Click() {
    settings::ResetSharedValues(program());
    settings::LoadSystemSpec(program());
    // The lookup shows the account card and hides the menu when it found an
    // account; otherwise the menu stays, with its clock running.
    accounts::AccountLookup(program());
    // existing yields the card only if it has been created, and visible separates a found account
    // from a lookup that left the card hidden or never made it; in the latter case the timer keeps
    // running.
    if (Screen* card = program().screens().existing("AccountCard"); card && card->visible()) {
        hide();
        c("Timer1").setTimerEnabled(false);
    }
}

// Sales and Contract Sales reset and reload the settings before leaving, which the buttons going
// through openWorkArea do not.
void MainMenu::Cmdsales_Click() {
    settings::ResetSharedValues(program());
    settings::LoadSystemSpec(program());
    c("Timer1").setTimerEnabled(false);
    program().screens().get("SalesMenu").show();
    hide();
}

void MainMenu::CMDContract_Click() {
    settings::ResetSharedValues(program());
    settings::LoadSystemSpec(program());
    program().screens().get("ContractSales").show();
    c("Timer1").setTimerEnabled(false);
    hide();
}

void MainMenu::CMDList_Click() { openWorkArea("AccountLists"); }

// The other printing screen is the wider system's; this program has a
// stand-in for it that leads to the insurance report.
void MainMenu::CMDOTHERP_Click() { openWorkArea("OtherPrinting"); }

void MainMenu::cmdinven_Click() { openWorkArea("InventoryOps"); }
void MainMenu::CMDIprint_Click() { openWorkArea("InventoryPrinting"); }
void MainMenu::CMDCHeckup_Click() { openWorkArea("Checkup"); }
void MainMenu::CMDUtility_Click() { openWorkArea("Utility"); }

void MainMenu::openWorkArea(const std::string& screen) {
    c("Timer1").setTimerEnabled(false);
    // get creates the screen on first use, running its load; the menu is hidden only after the new
    // screen is shown.
    program().screens().get(screen).show();
    hide();
}

void MainMenu::cmdexit_Click() {
    // Open file channels are closed before the program ends with code 0.
    program().files().closeAll();
    program().end(0);
}

void MainMenu::ShowHelp() {
    Program& p = program();
    // The help call is told whether a display exists, and helpShown changes only when the file
    // actually opened, so a failed open leaves the last record; a success records "M:\WVELMORA.hlp
    // 1000".
    bool opened = platform::openHelpFile(p.drives(), kHelpFile, helpContext(), platform::hasDisplay());
    if (opened) helpShown(p) = std::string(kHelpFile) + " " + std::to_string(helpContext());
}

// The part lives on the Program, so this string persists across screens for the whole session.
std::string& helpShown(Program& p) { return p.part<HelpShown>().what; }

namespace {
struct KeyboardPart {
    std::unique_ptr<platform::Keyboard> keyboard;
};
}  // namespace

// The keyboard is opened on the first call and kept in the program part; every later call reuses
// it.
platform::Keyboard& keyboard(Program& p) {
    auto& part = p.part<KeyboardPart>();
    if (!part.keyboard) {
        std::string note;
        // The note is filled only when something needs saying, and it is printed once because
        // later calls find the keyboard already open.
        part.keyboard = platform::openKeyboard(platform::hasDisplay(), &note);
        // Said once, where a display was expected and its keyboard could not be used.
        if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
    }
    return *part.keyboard;
}

void ForceCapsLock(Program& p) {
    platform::Keyboard& kb = keyboard(p);
    // The key is pressed only when Caps Lock reads off, so repeated calls leave it on.
    if (!kb.capsLockOn()) kb.pressCapsLock();
}

void ReturnToMainMenu(Program& p, Screen& from) {
    Screen& main = p.screens().get("mainmnu");
    // The timer is enabled before the menu is shown so the clock resumes; the focus is set last,
    // after `from` is hidden, so it lands on Exit of the now visible menu.
    main.c("Timer1").setTimerEnabled(true);
    main.show();
    from.hide();
    main.c("cmdexit").setFocus();
}

void SetMainMenuTooltips(Program& p) {
    // get creates the menu when it does not exist yet, so the tooltips can be set before the menu
    // has ever been shown.
    Screen& m = p.screens().get("mainmnu");
    m.c("cmdlookup").setTooltip("Work with accounts (receipts, comments, changing info, etc.)");
    m.c("Cmdsales").setTooltip(
        "Installment sales | Cash sales | Post Slotted Sales | Post Hand Sales | Sales Reversal | Written DPs | Misc "
        "Receipts of $$");
    m.c("CMDList").setTooltip("Many Many account lists.");
    m.c("CMDOTHERP").setTooltip(
        "Print Reminders | Insur. Rpt | Payment Book | Thankyou Letters | Startup Letters | TSNR Statements | Monthly "
        "Installment Statements | Startup Letters | Refunded Insur. List");
    m.c("cmdinven").setTooltip("All Inventory Actions except Printing");
    m.c("CMDIprint").setTooltip("All Inventory Printing Functions");
    m.c("CMDMAil").setTooltip("A/R and Non A/R Mailing Lists");
    m.c("CMDCHeckup").setTooltip("A/R Total | Transactions Journal | End of Day Totals Printing");
    m.c("CMDUtility").setTooltip(
        "System Spec | Rate Charts | Rebuild Databases | File Editors | Credit Bureaur Reporting | Whatever");
    m.c("cmdexit").setTooltip("Leave Velmora and Return to Windows Desktop");
    m.setHelpContext(1000);
}

void registerScreens(Program& p) {
    // The factory runs only when the screen is first fetched, not at registration.
    p.screens().add("mainmnu", [](Program& pr) { return std::make_unique<MainMenu>(pr); });
    registerStandIns(p);
    // Both shared values read live state on each request; asking for CapsLock opens the keyboard
    // if nothing has yet.
    p.registerShared("CapsLock", [&p] { return keyboard(p).capsLockOn() ? std::string("on") : std::string("off"); });
    p.registerShared("HelpShown", [&p] { return helpShown(p); });
    // The settings load calls this hook; fetching the menu first makes sure its controls exist
    // before the tooltips are put on them.
    settings::hooks(p).prepareMainMenu = [&p] {
        // Creating the screen runs its load, which reads the settings once more.
        p.screens().get("mainmnu");
        SetMainMenuTooltips(p);
    };
}

}  // namespace menus
