// Change Date over the program's values: an accepted date sets the clock and
// dates the slot file with the time of day kept; a slot file that cannot be
// written is reported, leaves the clock alone, and the program goes on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>

#include "accounts/program/account_program.h"
#include "maintenance/change_date.h"
#include "settings/program/program_settings.h"
#include "settings/system_spec.h"
#include "tests/support/program_fixture.h"
#include "ui/dialogs.h"

namespace {

class ChangeDateTest : public vtest::ProgramFixture {
protected:
    ChangeDateTest() {
        p().workstation().setShortDateFormat("MM/dd/yyyy");
        p().workstation().setDateTime({.year = 2005, .month = 1, .day = 10, .hour = 15, .minute = 20});
        settings::state(p()).programDate = "01/10/2005";
    }
};

TEST_F(ChangeDateTest, AcceptedDateSetsTheClockAndDatesTheSlotFileKeepingTheTimeOfDay) {
    p().dialogs().queueInput("01/05/2004");
    maintenance::ChangeDate(p());
    EXPECT_EQ("01/05/2004", settings::state(p()).programDate);
    EXPECT_EQ("01/05/2004", accounts::account(p()).origduedate);
    const platform::Date now = p().workstation().now();
    EXPECT_EQ((platform::Date{.year = 2004, .month = 1, .day = 5}), platform::Workstation::dateOnly(now));
    EXPECT_EQ(15, now.hour);
    struct stat st {};
    ASSERT_EQ(0, ::stat((drives_.M() / "Temp 0.slot").c_str(), &st));
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    EXPECT_EQ(2003, tm.tm_year + 1900);
    EXPECT_EQ(12, tm.tm_mon + 1);
    EXPECT_EQ(23, tm.tm_mday);
    EXPECT_EQ(15, tm.tm_hour);  // the clock's time of day
    EXPECT_TRUE(p().dialogs().messages().empty());
}

TEST_F(ChangeDateTest, SlotFileThatCannotBeWrittenLeavesTheClockAndTheProgramRunning) {
    // A folder where the file should go: nothing can be written there.
    std::filesystem::create_directories(drives_.M() / "Temp 0.slot");
    p().dialogs().queueInput("01/05/2004");
    maintenance::ChangeDate(p());
    EXPECT_FALSE(p().ended());
    ASSERT_EQ(1u, p().dialogs().messages().size());
    EXPECT_NE(std::string::npos, p().dialogs().messages().back().text.find("The slot file was not written."));
    EXPECT_EQ("01/10/2005", p().workstation().today());
    EXPECT_TRUE(std::filesystem::is_directory(drives_.M() / "Temp 0.slot"));
}

}  // namespace
