// The connection to one database file: its lock file, its opening with the
// engine's settings, and the mapping of the library's errors to the
// engine's failures.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/engine/sqlite_engine_internal.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace platform::sqlite_backend {

// ---- lock file

fs::path LockFile::pathFor(const fs::path& database) { return inUseLockPath(database); }

// Creates the lock file when it is missing, with close-on-exec set. Any failure to open it is
// reported as cannotOpenFile under the name shown to the user.
LockFile::LockFile(const fs::path& database, const std::string& shown) {
    fs::path p = pathFor(database);
    fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) throw cannotOpenFile(shown);
}

LockFile::~LockFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Sets or clears an open-file-description lock on one byte, without waiting. Such locks belong to
// this descriptor, so two LockFile objects in one process conflict with each other. Only EINTR is
// retried; a conflict or any other error returns false. l_pid must be 0 for these locks.
bool LockFile::setLock(short type, long long start) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = 1;
    fl.l_pid = 0;
    for (;;) {
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Byte 0 is the whole-file lock: every open handle holds it shared, and exclusive means no other
// handle has the file.
bool LockFile::tryShared() { return setLock(F_RDLCK, 0); }
bool LockFile::tryExclusive() { return setLock(F_WRLCK, 0); }
// Row locks start at byte 1, with the table number above bit 40. Table 2, rowid 7 locks byte 1 +
// 2^41 + 7, so rowids below 2^40 of different tables never share a byte.
bool LockFile::tryLockRow(long long t, long long rowid) { return setLock(F_WRLCK, 1 + (t << 40) + rowid); }
void LockFile::unlockRow(long long t, long long rowid) { setLock(F_UNLCK, 1 + (t << 40) + rowid); }

// ---- errors

Failure mapSqlError(const sq::SqlError& e, const std::string& shown) {
    // Extended result codes are on, so only the low byte is the primary code.
    switch (e.code & 0xFF) {
        case SQLITE_CONSTRAINT: return duplicateKey(shown);
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return currentlyLocked(shown);
        case SQLITE_NOTADB: return unrecognizedDatabase(shown);
        case SQLITE_CORRUPT: return databaseCorrupt(shown);
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN: return cannotOpenFile(shown);
        case SQLITE_FULL: return notEnoughSpace(shown);
        case SQLITE_IOERR: return diskOrNetworkError(shown);
        default: return reservedError(e.code, e.message, shown);
    }
}

// ---- opening

sqlite3* openWith(const fs::path& host, const std::string& shown, bool create, int busyMs, std::string_view settings) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(host.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The library may return a handle even when opening fails. Its message is read first, and
        // the handle is then closed before throwing.
        sq::SqlError e{rc, db ? sqlite3_errmsg(db) : "open"};
        sqlite3_close(db);
        throw mapSqlError(e, shown);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyMs);
    try {
        sq::exec(db, settings);
    } catch (const sq::SqlError& e) {
        sqlite3_close(db);
        throw mapSqlError(e, shown);
    }
    return db;
}

sqlite3* openConnection(const fs::path& host, const std::string& shown, bool create, std::string_view more) {
    std::string settings = "PRAGMA secure_delete=ON; PRAGMA synchronous=FULL; PRAGMA cache_size=-4096";
    if (create) settings += "; PRAGMA page_size=4096";
    if (!more.empty()) settings += "; " + std::string(more);
    return openWith(host, shown, create, 10000, settings);
}

// A second call does nothing. The shared lock on byte 0 is given up last.
void Connection::close() {
    if (closed) return;
    closed = true;
    if (db) sqlite3_close_v2(db);  // an open transaction is rolled back
    db = nullptr;
    releaseHeldRowsIfEnded();
    lock.reset();
}

void Connection::holdRow(const std::shared_ptr<LockFile>& file, long long table, long long rowid) {
    // The set ignores a row held twice. heldFiles keeps each LockFile alive, because heldRows
    // holds only raw pointers to it.
    if (heldRows.insert({file.get(), table, rowid}).second &&
        std::find(heldFiles.begin(), heldFiles.end(), file) == heldFiles.end())
        heldFiles.push_back(file);
}

void Connection::releaseHeldRowsIfEnded() {
    // Row locks last until the transaction ends, so nothing is released while one is open.
    if (heldRows.empty() || inTransaction()) return;
    for (const auto& [file, table, rowid] : heldRows) file->unlockRow(table, rowid);
    heldRows.clear();
    heldFiles.clear();
}

}  // namespace platform::sqlite_backend
