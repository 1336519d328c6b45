/*
 * Checks that a compacted copy still matches the database it came from, then copies it over that
 * database. stateOf reads the library's change counter, the size and the modification time through
 * a held descriptor. recordSource stores that state in a one-row table inside the copy while it is
 * built. replaceWithCompacted compares the two under exclusive locks before a library backup
 * writes the copy's pages into the database.
 */
#include "platform/engine/compacted_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/engine/sqlite_engine_internal.h"

namespace fs = std::filesystem;

namespace platform::repair {

using namespace sqlite_backend;

namespace {

constexpr const char* kRecordTable = "velmora_compacted_from";
constexpr int kWaitForOthersMs = 3000;

struct Db {
    sqlite3* db = nullptr;
    ~Db() {
        if (db) sqlite3_close_v2(db);
    }
};

// A descriptor of the database held from before its connection is opened
// until after it is closed.
struct HeldFd {
    int fd = -1;
    HeldFd(const fs::path& p, const std::string& shown) {
        fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw fromErrno(errno, shown);
    }
    ~HeldFd() { ::close(fd); }
    HeldFd(const HeldFd&) = delete;
    HeldFd& operator=(const HeldFd&) = delete;
};

// Compares only the low byte, the primary result code, so extended codes count too:
// SQLITE_BUSY_SNAPSHOT, 517, masks to 5, which is SQLITE_BUSY.
bool busy(int code) { return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED; }

Failure failure(const sq::SqlError& e, const std::string& shown) {
    return busy(e.code) ? inUse(shown) : mapSqlError(e, shown);
}

Failure changed(const std::string& database, const std::string& compacted) {
    return Failure(3197,
                   "'" + database + "' is not as it was when '" + compacted +
                       "' was made from it (it has changed since, or the copy is already in place). Nothing was "
                       "copied; compact it again to make a new copy.",
                   database);
}

// The table is looked up first, so a copy made without a record gives no state rather than a query
// on a table that is not there; the caller refuses that as changed.
std::optional<SourceState> recordedSource(sqlite3* copy) {
    {
        sq::Stmt t(copy, std::string("SELECT 1 FROM sqlite_master WHERE type='table' AND name='") + kRecordTable + "'");
        if (!t.step()) return std::nullopt;
    }
    sq::Stmt s(copy, std::string("SELECT change_counter, size, modified_ns FROM ") + kRecordTable);
    if (!s.step()) return std::nullopt;
    return SourceState{s.colInt(0), s.colInt(1), s.colInt(2)};
}

}  // namespace

SourceState stateOf(int fd, const std::string& shown) {
    unsigned char counter[4] = {};
    // The four bytes at offset 24 of the file header hold the change counter, most significant
    // first: bytes 00 00 01 02 give 258. A short read means the file has no full header.
    if (::pread(fd, counter, sizeof counter, 24) != static_cast<ssize_t>(sizeof counter)) throw unrecognized(shown);
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw fromErrno(errno, shown);
    SourceState s;
    s.changeCounter = (static_cast<long long>(counter[0]) << 24) | (counter[1] << 16) | (counter[2] << 8) | counter[3];
    s.size = static_cast<long long>(st.st_size);
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

void recordSource(sqlite3* copy, const SourceState& state) {
    sq::exec(copy, std::string("CREATE TABLE IF NOT EXISTS ") + kRecordTable +
                       " (change_counter INTEGER, size INTEGER, modified_ns INTEGER)");
    // Emptied before the insert, so the table holds one row, the latest state, however often a
    // copy is recorded.
    sq::exec(copy, std::string("DELETE FROM ") + kRecordTable);
    sq::Stmt s(copy, std::string("INSERT INTO ") + kRecordTable + " VALUES (?1, ?2, ?3)");
    s.bindInt(1, state.changeCounter);
    s.bindInt(2, state.size);
    s.bindInt(3, state.modifiedNs);
    s.step();
}

void replaceWithCompacted(const fs::path& compacted, const std::string& shownCompacted, const fs::path& database,
                          const std::string& shownDatabase) {
    std::error_code ec;
    if (!fs::is_regular_file(compacted, ec)) throw notFound(shownCompacted);
    if (!fs::is_regular_file(database, ec)) throw notFound(shownDatabase);
    // Both files are locked before anything is read. A lock already held elsewhere ends the call
    // as in use, with nothing changed.
    LockFile databaseLock(database, shownDatabase);
    if (!databaseLock.tryExclusive()) throw inUse(shownDatabase);
    LockFile copyLock(compacted, shownCompacted);
    if (!copyLock.tryExclusive()) throw inUse(shownCompacted);
    // Changes in a write-ahead log are not in the file's state yet.
    if (fs::exists(database.string() + "-wal", ec)) throw inUse(shownDatabase);

    // Opened before the connection and declared before conn, so it is closed after conn and copy
    // are and outlives every library lock they take.
    HeldFd held(database, shownDatabase);
    Db conn;
    try {
        int rc = sqlite3_open_v2(database.c_str(), &conn.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) throw sq::SqlError{rc, conn.db ? sqlite3_errmsg(conn.db) : "open"};
        sqlite3_extended_result_codes(conn.db, 1);
        sqlite3_busy_timeout(conn.db, kWaitForOthersMs);
        // The exclusive lock, taken once and kept until the connection closes,
        // so nobody commits between the comparison and the copy.
        sq::exec(conn.db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL");
        // In exclusive locking mode, the lock that BEGIN EXCLUSIVE takes stays after COMMIT.
        // Before it is granted, the busy timeout lets other users' work finish for up to
        // kWaitForOthersMs.
        sq::exec(conn.db, "BEGIN EXCLUSIVE");
        sq::exec(conn.db, "COMMIT");
    } catch (const sq::SqlError& e) {
        throw failure(e, shownDatabase);
    }
    // Read only once the lock is held, so the state compared is the one the copy will overwrite.
    SourceState now = stateOf(held.fd, shownDatabase);

    Db copy;
    copy.db = openConnection(compacted, shownCompacted, false);
    try {
        std::optional<SourceState> recorded = recordedSource(copy.db);
        if (!recorded || *recorded != now) throw changed(shownDatabase, shownCompacted);
        {
            sq::Stmt check(copy.db, "PRAGMA integrity_check(1)");
            if (!check.step() || check.colText(0) != "ok")
                throw Failure(3049,
                              "'" + shownCompacted + "' is damaged (" + (check ? check.colText(0) : "") +
                                  "). Nothing was copied; compact the database again.",
                              shownCompacted);
        }
        sqlite3_backup* b = sqlite3_backup_init(conn.db, "main", copy.db, "main");
        if (!b) throw sq::SqlError{sqlite3_extended_errcode(conn.db), sqlite3_errmsg(conn.db)};
        // A count of -1 copies every page in one step. finish runs before the result is checked,
        // so the backup is released on failure too.
        int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) throw sq::SqlError{sqlite3_extended_errcode(conn.db), sqlite3_errmsg(conn.db)};
        // The record came along with the copy and describes nothing here. Its
        // table stays, empty: dropping it would leave a free page behind in
        // the file just compacted.
        sq::exec(conn.db, std::string("DELETE FROM ") + kRecordTable);
    } catch (const sq::SqlError& e) {
        throw failure(e, shownDatabase);
    }
}

}  // namespace platform::repair
