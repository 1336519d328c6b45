// The bad-data scan stores its rows in groups: what the tests here hold it
// to is that grouping loses nothing a user typed, nothing stored before Stop
// Scan, and nothing another workstation changes, and that a kill leaves every
// row whole.
#include "accounts_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "accounts/scan/bad_data_scan.h"
#include "tests/support/children.h"

using namespace accounts;
using namespace accounts_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kBadDate = "13/45/2005";
constexpr const char* kTypedDate = "01/02/2005";
constexpr const char* kGoodDate = "03/04/2005";

// Row i: account c0000i, last name name0000i (so the NAME order is the
// order of i), first name in lower case; every `faultyEvery`th row from 50
// on has a purchase date the user must correct.
std::string contractOf(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "c%05d", i);
    return b;
}
std::string lastOf(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "name%05d", i);
    return b;
}

class ScanGrouping : public AccountsFixture {
protected:
    void fill(int rows, int faultyEvery) {
        auto db = p().engine().open("M:\\cusfile.mdb");
        auto rs = db->openTable("Table1");
        db->beginTrans();
        for (int i = 0; i < rows; ++i) {
            rs->addNew();
            rs->setField("contract", contractOf(i));
            rs->setField("lastname", lastOf(i));
            rs->setField("firstname", "ann");
            rs->setField("pchdate", faulty(i, faultyEvery) ? kBadDate : kGoodDate);
            rs->setField("origduedate", "04/04/2005");
            rs->setField("prompaydate", "05/05/2005");
            rs->setField("hometele", "423-555-0100");
            rs->update();
        }
        db->commitTrans();
        db->close();
    }
    static bool faulty(int i, int every) { return i % every == 50; }

    // Every row as the file holds it: contract, first name, purchase date,
    // home telephone, in NAME order.
    struct Row {
        std::string contract, first, pchdate, tele;
    };
    std::vector<Row> rows() {
        auto db = p().engine().open("M:\\cusfile.mdb");
        auto rs = db->openTable("Table1");
        rs->setIndex("NAME");
        std::vector<Row> out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out.push_back({rs->field("contract").toText(), rs->field("firstname").toText(),
                           rs->field("pchdate").toText(), rs->field("hometele").toText()});
        db->close();
        return out;
    }
    // Whether row i is as the scan stores it; fails the test when it is
    // neither that nor as it was (a row half written).
    bool stored(const Row& r, int i, int faultyEvery) {
        bool upper = r.contract == "C" + contractOf(i).substr(1);
        bool done = upper && r.first == "ANN" && r.pchdate == (faulty(i, faultyEvery) ? kTypedDate : kGoodDate);
        bool before = r.contract == contractOf(i) && r.first == "ann" &&
                      r.pchdate == (faulty(i, faultyEvery) ? kBadDate : kGoodDate);
        EXPECT_TRUE(done || before) << "row " << i << ": " << r.contract << " " << r.first << " " << r.pchdate;
        return done;
    }

    // Starts the scan as the utility menu does; `line` sees each text the
    // progress line is given.
    void scan(const std::function<void(const std::string&)>& line = {}) {
        p().guard([&] {
            ScanForBadData(p(), {.show = [] {}, .setText = [&](const std::string& t) {
                                     if (line) line(t);
                                 }});
        });
    }
};

// Answers each correction dialog from the event loop while it is shown:
// `answer` fills in what the user types (or clicks Stop Scan); then Command1
// is clicked unless the dialog is gone.
class User {
public:
    User(ui::Program& p, std::function<void(ui::Screen&)> answer) : p_(p), answer_(std::move(answer)) {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            ui::Screen* f = p_.screens().existing("ErrorForm");
            if (!f || !f->visible() || busy_ || p_.ended()) return;
            busy_ = true;
            answer_(*f);
            if (!p_.ended() && f->visible()) qobject_cast<QPushButton*>(f->c("Command1").widget())->click();
            busy_ = false;
        });
        timer_.start();
    }

private:
    ui::Program& p_;
    std::function<void(ui::Screen&)> answer_;
    QTimer timer_;
    bool busy_ = false;
};

void typeDate(ui::Screen& f) { f.c("TxtFixedData").setText(kTypedDate); }

// Killed at random moments, the scan leaves a sound file in which every row
// is whole (as it was, or as the scan stores it), every row before a question
// is stored, and every correction the user typed whose row the scan had
// finished with is there.
TEST_F(ScanGrouping, AKillLeavesEveryRowWholeAndKeepsEveryCorrection) {
    const int kRows = 3000, kEvery = 300;
    fill(kRows, kEvery);
    const fs::path file = drives_.M() / "cusfile.mdb", pristine = drives_.root() / "pristine.mdb",
                   log = drives_.root() / "scan.log";
    fs::copy_file(file, pristine);

    // The child: the scan with a user answering, writing each progress text
    // ("P c00123 ...") and each question answered ("A c00123") to the log.
    auto child = [&] {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        auto note = [fd](const std::string& s) { (void)!::write(fd, s.data(), s.size()); };
        User user(p(), [&](ui::Screen& f) {
            typeDate(f);
            note("A " + f.c("TxtAccountNO").text() + "\n");
        });
        scan([&](const std::string& t) { note("P " + t + "\n"); });
        return p().ended() ? 1 : 0;
    };
    auto whole = std::chrono::steady_clock::now();
    ASSERT_EQ(0, vtest::runChild(child));
    auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - whole);
    std::vector<Row> all = rows();
    for (int i = 1; i < kRows; ++i) ASSERT_TRUE(stored(all[i], i, kEvery)) << i;

    std::random_device seed;
    const unsigned s = seed();
    std::mt19937 random(s);
    SCOPED_TRACE("seed " + std::to_string(s) + ", a whole scan " + std::to_string(length.count()) + " us");
    std::uniform_int_distribution<long long> at(length.count() / 10, length.count() * 9 / 10);
    for (int round = 0; round < 4; ++round) {
        p().engine().closeAll();
        fs::copy_file(pristine, file, fs::copy_options::overwrite_existing);
        fs::remove(fs::path(file.string() + "-journal"));
        auto delay = std::chrono::microseconds(at(random));
        SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " us");
        int status = vtest::runChildKilledAfter(child, delay);
        if (status != 128 + SIGKILL) continue;  // finished before the kill: nothing to see

        EXPECT_TRUE(p().engine().check("M:\\cusfile.mdb").empty());
        // The last row shown and the last row asked about, in NAME order.
        int lastShown = 0, lastAsked = 0;
        std::ifstream in(log);
        for (std::string kind, contract, rest; in >> kind >> contract;) {
            std::getline(in, rest);
            int i = std::stoi(contract.substr(1));
            (kind == "P" ? lastShown : lastAsked) = std::max(kind == "P" ? lastShown : lastAsked, i);
        }
        std::vector<Row> now = rows();
        ASSERT_EQ(static_cast<size_t>(kRows), now.size());
        stored(now[0], 0, kEvery);
        EXPECT_EQ(contractOf(0), now[0].contract);  // never visited
        for (int i = 1; i < kRows; ++i) {
            bool done = stored(now[i], i, kEvery);
            // Before a question, everything stored so far is on disk; a row
            // the user corrected is on disk once the scan moved past it.
            if (i < lastAsked) {
                EXPECT_TRUE(done) << "row " << i << " before the question about " << lastAsked;
            }
            if (faulty(i, kEvery) && i < lastShown) {
                EXPECT_TRUE(done) << "corrected row " << i << ", the scan was at " << lastShown;
            }
        }
    }
}

// Stop Scan at a question: every row stored before it keeps its changes,
// though they were stored in a group not yet committed when the scan reached
// the row; the row under correction and those after it are not stored.
TEST_F(ScanGrouping, StopScanKeepsEveryRowStoredBeforeIt) {
    const int kRows = 400, kEvery = 1000;  // row 50 is the only faulty one
    fill(kRows, kEvery);
    User user(p(), [&](ui::Screen& f) {
        f.c("TxtFixedData").setText(kTypedDate);
        qobject_cast<QPushButton*>(f.c("Command2").widget())->click();
    });
    scan();
    ASSERT_TRUE(p().ended());
    std::vector<Row> now = rows();
    for (int i = 1; i < kRows; ++i) EXPECT_EQ(i < 50, stored(now[i], i, kEvery)) << "row " << i;
}

// Another workstation while the scan runs: the row being scanned, and a row
// stored in the group not yet committed, are in use for it (it could
// otherwise load the old values and store them back over the scan's); its
// own changes, made while a question is open, are kept.
TEST_F(ScanGrouping, AnotherWorkstationGetsInUseAndKeepsItsChanges) {
    const int kRows = 2000, kEvery = 1000;  // a question at row 1050
    fill(kRows, kEvery);
    const platform::DriveMap& drives = drives_.map();
    const platform::Locale& locale = p().workstation().locale();
    // The other workstation, in a process of its own. Digits set the row;
    // 'e' edits it and cancels ('y', or the failure's letter), 'r' the same
    // and then says whether the row read already holds the scan's change
    // ('U') or not ('L'); 't' stores "PEER" as its telephone.
    int row = 0;
    vtest::Peer peer([&, engine = std::shared_ptr<platform::Engine>(), db = std::shared_ptr<platform::Database>(),
                      rs = std::shared_ptr<platform::Recordset>()](char cmd) mutable -> char {
        if (cmd >= '0' && cmd <= '9') {
            row = row * 10 + (cmd - '0');
            return 'y';
        }
        if (!engine) {
            engine = platform::makeSqliteEngine(drives, locale);
            db = engine->open("M:\\cusfile.mdb");
            rs = db->openTable("Table1");
            rs->setIndex("contract");
        }
        int at = row;
        row = 0;
        rs->seek(platform::SeekOp::Equal, {Value("C" + contractOf(at).substr(1))});
        rs->edit();
        if (cmd == 't') {
            rs->setField("hometele", "PEER");
            rs->update();
            return 'y';
        }
        bool upper = rs->field("firstname").toText() == "ANN";
        rs->cancelUpdate();
        return cmd == 'r' ? (upper ? 'U' : 'L') : 'y';
    });
    auto ask = [&](char cmd, int i) {
        for (char d : std::to_string(i)) peer.ask(d);
        return peer.ask(cmd);
    };
    const char inUse = vtest::Peer::failureAnswer(3260);

    // While the scan yields on a row: that row, and the one stored just
    // before it (unless its group was committed meanwhile, and then with
    // the scan's change), are in use.
    int checks = 0;
    QTimer during;
    during.setInterval(3);
    QObject::connect(&during, &QTimer::timeout, [&] {
        ui::Screen* f = p().screens().existing("ErrorForm");
        if (!ScanRunning(p()) || (f && f->visible())) return;
        const std::string& c = account(p()).contract;
        if (c.size() != 6) return;
        int i = std::stoi(c.substr(1));
        if (i < 2) return;
        EXPECT_EQ(inUse, ask('e', i)) << "row " << i;
        char before = ask('r', i - 1);
        EXPECT_TRUE(before == inUse || before == 'U') << "row " << i - 1 << ": " << before;
        ++checks;
    });
    during.start();
    // At the question: rows before and after it take the other
    // workstation's change at once.
    User user(p(), [&](ui::Screen& f) {
        EXPECT_EQ('y', ask('t', 1000));
        EXPECT_EQ('y', ask('t', 1500));
        typeDate(f);
    });
    scan();
    during.stop();
    ASSERT_FALSE(p().ended());
    EXPECT_GT(checks, 0);
    std::vector<Row> now = rows();
    for (int i = 1; i < kRows; ++i) EXPECT_TRUE(stored(now[i], i, kEvery)) << i;
    EXPECT_EQ("PEER", now[1000].tele);
    EXPECT_EQ("PEER", now[1500].tele);
}

}  // namespace
