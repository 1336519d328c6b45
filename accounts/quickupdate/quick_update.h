#pragma once
// Quick Update: behind a fixed password an account is found by its number,
// loaded into the account record and shown on the quick-update screen
// QuickUpd, whose row stays locked for other workstations until the screen
// saves it or cancels the change.
#include <memory>

#include "accounts/rules/new_account.h"
#include "ui/screen.h"

namespace platform {
class Recordset;
}

namespace accounts {

// The click of "&E. Quick Update". Ends quietly on Cancel or an empty answer
// at either question; an engine error during the seek or the load is shown in
// a message and nothing is loaded.
void QuickUpdate(ui::Program& p);
// The account record into the quick-update screen's boxes.
void FillQuickUpdateScreen(ui::Program& p);

class QuickUpd : public ui::Screen {
public:
    explicit QuickUpd(ui::Program& p);
    void load() override;
    // Takes over the row QuickUpdate left in edit mode, and remembers the
    // boxes' texts as they were filled.
    void holdRow(std::shared_ptr<platform::Recordset> row);
    void CmdSave_Click();
    void CmdCancel_Click();

private:
    void backToUtilityMenu();
    std::shared_ptr<platform::Recordset> row_;
    BoxTexts filled_;
};

// Registers QuickUpd.
void registerQuickUpdate(ui::Program& p);

}  // namespace accounts
