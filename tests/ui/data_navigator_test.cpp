// The data-bound navigator over a real database file: bound boxes show the
// current row, what is typed is written when the row is left, and a value the
// engine refuses leaves the row untouched, says why and keeps the program
// running on the row with what was typed.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/engine/engine.h"
#include "tests/support/program_fixture.h"
#include "ui/data_navigator.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace {

using platform::ColumnType;
using platform::SeekOp;
using ui::Kind;

constexpr const char* kFile = "M:\\nav.mdb";

class DataNavigatorTest : public vtest::ProgramFixture {
protected:
    DataNavigatorTest() {
        // As the start-up sets it.
        p().workstation().setShortDateFormat("MM/dd/yyyy");
        auto db = p().engine().create(kFile);
        platform::TableDef t;
        t.name = "Table1";
        t.columns = {{"AccountNumber", ColumnType::Text, 10, {}},
                     {"LastName", ColumnType::Text, 20, {}},
                     {"Amount", ColumnType::Currency, 0, {}},
                     {"Posted", ColumnType::DateTime, 0, {}}};
        t.indexes = {{"ACCOUNT", {"AccountNumber"}, true}, {"POSTED", {"Posted"}, false}};
        db->createTable(t);
        auto rs = db->openTable("Table1");
        const char* rows[][4] = {{"100", "ADAMS", "10.5", "01/02/2005"},
                                 {"200", "BAKER", "20", "03/04/2005"},
                                 {"300", "CLARK", "30", "05/06/2005"}};
        for (auto& r : rows) {
            rs->addNew();
            rs->setField("AccountNumber", r[0]);
            rs->setField("LastName", r[1]);
            rs->setField("Amount", r[2]);
            rs->setField("Posted", r[3]);
            rs->update();
        }
        rs->close();
        db->close();
        // The boxes take more than the columns hold, as an editor's may.
        ui::ControlTable table = {
            {.name = "TxtAccount", .kind = Kind::TextBox, .width = 2000, .height = 315, .tab = 0, .maxLength = 15},
            {.name = "TxtLastName", .kind = Kind::TextBox, .width = 2000, .height = 315, .tab = 1, .maxLength = 30},
            {.name = "TxtAmount", .kind = Kind::TextBox, .width = 2000, .height = 315, .tab = 2, .maxLength = 15},
            {.name = "TxtPosted", .kind = Kind::TextBox, .width = 2000, .height = 315, .tab = 3, .maxLength = 15},
        };
        for (auto& c : ui::navigatorControls("Data1", "<- Move Backward              Move Forward ->", 0, 4000, 5000,
                                             375, 4))
            table.push_back(c);
        screen_ = std::make_unique<ui::Screen>(p(), ui::ScreenDef{.name = "T"}, table);
        nav_ = std::make_unique<ui::DataNavigator>(*screen_, "Data1", kFile, "Table1",
                                                   std::vector<ui::Binding>{{"TxtAccount", "accountnumber"},
                                                                            {"TxtLastName", "LastName"},
                                                                            {"TxtAmount", "Amount"},
                                                                            {"TxtPosted", "Posted"}});
        EXPECT_TRUE(nav_->open());
        EXPECT_TRUE(nav_->setIndex("ACCOUNT"));
    }
    ~DataNavigatorTest() override {
        nav_.reset();
        screen_.reset();
    }

    std::string box(const std::string& name) { return screen_->c(name).text(); }
    void type(const std::string& name, const std::string& text) { screen_->c(name).setText(text); }
    // A column of the row with that account number as the file holds it, read
    // through a handle of its own ("(none)" when no such row).
    std::string stored(const std::string& account, const std::string& column) {
        auto db = p().engine().open(kFile);
        auto rs = db->openTable("Table1");
        rs->setIndex("ACCOUNT");
        rs->seek(SeekOp::Equal, {platform::Value(account)});
        if (rs->noMatch()) return "(none)";
        auto v = rs->field(column);
        return v.isNull() ? "NULL" : v.toText();
    }
    size_t messages() { return p().dialogs().messages().size(); }
    std::string lastMessage() { return p().dialogs().messages().back().text; }

    std::unique_ptr<ui::Screen> screen_;
    std::unique_ptr<ui::DataNavigator> nav_;
};

TEST_F(DataNavigatorTest, ArrowsBrowseTheIndexAndStopAtEitherEnd) {
    EXPECT_EQ("100", box("TxtAccount"));
    EXPECT_EQ("ADAMS", box("TxtLastName"));
    EXPECT_EQ("10.5", box("TxtAmount"));
    EXPECT_EQ("01/02/2005", box("TxtPosted"));
    EXPECT_EQ("<- Move Backward              Move Forward ->", screen_->c("Data1").caption());
    screen_->raise("Data1Backward", ui::Event::Click);
    EXPECT_EQ("100", box("TxtAccount"));
    screen_->raise("Data1Forward", ui::Event::Click);
    EXPECT_EQ("200", box("TxtAccount"));
    nav_->moveNext();
    nav_->moveNext();
    EXPECT_EQ("300", box("TxtAccount"));
    EXPECT_TRUE(nav_->onRow());
    EXPECT_EQ(0u, messages());
}

TEST_F(DataNavigatorTest, TypedValuesAreWrittenWhenTheRowIsLeft) {
    type("TxtLastName", "ALLEN");
    type("TxtAmount", "12.25");
    EXPECT_TRUE(nav_->changed());
    EXPECT_EQ("ADAMS", stored("100", "LastName"));  // pending until the row is left
    EXPECT_TRUE(nav_->moveNext());
    EXPECT_EQ("200", box("TxtAccount"));
    EXPECT_EQ("ALLEN", stored("100", "LastName"));
    EXPECT_EQ("12.25", stored("100", "Amount"));
    EXPECT_EQ("01/02/2005", stored("100", "Posted"));  // untouched columns stay
    // An emptied date box leaves no value; an emptied text box the empty text.
    type("TxtPosted", "");
    type("TxtLastName", "");
    EXPECT_TRUE(nav_->movePrevious());
    EXPECT_EQ("NULL", stored("200", "Posted"));
    EXPECT_EQ("", stored("200", "LastName"));
    EXPECT_EQ(0u, messages());
}

// A value the engine refuses, for each kind of refusal: the program goes on,
// a message gives the engine's number, nothing of the row is written (the
// other box typed into included), the navigator stays on the row with what
// was typed; corrected, the row is saved and left.
TEST_F(DataNavigatorTest, RefusedValueKeepsTheRowAndWhatWasTyped) {
    struct Case {
        const char* box;
        const char* refused;
        const char* number;
        const char* corrected;
        const char* column;
    };
    const Case cases[] = {
        {"TxtAccount", "123456789012", "Error 3163", "1234567890", "AccountNumber"},  // longer than its column
        {"TxtAccount", "300", "Error 3022", "150", "AccountNumber"},                 // a duplicate key
        {"TxtAmount", "abc", "Error 3421", "99", "Amount"},                          // no amount
        {"TxtPosted", "13/45/2005", "Error 3421", "12/31/2005", "Posted"},           // no date
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        const std::string name = "ZED" + std::to_string(++n);
        ASSERT_TRUE(nav_->moveFirst());
        const std::string account = box("TxtAccount");
        const std::string before = stored(account, c.column);
        type("TxtLastName", name);
        type(c.box, c.refused);
        const size_t shown = messages();
        EXPECT_FALSE(nav_->moveNext());
        EXPECT_FALSE(p().ended());
        ASSERT_EQ(shown + 1, messages());
        EXPECT_EQ(0u, lastMessage().find(c.number)) << lastMessage();
        EXPECT_NE(std::string::npos, lastMessage().find("The record was not saved."));
        EXPECT_EQ(c.refused, box(c.box));
        EXPECT_EQ(name, box("TxtLastName"));
        EXPECT_EQ(before, stored(account, c.column));
        EXPECT_NE(name, stored(account, "LastName"));
        // Corrected: saved, and the navigator moves on.
        type(c.box, c.corrected);
        const std::string key = std::string(c.box) == "TxtAccount" ? c.corrected : account;
        EXPECT_TRUE(nav_->moveNext());
        EXPECT_EQ(name, stored(key, "LastName"));
        if (std::string(c.box) != "TxtAccount") {
            EXPECT_EQ(c.corrected, stored(key, c.column));
        }
    }
}

// Esc in a bound box puts back what the row holds, so a refused value can
// also be given up.
TEST_F(DataNavigatorTest, RefusedValueCanBeRevertedAndLeft) {
    type("TxtAccount", "123456789012");
    EXPECT_FALSE(nav_->moveNext());
    screen_->show();
    screen_->c("TxtAccount").setFocus();
    QTest::keyClick(screen_->c("TxtAccount").widget(), Qt::Key_Escape);
    EXPECT_EQ("100", box("TxtAccount"));
    EXPECT_FALSE(nav_->changed());
    EXPECT_TRUE(nav_->moveNext());
    EXPECT_EQ("200", box("TxtAccount"));
    EXPECT_EQ("ADAMS", stored("100", "LastName"));
    EXPECT_EQ(1u, messages());
    screen_->hide();
}

TEST_F(DataNavigatorTest, SeekFindsTheLastKeyNotAboveAndOtherwiseTheFirstRow) {
    const std::pair<const char*, const char*> cases[] = {
        {"250", "200"}, {"300", "300"}, {"999", "300"}, {"050", "100"}, {"1", "100"}};
    for (auto& [key, at] : cases) {
        EXPECT_TRUE(nav_->seek(SeekOp::LessEqual, key));
        EXPECT_EQ(at, box("TxtAccount")) << key;
    }
    // Dates compare as dates on a date index.
    EXPECT_TRUE(nav_->setIndex("POSTED"));
    EXPECT_TRUE(nav_->seek(SeekOp::LessEqual, "04/30/2005"));
    EXPECT_EQ("200", box("TxtAccount"));
    // A key the index cannot compare moves nothing and says why.
    EXPECT_FALSE(nav_->seek(SeekOp::LessEqual, "ab/cd/efgh"));
    EXPECT_EQ("200", box("TxtAccount"));
    EXPECT_FALSE(p().ended());
    EXPECT_EQ(1u, messages());
}

TEST_F(DataNavigatorTest, DeleteMovesOnAndTheLastLeavesThePlacePastTheEnd) {
    type("TxtLastName", "DROPPED");  // goes with the row
    EXPECT_TRUE(nav_->deleteCurrent());
    EXPECT_EQ("(none)", stored("100", "LastName"));
    EXPECT_EQ("200", box("TxtAccount"));
    nav_->moveNext();
    EXPECT_TRUE(nav_->deleteCurrent());
    EXPECT_FALSE(nav_->onRow());
    EXPECT_EQ("", box("TxtAccount"));
    EXPECT_EQ("", box("TxtLastName"));
    // No current row: nothing happens, nothing is said.
    EXPECT_TRUE(nav_->deleteCurrent());
    nav_->moveNext();
    EXPECT_EQ("", box("TxtAccount"));
    nav_->movePrevious();
    EXPECT_EQ("200", box("TxtAccount"));
    EXPECT_EQ("BAKER", stored("200", "LastName"));
    EXPECT_EQ(0u, messages());
}

// A hidden screen does not keep its file from a repair, unless a change typed
// into it is still pending; the next move opens the file again.
TEST_F(DataNavigatorTest, HiddenScreenLetsGoOfItsFile) {
    screen_->show();
    screen_->hide();
    EXPECT_FALSE(nav_->isOpen());
    EXPECT_NO_THROW(p().engine().repair(kFile));
    EXPECT_TRUE(nav_->setIndex("ACCOUNT"));
    EXPECT_EQ("100", box("TxtAccount"));

    screen_->show();
    type("TxtLastName", "PENDING");
    screen_->hide();
    EXPECT_TRUE(nav_->isOpen());
    EXPECT_TRUE(nav_->moveNext());
    EXPECT_EQ("PENDING", stored("100", "LastName"));
}

// A file that cannot be opened stops nothing: the navigator says why and
// shows no row.
TEST_F(DataNavigatorTest, MissingFileIsReportedAndLeavesTheNavigatorClosed) {
    ui::DataNavigator other(*screen_, "Data1", "M:\\missing.mdb", "Table1", {{"TxtAccount", "AccountNumber"}});
    EXPECT_FALSE(other.open());
    EXPECT_FALSE(other.moveNext());
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(0u, lastMessage().find("Error 3024")) << lastMessage();
    EXPECT_FALSE(p().ended());
}

}  // namespace
