#pragma once
// The account rules over the program's shared values: the account record and
// the customer-file handles exist once in the program, and its engine,
// workstation and settings are the rules' environment.
#include "accounts/rules/account_record.h"

namespace ui {
class Program;
}

namespace accounts {

CustomerFile& customerFile(ui::Program& p);
AccountRecord& account(ui::Program& p);
// The rules' environment over the program's values; it holds references only,
// so it is made where it is needed: LoadAccountRecord(env(p)).
AccountsEnv env(ui::Program& p);

// Registers the reset with ResetSharedValues and every member as the shared
// value "account.<member>" (plus AccountToFind and SeekErrorNumber).
void registerSharedValues(ui::Program& p);

}  // namespace accounts
