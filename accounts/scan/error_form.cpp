/*
 * Builds the ErrorForm correction dialog from a control table, wires its key and click events, and
 * registers it together with the add-new and quick-update screens. The scan and the date
 * correction fill the dialog and show it modally. Command1 hides the question's controls and
 * closes the dialog when ActionCode is LASTNAMECHECK or CHECKDATE, which hands control back to the
 * routine waiting on showModal. Command2 closes the files and ends the whole program.
 */
#include "accounts/scan/error_form.h"

#include "accounts/addnew/adact.h"
#include "accounts/quickupdate/quick_update.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace accounts {

using namespace ui;

namespace {

// ---- Control table

ControlTable errorFormControls() {
    // Text1 and Text2, the two message lines, use this yellow look. The boxes and labels that
    // start hidden are shown by the date question and hidden again by Command1.
    const Look yellow{.back = colour::Yellow, .fore = colour::Red, .font = "MS Sans Serif", .size = 12, .bold = true,
                      .align = Align::Center};
    const Look label{.back = colour::Blue, .fore = colour::White, .font = "MS Sans Serif", .size = 9.75, .bold = true,
                     .align = Align::Right, .border = false};
    const Look box{.back = colour::Window, .fore = colour::Black, .font = "MS Sans Serif", .size = 9.75, .bold = true};
    // The last-name caption is a long sentence: it wraps, as captions did.
    const Look big{.back = colour::Window, .fore = colour::Black, .font = "Times New Roman", .size = 15.75,
                   .bold = true, .align = Align::Center, .wrap = true};
    const Look stop{.back = colour::Window, .fore = colour::Black, .font = "MS Sans Serif", .size = 9.75, .bold = true,
                    .align = Align::Center};
    return {
        {.name = "Text1", .kind = Kind::TextBox, .left = 120, .top = 360, .width = 9360, .height = 420,
         .look = yellow, .tab = 0},
        {.name = "Text2", .kind = Kind::TextBox, .left = 120, .top = 960, .width = 9360, .height = 420,
         .look = yellow, .tab = 1},
        {.name = "TxtAccountNO", .kind = Kind::TextBox, .left = 3840, .top = 2040, .width = 2535, .height = 375,
         .look = box, .tab = 2, .visible = false, .enabled = false},
        {.name = "TxtBadData", .kind = Kind::TextBox, .left = 3840, .top = 2640, .width = 2535, .height = 375,
         .look = box, .tab = 3, .visible = false, .enabled = false},
        {.name = "TxtFixedData", .kind = Kind::TextBox, .left = 3840, .top = 3240, .width = 2535, .height = 375,
         .look = box, .tab = 4, .visible = false},
        {.name = "Command1", .kind = Kind::Button, .left = 960, .top = 4200, .width = 7680, .height = 1455,
         .text = "Please Click Here when Error is Corrected.", .look = big, .tab = 5},
        {.name = "Command2", .kind = Kind::Button, .left = 7920, .top = 6240, .width = 1335, .height = 735,
         .text = "Stop Scan", .look = stop, .tab = 6, .visible = false},
        {.name = "Label1", .kind = Kind::Label, .left = 960, .top = 2085, .width = 2775, .height = 375,
         .text = "On Account Number ->", .look = label, .tab = 7, .visible = false},
        {.name = "LblBadMessage", .kind = Kind::Label, .left = 960, .top = 2685, .width = 2775, .height = 375,
         .text = "Bad Message ", .look = label, .tab = 8, .visible = false},
        {.name = "Label2", .kind = Kind::Label, .left = 960, .top = 3285, .width = 2775, .height = 375,
         .text = "Change it to this ------>", .look = label, .tab = 9, .visible = false},
    };
}

}  // namespace

// ---- Event wiring

ErrorForm::ErrorForm(Program& p)
    : Screen(p, {.name = "ErrorForm", .caption = "Error", .keyPreview = true}, errorFormControls()) {
    // keyPreview sends each key press to this screen handler, which is given the key by reference.
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    on("Command1", Event::Click, [this] { Command1_Click(); });
    on("Command2", Event::Click, [this] { Command2_Click(); });
}

// ---- Routines

void ErrorForm::load() { PageSetUp(*this); }

void ErrorForm::Command1_Click() {
    // TxtFixedData is shown and focused, then hidden with the others in the loop below, so after
    // the click none of the six question controls is visible.
    c("TxtFixedData").setVisible(true);
    c("TxtFixedData").setFocus();
    for (const char* name : {"TxtAccountNO", "TxtBadData", "TxtFixedData", "Label1", "Label2", "LblBadMessage"})
        c(name).setVisible(false);
    // The caller sets ActionCode before showModal, and CorrectDate clears it once the date passes.
    const std::string& code = program().shared().ActionCode;
    // Each use waits on the dialog's modal showing; any other operation code
    // leaves the dialog up.
    if (code == "LASTNAMECHECK" || code == "CHECKDATE") hide();
}

void ErrorForm::Command2_Click() {
    // Stop Scan: the row under correction is not stored; the rows stored
    // before keep their changes.
    program().files().closeAll();
    // closeAll runs before end(0), so the files are closed before the program ends. The row being
    // edited at that moment is never updated.
    program().end(0);
}

// ErrorForm is registered by name as a factory, and the scan and the date question find it through
// screens().get("ErrorForm").
void registerScreens(Program& p) {
    p.screens().add("ErrorForm", [](Program& pr) { return std::make_unique<ErrorForm>(pr); });
    registerAddNewAccounts(p);
    registerQuickUpdate(p);
}

}  // namespace accounts
