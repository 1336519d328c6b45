#pragma once
// Add New Accounts without a window: the row the screen appends to the
// customer file, written straight from the texts of its boxes (not through
// the account record), and the working out of the odd (last) payment from the
// total of payments.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/rules/account_record.h"

namespace accounts {

// The texts of a screen's boxes by the boxes' names.
using BoxTexts = std::map<std::string, std::string, std::less<>>;

// How the addition writes a box into its column.
enum class NewAccountWrite {
    Text,    // the text as typed: no change of case, no cutting
    Date,    // a box whose first two characters are "##" (untouched) becomes "01/01/1900" first, in the box too
    Amount,  // written only when its leading number is not 0; the engine converts the text to the column's type
};

struct NewAccountBox {
    std::string_view box;
    std::string_view column;
    NewAccountWrite write;
};

// The boxes in the order the addition writes them (tmon2 = 1 follows them).
const std::vector<NewAccountBox>& newAccountBoxes();

enum class AddOutcome {
    Added,
    AlreadyExists,    // the account number is in the index "contract" (any case): nothing added
    NoAccountNumber,  // the account number box is empty or blank: nothing added
};

// The engine refused the new row (a value it cannot take, or the row as a
// whole at its update): the addition was cancelled, nothing was written. The
// engine's number and description are the failure's own.
class AdditionRefused : public platform::Failure {
public:
    AdditionRefused(const platform::Failure& cause, std::string column);
    // The column refused; "" when the engine refused the row at its update.
    const std::string& column() const { return column_; }

private:
    std::string column_;
};

// Appends one account to the customer file from the boxes' texts. Opens the
// customer file into the shared handles and closes it again before returning.
// An existing account number (compared without regard to case) or a blank
// one adds nothing. Number and money columns read by the value rule that the
// boxes leave out get the table's default, or 0 where the table declares none,
// so the account always loads. The untouched date boxes in `boxes` are set to
// "01/01/1900". Failures opening the file reach the caller as they are; a
// value or a row the engine refuses is AdditionRefused.
AddOutcome AppendNewAccount(const AccountsEnv& env, BoxTexts& boxes);

// The boxes of the payment terms, as texts.
struct OddPaymentTexts {
    std::string tmon1;   // number of even payments
    std::string tamt1;   // even payment amount
    std::string tamt2;   // odd payment amount
    std::string figure;  // total of payments
};

// The total of payments spread over the even payments and one odd payment:
// with count n, amount a and total T, the odd payment becomes
// |round(a + T - n*a, 2)| and the count n - 1. Nothing happens while the
// amount or the count is empty, or when one of the three does not read as a
// number; an empty total only writes the count again in its shortest form.
void WorkOutOddPayment(OddPaymentTexts& t);

// An empty odd payment means the last payment equals the others: it takes the
// even amount's text, and the count (when it reads as a number) drops by one.
void FillOddPaymentFromEven(OddPaymentTexts& t);

}  // namespace accounts
