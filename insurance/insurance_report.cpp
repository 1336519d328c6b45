/*
 * Runs the insurance report screen: button A prints the month's report after the shared
 * PleaseAlign dialog, and button B clears the insurance file once the clear word is entered.
 * Clearing goes through the password-entry screen by way of shared values: PasswordWait is set to
 * wait, the program waits until the entry screen changes it, and the entered word is compared.
 * While rows are deleted, the screen's buttons are disabled and a status box counts the records.
 * The back button returns to whichever screen opened the report.
 */
#include "insurance/insurance_screens.h"

#include "insurance/rules/insurance_file.h"
#include "insurance/rules/insurance_report.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "platform/print/print_surface.h"
#include "printing/printing.h"
#include "settings/program/program_settings.h"
#include "settings/system_spec.h"
#include "ui/conventions.h"
#include "ui/password.h"
#include "ui/program.h"

namespace insurance {

using namespace ui;

namespace {

// ---- Control table

ControlTable reportControls() {
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    const Look button{.back = colour::Window, .font = "MS Sans Serif", .size = 8.25, .bold = true, .wrap = true};
    const Look status{.back = colour::Yellow, .fore = colour::DarkRed, .font = "MS Sans Serif", .size = 9.75,
                      .bold = true, .align = Align::Center, .multiline = true};
    return {
        {.name = "Command1", .kind = Kind::Button, .left = 3480, .top = 1080, .width = 2655, .height = 495,
         .text = "&A. Print Insurance Report", .look = button, .tab = 0,
         .tooltip = "Print out the Current Month's Insurance Report."},
        {.name = "Command2", .kind = Kind::Button, .left = 3480, .top = 1920, .width = 2655, .height = 495,
         .text = "&B. Clear Insurance Report", .look = button, .tab = 1,
         .tooltip = "PRINT THE REPORT (Click A. Button ABOVE FIRST) Use this at the end of the month to get ready for "
                    "the Next Month's Business."},
        // The clearing's status box.
        {.name = "Text1", .kind = Kind::TextBox, .left = 3480, .top = 3000, .width = 2655, .height = 525,
         .look = status, .tab = 2, .visible = false},
        // Placed by the load.
        {.name = "cmdEXIT", .kind = Kind::Button, .left = 8160, .top = 6360, .width = 1335, .height = 735,
         .text = "&]  Utility Menu", .look = button, .tab = 3, .tooltip = "Return to the Utility Menu."},
        {.name = "Label1", .kind = Kind::Label, .left = 120, .top = 240, .width = 9360, .height = 495,
         .text = "Insurance Report", .look = title, .tab = 4},
    };
}

constexpr const char* kNotCleared = "N O T   C L E A R E D !!!";
constexpr const char* kClearWord = "PURGEON";

}  // namespace

// ---- Event wiring

InsuranceReport::InsuranceReport(Program& p)
    : Screen(p, {.name = "InsuranceReport", .caption = "Insurance Report"}, reportControls()) {
    on("Command1", Event::Click, [this] { Command1_Click(); });
    on("Command2", Event::Click, [this] { Command2_Click(); });
    on("cmdEXIT", Event::Click, [this] { cmdEXIT_Click(); });
}

// ---- Routines

void InsuranceReport::load() {
    PageSetUp(*this);
    c("cmdEXIT").move(8040, 6240);
}

void InsuranceReport::Command1_Click() {
    Program& p = program();
    Screen& choice = p.screens().get("PleaseAlign");
    choice.c("Text1").setText("Printing Insurance Report");
    printing::SelectPrinter(p, "Okidata");
    choice.showModal();
    std::optional<double> flag = platform::numberReading(p.shared().PrintFlag);
    // Only a PrintFlag that reads as exactly 1 prints; a blank, non-numeric or other value returns
    // without printing.
    if (!flag || *flag != 1) return;
    platform::PrintSurface* surface = p.printSurface();
    if (!surface) return;
    const settings::SettingsState& s = settings::state(p);
    ReportHeading heading{.company = s.spec.spconame,
                          .programDate = s.programDate,
                          .time = platform::formatTime(p.workstation().now())};
    PrintInsuranceReport(p.engine(), *surface, heading);
}

void InsuranceReport::Command2_Click() {
    Program& p = program();
    SharedValues& s = p.shared();
    s.PasswordWait = "wait";
    // Both values are set before the entry screen is shown, since the wait below ends only when
    // PasswordWait stops being wait.
    s.PasswordLength = 7;
    hide();
    ShowPasswordEntry(p);
    p.files().closeAll();
    p.waitWhile([&s] { return s.PasswordWait == "wait"; });
    show();
    Control& status = c("Text1");
    // A wrong word leaves the file untouched and shows the warning in the status box; the buttons
    // are not disabled on this path.
    if (s.EnteredPassword != kClearWord) {
        status.setVisible(true);
        status.setText(kNotCleared);
        return;
    }
    // Nothing else on the screen runs while the rows are deleted.
    std::vector<Control*> disabled;
    // Only buttons that were enabled are recorded, so Restore gives each its earlier state: one
    // already disabled stays disabled.
    for (const char* b : {"Command1", "Command2", "cmdEXIT"})
        if (c(b).enabled()) {
            c(b).setEnabled(false);
            disabled.push_back(&c(b));
        }
    // Restore re-enables the recorded buttons when the routine ends, including when the clearing
    // throws.
    struct Restore {
        std::vector<Control*>& list;
        ~Restore() {
            for (Control* ctl : list) ctl->setEnabled(true);
        }
    } restore{disabled};
    ClearInsuranceFile(p.engine(), {.opened = [&status] { status.setVisible(true); },
                                    .row =
                                        [&](long long i, long long n) {
                                            // Each deletion updates the count in the status box
                                            // and yields to the program so the new text can be
                                            // drawn.
                                            status.setText(ClearingText(i, n));
                                            p.yield();
                                        }});
    // Reached only when the clearing returns normally.
    status.setVisible(false);
}

void InsuranceReport::cmdEXIT_Click() {
    // openedFrom_ defaults to Utility, so a report shown without ShowInsuranceReport returns
    // there.
    Screen& back = program().screens().get(openedFrom_);
    hide();
    back.show();
}

void ShowInsuranceReport(Program& p, Screen& from) {
    auto& report = p.screens().get<InsuranceReport>("InsuranceReport");
    // Set before showing, so the back button already knows its target.
    report.setOpenedFrom(from.name());
    report.show();
    from.hide();
}

}  // namespace insurance
