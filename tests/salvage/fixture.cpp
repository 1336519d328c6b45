/*
 * Builds SQLite files of known content for salvage tests, reads back where each table's rows sit
 * on which pages, and damages or replaces whole pages in place. buildMain and buildSmall each make
 * a file whose customers table was altered to gain a column after rows were stored, and whose
 * items rows mix integers, reals, NULLs, short and long text, and blobs. readLayout uses the
 * dbstat virtual table to map every table to its root, interior, leaf and overflow pages and to
 * the rowids each page carries. readRows returns each row's column values keyed by rowid.
 * overwritePages and copyPage then work on 1-based page numbers, so a test can damage pages named
 * by readLayout and compare what survives against readRows' output.
 */
#include "tests/salvage/fixture.h"

#include <stdlib.h>

#include <fstream>
#include <random>
#include <stdexcept>

#include "tests/support/raw_sqlite.h"

namespace salvage_test {

using vtest::RawDb;
using vtest::RawStmt;

namespace {

// page_size only takes effect before the first table exists, so this must run before any CREATE.
// DELETE journaling keeps all content in the main file. secure_delete zeroes freed content, so
// deleted rows do not linger on pages.
void openForWriting(RawDb& db, uint32_t pageSize) {
    db.exec("PRAGMA page_size=" + std::to_string(pageSize));
    db.exec("PRAGMA journal_mode=DELETE");
    db.exec("PRAGMA secure_delete=ON");
}

// id is an INTEGER PRIMARY KEY, so it aliases the rowid. memo has no declared type, so it can hold
// either text or a blob.
const char* kItems =
    "CREATE TABLE items(id INTEGER PRIMARY KEY, code TEXT NOT NULL, qty INTEGER, price REAL, note TEXT, memo)";
const char* kItemsIndex = "CREATE UNIQUE INDEX items_code ON items(code)";
const char* kArchive = "CREATE TABLE archive(k INTEGER, a TEXT, b TEXT, c INTEGER, d REAL, e TEXT, f INTEGER)";
const char* kCustomersOld = "CREATE TABLE customers(name TEXT, city TEXT, balance INTEGER)";
// This is what the table looks like after the ALTER. It is stored in the schema table, while
// kCustomersOld is what actually creates it.
const char* kCustomersNow = "CREATE TABLE customers(name TEXT, city TEXT, balance INTEGER, email TEXT)";
const char* kCustomersIndex = "CREATE INDEX customers_city ON customers(city)";

// Fills ids from..to inclusive with values driven by the id. For example, id 13 gives qty
// 13×1000000007 = 13000000091, which needs 64 bits, and id 10 gives 79190 % 2000001 − 1000000 =
// −920810. price is NULL for every 11th id and note for every 5th.
void insertItems(RawDb& db, int from, int to) {
    RawStmt ins{db.prepare("INSERT INTO items VALUES(?,?,?,?,?,?)")};
    for (int id = from; id <= to; ++id) {
        char code[16];
        snprintf(code, sizeof code, "C%06d", id);
        sqlite3_bind_int64(ins.st, 1, id);
        ins.bindText(2, code);
        int64_t qty = id % 13 == 0 ? int64_t(id) * 1000000007LL : (int64_t(id) * 7919) % 2000001 - 1000000;
        sqlite3_bind_int64(ins.st, 3, qty);
        if (id % 11 == 0) sqlite3_bind_null(ins.st, 4);
        else sqlite3_bind_double(ins.st, 4, id * 0.25 + 0.01);
        if (id % 5 == 0) sqlite3_bind_null(ins.st, 5);
        else ins.bindText(5, "note " + std::to_string(id) + " " + std::string(20 + id % 30, 'a' + id % 26));
        // For every 50th id the memo is at least 6000 + id%3000 bytes (6050 for id 50), larger
        // than any page used here, so it spills onto overflow pages.
        if (id % 50 == 0) {
            std::string big;
            while (big.size() < 6000 + size_t(id % 3000)) big += "long memo of item " + std::to_string(id) + "; ";
            ins.bindText(6, big);
        } else if (id % 7 == 3) {
            // The blob contains zero bytes, so it is bound with its explicit size.
            std::string blob = {char(id & 0xff), char(0), char((id >> 8) & 0xff), char(0xfe), char(id % 3)};
            sqlite3_bind_blob(ins.st, 6, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
        } else {
            ins.bindText(6, "memo " + std::string(40 + id % 40, 'A' + id % 26));
        }
        ins.step();
        // reset lets the statement be reused. Bindings persist, so every column is bound again on
        // each pass.
        sqlite3_reset(ins.st);
    }
}

}  // namespace

// Removes any earlier file so the layout starts fresh. Customers 1..1500 are stored before the
// ALTER, so their records lack the email field. Customers 1501..3000 come after it, with the city
// index created in the second transaction.
void buildMain(const fs::path& file, int items, bool deleteRows) {
    fs::remove(file);
    RawDb db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    openForWriting(db, 4096);
    db.exec("BEGIN");
    db.exec("CREATE TABLE velmora_schema(sql TEXT)");
    db.exec(kArchive);
    db.exec(kItems);
    db.exec(kItemsIndex);
    db.exec(kCustomersOld);
    {
        RawStmt ins{db.prepare("INSERT INTO archive VALUES(?,?,?,?,?,?,?)")};
        for (int k = 1; k <= 400; ++k) {
            sqlite3_bind_int(ins.st, 1, k);
            ins.bindText(2, "archived " + std::to_string(k));
            ins.bindText(3, std::string(k % 17, 'x'));
            sqlite3_bind_int64(ins.st, 4, -int64_t(k) * 123456789);
            sqlite3_bind_double(ins.st, 5, k / 3.0);
            if (k % 4) ins.bindText(6, "e");
            else sqlite3_bind_null(ins.st, 6);
            sqlite3_bind_int(ins.st, 7, k % 2);
            ins.step();
            sqlite3_reset(ins.st);
        }
    }
    insertItems(db, 1, items);
    {
        RawStmt ins{db.prepare("INSERT INTO customers(name, city, balance) VALUES(?,?,?)")};
        for (int c = 1; c <= 1500; ++c) {
            ins.bindText(1, "customer " + std::to_string(c));
            ins.bindText(2, "city " + std::to_string(c % 40));
            // Balances run from −6990 for c=1 to 8000 for c=1500.
            sqlite3_bind_int(ins.st, 3, c * 10 - 7000);
            ins.step();
            sqlite3_reset(ins.st);
        }
    }
    db.exec("COMMIT");
    db.exec("ALTER TABLE customers ADD COLUMN email TEXT");
    db.exec("BEGIN");
    db.exec(kCustomersIndex);
    {
        RawStmt ins{db.prepare("INSERT INTO customers VALUES(?,?,?,?)")};
        for (int c = 1501; c <= 3000; ++c) {
            ins.bindText(1, "customer " + std::to_string(c));
            ins.bindText(2, "city " + std::to_string(c % 40));
            sqlite3_bind_int(ins.st, 3, c);
            if (c % 3) ins.bindText(4, "c" + std::to_string(c) + "@example.test");
            else sqlite3_bind_null(ins.st, 4);
            ins.step();
            sqlite3_reset(ins.st);
        }
    }
    {
        RawStmt ins{db.prepare("INSERT INTO velmora_schema VALUES(?)")};
        // Records the current statements, including the altered customers table, not the one it
        // was created with.
        for (const char* s : {kArchive, kItems, kItemsIndex, kCustomersNow, kCustomersIndex}) {
            ins.bindText(1, s);
            ins.step();
            sqlite3_reset(ins.st);
        }
    }
    if (deleteRows) {
        // Removes every 97th item plus ids 12000..12600, a run of 601 rows when items reaches that
        // far, and every 89th customer.
        db.exec("DELETE FROM items WHERE id % 97 = 0 OR id BETWEEN 12000 AND 12600");
        db.exec("DELETE FROM customers WHERE rowid % 89 = 0");
    }
    db.exec("COMMIT");
}

// Uses 1024-byte pages, so every 50th item's memo spans several overflow pages. The ALTER, insert
// and delete after COMMIT each run in their own autocommit transaction. The delete removes 33 of
// the 300 items, and customers ends with two rows lacking email and one with it.
void buildSmall(const fs::path& file) {
    fs::remove(file);
    RawDb db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    openForWriting(db, 1024);
    db.exec("BEGIN");
    db.exec(kItems);
    db.exec(kItemsIndex);
    db.exec(kCustomersOld);
    insertItems(db, 1, 300);
    db.exec("INSERT INTO customers VALUES('a','b',1),('c','d',2)");
    db.exec("COMMIT");
    db.exec("ALTER TABLE customers ADD COLUMN email TEXT");
    db.exec("INSERT INTO customers VALUES('e','f',3,'g')");
    db.exec("DELETE FROM items WHERE id % 9 = 0");
}

Layout readLayout(const fs::path& file) {
    Layout out;
    RawDb db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    {
        RawStmt st{db.prepare("PRAGMA page_count")};
        st.step();
        out.pageCount = uint32_t(sqlite3_column_int64(st.st, 0));
    }
    std::map<std::string, std::string> kinds;
    {
        // Views and triggers have rootpage 0 and are excluded. Index names are kept in kinds only,
        // so dbstat rows can be sorted out.
        RawStmt st{db.prepare("SELECT type, name, rootpage FROM sqlite_master WHERE rootpage > 0")};
        while (st.step()) {
            std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0));
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st.st, 1));
            kinds[name] = type;
            if (type == "table") {
                out.tables[name].name = name;
                out.tables[name].root = uint32_t(sqlite3_column_int64(st.st, 2));
            }
        }
    }
    for (auto& [name, t] : out.tables) {
        // Ascending rowids, in the same order in which dbstat visits a table's leaves.
        RawStmt st{db.prepare("SELECT rowid FROM \"" + name + "\" ORDER BY rowid")};
        while (st.step()) t.rowids.push_back(sqlite3_column_int64(st.st, 0));
    }
    // dbstat lists each tree in path order: leaves come in rowid order, and an
    // overflow page's path names its leaf and cell.
    std::map<std::string, std::map<std::string, size_t>> leafStart;  // table -> leaf path -> first row index
    // The running count of rows already assigned to leaves, per table. It indexes into rowids.
    std::map<std::string, size_t> next;
    RawStmt st{db.prepare("SELECT name, path, pageno, pagetype, ncell FROM dbstat ORDER BY name, path")};
    while (st.step()) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0));
        std::string path = reinterpret_cast<const char*>(sqlite3_column_text(st.st, 1));
        uint32_t page = uint32_t(sqlite3_column_int64(st.st, 2));
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st.st, 3));
        size_t ncell = size_t(sqlite3_column_int64(st.st, 4));
        if (!kinds.count(name)) continue;  // the schema table itself
        // All pages of an index go into one list, whatever their type.
        if (kinds[name] != "table") {
            out.indexPages[name].push_back(page);
            continue;
        }
        TableLayout& t = out.tables[name];
        if (type == "internal") {
            t.interior.push_back(page);
        } else if (type == "leaf") {
            t.leaves.push_back(page);
            leafStart[name][path] = next[name];
            auto& on = t.rowsOnPage[page];
            // The leaf's ncell cells take the next ncell rowids in order.
            for (size_t i = 0; i < ncell; ++i) on.push_back(t.rowids.at(next[name]++));
        } else if (type == "overflow") {
            // Splits an overflow path into its leaf path and hex cell number. For example,
            // "/005/00a+000001" gives leaf "/005/" and cell 10, so the page belongs to the row at
            // leafStart["/005/"] + 10.
            size_t plus = path.find('+');
            size_t slash = path.rfind('/', plus);
            std::string leaf = path.substr(0, slash + 1);
            size_t cell = std::stoul(path.substr(slash + 1, plus - slash - 1), nullptr, 16);
            t.rowsOnPage[page].push_back(t.rowids.at(leafStart[name].at(leaf) + cell));
        }
    }
    // Every rowid must have been placed on a leaf, or the layout is rejected.
    for (auto& [name, t] : out.tables)
        if (next[name] != t.rowids.size()) throw std::runtime_error("dbstat does not account for every row of " + name);
    return out;
}

std::map<std::string, Rows> readRows(const fs::path& file, const std::vector<std::string>& tables) {
    std::map<std::string, Rows> out;
    RawDb db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    for (const std::string& name : tables) {
        // An INTEGER PRIMARY KEY column is stored as NULL; its value is the rowid.
        int alias = -1;
        {
            RawStmt info{db.prepare("PRAGMA table_info(\"" + name + "\")")};
            while (info.step()) {
                std::string type = reinterpret_cast<const char*>(sqlite3_column_text(info.st, 2));
                // Column 5 of table_info is the primary-key position. A sole INTEGER key there
                // aliases the rowid.
                if (sqlite3_column_int(info.st, 5) == 1 && type == "INTEGER") alias = sqlite3_column_int(info.st, 0);
            }
        }
        // The rowid comes first, so column 0 is the key and columns 1 onward are the table's own,
        // in declared order.
        RawStmt st{db.prepare("SELECT rowid, * FROM \"" + name + "\"")};
        Rows& rows = out[name];
        while (st.step()) {
            std::vector<Cell> values;
            for (int c = 1; c < sqlite3_column_count(st.st); ++c) {
                Cell v;
                switch (sqlite3_column_type(st.st, c)) {
                    case SQLITE_INTEGER: v.kind = Cell::Integer; v.i = sqlite3_column_int64(st.st, c); break;
                    case SQLITE_FLOAT: v.kind = Cell::Real; v.r = sqlite3_column_double(st.st, c); break;
                    case SQLITE_TEXT:
                        v.kind = Cell::Text;
                        v.bytes.assign(reinterpret_cast<const char*>(sqlite3_column_text(st.st, c)),
                                       size_t(sqlite3_column_bytes(st.st, c)));
                        break;
                    case SQLITE_BLOB:
                        v.kind = Cell::Blob;
                        v.bytes.assign(static_cast<const char*>(sqlite3_column_blob(st.st, c)),
                                       size_t(sqlite3_column_bytes(st.st, c)));
                        break;
                    // A NULL value leaves the Cell at its default.
                    default: break;
                }
                // The alias column's value, already the map key, is blanked to a default Cell.
                if (c - 1 == alias) v = Cell{};
                values.push_back(std::move(v));
            }
            rows[sqlite3_column_int64(st.st, 0)] = std::move(values);
        }
    }
    return out;
}

// The same seed always produces the same junk, so damage is repeatable. Page p starts at
// (p−1)×pageSize: page 3 with 4096-byte pages is at offset 8192. The file must already exist, and
// failure is checked only once, after all pages are written.
void overwritePages(const fs::path& file, const std::set<uint32_t>& pages, uint32_t seed, uint32_t pageSize) {
    std::mt19937 rng(seed);
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string junk(pageSize, '\0');
    for (uint32_t p : pages) {
        for (char& c : junk) c = char(rng());
        f.seekp(std::streamoff(p - 1) * pageSize);
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    if (!f) throw std::runtime_error("cannot damage " + file.string());
}

// Uses the same 1-based offset rule on both files. A failed read or write surfaces only in the
// single check at the end.
void copyPage(const fs::path& source, uint32_t from, const fs::path& file, uint32_t to, uint32_t pageSize) {
    std::string page(pageSize, '\0');
    std::ifstream in(source, std::ios::binary);
    in.seekg(std::streamoff(from - 1) * pageSize);
    in.read(page.data(), std::streamsize(pageSize));
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(std::streamoff(to - 1) * pageSize);
    out.write(page.data(), std::streamsize(pageSize));
    if (!in || !out) throw std::runtime_error("cannot copy a page into " + file.string());
}

}  // namespace salvage_test
