/*
 * Builds the Utility screen from a fixed control table and wires each button's click to a handler.
 * Most handlers look up another screen by its registered name through program().screens(), prepare
 * a few of its controls, show it and then hide this menu, so control passes to that screen. The
 * date change, the raw file editors and the payment-book program are started without hiding the
 * menu. The bad-data scan runs while the menu's buttons are disabled and reports its progress
 * through the hidden Text1 line. registerUtilityMenu adds the factory under the same name the
 * constructor gives the screen.
 */
#include "menus/utility_menu.h"

#include "accounts/quickupdate/quick_update.h"
#include "accounts/scan/bad_data_scan.h"
#include "maintenance/change_date.h"
#include "maintenance/raw_editors.h"
#include "menus/main_menu.h"
#include "platform/workstation.h"
#include "settings/screens/settings_screens.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace menus {

using namespace ui;

namespace {

// ---- Control table

// Bold 8.25-point sans serif captions, wrapped onto two or three lines where
// they need them; the lettered buttons and the way back on the system window
// colour, the others on the ordinary button colour.
const Look kLettered{.back = colour::Window, .font = "MS Sans Serif", .size = 8.25, .bold = true, .wrap = true};
const Look kPlain{.back = colour::ButtonFace, .font = "MS Sans Serif", .size = 8.25, .bold = true, .wrap = true};

// Each entry gives a control's name, kind, position, size, caption and look, and the tab values
// run 0 to 20 in entry order. CmdShowSpecialOps, CmdPrintPayBook and Text1 start hidden.
ControlTable utilityControls() {
    // This look is local to the table and used only by Label1: white, underlined text on blue with
    // no border.
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .border = false};
    return {
        {.name = "Command1", .kind = Kind::Button, .left = 1080, .top = 960, .width = 2655, .height = 495,
         .text = "&A. Change System Spec.", .look = kLettered, .tab = 0,
         .tooltip = "Store address | sales tax fact | et. etc. etc."},
        {.name = "Command2", .kind = Kind::Button, .left = 1080, .top = 1680, .width = 2655, .height = 495,
         .text = "&B. Set Various Rates", .look = kLettered, .tab = 1,
         .tooltip = "Insurance rate and refunding method changes."},
        {.name = "Command3", .kind = Kind::Button, .left = 1080, .top = 2400, .width = 2655, .height = 495,
         .text = "&C. Change Date", .look = kLettered, .tab = 2},
        {.name = "Command4", .kind = Kind::Button, .left = 1080, .top = 3120, .width = 2655, .height = 495,
         .text = "&D. Add New Accounts", .look = kLettered, .tab = 3, .tooltip = "Force accounts onto system."},
        {.name = "Command5", .kind = Kind::Button, .left = 1080, .top = 3840, .width = 2655, .height = 495,
         .text = "&E. Quick Update", .look = kLettered, .tab = 4},
        {.name = "Command7", .kind = Kind::Button, .left = 1080, .top = 4560, .width = 2655, .height = 495,
         .text = "&G. Rebuild Databases", .look = kLettered, .tab = 5,
         .tooltip = "Fix errors automatically (HOPEFULLY) if you have a database crash."},
        {.name = "Command8", .kind = Kind::Button, .left = 1080, .top = 5280, .width = 2655, .height = 495,
         .text = "Insurance File Editor", .look = kPlain, .tab = 6, .tooltip = "Edit the Raw Insurance File."},
        {.name = "Command14", .kind = Kind::Button, .left = 1080, .top = 6000, .width = 2655, .height = 495,
         .text = "Inventory Trans. Editor", .look = kPlain, .tab = 7,
         .tooltip = "Edit the Raw Inventory Transaction File."},
        {.name = "Command15", .kind = Kind::Button, .left = 6000, .top = 960, .width = 2655, .height = 495,
         .text = "Customer File Editor", .look = kPlain, .tab = 8, .tooltip = "Edit the Raw Customer File."},
        {.name = "Command9", .kind = Kind::Button, .left = 6000, .top = 1680, .width = 2655, .height = 495,
         .text = "Payment File Editor", .look = kPlain, .tab = 9, .tooltip = "Edit the Raw Payment History File."},
        {.name = "Command6", .kind = Kind::Button, .left = 6000, .top = 2400, .width = 2655, .height = 495,
         .text = "Comment File Editor", .look = kPlain, .tab = 10, .tooltip = "Edit the Raw Comment File."},
        {.name = "Command11", .kind = Kind::Button, .left = 6000, .top = 3120, .width = 2655, .height = 495,
         .text = "&K. Add Late Charges", .look = kPlain, .tab = 11,
         .tooltip = "Add Late Charges to INSTALLMENT ACCOUNTS on a Posting Basis."},
        {.name = "Command16", .kind = Kind::Button, .left = 6000, .top = 3840, .width = 2655, .height = 495,
         .text = "Create Credit Bur. Data FIle", .look = kPlain, .tab = 12,
         .tooltip = "Create a file suitable for giving to the credit bureaus."},
        {.name = "Command12", .kind = Kind::Button, .left = 6000, .top = 4560, .width = 2655, .height = 495,
         .text = "Scan Customer File for      BAD DATA", .look = kPlain, .tab = 13,
         .tooltip = "DO THIS PLEASE. Check for bad dates in the customer file."},
        {.name = "Command10", .kind = Kind::Button, .left = 6000, .top = 5280, .width = 2655, .height = 495,
         .text = "Convert Dos Data Files", .look = kPlain, .tab = 14, .tooltip = "Used at system startup ONLY."},
        {.name = "Command13", .kind = Kind::Button, .left = 4200, .top = 3720, .width = 1215, .height = 975,
         .text = "Show Special Functions Screen", .look = kPlain, .tab = 15},
        {.name = "CmdShowSpecialOps", .kind = Kind::Button, .left = 4200, .top = 960, .width = 1215, .height = 975,
         .text = "Show Special Options Screen", .look = kPlain, .tab = 16, .visible = false},
        {.name = "CmdPrintPayBook", .kind = Kind::Button, .left = 4200, .top = 2280, .width = 1215, .height = 975,
         .text = "Print Payment Book", .look = kPlain, .tab = 17, .visible = false},
        // Placed by the load (see UtilityMenu::load).
        {.name = "cmdexit", .kind = Kind::Button, .left = 8160, .top = 6360, .width = 1335, .height = 735,
         .text = "&]  Main Menu", .look = kLettered, .tab = 18},
        // The bad-data scan's progress line.
        {.name = "Text1", .kind = Kind::TextBox, .left = 1080, .top = 6600, .width = 6015, .height = 285, .tab = 19,
         .visible = false},
        {.name = "Label1", .kind = Kind::Label, .left = 3720, .top = 240, .width = 2055, .height = 495,
         .text = "Utility Menu", .look = title, .tab = 20},
    };
}

}  // namespace

// ---- Event wiring

UtilityMenu::UtilityMenu(Program& p) : Screen(p, {.name = "Utility", .caption = "Utility"}, utilityControls()) {
    // Handlers are wired by control name, so each name here must match an entry of the control
    // table. Command3 and the five editor buttons call the maintenance routines directly and leave
    // the menu shown.
    on("Command1", Event::Click, [this] { Command1_Click(); });
    on("Command13", Event::Click, [this] { Command13_Click(); });
    on("Command16", Event::Click, [this] { Command16_Click(); });
    on("Command4", Event::Click, [this] { Command4_Click(); });
    on("Command5", Event::Click, [this] { Command5_Click(); });
    on("Command7", Event::Click, [this] { Command7_Click(); });
    on("Command12", Event::Click, [this] { Command12_Click(); });
    on("Command11", Event::Click, [this] { Command11_Click(); });
    on("Command10", Event::Click, [this] { Command10_Click(); });
    on("CmdShowSpecialOps", Event::Click, [this] { CmdShowSpecialOps_Click(); });
    on("CmdPrintPayBook", Event::Click, [this] { CmdPrintPayBook_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
    on("Command3", Event::Click, [this] { maintenance::ChangeDate(program()); });
    // The password-guarded raw file editors.
    on("Command8", Event::Click, [this] { maintenance::OpenInsuranceEditor(program()); });
    on("Command14", Event::Click, [this] { maintenance::OpenInvTransEditor(program()); });
    on("Command15", Event::Click, [this] { maintenance::OpenCustomerEditor(program()); });
    on("Command9", Event::Click, [this] { maintenance::OpenPaymentEditor(program()); });
    on("Command6", Event::Click, [this] { maintenance::OpenCommentEditor(program()); });
    // "&B. Set Various Rates" has no click action.
}

// ---- Routines

void UtilityMenu::load() { PageSetUp(*this, MoveExit::Yes); }

// Shows the system specification screen, then hides the menu. Every handler here that hands over
// to another screen uses this show-then-hide order.
void UtilityMenu::Command1_Click() {
    settings::ShowSystemSpec(program());
    hide();
}

void UtilityMenu::Command13_Click() {
    settings::ShowSpecialFunctions(program());
    hide();
}

// Opens the screen registered as CBIReport by name and gives way to it.
void UtilityMenu::Command16_Click() {
    program().screens().get("CBIReport").show();
    hide();
}

// Error1 and Error2 on the Adact screen are hidden before it is shown, so it always opens from
// this menu with those two controls hidden.
void UtilityMenu::Command4_Click() {
    Screen& add = program().screens().get("Adact");
    add.c("Error1").setVisible(false);
    add.c("Error2").setVisible(false);
    add.show();
    hide();
}

void UtilityMenu::Command5_Click() {
    // existing returns no screen when QuickUpd has never been made, and in that case the menu
    // stays up as well.
    accounts::QuickUpdate(program());
    // The menu gives way only when an account came up for changing.
    if (Screen* q = program().screens().existing("QuickUpd"); q && q->visible()) hide();
}

void UtilityMenu::Command7_Click() {
    // The same prepare, show and hide order as Command4_Click: the rebuild screen always opens
    // from here with RepairOK hidden.
    Screen& rebuild = program().screens().get("Rebuild");
    rebuild.c("RepairOK").setVisible(false);
    rebuild.show();
    hide();
}

void UtilityMenu::Command12_Click() {
    // A second click while a scan is running does nothing, so the disabled-button list below is
    // never built over buttons the first scan already disabled.
    if (accounts::ScanRunning(program())) return;
    // No other tool may open the customer file under the running scan: the
    // menu's buttons wait until it has finished.
    std::vector<Control*> disabled;
    // Only buttons that are enabled now are disabled and recorded, so buttons that were already
    // disabled stay disabled afterwards. Text boxes and labels are left alone.
    for (auto& ctl : controls())
        if (ctl->kind() == Kind::Button && ctl->enabled()) {
            ctl->setEnabled(false);
            disabled.push_back(ctl.get());
        }
    // Restore re-enables the recorded buttons in its destructor. The destructor runs when the
    // handler ends, and also when ScanForBadData leaves by an exception.
    struct Restore {
        std::vector<Control*>& list;
        ~Restore() {
            for (Control* ctl : list) ctl->setEnabled(true);
        }
    } restore{disabled};
    // The scan gets two callbacks bound to Text1: one shows the line and the other sets its text.
    // The reference belongs to this screen, so it stays valid for the whole call.
    Control& line = c("Text1");
    accounts::ScanForBadData(program(), {.show = [&line] { line.setVisible(true); },
                                         .setText = [&line](const std::string& t) { line.setText(t); }});
}

// The late-charge posting, data conversion and special options screens are
// the store system's: stand-ins say so and lead back here.
void UtilityMenu::Command11_Click() { openOutside("LateCharges"); }
void UtilityMenu::Command10_Click() { openOutside("ConvertData"); }
void UtilityMenu::CmdShowSpecialOps_Click() { openOutside("SpecialOptions"); }

// Fetches the screen by name from the registry, shows it and hides the menu. The name must be one
// the program has registered.
void UtilityMenu::openOutside(const std::string& screen) {
    program().screens().get(screen).show();
    hide();
}

// Started in a window of its own and not waited for; the menu stays.
void UtilityMenu::CmdPrintPayBook_Click() { platform::startProgram(program().drives(), "M:\\wledger.exe"); }

// Hands this screen to ReturnToMainMenu for the way back to the main menu.
void UtilityMenu::cmdexit_Click() { ReturnToMainMenu(program(), *this); }

void registerUtilityMenu(Program& p) {
    // The factory builds a new UtilityMenu on the Program it is given. The key "Utility" matches
    // the screen name set in the constructor.
    p.screens().add("Utility", [](Program& pr) { return std::make_unique<UtilityMenu>(pr); });
}

}  // namespace menus
