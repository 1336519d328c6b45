/*
 * Builds the "Please Align the Form" screen shown before a report prints: a printer chooser, two
 * buttons and eleven hidden report-option boxes, whose values the buttons copy into the program's
 * shared values. FillPrinterList fills the list from the print surface and sets the
 * current-printer caption back to DEFAULT; Printers_Click chooses the clicked printer through
 * SelectPrinter. "OK Print" (Command2) sets PrintFlag to "1" and "DO NOT PRINT" (Command1) sets it
 * to "0"; both hide the screen, then reset and hide the six options in kHiddenOnLeaving.
 * registerScreens adds this screen and the Printing screen by name.
 */
#include "printing/printing.h"

#include "platform/print/print_surface.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace printing {

using namespace ui;

namespace {

// ---- Control table

constexpr const char* kDefault = "DEFAULT";

// A report option: its caption label and its box.
struct Option {
    const char* label;
    const char* box;
    // The box's starting text and the most characters it accepts.
    const char* text;
    int maxLength;
};

// In three columns, filled from the top of the first one down.
constexpr Option kOptions[] = {
    {"Print This Section only (A for All)", "txtWhichSection", "A", 3},
    {"Print Zero Balance Accounts", "txtPrintZero", "N", 1},
    {"What Due Date", "TxtWhichDueDate", "", 2},
    {"Print Serial #s", "TxtPrintSerialNo", "N", 1},
    {"Print C Accounts", "TxtPrintC", "N", 1},
    {"Print P Accounts", "TxtPrintP", "N", 1},
    {"Print Zero On Hand Items", "TxTPrintZeroOH", "N", 1},
    {"Print Cost on Report", "TxtPrintCost", "Y", 1},
    {"Print This Dpt. ONLY", "TxtWhichDPT", "", 2},
    {"Print This Ven. ONLY", "TxtWhichVen", "", 5},
    {"How Many to Print", "TxtHowMany", "1", 5},
};
// Option i goes to column i / 4 and row i % 4, so the eleven options fill columns of 4, 4 and 3.
// For example, option 9 (the vendor box) lands in column 2, row 1: its label at left 6840 and its
// box at 8880, both at top 6720. These four-row, three-column tables hold at most 12 options.
constexpr int kLabelLeft[3] = {120, 3960, 6840};
constexpr int kBoxLeft[3] = {3240, 6360, 8880};
// The middle column's boxes have less room before the third column's labels.
constexpr int kBoxWidth[3] = {615, 375, 615};
constexpr int kRowTop[4] = {6360, 6720, 7080, 7440};

// The label of an option box: "Lbl" and the box's name without its prefix.
std::string labelOf(const std::string& box) { return "Lbl" + box.substr(3); }

// The options the buttons reset and hide; the others keep what was typed.
constexpr const char* kHiddenOnLeaving[] = {"txtPrintZero", "TxTPrintZeroOH", "TxtPrintCost",
                                            "txtWhichSection", "TxtWhichDPT", "TxtWhichVen"};

// Fixed controls take tab stops 0 to 8; option i then gets its label at 9 + 2i and its box at 10 +
// 2i.
ControlTable pleaseAlignControls() {
    const Look title{.back = colour::Blue, .fore = colour::Yellow, .font = "Times New Roman", .size = 48,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    const Look help{.back = colour::LightYellow, .fore = colour::Black, .size = 12, .bold = true,
                    .align = Align::Center, .multiline = true};
    const Look current{.back = colour::Yellow, .fore = colour::Black, .size = 13.5, .bold = true};
    const Look selected{.back = colour::LightRed, .fore = colour::Black, .size = 13.5, .bold = true,
                        .align = Align::Center};
    const Look available{.back = colour::ButtonFace, .fore = colour::Black, .size = 12, .bold = true};
    const Look list{.back = colour::LightOrange, .fore = colour::Black, .size = 9.75, .bold = true};
    // "DO NOT PRINT" in 24 point needs two lines, as on the original platform.
    const Look button{.back = colour::ButtonFace, .fore = colour::Black, .size = 24, .wrap = true};
    const Look what{.back = colour::LightYellow, .fore = colour::Black, .font = "Times New Roman", .size = 24,
                    .bold = true, .align = Align::Center};
    const Look optionLabel{.back = colour::ButtonFace, .fore = colour::Black};
    const Look optionBox{.back = colour::Window, .fore = colour::Black};

    ControlTable v = {
        {.name = "Label1", .kind = Kind::Label, .left = 0, .top = 0, .width = 9375, .height = 1335,
         .text = "Please Align the Form", .look = title, .tab = 0},
        {.name = "Text2", .kind = Kind::TextBox, .left = 120, .top = 1560, .width = 2895, .height = 2295,
         .text = "DEFAULT\r\nin the box below means the computer will pick a printer for you. Click on a printer in "
                 "the box to the right to choose a different printer.",
         .look = help, .tab = 1},
        {.name = "Label3", .kind = Kind::Label, .left = 120, .top = 4080, .width = 2895, .height = 375,
         .text = "Current Printer", .look = current, .tab = 2},
        {.name = "Selected", .kind = Kind::Label, .left = 120, .top = 4440, .width = 2895, .height = 855,
         .text = kDefault, .look = selected, .tab = 3},
        {.name = "Label2", .kind = Kind::Label, .left = 3120, .top = 1560, .width = 3255, .height = 375,
         .text = "Printers Available", .look = available, .tab = 4},
        {.name = "Printers", .kind = Kind::ListBox, .left = 3120, .top = 2040, .width = 3255, .height = 3180,
         .look = list, .tab = 5},
        {.name = "Command1", .kind = Kind::Button, .left = 6480, .top = 1560, .width = 2895, .height = 1695,
         .text = "DO NOT PRINT", .look = button, .tab = 6},
        {.name = "Command2", .kind = Kind::Button, .left = 6480, .top = 3600, .width = 2895, .height = 1695,
         .text = "OK Print", .look = button, .tab = 7},
        {.name = "Text1", .kind = Kind::TextBox, .left = 120, .top = 5400, .width = 9255, .height = 735,
         .look = what, .tab = 8},
    };
    // The report options, hidden: a caption label and a box each.
    int tab = 9;
    for (size_t i = 0; i < std::size(kOptions); ++i) {
        const Option& o = kOptions[i];
        int col = static_cast<int>(i / 4), row = static_cast<int>(i % 4);
        // Each label fills the space up to its box less a 60-unit gap, e.g. 3240 - 120 - 60 = 3060
        // in the first column.
        v.push_back({.name = labelOf(o.box), .kind = Kind::Label, .left = kLabelLeft[col], .top = kRowTop[row],
                     .width = kBoxLeft[col] - kLabelLeft[col] - 60, .height = 315, .text = o.label,
                     .look = optionLabel, .tab = tab++, .visible = false});
        v.push_back({.name = o.box, .kind = Kind::TextBox, .left = kBoxLeft[col], .top = kRowTop[row],
                     .width = kBoxWidth[col], .height = 315, .text = o.text, .look = optionBox, .tab = tab++,
                     .maxLength = o.maxLength, .visible = false});
    }
    return v;
}

}  // namespace

// ---- Event wiring

PleaseAlign::PleaseAlign(Program& p)
    : Screen(p, {.name = "PleaseAlign", .caption = "Please Align the Form"}, pleaseAlignControls()) {
    // Each event goes to the routine of the same name.
    on("Printers", Event::Click, [this] { Printers_Click(); });
    on("Command2", Event::Click, [this] { Command2_Click(); });
    on("Command1", Event::Click, [this] { Command1_Click(); });
}

// ---- Routines

bool SelectPrinter(Program& p, const std::string& name) {
    // False when the program has no print surface; otherwise choosePrinter's answer.
    platform::PrintSurface* s = p.printSurface();
    return s && s->choosePrinter(name);
}

// Taller than the layout area (the option rows lie below it), placed as if
// it were not.
void PleaseAlign::load() { PageSetUp(*this, MoveExit::No, 8200); }

// ScratchNumber counts the items as they are added; each item's data is its position, and the
// count is left in ScratchNumber (0 when there is no print surface).
void PleaseAlign::FillPrinterList() {
    SharedValues& s = program().shared();
    Control& list = c("Printers");
    s.ScratchNumber = 0;
    list.clearItems();
    if (platform::PrintSurface* surface = program().printSurface()) {
        for (const std::string& name : surface->printers()) {
            list.addItem(name, static_cast<int>(s.ScratchNumber));
            s.ScratchNumber += 1;
        }
    }
    // A refilled list starts with no printer chosen, so the caption goes back to DEFAULT and the
    // list takes focus.
    c("Selected").setText(kDefault);
    list.setFocus();
}

void PleaseAlign::Printers_Click() {
    Control& selected = c("Selected");
    // DEFAULT first, so an empty or failed choice leaves the caption saying DEFAULT rather than an
    // earlier printer's name.
    selected.setText(kDefault);
    std::string name = c("Printers").text();
    // A printer taken away since the list was filled cannot be chosen; the
    // box then keeps saying the current printer prints, which is true.
    if (!name.empty() && SelectPrinter(program(), name)) selected.setText(name);
}

// The three yes/no options go back to their starting values; the section, department and vendor
// boxes keep their text but are hidden with the others, each box with its label.
void PleaseAlign::ResetOptions() {
    c("txtPrintZero").setText("N");
    c("TxTPrintZeroOH").setText("N");
    c("TxtPrintCost").setText("Y");
    for (const char* box : kHiddenOnLeaving) {
        c(box).setVisible(false);
        c(labelOf(box)).setVisible(false);
    }
}

// Copies the zero-on-hand, zero-balance and cost choices before ResetOptions overwrites them.
// SectionChoice is read afterwards, which still gives the typed text, because ResetOptions only
// hides txtWhichSection.
void PleaseAlign::Command2_Click() {
    SharedValues& s = program().shared();
    s.ZeroOnHandChoice = c("TxTPrintZeroOH").text();
    s.ZeroBalanceChoice = c("txtPrintZero").text();
    s.CostChoice = c("TxtPrintCost").text();
    c("Text1").setText("");
    s.PrintFlag = "1";
    hide();
    ResetOptions();
    s.SectionChoice = c("txtWhichSection").text();
}

// Copies only the two zero choices, not cost or section, before resetting them; PrintFlag "0"
// tells the caller not to print.
void PleaseAlign::Command1_Click() {
    SharedValues& s = program().shared();
    s.ZeroOnHandChoice = c("TxTPrintZeroOH").text();
    s.ZeroBalanceChoice = c("txtPrintZero").text();
    c("Text1").setText("");
    ResetOptions();
    s.PrintFlag = "0";
    hide();
}

// Each creation makes a new screen object for the program it is given.
void registerScreens(Program& p) {
    p.screens().add("PleaseAlign", [](Program& pr) { return std::make_unique<PleaseAlign>(pr); });
    p.screens().add("Printing", [](Program& pr) { return std::make_unique<PrintingScreen>(pr); });
}

}  // namespace printing
