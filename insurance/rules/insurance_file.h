#pragma once
// The insurance file M:\insurance.mdb as the month's report and its clearing
// read it: one row for every insurance sold or refunded with the store's
// contracts during the month. Plain C++ over the engine; no window.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/money.h"

namespace insurance {

inline constexpr const char* kInsuranceFile = "M:\\Insurance.mdb";
inline constexpr const char* kInsuranceTable = "table1";
inline constexpr int kInsuranceTypes = 9;

// One row as the report reads it. The texts follow the text rule: "" unless
// the column holds a non-empty text. The type and the amount are nullopt when
// the column holds no value or one that cannot be converted (a type outside
// the range of a whole number included).
struct ReportRow {
    std::string accountnumber, lastname, firstmiddle, colastname, cofirstmiddle, dateinsured, Description;
    std::optional<int> insurancetype;
    std::optional<platform::Money> amount;
};

// Reads the current row of the insurance table. Never fails on a value; the
// engine's failures in reading the row itself (no current row, ...) reach
// the caller.
ReportRow ReadReportRow(const platform::Recordset& rs);

// The nine totals, one per insurance type 1 to 9, each starting at 0.
class Totals {
public:
    // Adds the row's amount to the total of its type. A row of a type outside
    // 1 to 9, or without a type or an amount, joins no total.
    void add(const ReportRow& row);
    // The total of type 1 to 9.
    platform::Money of(int type) const { return byType_.at(static_cast<size_t>(type - 1)); }

private:
    std::array<platform::Money, kInsuranceTypes> byType_{};
};

// What the clearing shows while it runs (the report screen's status box).
struct ClearingSteps {
    std::function<void()> opened;                       // the file is open, before the rows are counted
    std::function<void(long long i, long long n)> row;  // before the i-th of n deletions; may yield
};

// "Clearing Record " + i + "  of  " + n, each number with a blank in place
// of its plus sign: "Clearing Record  3  of   12".
std::string ClearingText(long long i, long long n);

// Deletes every row of the insurance file, always the first row, i counting
// from 1 to the n rows counted at the start. The deletions are one
// transaction: a failure (or the program ending during a step) leaves every
// row where it was. Returns n. Failures are the engine's (3024 missing file,
// 3260 a row another user is changing, ...).
long long ClearInsuranceFile(platform::Engine& engine, const ClearingSteps& steps);

}  // namespace insurance
