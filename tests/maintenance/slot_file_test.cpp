// Slot files against a fixture written from the file's layout, and the
// reading of the date Change Date asks for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <variant>

#include "maintenance/rules/slot_file.h"
#include "platform/files.h"
#include "tests/support/temp_drives.h"

namespace {

using maintenance::NewDateVerdict;
using platform::Money;

// Every text member holds its own name (generationcode a longer text, as the
// whole of it is written); every number member its place in the record's
// order, every amount that place and a half; a few try the signs and forms.
accounts::AccountRecord testRecord() {
    accounts::AccountRecord r;
    int place = 0;
    // Place counts from 1 in accountMembers() order, so a third member that is a number gets 3,
    // and one that is an amount gets 3*10000+5000 = 35000 ten-thousandths, that is 3.5.
    for (const accounts::MemberInfo& m : accounts::accountMembers()) {
        ++place;
        // std::visit picks the branch by the type the member pointer reaches; a member that is
        // neither text, double nor Money keeps its default value.
        std::visit(
            [&](auto ptr) {
                using T = std::remove_reference_t<decltype(r.*ptr)>;
                if constexpr (std::is_same_v<T, std::string>) r.*ptr = std::string(m.name);
                else if constexpr (std::is_same_v<T, double>) r.*ptr = place;
                else if constexpr (std::is_same_v<T, Money>) r.*ptr = Money::fromTenThousandths(place * 10000 + 5000);
            },
            m.pointer);
    }
    r.generationcode = "GEN-CODE";
    // These run after the loop and replace what it wrote: 0.5 a fraction below one, -1 a negative
    // count, -12345678 ten-thousandths = -1234.5678, -2500 = -0.25, and a zero amount.
    r.spouseage = 0.5;
    r.tmon2 = -1;
    r.curbal = Money::fromTenThousandths(-12345678);
    r.tamt2 = Money::fromTenThousandths(-2500);
    r.creditlimit = Money();
    return r;
}

maintenance::SalesWorkingValues testSales() {
    maintenance::SalesWorkingValues s;
    // 795000 ten-thousandths is 79.5; -1290001 further down is -129.0001, an amount using all four
    // places.
    s.line79 = Money::fromTenThousandths(795000);
    s.line80 = Money::fromWhole(-80);
    s.line82 = "L82";
    s.line112 = Money::fromTenThousandths(2500);
    s.line118 = "L118";
    s.line119 = 119;
    s.line121 = "L121";
    s.line122 = "L122";
    s.line123 = Money::fromWhole(123);
    s.line124 = Money::fromWhole(124);
    s.line126 = Money::fromWhole(126);
    s.line127 = Money::fromWhole(127);
    s.line128 = Money::fromWhole(128);
    s.line129 = Money::fromTenThousandths(-1290001);
    for (int i = 0; i < maintenance::SalesWorkingValues::kEntries; ++i) {
        // Entry 0 and the entries past row 14 are never written.
        const bool written = i >= 1 && i <= maintenance::kSlotRows;
        // Five text columns per row, so column k = 0 of row 3 reads "T1R3".
        for (int k = 0; k < 5; ++k)
            s.itemText[k][i] = written ? "T" + std::to_string(k + 1) + "R" + std::to_string(i) : "UNWRITTEN";
        // Row 3 gets 3 in the first amount column and -(30000+100) = -30100 ten-thousandths, that
        // is -3.01, in the second; 999 marks entries that must not reach the file.
        s.itemAmount[0][i] = written ? Money::fromWhole(i) : Money::fromWhole(999);
        s.itemAmount[1][i] = written ? Money::fromTenThousandths(-(i * 10000 + 100)) : Money::fromWhole(999);
    }
    return s;
}

TEST(SlotFile, WrittenAsTheFixtureReplacingAnOldFile) {
    vtest::TempDrives drives;
    platform::FileChannels files(drives.map());
    // The old contents are there first, so the byte-for-byte match with the fixture shows
    // WriteSlot left none of them behind.
    vtest::writeBytes(drives.M() / "Temp 0.slot", "an old slot file\r\n");
    maintenance::WriteSlot(files, 0, testRecord(), testSales());
    // VELMORA_SOURCE_DIR locates the fixture in the source tree, so the result does not depend on
    // the directory the run starts from.
    const std::string expected =
        vtest::readBytes(std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/maintenance/fixtures/slot_full.txt");
    EXPECT_EQ(expected, vtest::readBytes(drives.M() / "Temp 0.slot"));
    // SlotLines gives the file's lines for the same inputs, 143 of them.
    EXPECT_EQ(143u, maintenance::SlotLines(testRecord(), testSales()).size());
}

TEST(SlotFile, NameCarriesTheNumberWithABlankForItsSign) {
    // A number of 0 or more is preceded by a blank, a negative one by its minus sign alone.
    EXPECT_EQ("M:\\Temp 0.slot", maintenance::SlotFileName(0));
    EXPECT_EQ("M:\\Temp 12.slot", maintenance::SlotFileName(12));
    EXPECT_EQ("M:\\Temp-1.slot", maintenance::SlotFileName(-1));
}

TEST(SlotFile, FileGetsTheDateGivenAsLocalTime) {
    vtest::TempDrives drives;
    const auto path = drives.M() / "Temp 0.slot";
    vtest::writeBytes(path, "x\r\n");
    // The last argument is the program's name for the file, the one a failure reports.
    platform::setLastWritten(path, {.year = 2003, .month = 12, .day = 23, .hour = 14, .minute = 5, .second = 9},
                             "M:\\Temp 0.slot");
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    std::tm tm{};
    // localtime_r turns the stored time back into local fields, so the hour must read 14 as given,
    // whatever the time zone.
    localtime_r(&st.st_mtime, &tm);
    EXPECT_EQ(2003, tm.tm_year + 1900);
    EXPECT_EQ(12, tm.tm_mon + 1);
    EXPECT_EQ(23, tm.tm_mday);
    EXPECT_EQ(14, tm.tm_hour);
    EXPECT_EQ(5, tm.tm_min);
    EXPECT_EQ(9, tm.tm_sec);
    // Dating the file leaves its contents as they were.
    EXPECT_EQ("x\r\n", vtest::readBytes(path));
    try {
        // A missing file fails with 53, and the failure names the file by its program path.
        platform::setLastWritten(drives.M() / "missing.slot", {.year = 2003, .month = 12, .day = 23}, "M:\\missing.slot");
        FAIL() << "a missing file was dated";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(53, f.number());
        EXPECT_EQ("M:\\missing.slot", f.file());
    }
}

TEST(NewProgramDate, ThreeTestsThenTheCalendar) {
    const std::pair<const char*, NewDateVerdict> cases[] = {
        {"", NewDateVerdict::NotAccepted},
        {" ", NewDateVerdict::NotAccepted},
        {"1/5/2004", NewDateVerdict::NotAccepted},   // characters 4 and 5 read as 0
        {"12/5/2004", NewDateVerdict::NotAccepted},  // characters 7 to 10 read as 4
        {"01/05/1900", NewDateVerdict::NotAccepted},
        {"00/05/2004", NewDateVerdict::NotAccepted},
        {"01/05/2004", NewDateVerdict::Accepted},
        {"02/29/2004", NewDateVerdict::Accepted},
        {"12/31/2099", NewDateVerdict::Accepted},
        {"13/45/2004", NewDateVerdict::NoCalendarDate},
        {"02/30/2004", NewDateVerdict::NoCalendarDate},
        {"01/05/2004x", NewDateVerdict::NoCalendarDate},
        {"01/05/2004 10:30", NewDateVerdict::NoCalendarDate},
        {"01-05-2004", NewDateVerdict::NoCalendarDate},
        {"1 /05/2004", NewDateVerdict::NoCalendarDate},
    };
    // Verdicts compare as ints so a mismatch prints as a number, and the answer text names the
    // failing case.
    for (const auto& [answer, verdict] : cases)
        EXPECT_EQ(static_cast<int>(verdict), static_cast<int>(maintenance::ReadNewProgramDate(answer))) << answer;
}

}  // namespace
