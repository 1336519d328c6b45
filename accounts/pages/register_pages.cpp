/*
 * Registers a factory for each account page under its screen name and exposes PagesState's account
 * number and figures as named shared values. Each value is computed from the state at the moment
 * it is read. A reset hook replaces the whole state with a default PagesState.
 */
#include "accounts/pages/account_pages.h"
#include "platform/numbers.h"
#include "settings/program/program_settings.h"
#include "ui/program.h"

namespace accounts {

void registerPages(ui::Program& p) {
    auto& s = p.screens();
    s.add("AccountCard", [](ui::Program& pr) { return std::make_unique<AccountCard>(pr); });
    s.add("chlook", [](ui::Program& pr) { return std::make_unique<InfoPage1>(pr); });
    s.add("Cr1look", [](ui::Program& pr) { return std::make_unique<InfoPage2>(pr); });
    s.add("RestOF", [](ui::Program& pr) { return std::make_unique<CustomerInformation>(pr); });
    s.add("Sensitive1", [](ui::Program& pr) { return std::make_unique<SensitivePage>(pr); });
    s.add("CBISpecialData", [](ui::Program& pr) { return std::make_unique<SpecialData>(pr); });

    // The state is captured as a pointer, so the reset and every later read act on the same object
    // that pagesState returned here.
    PagesState* st = &pagesState(p);
    settings::hooks(p).resetOthers.push_back([st] { *st = PagesState{}; });
    using platform::moneyText;
    using platform::singleText;
    p.registerShared("AccountNumberTaken", [st] { return std::to_string(st->AccountNumberTaken); });
    p.registerShared("AmountNeeded", [st] { return moneyText(st->figures.AmountNeeded); });
    p.registerShared("LateCharge", [st] { return moneyText(st->figures.LateCharge); });
    p.registerShared("MonthsBehind", [st] { return singleText(st->figures.MonthsBehind); });
    p.registerShared("MonthsDue", [st] { return singleText(st->figures.MonthsDue); });
    p.registerShared("DaysIntoPeriod", [st] { return singleText(st->figures.DaysIntoPeriod); });
}

}  // namespace accounts
