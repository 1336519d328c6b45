#include "platform/engine/integrity.h"

#include "platform/engine/sqlite_util.h"

namespace platform::integrity {

std::vector<std::string> findings(sqlite3* db, int limit) {
    std::vector<std::string> out;
    sq::Stmt s(db, "PRAGMA integrity_check(" + std::to_string(limit) + ")");
    while (s.step()) {
        std::string line = s.colText(0);
        if (line != "ok") out.push_back(line);
    }
    return out;
}

bool isBusy(int code) {
    int c = code & 0xFF;
    return c == SQLITE_BUSY || c == SQLITE_LOCKED;
}

bool isDamage(int code) {
    switch (code & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_IOERR:
        case SQLITE_FORMAT:
        case SQLITE_RANGE:
        case SQLITE_MISMATCH:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:
        case SQLITE_TOOBIG:
        case SQLITE_CONSTRAINT:
        // A damaged size or page count makes the library think the file
        // too large; a full disk shows again, and stops, when the salvaged
        // rows are written.
        case SQLITE_FULL: return true;
        default: return false;
    }
}

}  // namespace platform::integrity
