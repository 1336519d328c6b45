// The workstation: its clock and short-date setting, the check for another
// running copy, and starting another program.
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "platform/workstation.h"
#include "tests/support/children.h"
#include "tests/support/failures.h"
#include "tests/support/temp_drives.h"

using namespace platform;
using vtest::TempDir;

// Each of the three Workstation objects below reads the same state file when it is built, so the
// second and third ones only see the date and format if the earlier ones wrote them there.
TEST(Workstation, SetDateKeepsTheTimeOfDayAndPersists) {
    TempDir g;
    auto state = g / "Workstation.ini";
    Date before, after;
    {
        Workstation ws(state);
        // The time of day is read just before setDate so the comparison below covers only the
        // setDate call.
        before = ws.now();
        ws.setDate(2005, 12, 28);
        after = ws.now();
    }
    EXPECT_EQ(2005, after.year);
    EXPECT_EQ(12, after.month);
    EXPECT_EQ(28, after.day);
    // Seconds since midnight: for example, 14:03:59 gives 14*3600 + 3*60 + 59 = 50639. The
    // 2-second tolerance lets the clock tick between the two reads.
    int secsBefore = before.hour * 3600 + before.minute * 60 + before.second;
    int secsAfter = after.hour * 3600 + after.minute * 60 + after.second;
    EXPECT_LE(std::abs(secsAfter - secsBefore), 2);
    {
        Workstation again(state);  // a new start of the program
        Date d = again.now();
        EXPECT_EQ(2005, d.year);
        EXPECT_EQ(12, d.month);
        EXPECT_EQ(28, d.day);
        // The format is set on the second object and checked again on the third, which has to have
        // read it from the state file.
        again.setShortDateFormat("MM/dd/yyyy");
        EXPECT_EQ("12/28/2005", again.today());
    }
    Workstation third(state);
    EXPECT_EQ("MM/dd/yyyy", third.locale().shortDateFormat());
    EXPECT_EQ("12/28/2005", third.today());
    // February 30 is refused with failure number 5. The fresh Workstation on the next line still
    // reads 12/28/2005, so the refused date was not stored.
    EXPECT_FAILURE(5, third.setDate(2005, 2, 30));
    EXPECT_EQ("12/28/2005", Workstation(state).today());
}

TEST(Workstation, WithoutAStateFileNothingIsWritten) {
    TempDir g;
    // An empty path means there is no state file. The date still changes in memory, and without a
    // format setting it renders as 1/1/2001, with no leading zeros.
    Workstation ws{std::filesystem::path()};
    ws.setDate(2001, 1, 1);
    EXPECT_EQ("1/1/2001", ws.today());
    EXPECT_TRUE(vtest::listDir(g.path()).empty());
}

TEST(Workstation, AnotherRunningCopyIsDetected) {
    // The process id in the name keeps test runs that happen at the same time from sharing one
    // guard.
    std::string name = "velmora-test-" + std::to_string(::getpid());
    {
        SingleCopyGuard first(name);
        EXPECT_FALSE(first.anotherCopyRunning());
        SingleCopyGuard second(name);  // a second copy in this process
        EXPECT_TRUE(second.anotherCopyRunning());
        // A separate process also sees the guard while first is alive; the lambda's 1 or 0 comes
        // back as the child's result.
        EXPECT_EQ(1, vtest::runChild([&] { return SingleCopyGuard(name).anotherCopyRunning() ? 1 : 0; }));
    }
    // The guard goes with its holder.
    EXPECT_EQ(0, vtest::runChild([&] { return SingleCopyGuard(name).anotherCopyRunning() ? 1 : 0; }));
}

TEST(Workstation, StartingAnotherProgram) {
    vtest::TempDrives temp;
    const auto m = temp.M();
    const DriveMap& drives = temp.map();
    // Before the file exists, starting it fails with number 53.
    EXPECT_FAILURE(53, startProgram(drives, "M:\\wledger.exe"));
    // The script writes started.txt beside itself. Its name differs in case from the
    // M:\wledger.exe that is asked for.
    vtest::writeBytes(m / "WLedger.exe", "#!/bin/sh\necho started > \"$(dirname \"$0\")/started.txt\"\n");
    ::chmod((m / "WLedger.exe").c_str(), 0644);
    // Without execute permission, the start fails with number 70.
    EXPECT_FAILURE(70, startProgram(drives, "M:\\wledger.exe"));
    ::chmod((m / "WLedger.exe").c_str(), 0755);
    startProgram(drives, "M:\\wledger.exe");  // found without regard to case, not waited for
    // Polls at most 200 times 10 ms, about 2 seconds, because startProgram returns without waiting
    // for the child.
    for (int k = 0; k < 200 && !std::filesystem::exists(m / "started.txt"); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ("started\n", vtest::readBytes(m / "started.txt"));
    // Once it has ended it is reaped: no zombie child is left behind.
    bool zombie = true;
    // Rescans /proc for at most 200 rounds of 10 ms until none of this process's children is in
    // state Z.
    for (int k = 0; k < 200 && zombie; ++k) {
        zombie = false;
        for (auto& e : std::filesystem::directory_iterator("/proc")) {
            std::ifstream st(e.path() / "stat");
            std::string line;
            // Entries that are not processes have no readable stat file and are skipped.
            if (!std::getline(st, line)) continue;
            // A stat line reads "pid (comm) state ppid ...", and comm may itself hold spaces or
            // ')', so the last ')' is used. In "123 (sh) Z 456", close is 7, the state is at 9
            // ('Z') and the ppid starts at 11 ("456").
            size_t close = line.rfind(')');
            // close + 4 must lie inside the line before the ppid is parsed there.
            if (close == std::string::npos || close + 4 >= line.size()) continue;
            char state = line[close + 2];
            long ppid = std::atol(line.c_str() + close + 4);
            if (ppid == ::getpid() && state == 'Z') zombie = true;
        }
        if (zombie) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(zombie);
    // A path that climbs out of the drive with ".." is refused with number 64.
    EXPECT_FAILURE(64, startProgram(drives, "M:\\..\\bin\\sh"));
}
