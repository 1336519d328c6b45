#include "platform/engine/integrity.h"

#include <algorithm>

#include "platform/engine/sqlite_util.h"

namespace platform::integrity {

namespace {

// The check's rows: one row may hold several findings, one a line, after a
// heading.
void readFindings(sq::Stmt& s, std::vector<std::string>& out) {
    while (s.step()) {
        std::string text = s.colText(0);
        for (size_t at = 0; at <= text.size();) {
            size_t end = std::min(text.find('\n', at), text.size());
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line != "ok" && line.rfind("*** ", 0) != 0) out.push_back(line);
            at = end + 1;
        }
    }
}

}  // namespace

std::vector<std::string> findings(sqlite3* db, int limit) {
    std::vector<std::string> out;
    try {
        sq::Stmt s(db, "PRAGMA integrity_check(" + std::to_string(limit) + ")");
        readFindings(s, out);
    } catch (const sq::SqlError& e) {
        if (!isDamage(e.code)) throw;
        out.push_back("the check stopped: " + e.message);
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
