#pragma once
// The data upgrades of the normal start over the program's shared values,
// with the printing-progress screen as their progress screen.

namespace ui {
class Program;
}

namespace startup {

// Brings the data to internal version 104: version 40 (the credit-bureau
// columns), the letter settings file below 84, the account timer below 104.
// The credit-bureau columns are added whenever the customer file lacks any
// of them, whatever the version says, so that an upgrade cut short is done
// at the next start. Failures reach the caller.
void UpgradeData(ui::Program& p);

// AddCreditBureauColumns with the progress screen showing each account.
void AddCreditBureauColumns(ui::Program& p);

}  // namespace startup
