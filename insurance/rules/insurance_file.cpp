/*
 * Turns recordset rows of the insurance table into report rows whose fields stay empty or absent
 * when the stored value is missing or unusable. It also sums amounts by insurance type and deletes
 * every row of the table inside one transaction. The clearing reports through optional callbacks,
 * one after the table opens and one before each deletion, which the screen uses to show progress.
 */
#include "insurance/rules/insurance_file.h"

#include <cmath>
#include <cstdint>

#include "platform/failure.h"
#include "platform/numbers.h"

namespace insurance {

namespace {

std::string textRule(const platform::Recordset& rs, const char* column) {
    platform::Value v = rs.field(column);
    // Null and non-text values both give an empty string.
    return v.isNonEmptyText() ? v.text() : std::string();
}

// The platform's conversion to a whole number: rounded half to even, within
// the 16-bit range of the column's type.
std::optional<int> wholeNumber(const platform::Value& v) {
    if (v.isNull()) return std::nullopt;
    try {
        // nearbyint follows the current rounding mode, round to nearest even by default: 2.5 gives
        // 2, 3.5 gives 4.
        double d = std::nearbyint(v.toDouble());
        // Written as a negated range test, so a NaN, which fails every comparison, is refused too;
        // 40000 lies outside -32768..32767 and gives nullopt.
        if (!(d >= INT16_MIN && d <= INT16_MAX)) return std::nullopt;
        return static_cast<int>(d);
    } catch (const platform::Failure&) {
        return std::nullopt;
    }
}

std::optional<platform::Money> amountOf(const platform::Value& v) {
    if (v.isNull()) return std::nullopt;
    try {
        return v.toMoney();
    } catch (const platform::Failure&) {
        return std::nullopt;
    }
}

}  // namespace

ReportRow ReadReportRow(const platform::Recordset& rs) {
    ReportRow r;
    r.accountnumber = textRule(rs, "accountnumber");
    r.lastname = textRule(rs, "lastname");
    r.firstmiddle = textRule(rs, "firstmiddle");
    r.colastname = textRule(rs, "colastname");
    r.cofirstmiddle = textRule(rs, "cofirstmiddle");
    r.insurancetype = wholeNumber(rs.field("insurancetype"));
    r.amount = amountOf(rs.field("amount"));
    r.dateinsured = textRule(rs, "dateinsured");
    r.Description = textRule(rs, "Description");
    return r;
}

void Totals::add(const ReportRow& row) {
    if (!row.insurancetype || !row.amount) return;
    int t = *row.insurancetype;
    // Type 1 sums into byType_[0]; types below 1 or above kInsuranceTypes are dropped.
    if (t < 1 || t > kInsuranceTypes) return;
    byType_[static_cast<size_t>(t - 1)] += *row.amount;
}

std::string ClearingText(long long i, long long n) {
    return "Clearing Record " + platform::signedNumber(static_cast<double>(i)) + "  of  " +
           platform::signedNumber(static_cast<double>(n));
}

long long ClearInsuranceFile(platform::Engine& engine, const ClearingSteps& steps) {
    std::shared_ptr<platform::Database> db = engine.open(kInsuranceFile);
    // Closing the handle without the commit drops every deletion made so far.
    struct Close {
        platform::Database& db;
        ~Close() {
            try {
                db.close();
            } catch (...) {
            }
        }
    } close{*db};
    std::unique_ptr<platform::Recordset> rs = db->openTable(kInsuranceTable);
    if (steps.opened) steps.opened();
    // Taken before counting, so that nobody adds or deletes a row between the
    // count and the deletions.
    db->beginTrans();
    long long n = rs->recordCount();
    for (long long i = 1; i <= n; ++i) {
        // Each pass goes back to the first row and deletes it, so n deletions remove the n rows
        // counted.
        rs->moveFirst();
        if (steps.row) steps.row(i, n);
        rs->deleteRecord();
    }
    db->commitTrans();
    rs->close();
    return n;
}

}  // namespace insurance
