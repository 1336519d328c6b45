/*
 * Builds the "Printing Now" screen shown while printing: a red title, five display boxes Display1
 * to Display5 at tops 480 units apart, of which only the first four start visible, and a "Stop
 * Printing" button. A click on that button sets the shared PrintFlag to "1" and changes its
 * caption to "Please Wait"; the screen stays shown.
 */
#include "printing/printing.h"

#include "ui/conventions.h"
#include "ui/program.h"

namespace printing {

using namespace ui;

namespace {

// ---- Control table

ControlTable printingControls() {
    const Look title{.back = colour::Red, .fore = colour::Black, .size = 18, .align = Align::Center, .border = false};
    const Look display{.back = colour::Window, .fore = colour::Black, .size = 12, .bold = true};
    ControlTable v = {{.name = "Label1", .kind = Kind::Label, .left = 240, .top = 240, .width = 9135, .height = 495,
                       .text = "Printing Now", .look = title, .tab = 0}};
    const int tops[5] = {1440, 1920, 2400, 2880, 3360};
    for (int i = 0; i < 5; ++i)
        v.push_back({.name = "Display" + std::to_string(i + 1), .kind = Kind::TextBox, .left = 2160, .top = tops[i],
                     .width = 5295, .height = 375, .look = display, .tab = i + 1, .visible = i < 4});
    v.push_back({.name = "Command1", .kind = Kind::Button, .left = 8040, .top = 5880, .width = 1215, .height = 615,
                 .text = "Stop Printing", .look = {.back = colour::ButtonFace}, .tab = 6,
                 .tooltip = "Halts the printing cycle BUT THE BUFFER of the Printer still will have stuff in it and "
                            "will keep printing for a while."});
    return v;
}

}  // namespace

// ---- Event wiring

PrintingScreen::PrintingScreen(Program& p)
    : Screen(p, {.name = "Printing", .caption = "Universal Printing"}, printingControls()) {
    on("Command1", Event::Click, [this] { Command1_Click(); });
}

// ---- Routines

void PrintingScreen::load() { PageSetUp(*this); }

void PrintingScreen::Command1_Click() {
    program().shared().PrintFlag = "1";
    c("Command1").setCaption("Please Wait");
}

}  // namespace printing
