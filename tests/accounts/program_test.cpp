// The account record as the program shares it: its members as named shared
// values, cleared by ResetSharedValues.
#include "accounts_fixture.h"

using namespace accounts_test;

namespace {

class AccountProgramTest : public AccountsFixture {};

TEST_F(AccountProgramTest, ResetSharedValuesClearsTheRecord) {
    addRow({{"contract", "R1"}, {"lastname", "lastname"}, {"pchdate", "03/04/2005"}});
    seekAndLoad("R1");
    record().payout = 12;
    ASSERT_NE("", record().lastname);
    EXPECT_EQ("BBBBBBBBBBBBBBBBBBBBBBBB", sharedValue("account.CBIPayHistoryProfile"));
    settings::ResetSharedValues(p());
    EXPECT_EQ("", sharedValue("account.contract"));
    EXPECT_EQ("0", sharedValue("account.curbal"));
    EXPECT_EQ("0", sharedValue("account.payout"));
    EXPECT_EQ("", sharedValue("account.CBIPayHistoryProfile"));
    EXPECT_EQ("", sharedValue("AccountToFind"));
    // The handles stay: the caller still owns the row it is working on.
    EXPECT_EQ(platform::EditMode::Edit, table().editMode());
}

}  // namespace
