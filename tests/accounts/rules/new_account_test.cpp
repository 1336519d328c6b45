// Add New Accounts without a window: the odd payment worked out from the
// total, and the row appended to a real customer file and loaded back.
#include "rules_fixture.h"

#include "accounts/rules/new_account.h"
#include "accounts/rules/quick_update_boxes.h"
#include "platform/engine/engine.h"

using namespace accounts;
using namespace accounts_test;
using platform::Money;

namespace {

TEST(OddPayment, WorkedOutFromTheTotal) {
    struct Case {
        OddPaymentTexts before;  // tmon1, tamt1, tamt2, figure
        std::string tamt2, tmon1;
    };
    const Case cases[] = {
        // 11 x 80 + 120 = 1000, and the others of the worked examples.
        {{"12", "80.00", "", "1000.00"}, "120", "11"},
        {{"12", "90.00", "", "1000.00"}, "10", "11"},
        {{"12", "80.00", "", "960.00"}, "80", "11"},
        // Below (n - 1) x amount the absolute value makes the odd payment too large.
        {{"12", "90.00", "", "500.00"}, "490", "11"},
        {{"12", "83.33", "", "1000"}, "83.37", "11"},
        {{"3", "$1,000.50", "", "3000"}, "999", "2"},
        // An empty total writes the count again in its shortest form.
        {{"12.0", "80", "80", ""}, "80", "12"},
        // Nothing while the amount or the count is empty, or one is no number.
        {{"", "80", "7", "1000"}, "7", ""},
        {{"12", "", "7", "1000"}, "7", "12"},
        {{"12", "80abc", "7", "1000"}, "7", "12"},
        {{"twelve", "80", "7", "1000"}, "7", "twelve"},
        {{"12", "80", "7", "1e3"}, "7", "12"},
        {{"12", "80", "7", std::string(400, '9')}, "7", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.tmon1 + " x " + c.before.tamt1 + " of " + c.before.figure);
        OddPaymentTexts t = c.before;
        WorkOutOddPayment(t);
        EXPECT_EQ(c.tamt2, t.tamt2);
        EXPECT_EQ(c.tmon1, t.tmon1);
        EXPECT_EQ(c.before.tamt1, t.tamt1);
    }
}

TEST(OddPayment, AnEmptyOddPaymentTakesTheEvenOne) {
    OddPaymentTexts t{"12", "80", "", ""};
    FillOddPaymentFromEven(t);
    EXPECT_EQ("80", t.tamt2);
    EXPECT_EQ("11", t.tmon1);
    // Leaving the total empty afterwards leaves the odd payment at 80.
    WorkOutOddPayment(t);
    EXPECT_EQ("80", t.tamt2);
    EXPECT_EQ("11", t.tmon1);

    OddPaymentTexts typed{"12", "80", "95", ""};
    FillOddPaymentFromEven(typed);
    EXPECT_EQ("95", typed.tamt2);
    EXPECT_EQ("12", typed.tmon1);
    OddPaymentTexts noCount{"x", "80", "", ""};
    FillOddPaymentFromEven(noCount);
    EXPECT_EQ("80", noCount.tamt2);
    EXPECT_EQ("x", noCount.tmon1);
}

// The boxes as a user leaves them after typing the essentials.
BoxTexts typedBoxes(const std::string& contract) {
    BoxTexts b;
    for (const NewAccountBox& box : newAccountBoxes()) b[std::string(box.box)] = "";
    b["TXTCONTRACT"] = contract;
    b["txtlastname"] = "smith";
    b["txtfirstname"] = "Ann";
    b["txtcity"] = "Dayton";
    b["txtdob"] = "##/##/####";
    b["Txtpchdate"] = "03/04/2005";
    b["txtorigduedate"] = "##/##/####";
    b["txtpurchaserss"] = "###-##-####";
    b["txtspousess"] = "123-45-6789";
    b["txtcl"] = "0.00";
    b["txtans"] = "abc";
    b["txttmon1"] = "11";
    b["txttamt1"] = "80";
    b["txttamt2"] = "120";
    b["txtcurbal"] = "1,000.25";
    b["txtFC"] = "$15";
    return b;
}

class NewAccountTest : public RulesFixture {
protected:
    explicit NewAccountTest(bool withCustomerFile = true) : RulesFixture(withCustomerFile) {}
    long long rows() {
        auto db = engine_->open("M:\\cusfile.mdb");
        return db->openTable("Table1")->recordCount();
    }
};

TEST_F(NewAccountTest, AddedAccountLoadsBackAsTyped) {
    BoxTexts boxes = typedBoxes("ab123");
    ASSERT_EQ(AddOutcome::Added, AppendNewAccount(env(), boxes));
    // The untouched date boxes now read "01/01/1900"; the others are as typed.
    EXPECT_EQ("01/01/1900", boxes["txtdob"]);
    EXPECT_EQ("01/01/1900", boxes["txtorigduedate"]);
    EXPECT_EQ("03/04/2005", boxes["Txtpchdate"]);

    // Found whatever the case of the number typed; stored as typed.
    LoadReport report = seekAndLoad("AB123");
    EXPECT_TRUE(report.withoutValue.empty());
    const AccountRecord& r = record();
    EXPECT_EQ("ab123", r.contract);
    EXPECT_EQ("smith", r.lastname);
    EXPECT_EQ("01/01/1900", r.DoB);
    EXPECT_EQ("03/04/2005", r.pchdate);
    EXPECT_EQ("01/01/1900", r.origduedate);
    EXPECT_EQ("###-##-####", r.purchaserss);
    EXPECT_EQ("123-45-6789", r.spousess);
    EXPECT_EQ(11, r.tmon1);
    EXPECT_EQ(Money::fromWhole(80), r.tamt1);
    EXPECT_EQ(Money::fromWhole(120), r.tamt2);
    EXPECT_EQ(1, r.tmon2);
    EXPECT_EQ(Money::fromTenThousandths(10002500), r.curbal);
    // 0.00, abc and $15 read as 0 by the leading-number rule: not written.
    EXPECT_EQ(Money(), r.Cl);
    EXPECT_EQ(Money(), r.ans);
    EXPECT_EQ(Money(), r.financecharge);
    EXPECT_EQ("0", column("ab123", "Cl"));
    EXPECT_EQ("0", column("ab123", "CURRENCYSPARE1"));
    EXPECT_EQ("", column("ab123", "Title"));
    // The file is closed again.
    EXPECT_EQ(1, rows());
}

TEST_F(NewAccountTest, AnExistingNumberAddsNothingWhateverItsCase) {
    addRow({{"contract", Value("AB123")}, {"lastname", Value("JONES")}});
    BoxTexts boxes = typedBoxes("ab123");
    EXPECT_EQ(AddOutcome::AlreadyExists, AppendNewAccount(env(), boxes));
    EXPECT_EQ(1, rows());
    EXPECT_EQ("JONES", column("AB123", "lastname"));
    // Nothing was touched in the boxes either.
    EXPECT_EQ("##/##/####", boxes["txtdob"]);

    for (const char* blank : {"", "   "}) {
        boxes = typedBoxes(blank);
        EXPECT_EQ(AddOutcome::NoAccountNumber, AppendNewAccount(env(), boxes));
    }
    EXPECT_EQ(1, rows());
}

// A value the engine cannot take cancels the addition as a whole, and the
// failure names the column; the next sound addition goes through.
TEST_F(NewAccountTest, ARefusedValueAddsNothing) {
    struct Case {
        const char* box;
        std::string text;
        const char* column;
        int number;
    };
    const Case cases[] = {
        {"txtcl", "12abc", "Cl", 3421},
        {"txttmon1", "11 months", "tmon1", 3421},
        {"txtcurbal", std::string(30, '9'), "curbal", 6},
        {"TXTCONTRACT", "ABCDEFGHIJK", "contract", 3163},
        {"txtlastname", std::string(21, 'W'), "lastname", 3163},
        {"txtstate", "OHIO", "state", 3163},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        BoxTexts boxes = typedBoxes("X1");
        boxes[c.box] = c.text;
        try {
            AppendNewAccount(env(), boxes);
            ADD_FAILURE() << "added";
        } catch (const AdditionRefused& f) {
            EXPECT_EQ(c.column, f.column());
            EXPECT_EQ(c.number, f.number()) << f.description();
        }
        EXPECT_EQ(0, rows());
    }
    BoxTexts boxes = typedBoxes("X1");
    EXPECT_EQ(AddOutcome::Added, AppendNewAccount(env(), boxes));
    EXPECT_EQ(1, rows());
}

// A file whose credit-bureau columns came by the upgrade has no default for
// the charge-off amount: the addition gives it 0, so the account loads whole.
class NewAccountOnUpgradedFile : public NewAccountTest {
protected:
    NewAccountOnUpgradedFile() : NewAccountTest(false) {
        // As the upgrade leaves a file: the columns it added have no default.
        auto db = engine_->create("M:\\cusfile.mdb");
        db->createTable(customerTableDef(false));
        db->execute("ALTER TABLE table1 ADD COLUMN CBIOrigChargeOffAmount currency");
        db->close();
    }
};

TEST_F(NewAccountOnUpgradedFile, ColumnsWithoutADefaultGetZero) {
    BoxTexts boxes = typedBoxes("N1");
    ASSERT_EQ(AddOutcome::Added, AppendNewAccount(env(), boxes));
    EXPECT_EQ("0", column("N1", "CBIOrigChargeOffAmount"));
    EXPECT_EQ("0", column("N1", "purchaserage"));
}

TEST(QuickUpdateBoxes, TypedTextsGoBackIntoTheRecord) {
    AccountRecord r;
    r.lastname = "SMITH";
    r.DoB = "01/01/1900";
    r.tmon1 = 11;
    r.Cl = Money::fromTenThousandths(123456);  // 12.3456: shown as $12.35
    r.curbal = Money::fromWhole(500);
    BoxTexts filled;
    for (const QuickUpdateBox& b : quickUpdateBoxes())
        filled[std::string(b.box)] = b.kind == QuickBoxKind::Money ? "shown" : QuickUpdateBoxText(r, b);
    EXPECT_EQ("", filled["TxtDOB"]);
    EXPECT_EQ("11", filled["txttmon1"]);

    // A money box that is no number: named, and nothing changes.
    BoxTexts typed = filled;
    typed["TxtLastName"] = "SMYTHE";
    typed["txtcurbal"] = "  $1,234.50 ";
    typed["txttamt1"] = "12abc";
    const QuickUpdateBox* refused = ReadQuickUpdateBoxes(r, typed, filled);
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ("txttamt1", refused->box);
    EXPECT_EQ("SMITH", r.lastname);
    EXPECT_EQ(Money::fromWhole(500), r.curbal);

    typed["txttamt1"] = "-80";
    typed["txttmon1"] = "10 left";
    typed["TxtDOB"] = "";
    EXPECT_EQ(nullptr, ReadQuickUpdateBoxes(r, typed, filled));
    EXPECT_EQ("SMYTHE", r.lastname);
    EXPECT_EQ(Money::fromTenThousandths(12345000), r.curbal);
    EXPECT_EQ(Money::fromWhole(-80), r.tamt1);
    EXPECT_EQ(10, r.tmon1);
    // Boxes left as they were filled keep the record's exact values.
    EXPECT_EQ(Money::fromTenThousandths(123456), r.Cl);
    EXPECT_EQ("01/01/1900", r.DoB);

    typed["TxtDOB"] = "";
    filled["TxtDOB"] = "03/04/1970";
    ReadQuickUpdateBoxes(r, typed, filled);
    EXPECT_EQ("01/01/1900", r.DoB);
}

}  // namespace
