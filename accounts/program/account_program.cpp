/*
 * Gives access to the program's CustomerFile and its account record and builds the rules'
 * environment from the program's parts. It also registers each account member, AccountToFind and
 * SeekErrorNumber as shared values that are read live through captured pointers.
 */
#include "accounts/program/account_program.h"

#include "platform/numbers.h"
#include "settings/program/program_settings.h"
#include "ui/program.h"

namespace accounts {

CustomerFile& customerFile(ui::Program& p) { return p.part<CustomerFile>(); }
AccountRecord& account(ui::Program& p) { return customerFile(p).account; }

AccountsEnv env(ui::Program& p) {
    return AccountsEnv{p.engine(), p.workstation(), settings::state(p), customerFile(p)};
}

void registerSharedValues(ui::Program& p) {
    CustomerFile* cf = &customerFile(p);
    settings::hooks(p).resetOthers.push_back([cf] { ResetAccountValues(*cf); });
    for (const MemberInfo& m : accountMembers()) {
        const MemberInfo* mi = &m;
        // Each lambda captures a pointer to its entry in accountMembers(), so every read formats
        // that member of the current account.
        p.registerShared("account." + std::string(m.name), [cf, mi] { return memberText(cf->account, *mi); });
    }
    p.registerShared("AccountToFind", [cf] { return cf->AccountToFind; });
    p.registerShared("SeekErrorNumber", [cf] { return platform::numberText(cf->SeekErrorNumber); });
}

}  // namespace accounts
