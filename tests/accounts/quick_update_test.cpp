// Quick Update holds its account's row for itself: other workstations cannot
// edit it until the screen saves or cancels, and an account another
// workstation is editing is not shown at all.
#include "accounts_fixture.h"

#include "accounts/quickupdate/quick_update.h"
#include "menus/utility_menu.h"
#include "ui/dialogs.h"

using namespace accounts_test;

namespace {

// Each test starts with one row, account A1 (ADAMS, born 03/04/1970), and the utility menu
// registered.
class QuickUpdateTest : public AccountsFixture {
protected:
    QuickUpdateTest() {
        menus::registerUtilityMenu(p());
        addRow({{"contract", "A1"}, {"lastname", "ADAMS"}, {"DoB", "03/04/1970"}});
    }
    accounts::QuickUpd& screen() { return p().screens().get<accounts::QuickUpd>("QuickUpd"); }
    void quickUpdate(const std::string& account) {
        // The queued answers are taken in order: the first answers the password prompt, the second
        // the account-number prompt.
        p().dialogs().queueInput("Zarnoke");
        p().dialogs().queueInput(account);
        accounts::QuickUpdate(p());
    }
    // Another workstation's handle on the same account's row.
    std::unique_ptr<platform::Recordset> otherWorkstation(std::shared_ptr<platform::Database>& db) {
        db = p().engine().open("M:\\cusfile.mdb");
        auto t = db->openTable("Table1");
        t->setIndex("contract");
        t->seek(platform::SeekOp::Equal, {Value("A1")});
        return t;
    }
};

TEST_F(QuickUpdateTest, TheRowIsLockedUntilSavedOrCancelled) {
    std::shared_ptr<platform::Database> db;
    auto other = otherWorkstation(db);
    // The first pass saves ADAMSON; the second therefore shows ADAMSON, types CANCELLED and
    // cancels, so the file must still read ADAMSON.
    for (bool save : {true, false}) {
        quickUpdate("a1");
        ASSERT_TRUE(screen().visible());
        const auto& asked = p().dialogs().inputs();
        ASSERT_GE(asked.size(), 2u);
        EXPECT_EQ("Quick Update", asked[asked.size() - 2].title);
        EXPECT_EQ("What is the Password?", asked[asked.size() - 2].text);
        EXPECT_EQ("Quick Update", asked.back().title);
        EXPECT_EQ("What Account Number?", asked.back().text);
        EXPECT_EQ(save ? "ADAMS" : "ADAMSON", screen().c("TxtLastName").text());
        try {
            // While Quick Update shows the row, another handle's edit must fail with error 3260.
            other->edit();
            ADD_FAILURE() << "edited a row under Quick Update";
        } catch (const platform::Failure& f) {
            EXPECT_EQ(3260, f.number());
        }
        screen().c("TxtLastName").setText(save ? "ADAMSON" : "CANCELLED");
        if (save) screen().CmdSave_Click();
        else screen().CmdCancel_Click();
        EXPECT_FALSE(screen().visible());
        // After save or cancel the lock is gone; cancelUpdate then releases the other handle's
        // hold so the next pass can lock the row again.
        other->edit();
        other->cancelUpdate();
    }
    EXPECT_EQ("ADAMSON", column("A1", "lastname"));
    EXPECT_EQ("03/04/1970", column("A1", "DoB"));
}

TEST_F(QuickUpdateTest, AnAccountLockedElsewhereIsNotShown) {
    std::shared_ptr<platform::Database> db;
    auto other = otherWorkstation(db);
    other->edit();
    record().lastname = "BEFORE";
    quickUpdate("A1");
    // The record keeps BEFORE, so nothing of A1 was loaded.
    EXPECT_EQ("BEFORE", record().lastname);
    // The screen may never have been made, or made and left hidden.
    EXPECT_TRUE(p().screens().existing("QuickUpd") == nullptr || !screen().visible());
    ASSERT_FALSE(p().dialogs().messages().empty());
    EXPECT_NE(std::string::npos, p().dialogs().messages().back().text.find("error 3260")) <<
        p().dialogs().messages().back().text;
}

}  // namespace
