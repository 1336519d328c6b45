/*
 * Brings a store's data up to internal version 104. UpgradeData loads the settings and applies
 * each step its version still needs: credit-bureau columns below 40, the letter file below 84, and
 * the account timer below 104. It saves the settings after each change of version.
 * AddCreditBureauColumns shows the Printing screen as progress while the customer file is
 * rewritten, and PutBack restores that screen afterwards.
 */
#include "startup/data_upgrade.h"

#include <cstdio>

#include "accounts/program/account_program.h"
#include "settings/program/program_settings.h"
#include "settings/system_spec.h"
#include "startup/rules/data_upgrade_rules.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace startup {

void UpgradeData(ui::Program& p) {
    settings::LoadSystemSpec(p);
    settings::SystemSpec& spec = settings::state(p).spec;
    // 40: the version is saved before the columns are added, as always; a
    // customer file left without some of them is completed below at any start.
    bool addColumns = spec.txInternalVersionNo < 40;
    if (addColumns) {
        spec.txInternalVersionNo = 40;
        settings::SaveSystemSpec(p);
    }
    // Example: a store at version 30 is set to 40, saved, and gets its columns. It then gets the
    // letter file, because 40 is below 84. Finally the timer is set to "Y" and the version to 104,
    // and the settings are saved.
    if (addColumns || !MissingCreditBureauColumns(p.engine()).empty()) AddCreditBureauColumns(p);
    if (spec.txInternalVersionNo < 84) WriteSpecLetterFile(p.files());
    if (spec.txInternalVersionNo < 104) {
        spec.TxtUseAccountTimer = "Y";
        spec.txInternalVersionNo = 104;
    }
    settings::SaveSystemSpec(p);
}

void AddCreditBureauColumns(ui::Program& p) {
    p.files().closeAll();
    ui::Screen& printing = p.screens().get("Printing");
    printing.show();
    printing.c("Label1").setText("UPDATING Customer File - Please Wait");
    printing.c("Command1").setVisible(false);
    std::printf("UPDATING Customer File - Please Wait\n");
    std::fflush(stdout);
    p.yield();
    // The progress screen is put back however the upgrade ends.
    struct PutBack {
        ui::Screen& s;
        ~PutBack() {
            s.hide();
            s.c("Label1").setText("Printing Now");
            s.c("Command1").setVisible(true);
        }
    } putBack{printing};
    // For each account, the callback shows its contract and last name in Display1 and Display2 and
    // yields to the program.
    UpgradeResult r = AddCreditBureauColumns(accounts::env(p), {.row = [&](const std::string& contract, const std::string& lastname) {
                                                  printing.c("Display1").setText(contract);
                                                  printing.c("Display2").setText(lastname);
                                                  p.yield();
                                              }});
    std::printf("Customer file updated: %d credit-bureau columns added, %lld accounts stored again.\n", r.columnsAdded,
                r.rowsStored);
    std::fflush(stdout);
}

}  // namespace startup
