#include "menus/main_menu.h"

#include "platform/dates.h"
#include "settings/program/program_settings.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace menus {

using namespace ui;

namespace {

// ---- Control table

ControlTable mainMenuControls() {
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
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    on("Timer1", Event::Timer, [this] { Timer1_Timer(); });
    on("CMDOTHERP", Event::Click, [this] { CMDOTHERP_Click(); });
}

// ---- Routines

std::string MainMenu::clockLine() {
    platform::Date d = program().workstation().now();
    return platform::formatMDY(d, '-') + " " + platform::formatTime(d);
}

void MainMenu::load() {
    PageSetUp(*this);
    c("Text2").setText("Copyright (C) Torvane Inc. 1997-" + std::to_string(program().workstation().now().year));
    c("Text3").setText(clockLine());
    settings::LoadSystemSpec(program());
}

void MainMenu::Timer1_Timer() {
    c("Text3").setText(clockLine());
    program().shared().ScratchNumber = 3;
}

// The other printing screen is the wider system's; this program has a
// stand-in for it that leads to the insurance report.
void MainMenu::CMDOTHERP_Click() {
    c("Timer1").setTimerEnabled(false);
    program().screens().get("OtherPrinting").show();
    hide();
}

void ReturnToMainMenu(Program& p, Screen& from) {
    Screen& main = p.screens().get("mainmnu");
    main.c("Timer1").setTimerEnabled(true);
    main.show();
    from.hide();
    main.c("cmdexit").setFocus();
}

void SetMainMenuTooltips(Program& p) {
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
    p.screens().add("mainmnu", [](Program& pr) { return std::make_unique<MainMenu>(pr); });
    settings::hooks(p).prepareMainMenu = [&p] {
        // Creating the screen runs its load, which reads the settings once more.
        p.screens().get("mainmnu");
        SetMainMenuTooltips(p);
    };
}

}  // namespace menus
