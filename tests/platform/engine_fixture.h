/*
 * Gives each engine test a temporary directory mapped as drive M, a SQLite engine over it that
 * uses an MM/dd/yyyy locale, and a table definition with columns of many types and four indexes.
 * Tests build a database with createWith, fill it through add, and read an order back with walk or
 * walkBack. Both walks move the record set and leave it at eof or bof, which callers may then
 * check. PrintTo makes gtest failures show a Value's kind and its text or byte count.
 */
#pragma once
// A data drive in a temporary directory with an engine over it, and a table
// with one column of each type.
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dates.h"
#include "platform/drives.h"
#include "platform/engine/engine.h"
#include "support.h"

namespace platform {
// Readable values in test failures.
inline void PrintTo(const Value& v, std::ostream* os) {
    // This list is indexed by the numeric value of Value::Kind, so it must cover each kind in the
    // enum's own order.
    static const char* kinds[] = {"Null", "Text", "Integer", "Double", "Money", "Boolean", "Binary"};
    *os << kinds[static_cast<int>(v.kind())];
    // Binary values print only their length, since their bytes need not be readable text; a Null
    // prints only its kind.
    if (v.kind() == Value::Kind::Binary) *os << "(" << v.bytes().data.size() << " bytes)";
    else if (!v.isNull()) *os << "(" << v.toText() << ")";
}
}  // namespace platform

namespace vtest {

using platform::ColumnDef;
using platform::ColumnType;
using platform::IndexDef;
using platform::Money;
using platform::TableDef;
using platform::Value;

// The third field is the width of a text column (contract 10, status 1). The fourth is the default
// a new row starts with, so d, amount, flag, status and opened start filled and every other column
// starts Null.
inline TableDef accountsTable() {
    TableDef t;
    t.name = "Table1";
    t.columns = {
        {"contract", ColumnType::Text, 10, {}},
        {"lastname", ColumnType::Text, 20, {}},
        {"firstname", ColumnType::Text, 20, {}},
        {"note", ColumnType::Memo, 0, {}},
        {"b", ColumnType::Byte, 0, {}},
        {"i", ColumnType::Integer, 0, {}},
        {"l", ColumnType::Long, 0, {}},
        {"s", ColumnType::Single, 0, {}},
        {"d", ColumnType::Double, 0, Value(0.0)},
        {"amount", ColumnType::Currency, 0, Value(Money())},
        {"due", ColumnType::DateTime, 0, {}},
        {"flag", ColumnType::YesNo, 0, Value(false)},
        {"status", ColumnType::Text, 1, Value("A")},
        {"opened", ColumnType::DateTime, 0, Value("01/01/1900")},
    };
    // contract is the only unique index. NAME spans two columns, so a seek on it may give one key
    // or two.
    t.indexes = {
        {"contract", {"contract"}, true},
        {"NAME", {"lastname", "firstname"}, false},
        {"due", {"due"}, false},
        {"amount", {"amount"}, false},
    };
    return t;
}

class EngineFixture : public ::testing::Test {
protected:
    // dir is declared first, so it already exists when the body maps M to it. The map is set
    // before makeSqliteEngine receives it.
    EngineFixture() : locale("MM/dd/yyyy") {
        drives.set('M', dir.path());
        engine = platform::makeSqliteEngine(drives, locale);
    }

    // The table may later be opened under any letter case, as tests do with table1.
    std::shared_ptr<platform::Database> createWith(const std::string& path, const TableDef& def) {
        auto db = engine->create(path);
        db->createTable(def);
        return db;
    }

    // Adds a row with the given columns; returns nothing, leaves the position.
    static void add(platform::Recordset& rs, const std::map<std::string, Value>& values) {
        // If a setField or the update throws, the record set stays in Add mode and the caller must
        // cancelUpdate before going on.
        rs.addNew();
        for (auto& [k, v] : values) rs.setField(k, v);
        rs.update();
    }

    // The given column of every row, walking forward from the first.
    static std::vector<std::string> walk(platform::Recordset& rs, const std::string& column = "contract") {
        std::vector<std::string> out;
        // Because it starts from moveFirst, the current index decides the order.
        rs.moveFirst();
        while (!rs.eof()) {
            out.push_back(rs.field(column).toText());
            rs.moveNext();
        }
        return out;
    }
    static std::vector<std::string> walkBack(platform::Recordset& rs, const std::string& column = "contract") {
        std::vector<std::string> out;
        // Mirror of walk: it starts from moveLast and ends with the record set at bof.
        rs.moveLast();
        while (!rs.bof()) {
            out.push_back(rs.field(column).toText());
            rs.movePrevious();
        }
        return out;
    }

    // Being declared first, it is built before drives and engine and destroyed after them, so the
    // directory outlasts the engine's use of files in it.
    TempDir dir;
    platform::DriveMap drives;
    platform::Locale locale;
    std::unique_ptr<platform::Engine> engine;
};

}  // namespace vtest
