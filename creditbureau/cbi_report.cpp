/*
 * Builds the CBI Reporting screen and handles its buttons. The clicks lead elsewhere: to the
 * constants screen, filled from the freshly loaded system spec; to the shared PleaseAlign dialog
 * and then the non-reported list on the program's print surface; to the help key; or back to the
 * Utility screen. State passes between screens through the program's shared values, notably
 * PrintFlag, which the list print reads after its modal dialog closes and which the cancel button
 * sets.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "accounts/program/account_program.h"
#include "creditbureau/creditbureau_screens.h"
#include "creditbureau/rules/non_reported_list.h"
#include "platform/dates.h"
#include "platform/print/print_surface.h"
#include "settings/program/program_settings.h"
#include "settings/screens/setting_box_rows.h"
#include "settings/system_spec.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace creditbureau {

using namespace ui;

namespace {

// ---- Control table

ControlTable cbiReportControls() {
    // Each Look bundles the colours, font and alignment shared by several controls below; title,
    // caption and choice differ mainly in size and background.
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    const Look picture{.back = colour::Yellow, .fore = colour::Blue, .font = "Times New Roman", .size = 12,
                       .bold = true, .align = Align::Center};
    const Look caption{.back = colour::Grey, .fore = colour::Black, .size = 12, .bold = true,
                       .align = Align::Center, .multiline = true};
    const Look choice{.back = colour::White, .fore = colour::Black, .size = 13.5, .bold = true,
                      .align = Align::Center};
    const Look notice{.back = colour::Yellow, .fore = colour::Black, .size = 12, .bold = true,
                      .align = Align::Center, .multiline = true};
    const Look status{.back = colour::White, .fore = colour::Black, .size = 9.75, .bold = true};
    const Look button{.back = colour::Window, .size = 9.75, .bold = true, .wrap = true};
    // Tab indices follow table order from 0 to 17, so focus passes through the three left-hand
    // answer boxes before the test choice and the buttons on the right. Each answer box takes a
    // single character.
    return {
        {.name = "Label1", .kind = Kind::Label, .left = 0, .top = 0, .width = 9615, .height = 495,
         .text = "CBI Reporting", .look = title, .tab = 0},
        // Clicking it asks for the program's help, as F1 does.
        {.name = "Picture1", .kind = Kind::Picture, .left = 0, .top = 0, .width = 1095, .height = 615,
         .text = "Help\nF1", .look = picture, .tab = 1},
        {.name = "Text1", .kind = Kind::TextBox, .left = 480, .top = 720, .width = 1935, .height = 1095,
         .text = "Report the\r\nZero Balance\r\nAccounts", .look = caption, .tab = 2},
        {.name = "TxtZeroBal", .kind = Kind::TextBox, .left = 2520, .top = 960, .width = 615, .height = 495,
         .text = "Y", .look = choice, .tab = 3, .tooltip = "Do we report the Zero Balance Accounts.",
         .maxLength = 1},
        {.name = "Text5", .kind = Kind::TextBox, .left = 480, .top = 1920, .width = 1935, .height = 1095,
         .text = "Report the\r\nCharged Off\r\nAccounts", .look = caption, .tab = 4},
        {.name = "TxtChargeOff", .kind = Kind::TextBox, .left = 2520, .top = 2160, .width = 615, .height = 495,
         .text = "N", .look = choice, .tab = 5, .tooltip = "Do we report the Charged Off  P C L W A accounts.",
         .maxLength = 1},
        {.name = "Text2", .kind = Kind::TextBox, .left = 480, .top = 3120, .width = 1935, .height = 1095,
         .text = "Report the\r\nPast Due\r\nAccounts", .look = caption, .tab = 6},
        {.name = "TxtPastDue", .kind = Kind::TextBox, .left = 2520, .top = 3360, .width = 615, .height = 495,
         .text = "Y", .look = choice, .tab = 7, .tooltip = "Do we report the Past Due accounts.", .maxLength = 1},
        {.name = "Text4", .kind = Kind::TextBox, .left = 5280, .top = 1800, .width = 1575, .height = 855,
         .text = "Run as a Test Report", .look = caption, .tab = 8},
        {.name = "TxtRunAsTest", .kind = Kind::TextBox, .left = 6960, .top = 1920, .width = 615, .height = 495,
         .text = "N", .look = choice, .tab = 9, .tooltip = "If Y here only the first 300 accounts are done.",
         .maxLength = 1},
        // The creation of the data file is not part of this program.
        {.name = "Command1", .kind = Kind::Button, .left = 4560, .top = 600, .width = 1935, .height = 1095,
         .text = "Create Report with List Printed", .look = button, .tab = 10,
         .tooltip = "Create the Data File and PRINT the list."},
        {.name = "Command2", .kind = Kind::Button, .left = 6720, .top = 600, .width = 1935, .height = 1095,
         .text = "Create Report WITHOUT List Printed", .look = button, .tab = 11,
         .tooltip = "Create the Data file but DO NOT print the list."},
        {.name = "Text3", .kind = Kind::TextBox, .left = 4200, .top = 2760, .width = 4815, .height = 2775,
         .text = "The name of the file created by\r\nthis is WCBIDATA.DAT and it is\r\nusually found on the M: "
                 "Drive.\r\n\r\nYou will need to send this to your\r\nCredit Bureau following THEIR\r\nspecific "
                 "instructions.",
         .look = notice, .tab = 12},
        {.name = "Command4", .kind = Kind::Button, .left = 480, .top = 4680, .width = 1815, .height = 855,
         .text = "Print List of Non Reported Accounts", .look = button, .tab = 13,
         .tooltip = "Print list of accounts that the computer had trouble with when creating the report."},
        {.name = "TxtCoddle", .kind = Kind::TextBox, .left = 4200, .top = 5640, .width = 4815, .height = 405,
         .look = status, .tab = 14},
        {.name = "Command3", .kind = Kind::Button, .left = 480, .top = 6000, .width = 1575, .height = 975,
         .text = "Update Credit Bureau Constants", .look = button, .tab = 15,
         .tooltip = "Takes you to the screen to input the IDs etc for your business"},
        {.name = "CMDCancelReport", .kind = Kind::Button, .left = 5520, .top = 6120, .width = 1575, .height = 975,
         .text = "Cancel Creating Report", .look = button, .tab = 16,
         .tooltip = "Stops the reporting process. BE PATITENT if you are printing. It could take a while to stop."},
        // Moved to the common place by the load.
        {.name = "cmdEXIT", .kind = Kind::Button, .left = 7320, .top = 6120, .width = 1335, .height = 735,
         .text = "&] Utility Menu", .look = button, .tab = 17, .tooltip = "Return to the Utility Menu."},
    };
}

}  // namespace

// ---- Event wiring

CBIReport::CBIReport(Program& p) : Screen(p, {.name = "CBIReport", .caption = "CBI Reporting"}, cbiReportControls()) {
    // Each name given here must match a name in the control table for its handler to attach, so
    // renaming a control there means renaming it here too.
    on("Picture1", Event::Click, [this] { Picture1_Click(); });
    on("Command3", Event::Click, [this] { Command3_Click(); });
    on("Command4", Event::Click, [this] { Command4_Click(); });
    on("CMDCancelReport", Event::Click, [this] { CMDCancelReport_Click(); });
    on("cmdEXIT", Event::Click, [this] { cmdEXIT_Click(); });
    // "Create Report with List Printed" and "Create Report WITHOUT List
    // Printed" have no click action.
}

// ---- Routines

void CBIReport::load() {
    // PageSetUp is called without MoveExit::Yes here, and the exit button is then placed by hand
    // at the spot the constants screen's table gives its back button.
    PageSetUp(*this);
    c("cmdEXIT").move(8040, 6240);
}

void CBIReport::Picture1_Click() {
    // F1 to the program, as the user would press it.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window();
    // Posting queues both events rather than delivering them at once, so the F1 press reaches the
    // focused control, or the window when nothing has focus, after this handler returns. Qt takes
    // ownership of each posted event.
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
}

void CBIReport::Command3_Click() {
    Program& p = program();
    // The spec is loaded first so the constants boxes show the stored values rather than whatever
    // they last held; the constants screen is shown before this one hides.
    settings::LoadSystemSpec(p);
    Screen& constants = p.screens().get("CBIConstants");
    settings::FillSettingBoxes(constants, settings::creditBureauBoxes(), settings::state(p).spec);
    constants.show();
    hide();
}

void CBIReport::Command4_Click() {
    Program& p = program();
    Screen& choice = p.screens().get("PleaseAlign");
    // The PleaseAlign dialog serves other reports too, so its title is set and its zero-printing
    // choice is forced to N and hidden each time before it is shown modally.
    choice.c("Text1").setText("CBI Non-Reported Report");
    choice.c("txtPrintZero").setText("N");
    choice.c("txtPrintZero").setVisible(false);
    choice.c("LblPrintZero").setVisible(false);
    choice.showModal();
    platform::PrintSurface* surface = p.printSurface();
    // Without a print surface nothing is printed and no document is ended.
    if (!surface) return;
    // The list prints only when PrintFlag reads as a number other than zero once the dialog has
    // closed; a blank or non-numeric value skips printing, though the document is still ended
    // below.
    std::optional<double> flag = readNumberOrNothing(p.shared().PrintFlag);
    if (flag && *flag != 0) {
        const settings::SettingsState& s = settings::state(p);
        ListHeading heading{.company = s.spec.spconame,
                            .programDate = s.programDate,
                            .time = platform::formatTime(p.workstation().now())};
        try {
            // When the list held at least one record, the first field of its last record becomes
            // the current account's contract; an empty list leaves the contract as it was.
            if (auto last = PrintNonReportedList(p.files(), *surface, heading)) accounts::account(p).contract = *last;
        } catch (const platform::Failure& f) {
            // The file is opened before anything is printed.
            p.dialogs().message("The list of accounts not reported was not printed: " + f.description());
        }
    }
    // The document is ended whatever the flag said; a non-empty file path means the output was
    // saved to a file, which the message then names.
    std::optional<platform::PrintedDocument> printed = surface->endDocument();
    if (printed && !printed->file.empty())
        p.dialogs().message("No printer is installed: the list of accounts not reported was saved as " +
                            printed->file.string() + ".");
}

void CBIReport::CMDCancelReport_Click() {
    // Sets PrintFlag, the same shared value the list print reads after its dialog, to the text
    // "1", then yields to the program.
    program().shared().PrintFlag = "1";
    program().yield();
}

void CBIReport::cmdEXIT_Click() {
    // Cleared on the way out so the status box is empty the next time the screen is shown.
    c("TxtCoddle").setText("");
    program().screens().get("Utility").show();
    hide();
}

void registerScreens(Program& p) {
    // Registering the constants screen here lets callers set up both credit-bureau screens with
    // this one call.
    registerConstants(p);
    p.screens().add("CBIReport", [](Program& pr) { return std::make_unique<CBIReport>(pr); });
}

}  // namespace creditbureau
