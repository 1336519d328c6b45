#pragma once
// Parts of the SQLite backend shared by its record sets, its databases and
// its repair and compaction: the lock file beside a database, opening a
// connection, the mapping of the library's errors to the engine's failures,
// and the shared state of one open database handle.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/failures.h"
#include "platform/engine/sqlite_util.h"

namespace platform::sqlite_backend {

// The lock file beside a database: byte 0 is held shared by every open
// handle and exclusively by a repair or compaction; bytes from 1 on lock rows
// (open-file-description locks, so two handles of one process also exclude
// each other, and a killed process leaves no stale lock).
class LockFile {
public:
    // 3051 when the lock file cannot be opened or made.
    LockFile(const std::filesystem::path& database, const std::string& shown);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    bool tryShared();
    bool tryExclusive();
    bool tryLockRow(long long tableOrdinal, long long rowid);
    void unlockRow(long long tableOrdinal, long long rowid);
    static std::filesystem::path pathFor(const std::filesystem::path& database);

private:
    bool setLock(short type, long long start);
    int fd_ = -1;
};

// The engine's failure for a library error on the database `shown`.
Failure mapSqlError(const sq::SqlError& e, const std::string& shown);

// Opens a connection to `host` (made when `create`) with extended result
// codes, waiting up to `busyMs` for other programs' locks, and runs
// `settings` (statements) on it. A failure is mapped to the engine's, naming
// `shown`, and leaves nothing open.
sqlite3* openWith(const std::filesystem::path& host, const std::string& shown, bool create, int busyMs,
                  std::string_view settings);
// The same with the engine's settings (what a database handle uses), then
// `more` settings of the caller's.
sqlite3* openConnection(const std::filesystem::path& host, const std::string& shown, bool create,
                        std::string_view more = {});

// The shared state of one open database handle: its record sets keep it
// open for as long as they live.
struct Connection {
    sqlite3* db = nullptr;
    std::string shown;
    std::filesystem::path host;
    std::unique_ptr<LockFile> lock;
    const Locale* locale = nullptr;
    bool closed = false;

    void close();
    ~Connection() { close(); }

    // Writes through this handle (rows, statements, transactions begun and
    // ended): a record set that read its row after the last of them, in an
    // open transaction, has the row as the file holds it.
    long long changes = 0;

    // Whether this handle has a transaction open (BEGIN without its end).
    bool inTransaction() const { return db && !sqlite3_get_autocommit(db); }
    // A row changed inside an open transaction keeps its row lock until the
    // transaction ends: released at the update, another workstation could
    // load the old values meanwhile and store them back over the change once
    // it commits. The lock file is shared so the lock outlives a record set
    // closed before the commit.
    void holdRow(const std::shared_ptr<LockFile>& file, long long table, long long rowid);
    bool holds(LockFile* file, long long table, long long rowid) const {
        return !heldRows.empty() && heldRows.count({file, table, rowid}) > 0;
    }
    // Lets go of the held rows once no transaction is open any more (after a
    // commit or rollback, or one the library ended itself on a failure).
    void releaseHeldRowsIfEnded();

    // 3420 once closed.
    void require() const {
        if (closed) throw objectInvalid();
    }

private:
    std::set<std::tuple<LockFile*, long long, long long>> heldRows;
    std::vector<std::shared_ptr<LockFile>> heldFiles;
};

}  // namespace platform::sqlite_backend
