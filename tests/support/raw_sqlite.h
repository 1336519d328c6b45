#pragma once
// The SQLite library by hand, for tests that build database files fast and
// look inside them, apart from the engine. Failures throw std::runtime_error
// naming the statement.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vtest {

class RawDb {
public:
    explicit RawDb(const std::filesystem::path& p, int flags = SQLITE_OPEN_READWRITE);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql);
    sqlite3_stmt* prepare(const std::string& sql);
    // Every row of the query, each column as a typed text ("N" Null, "I7",
    // "F2.5" with every digit, "Tabc" for text and blobs) followed by '|'.
    std::vector<std::string> rows(const std::string& sql);
    // The first column of the first row as a whole number; -1 without a row.
    long long one(const std::string& sql);
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// A prepared statement, finalized when dropped.
struct RawStmt {
    sqlite3_stmt* st;
    ~RawStmt() { sqlite3_finalize(st); }
    // True on a row; at the end the statement is reset for its next use.
    bool step();
    void bindText(int i, const std::string& s);
};

}  // namespace vtest
