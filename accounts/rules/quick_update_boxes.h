#pragma once
// The boxes of the quick-update screen and the account record's members they
// show, and the reading of what was typed back into the record.
#include <string_view>
#include <vector>

#include "accounts/rules/account_record.h"
#include "accounts/rules/new_account.h"

namespace accounts {

enum class QuickBoxKind {
    Text,         // the member's text as it is
    DateOfBirth,  // DoB; "01/01/1900" (no date) shows as an empty box
    Money,        // the money text of the amount
    Count,        // tmon1 as a number
};

struct QuickUpdateBox {
    std::string_view box;
    std::string_view member;
    QuickBoxKind kind;
};

// The boxes in the order the screen is filled.
const std::vector<QuickUpdateBox>& quickUpdateBoxes();

// The text a box of kind Text, DateOfBirth or Count shows for the record
// (money texts are the screens' money format).
std::string QuickUpdateBoxText(const AccountRecord& r, const QuickUpdateBox& b);
// The amount a box of kind Money shows.
platform::Money QuickUpdateBoxAmount(const AccountRecord& r, const QuickUpdateBox& b);

// Copies the boxes' texts into the record: texts as typed (an empty
// date-of-birth box as "01/01/1900"), money by number reading, the count by
// the leading-number rule. A box whose text is still the one it was filled
// with (`filled`) keeps the record's value, so an amount's fourth decimal or
// a text the screen cannot show is not changed by merely showing it. Returns
// the first money box whose text does not read as a number, or nullptr; the
// record is then left unchanged.
const QuickUpdateBox* ReadQuickUpdateBoxes(AccountRecord& r, const BoxTexts& typed, const BoxTexts& filled);

}  // namespace accounts
