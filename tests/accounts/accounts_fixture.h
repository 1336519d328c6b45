#pragma once
// A program over temporary drives with a real customer file (Table1 as the
// column table declares it, made through the engine), the account routines'
// shared values and screens registered, and the short date the program sets
// at start-up.
#include <gtest/gtest.h>

#include <string>

#include "accounts/program/account_program.h"
#include "accounts/scan/error_form.h"
#include "settings/program/program_settings.h"
#include "settings/system_spec.h"
#include "tests/accounts/customer_file.h"
#include "tests/support/program_fixture.h"
#include "ui/program.h"

namespace accounts_test {

class AccountsFixture : public vtest::ProgramFixture {
protected:
    explicit AccountsFixture(bool withCustomerFile = true) {
        p().workstation().setShortDateFormat("MM/dd/yyyy");
        settings::state(p()).programDate = "06/15/2006";
        accounts::registerSharedValues(p());
        accounts::registerScreens(p());
        if (withCustomerFile) createCustomerFile(p().engine(), true);
    }

    accounts::AccountRecord& record() { return accounts::account(p()); }
    platform::Recordset& table() { return accounts::customerTable(accounts::customerFile(p())); }

    void addRow(const Fields& fields) { accounts_test::addRow(p().engine(), fields); }
    std::string column(const std::string& contract, const std::string& name) {
        return accounts_test::column(p().engine(), contract, name);
    }
    std::string sharedValue(const std::string& name) {
        std::string v;
        EXPECT_TRUE(p().sharedValue(name, v)) << name;
        return v;
    }
    // Finds the account and loads it, as the account tools do.
    accounts::LoadReport seekAndLoad(const std::string& contract) {
        accounts::customerFile(p()).AccountToFind = contract;
        accounts::SeekAccount(accounts::env(p()));
        EXPECT_EQ(0, accounts::customerFile(p()).SeekErrorNumber);
        EXPECT_FALSE(table().noMatch()) << contract;
        return accounts::LoadAccountRecord(accounts::env(p()));
    }
};

}  // namespace accounts_test
