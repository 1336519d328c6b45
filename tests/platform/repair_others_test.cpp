// The repair while another program uses the file through the library (a
// reporting tool, the library's shell, another workstation's program), in a
// child process: a transaction of its own makes the file in use and nothing
// changes; a program that merely has the file open keeps writing into the
// repaired file.
#include <optional>

#include "repair_fixture.h"

using namespace platform;
using namespace vtest;

namespace {

// The other program: the raw library in a child process. Commands:
// 'o' open and read (then idle), 'w' begin and add a row (a write
// transaction), 'W' a large update that spills into the file before its
// commit, 'r' begin and read (a read transaction), 'L' connect in
// write-ahead-log mode and add a row, 'c' commit, 'x' roll back, 'i' add a row
// on its own. Rows it adds have contracts "P<n>". The answer is 'y', or 'e'
// when the library refused.
class OtherProgram {
public:
    explicit OtherProgram(const fs::path& file)
        : peer_([file, raw = std::shared_ptr<Raw>(), n = 0](char cmd) mutable -> char {
              try {
                  if (!raw) {
                      raw = std::make_shared<Raw>(file);
                      raw->exec("PRAGMA busy_timeout=0");
                  }
                  auto add = [&] {
                      raw->exec("INSERT INTO Table1 (contract, lastname) VALUES ('P" + std::to_string(++n) +
                                "', 'other program')");
                  };
                  switch (cmd) {
                      case 'o': raw->one("SELECT count(*) FROM Table1"); return 'y';
                      case 'w': raw->exec("BEGIN"); add(); return 'y';
                      case 'W':
                          raw->exec("PRAGMA cache_size=2");
                          raw->exec("BEGIN");
                          raw->exec("UPDATE Table1 SET note = printf('%.2000c', 'u')");
                          return 'y';
                      case 'r': raw->exec("BEGIN"); raw->one("SELECT count(*) FROM Table1"); return 'y';
                      case 'L': raw->exec("PRAGMA journal_mode=WAL"); add(); return 'y';
                      case 'c': raw->exec("COMMIT"); return 'y';
                      case 'x': raw->exec("ROLLBACK"); return 'y';
                      case 'i': add(); return 'y';
                  }
              } catch (const std::exception&) {
                  return 'e';
              }
              return '?';
          }) {}
    char ask(char c) { return peer_.ask(c); }

private:
    Peer peer_;
};

std::vector<std::string> withoutLock(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& n) { return n.find(".lock") != std::string::npos; });
    return names;
}

std::set<std::string> otherRows(const fs::path& file) {
    std::set<std::string> out;
    Raw r(file, SQLITE_OPEN_READONLY);
    for (auto& row : r.rows("SELECT contract FROM Table1 WHERE contract LIKE 'P%'"))
        out.insert(row.substr(1, row.size() - 2));
    return out;
}

struct Holding {
    const char* name;
    const char* setUp;  // commands before the repair
    char end;           // the command that ends its hold
};

class RepairInUse : public RepairFixture, public ::testing::WithParamInterface<Holding> {};

// A transaction of another program (or its connection through a log) makes
// the file in use: 3045 naming it, and not a byte changes. Once that
// program has committed, the repair runs and its rows are kept.
TEST_P(RepairInUse, IsRefusedAndChangesNothing) {
    build(1500);
    Before b = snapshot();
    std::optional<OtherProgram> other(std::in_place, file());
    for (const char* c = GetParam().setUp; *c; ++c) ASSERT_EQ('y', other->ask(*c)) << *c;
    std::string bytes = readBytes(file());
    auto names = withoutLock(listDir(dir.path()));
    std::map<std::string, std::string> sides;
    for (const char* s : {"-journal", "-wal", "-shm"})
        if (fs::exists(file().string() + s)) sides[s] = readBytes(file().string() + s);
    try {
        engine->repair("M:\\cusfile.mdb");
        ADD_FAILURE() << "repaired while in use";
    } catch (const Failure& f) {
        EXPECT_EQ(3045, f.number());
        EXPECT_EQ("Could not use 'M:\\cusfile.mdb'; file already in use.", f.description());
    }
    EXPECT_EQ(bytes, readBytes(file()));
    EXPECT_EQ(names, withoutLock(listDir(dir.path())));
    for (auto& [suffix, content] : sides) EXPECT_EQ(content, readBytes(file().string() + suffix)) << suffix;

    ASSERT_EQ('y', other->ask(GetParam().end));
    ASSERT_EQ('y', other->ask('i'));  // and it goes on working after the refusal
    other.reset();                    // that program ends
    std::set<std::string> committed = otherRows(file());
    ASSERT_FALSE(committed.empty());
    RepairReport rep = engine->repair("M:\\cusfile.mdb");
    EXPECT_FALSE(rep.damaged) << (rep.notes.empty() ? "" : rep.notes.front());
    EXPECT_EQ(committed, otherRows(file()));
    auto now = dump(file(), "Table1");
    for (auto& [id, text] : b.table1) ASSERT_EQ(text, now[id]) << id;
}

INSTANTIATE_TEST_SUITE_P(Holdings, RepairInUse,
                         ::testing::Values(Holding{"WriteTransaction", "w", 'c'},
                                           Holding{"SpilledTransaction", "W", 'x'},
                                           Holding{"ReadTransaction", "r", 'c'},
                                           Holding{"ConnectedThroughALog", "L", 'o'}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that opened the file before the pass and stays idle is seen by
// no lock; what it writes after the pass must land in the repaired file,
// whether the file was sound or had to be salvaged.
using RepairWhileOpen = RepairFixture;

TEST_F(RepairWhileOpen, AProgramIdleDuringThePassKeepsWritingIntoTheRepairedFile) {
    build(3000);
    Before b = snapshot();
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "salvaged" : "sound");
        writeBytes(file(), b.bytes);
        if (damaged) {
            auto leaves = leavesOf(file(), "Table1");
            overwritePage(file(), leaves[leaves.size() / 2].page, 17);
        }
        OtherProgram other(file());
        ASSERT_EQ('y', other.ask('o'));
        RepairReport rep = engine->repair("M:\\cusfile.mdb");
        EXPECT_EQ(damaged, rep.damaged);
        ASSERT_EQ('y', other.ask('i'));
        ASSERT_EQ('y', other.ask('i'));
        EXPECT_EQ((std::set<std::string>{"P1", "P2"}), otherRows(file()));
        Raw r(file(), SQLITE_OPEN_READONLY);
        EXPECT_EQ(std::vector<std::string>{"Tok|"}, r.rows("PRAGMA integrity_check"));
        EXPECT_EQ(static_cast<long long>(dump(file(), "Table1").size()),
                  r.one("SELECT count(*) FROM Table1"));
    }
}

}  // namespace
