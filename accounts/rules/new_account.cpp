/*
 * Adds a new customer-file row from box texts keyed by box name, and works out an odd last payment
 * from the payment texts. AppendNewAccount opens the file, refuses a blank or existing account
 * number, gives 0 to value-rule number and money columns that have no default, copies each box in
 * newAccountBoxes into its column, and closes the file on every path after the open. The
 * odd-payment routines rewrite the payment texts in place and leave them as they were whenever a
 * text does not read as a number.
 */
#include "accounts/rules/new_account.h"

#include <cmath>
#include <optional>

#include "platform/engine/failures.h"
#include "platform/numbers.h"

namespace accounts {

using platform::Value;

const std::vector<NewAccountBox>& newAccountBoxes() {
    using W = NewAccountWrite;
    static const std::vector<NewAccountBox> boxes = {
        {"TXTCONTRACT", "contract", W::Text},
        {"txtlastname", "lastname", W::Text},
        {"txtfirstname", "firstname", W::Text},
        {"Txtpchdate", "pchdate", W::Date},
        {"txtorigduedate", "origduedate", W::Date},
        {"txtaddressone", "addressone", W::Text},
        {"Txtaddresstwo", "addresstwo", W::Text},
        {"txtcity", "city", W::Text},
        {"txtstate", "state", W::Text},
        {"TXTZIPCODE", "zipcode", W::Text},
        {"TxtHomeTele", "hometele", W::Text},
        {"TxtWorkphone", "workphone", W::Text},
        {"txtpurchaserss", "purchaserss", W::Text},
        {"txtdob", "DoB", W::Date},
        {"txtspousename", "spousename", W::Text},
        {"txtspousess", "spousess", W::Text},
        {"txtsection", "section", W::Text},
        {"txtcl", "Cl", W::Amount},
        {"txtans", "ans", W::Amount},
        {"txtprop", "Prop", W::Amount},
        {"txtunempl", "unempl", W::Amount},
        {"txttmon1", "tmon1", W::Amount},
        {"txttamt1", "tamt1", W::Amount},
        {"txttamt2", "tamt2", W::Amount},
        {"txtcurbal", "curbal", W::Amount},
        {"txtFC", "financecharge", W::Amount},
        {"TxtSurcharge", "CURRENCYSPARE1", W::Amount},
        {"txttitle", "Title", W::Text},
    };
    return boxes;
}

AdditionRefused::AdditionRefused(const platform::Failure& cause, std::string column)
    : platform::Failure(cause.number(), cause.description(), cause.file()), column_(std::move(column)) {}

namespace {

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// Number and money columns that the load reads by the value rule: a new row
// needs a value in each of them.
bool needsValue(const CustomerColumn& c) { return c.load == LoadRule::Value && c.memberType != MemberType::Text; }

}  // namespace

AddOutcome AppendNewAccount(const AccountsEnv& env, BoxTexts& boxes) {
    // Checked before the file is opened, so a blank number never touches the file.
    if (blank(boxes["TXTCONTRACT"])) return AddOutcome::NoAccountNumber;
    OpenCustomerFile(env);
    // Each addition opens the file afresh and closes it at the end.
    struct CloseAtEnd {
        CustomerFile& cf;
        ~CloseAtEnd() {
            try {
                if (cf.CustomerDatabase) cf.CustomerDatabase->close();
            } catch (const platform::Failure&) {
            }
        }
    } closeAtEnd{env.customer};
    platform::Recordset& t = customerTable(env.customer);

    // The index compares without regard to case, so ab123 finds AB123.
    t.setIndex(kContractIndex);
    t.seek(platform::SeekOp::Equal, {Value(boxes["TXTCONTRACT"])});
    if (!t.noMatch()) return AddOutcome::AlreadyExists;

    std::string column;
    bool updating = false;
    t.addNew();
    try {
        // Only value-rule number and money columns without a default are set to 0; a table built
        // by customerTableDef defaults them all to 0, so this acts only on files whose columns
        // lack a default.
        for (const CustomerColumn& c : customerColumns()) {
            if (!needsValue(c)) continue;
            const platform::ColumnDef* d = t.definition().column(c.name);
            if (!d || !d->defaultValue.isNull()) continue;
            // column always names the write in progress, so a failure is reported against that
            // column.
            column = c.name;
            t.setField(c.name, Value(0));
        }
        for (const NewAccountBox& b : newAccountBoxes()) {
            std::string& text = boxes[std::string(b.box)];
            column = b.column;
            switch (b.write) {
                case NewAccountWrite::Date:
                    // text refers into the caller's box texts, so a date box starting with "##" is
                    // changed to kNoDate there as well as in the row.
                    if (text.starts_with("##")) text = std::string(kNoDate);
                    t.setField(b.column, Value(text));
                    break;
                case NewAccountWrite::Text: t.setField(b.column, Value(text)); break;
                case NewAccountWrite::Amount:
                    // A text reading 0 by the leading-number rule, the empty text included, is
                    // skipped, leaving the column's default or the 0 set above.
                    if (platform::leadingNumber(text) != 0) t.setField(b.column, Value(text));
                    break;
            }
        }
        column = "tmon2";
        // tmon2 is 1 on every new row, whatever the boxes hold.
        t.setField("tmon2", Value(1));
        // Cleared before the update, so an update failure names no column.
        column.clear();
        updating = true;
        t.update();
    } catch (const platform::Failure& f) {
        try {
            // Cancelling the pending addition discards every field set so far; a failure of the
            // cancel is ignored so the original failure is the one reported.
            if (t.editMode() != platform::EditMode::None) t.cancelUpdate();
        } catch (const platform::Failure&) {
        }
        // Another workstation added the same number meanwhile.
        if (updating && f.number() == platform::kDuplicateKey) return AddOutcome::AlreadyExists;
        throw AdditionRefused(f, column);
    }
    return AddOutcome::Added;
}

namespace {

// Number reading that gives nothing for a text that is no number (or too large).
std::optional<double> reading(std::string_view text) {
    try {
        return platform::numberReading(text);
    } catch (const platform::Failure&) {
        return std::nullopt;
    }
}

}  // namespace

void WorkOutOddPayment(OddPaymentTexts& t) {
    // Example: tamt1 "100", tmon1 "12", figure "1250": the remainder is 1250 - 12 * 100 = 50, the
    // odd payment |100 + 50| = 150 rounded to cents, so tamt2 becomes 150 and tmon1 11 in the
    // platform's number text.
    if (t.tamt1.empty() || t.tmon1.empty()) return;
    const auto amount = reading(t.tamt1);
    const auto count = reading(t.tmon1);
    if (!amount || !count) return;
    if (t.figure.empty()) {
        t.tmon1 = platform::numberText(*count);
        return;
    }
    const auto total = reading(t.figure);
    if (!total) return;
    const double remainder = *total - *count * *amount;
    const double odd = std::fabs(platform::roundHalfEven(*amount + remainder, 2));
    // A result that is not finite leaves every text unchanged.
    if (!std::isfinite(odd)) return;
    t.tamt2 = platform::numberText(odd);
    t.tmon1 = platform::numberText(*count - 1);
}

void FillOddPaymentFromEven(OddPaymentTexts& t) {
    // An odd payment already entered is kept; otherwise it copies the even payment and one payment
    // moves out of the even count, so tmon1 "12" becomes 11, while an unreadable count is left as
    // it was.
    if (!t.tamt2.empty()) return;
    t.tamt2 = t.tamt1;
    if (t.tmon1.empty()) return;
    if (const auto count = reading(t.tmon1)) t.tmon1 = platform::numberText(*count - 1);
}

}  // namespace accounts
