#pragma once
// The account rules over temporary drives with a real customer file, without
// a program or a window: the rules' environment made of an engine, a
// workstation set to the short date the program sets at start-up, the
// settings' program date and the account record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accounts/rules/account_record.h"
#include "platform/engine/engine.h"
#include "platform/workstation.h"
#include "settings/system_spec.h"
#include "tests/accounts/customer_file.h"
#include "tests/support/temp_drives.h"

namespace accounts_test {

class RulesFixture : public ::testing::Test {
protected:
    explicit RulesFixture(bool withCustomerFile = true, bool withCreditBureauColumns = true) {
        workstation_.setShortDateFormat("MM/dd/yyyy");
        settings_.programDate = "06/15/2006";
        if (withCustomerFile) createCustomerFile(*engine_, withCreditBureauColumns);
    }

    accounts::AccountsEnv env() { return {*engine_, workstation_, settings_, customer_}; }
    accounts::AccountRecord& record() { return customer_.account; }
    platform::Recordset& table() { return accounts::customerTable(customer_); }
    // A member of the record as text, as the program shows it for inspection.
    std::string member(const std::string& name) {
        const accounts::MemberInfo* m = accounts::findAccountMember(name);
        EXPECT_NE(nullptr, m) << name;
        return m ? accounts::memberText(record(), *m) : std::string();
    }
    void addRow(const Fields& fields) { accounts_test::addRow(*engine_, fields); }
    std::string column(const std::string& contract, const std::string& name) {
        return accounts_test::column(*engine_, contract, name);
    }
    // Finds the account and loads it, as the account tools do.
    accounts::LoadReport seekAndLoad(const std::string& contract) {
        customer_.AccountToFind = contract;
        accounts::SeekAccount(env());
        EXPECT_EQ(0, customer_.SeekErrorNumber);
        EXPECT_FALSE(table().noMatch()) << contract;
        return accounts::LoadAccountRecord(env());
    }
    void storeAndUpdate() {
        accounts::StoreAccountRecord(env());
        table().update();
    }

    vtest::TempDrives drives_;
    platform::Workstation workstation_{std::filesystem::path()};
    std::unique_ptr<platform::Engine> engine_ = platform::makeSqliteEngine(drives_.map(), workstation_.locale());
    settings::SettingsState settings_;
    // Last, so that its handles are let go before the engine.
    accounts::CustomerFile customer_;
};

}  // namespace accounts_test
