/*
 * Registers each module's screens, shared values and pages with the program, gives the program its
 * print surface, and then registers a set of named shared values. Each named value is a function
 * that reads the program's shared state or the program itself when it is asked, not a copy taken
 * here. Nothing here opens data or shows a window, so setupProgram only prepares the program.
 */
#include "startup/program_setup.h"

#include <cstdio>

#include "accounts/pages/account_pages.h"
#include "accounts/program/account_program.h"
#include "accounts/scan/error_form.h"
#include "creditbureau/creditbureau_screens.h"
#include "insurance/insurance_screens.h"
#include "mailing/mailing_screens.h"
#include "maintenance/rebuild.h"
#include "menus/main_menu.h"
#include "menus/utility_menu.h"
#include "platform/numbers.h"
#include "platform/print/print_backend.h"
#include "platform/print/print_surface.h"
#include "printing/printing.h"
#include "settings/program/program_settings.h"
#include "settings/screens/settings_screens.h"
#include "startup/start_screen.h"
#include "ui/dialog_screens.h"
#include "ui/program.h"

namespace startup {

// Every registration goes to the one program `p`. The lambdas registered below capture `p` or its
// shared values by reference or pointer, so `p` must outlive every later read of them.
void setupProgram(ui::Program& p) {
    startup::registerScreens(p);
    menus::registerScreens(p);
    menus::registerUtilityMenu(p);
    accounts::registerScreens(p);
    accounts::registerSharedValues(p);
    accounts::registerPages(p);
    printing::registerScreens(p);
    settings::registerScreens(p);
    mailing::registerScreens(p);
    creditbureau::registerScreens(p);
    maintenance::registerScreens(p);
    insurance::registerScreens(p);
    // The program's one printer: the system's, or PDF files at the local drive
    // when none is installed, named by the workstation's own clock.
    p.setPrintSurface(std::make_shared<platform::PrintSurface>(
        platform::createPrintBackend(p.drives(), [&p] { return p.workstation().now(); })));
    ui::registerDialogScreens(p);
    settings::registerSharedValues(p);
    // A pointer to the shared values is taken once, and each lambda captures the pointer rather
    // than the values. A read through the program therefore returns the value at the time of the
    // read, not the value at set-up.
    ui::SharedValues* s = &p.shared();
    // The numeric shared values are turned into text through platform::numberText, so all the
    // doubles below are formatted one way.
    auto num = [](double d) { return platform::numberText(d); };
    p.registerShared("PasswordWait", [s] { return s->PasswordWait; });
    p.registerShared("PasswordLength", [s] { return std::to_string(s->PasswordLength); });
    p.registerShared("PasswordTyped", [s] { return s->PasswordTyped; });
    p.registerShared("EnteredPassword", [s] { return s->EnteredPassword; });
    p.registerShared("ActionCode", [s] { return s->ActionCode; });
    p.registerShared("ConfirmAnswer", [s, num] { return num(s->ConfirmAnswer); });
    p.registerShared("OldValueLabel", [s] { return s->OldValueLabel; });
    p.registerShared("FieldChanged", [s] { return s->FieldChanged; });
    p.registerShared("PrintFlag", [s] { return s->PrintFlag; });
    p.registerShared("ZeroBalanceChoice", [s] { return s->ZeroBalanceChoice; });
    p.registerShared("ZeroOnHandChoice", [s] { return s->ZeroOnHandChoice; });
    p.registerShared("CostChoice", [s] { return s->CostChoice; });
    p.registerShared("SectionChoice", [s] { return s->SectionChoice; });
    p.registerShared("ScratchNumber", [s, num] { return num(s->ScratchNumber); });
    p.registerShared("ScratchText", [s] { return s->ScratchText; });
    p.registerShared("MoneyValue", [s, num] { return num(s->MoneyValue); });
    p.registerShared("MoneyText", [s] { return s->MoneyText; });
    p.registerShared("DateText", [s] { return s->DateText; });
    p.registerShared("DateIsValid", [s] { return std::to_string(s->DateIsValid); });
    p.registerShared("DateBoxColour", [s, num] { return num(s->DateBoxColour); });
    p.registerShared("PriorValue", [s, num] { return num(s->PriorValue); });
    p.registerShared("EnteredValue", [s, num] { return num(s->EnteredValue); });
    p.registerShared("PriorValue2", [s, num] { return num(s->PriorValue2); });
    p.registerShared("EnteredValue2", [s, num] { return num(s->EnteredValue2); });
    // These two read live program state: the count of files open at the moment of the read, and
    // the workstation locale's short date format.
    p.registerShared("OpenFiles", [&p] { return std::to_string(p.files().openCount()); });
    p.registerShared("ShortDateFormat", [&p] { return p.workstation().locale().shortDateFormat(); });
}

}  // namespace startup
