#pragma once
// A real customer file for the account tests: Table1 as the column table
// declares it, made through the engine, with rows added and columns read
// through handles of their own (as another workstation would).
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "accounts/rules/customer_columns.h"
#include "platform/engine/engine.h"

namespace platform {
inline void PrintTo(const Value& v, std::ostream* os) { *os << (v.isNull() ? std::string("NULL") : v.toText()); }
}  // namespace platform

namespace accounts_test {

using platform::Value;
using Fields = std::vector<std::pair<std::string, Value>>;

inline void createCustomerFile(platform::Engine& engine, bool withCreditBureauColumns) {
    auto db = engine.create("M:\\cusfile.mdb");
    db->createTable(accounts::customerTableDef(withCreditBureauColumns));
    db->close();
}

// Adds a row; columns not named keep their declared defaults (0 for
// numbers, no value for texts).
inline void addRow(platform::Engine& engine, const Fields& fields) {
    auto db = engine.open("M:\\cusfile.mdb");
    auto rs = db->openTable("Table1");
    rs->addNew();
    for (const auto& [c, v] : fields) rs->setField(c, v);
    rs->update();
}

// A column of the row with that account number, as text ("NULL" for no value).
inline std::string column(platform::Engine& engine, const std::string& contract, const std::string& name) {
    auto db = engine.open("M:\\cusfile.mdb");
    auto rs = db->openTable("Table1");
    rs->setIndex("contract");
    rs->seek(platform::SeekOp::Equal, {Value(contract)});
    if (rs->noMatch()) return "(no row " + contract + ")";
    Value v = rs->field(name);
    return v.isNull() ? "NULL" : v.toText();
}

}  // namespace accounts_test
