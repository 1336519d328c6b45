#pragma once
// The database engine as the program uses it: databases of tables with typed
// columns and named indexes, table-type record sets with index choice, seek,
// navigation, add/edit/update/delete and field access, statements, repair and
// compaction. Failures are platform::Failure with the engine's numbers
// (3021 no current record, 3022 duplicate, 3024 file not found, ...).
//
// This header is the seam: callers see only these classes, so another storage
// backend can stand in for the SQLite one.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/failures.h"  // the failures by name (kInUse, kDamaged, ...)
#include "platform/engine/value.h"

namespace platform {

class DriveMap;
class Locale;

// Binary holds bytes as they are (pictures, OLE objects): a blob, at most
// `size` bytes when a size is given.
enum class ColumnType { Text, Memo, Byte, Integer, Long, Single, Double, Currency, DateTime, YesNo, Counter, Binary };

struct ColumnDef {
    std::string name;
    ColumnType type = ColumnType::Text;
    int size = 0;          // characters, for Text (255 when 0); bytes, for Binary (no limit when 0)
    Value defaultValue;    // Null: no default
};

struct IndexDef {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    const ColumnDef* column(std::string_view name) const;  // any case; nullptr when missing
};

enum class SeekOp { Equal, Less, LessEqual, Greater, GreaterEqual };
// "=", "<", "<=", ">", ">=" (failure 3001 for anything else).
SeekOp parseSeekOp(std::string_view op);

enum class EditMode { None, Edit, Add };

class Recordset {
public:
    virtual ~Recordset() = default;

    // "" is the table's own order. An unknown name: 3800 "'X' is not an index in this table.".
    virtual void setIndex(std::string_view name) = 0;
    virtual std::string index() const = 0;
    // Seek on the current index with one or more leading key values (3019
    // without a chosen index). On no match noMatch() is set and there is no
    // current row.
    virtual void seek(SeekOp op, const std::vector<Value>& keys) = 0;
    virtual bool noMatch() const = 0;

    virtual void moveFirst() = 0;
    virtual void moveLast() = 0;
    virtual void moveNext() = 0;      // past the last row: EOF set (3021 when already there)
    virtual void movePrevious() = 0;  // before the first: BOF set
    virtual bool bof() const = 0;
    virtual bool eof() const = 0;
    virtual long long recordCount() = 0;

    virtual void addNew() = 0;
    // Adds one row whose values are given in the table's column order, as
    // addNew, a setField per value that is not Null, and update would (a Null
    // leaves the column's default, or the counter's numbering); for a caller
    // that writes many rows, without the lookups by name. The same failures;
    // 3001 (invalid argument) when the count of values is not the column count.
    // An edit under way is dropped first, and none is left either way.
    virtual void addRow(const std::vector<Value>& values);
    // Locks the current row until update or cancel; another editor of the same
    // row gets 3260 "currently locked".
    virtual void edit() = 0;
    virtual void update() = 0;
    virtual void cancelUpdate() = 0;
    virtual void deleteRecord() = 0;
    virtual EditMode editMode() const = 0;

    // Column names compare without regard to case (3265 for an unknown one).
    virtual Value field(std::string_view column) const = 0;
    virtual void setField(std::string_view column, const Value& v) = 0;
    virtual const TableDef& definition() const = 0;

    virtual void close() = 0;
};

class Database {
public:
    virtual ~Database() = default;
    virtual std::unique_ptr<Recordset> openTable(std::string_view name) = 0;
    // "ALTER TABLE name ADD COLUMN col type" (types: text (n), text, memo,
    // byte, integer, long, single, double, currency, date/datetime, yesno/bit,
    // counter, binary (n), longbinary). Anything else: 3129 "Invalid SQL statement ...".
    virtual void execute(std::string_view statement) = 0;
    virtual void createTable(const TableDef& def) = 0;
    // Makes indexes on a table that may hold rows already (3284 when a name
    // is taken in the file; then none is made). Rows that would break a unique
    // index are first moved to "<table>_conflicts", as a repair moves them,
    // and `notes` gets the repair's line about them; returns how many moved.
    virtual long long createIndexes(std::string_view table, const std::vector<IndexDef>& indexes,
                                    std::vector<std::string>& notes) = 0;
    virtual std::vector<std::string> tableNames() = 0;
    virtual TableDef tableDefinition(std::string_view name) = 0;
    // A transaction over this handle's changes: what is updated between begin
    // and commit is written to disk once, at the commit (a rollback drops it).
    virtual void beginTrans() = 0;
    virtual void commitTrans() = 0;
    virtual void rollback() = 0;
    // A read of many rows in a row (a check, a copy): their moves share one
    // read of the file instead of taking and dropping it for each. Other
    // users' commits wait while it is held, so a caller ends it often (every
    // tenth of a second or so) and never holds it across a yield or a
    // question. Nothing when a transaction is already open.
    virtual void beginRead() {}
    virtual void endRead() {}
    // A batch that stores many rows per transaction keeps more of the file
    // in memory while it runs (16 MB rather than 4 MB), so that an open
    // group is not written out to the file before its commit.
    virtual void setBatchCache(bool /*on*/) {}
    virtual const std::string& path() const = 0;  // the program path
    virtual void close() = 0;
};

// What a repair found and did, for the user and for the recovery log.
struct RepairReport {
    bool damaged = false;            // the check found damage and the rows were salvaged
    std::vector<std::string> findings;  // what the check found (the first few), when damaged
    long long rowsKept = 0;          // rows in the repaired file (all tables)
    long long rowsInConflict = 0;    // rows that broke a unique index, set apart in "<table>_conflicts"
    std::vector<std::string> conflictTables;  // where those rows are
    // Damaged files only.
    long long pages = 0;             // pages of the damaged file
    long long pagesDamaged = 0;      // pages that could not be read as they should
    long long rowsSalvaged = 0;      // rows read back (kept and in conflict)
    long long rowsNotRecovered = 0;  // rows on damaged pages that could not be read
    bool rowsNotRecoveredEstimated = false;  // no intact index counted the rows: an estimate
    long long rowsSetAside = 0;      // rows only on pages listed as free: not taken in, left in the original
    std::string keptOriginal;        // program path of the damaged original, kept as a copy
    std::vector<std::string> keptWith;  // its journal or write-ahead log files, kept beside it
    // Either kind.
    bool logTakenIn = false;         // committed changes in a write-ahead log were taken in
    std::vector<std::string> notes;  // one line per finding, for the user
};

class Engine {
public:
    virtual ~Engine() = default;
    // Opens shared, read-write. 3024 missing, 3343 not a database, 3045 in
    // exclusive use (a repair or compaction runs).
    virtual std::shared_ptr<Database> open(const std::string& programPath) = 0;
    // Creates an empty database (3204 when the file exists).
    virtual std::shared_ptr<Database> create(const std::string& programPath) = 0;
    // The same for a database one caller builds whole before anyone uses it
    // (an import into a file that is put in place once complete): commits are
    // not flushed to disk one by one. The caller syncs the file when it is
    // complete; after a crash before that, the file is to be thrown away.
    virtual std::shared_ptr<Database> createUnsynced(const std::string& programPath) = 0;
    // Brings the file back into a state the engine can open, in place: a file
    // that passes the check is rebuilt by the library; a damaged one has its
    // rows salvaged, and the original is kept as a copy. 3024 missing, 3343
    // not a database (untouched), 3045 in use here or by any other program
    // (nothing changed).
    virtual RepairReport repair(const std::string& programPath) = 0;
    // The library's full check of a database's structure, indexes and rows
    // (what the repair checks first); empty when sound. The file is not
    // changed (an unfinished change is rolled back, as any opening does).
    virtual std::vector<std::string> check(const std::string& programPath) = 0;
    // A compacted copy at the destination (3204 when it exists); source unchanged.
    virtual void compact(const std::string& source, const std::string& destination) = 0;
    // Puts the content of a compacted copy that compact() made into the
    // database it was made from, in place and through the library, under the
    // database's exclusive lock. Refuses, changing nothing: kInUse while the
    // database is open anywhere; kChangedSinceCompacted when the database is
    // not as it was when the copy was made (changed, replaced, or a copy that
    // records no source); kDamaged when the copy fails its check. 3024 for a
    // missing file.
    virtual void replaceWithCompacted(const std::string& compacted, const std::string& database) = 0;
    // Closes every database this program has open.
    virtual void closeAll() = 0;
};

// The SQLite backend. `locale` reads and writes date columns.
std::unique_ptr<Engine> makeSqliteEngine(const DriveMap& drives, const Locale& locale);

}  // namespace platform
