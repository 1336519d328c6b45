/*
 * Provides the Other Printing screen, whose only job is to send the user to the insurance report
 * or back to the main menu, and registers both insurance screens with the program. The insurance
 * button passes this screen to ShowInsuranceReport, which records it as the report's back target.
 * The report's exit then returns here rather than to the Utility screen.
 */
#include "insurance/insurance_screens.h"

#include "menus/main_menu.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace insurance {

using namespace ui;

// The wider store system's "Other Printing" screen is not part of this
// program; this stand-in offers the one report of it that the program has.

namespace {

// ---- Control table

ControlTable otherPrintingControls() {
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    const Look button{.back = colour::Window, .font = "MS Sans Serif", .size = 8.25, .bold = true, .wrap = true};
    return {
        {.name = "CmdInsurance", .kind = Kind::Button, .left = 3480, .top = 1080, .width = 2655, .height = 495,
         .text = "&Insurance Report", .look = button, .tab = 0},
        {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
         .text = "&]  Main Menu", .look = button, .tab = 1},
        {.name = "Label1", .kind = Kind::Label, .left = 120, .top = 240, .width = 9360, .height = 495,
         .text = "Other Printing", .look = title, .tab = 2},
    };
}

}  // namespace

// ---- Event wiring

OtherPrinting::OtherPrinting(Program& p)
    : Screen(p, {.name = "OtherPrinting", .caption = "Other Printing"}, otherPrintingControls()) {
    on("CmdInsurance", Event::Click, [this] { CmdInsurance_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void OtherPrinting::load() { PageSetUp(*this); }

// Passing *this makes the report's back button return to Other Printing, and this screen is
// hidden.
void OtherPrinting::CmdInsurance_Click() { ShowInsuranceReport(program(), *this); }

void OtherPrinting::cmdexit_Click() { menus::ReturnToMainMenu(program(), *this); }

void registerScreens(Program& p) {
    // Both screens are registered together, and each factory builds its screen from the program
    // passed to it.
    p.screens().add("InsuranceReport", [](Program& pr) { return std::make_unique<InsuranceReport>(pr); });
    p.screens().add("OtherPrinting", [](Program& pr) { return std::make_unique<OtherPrinting>(pr); });
}

}  // namespace insurance
