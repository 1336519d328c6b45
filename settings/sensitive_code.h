#pragma once
// The store's sensitive code: a number from 1000 to 9999 (0 for none) that
// guards the contract amounts of an account, kept in the settings as the code
// times 11 (SensitiveCodeTimes11).
#include <string_view>

#include "platform/money.h"

namespace settings {

struct NewSensitiveCode {
    platform::Money timesEleven;  // what the settings keep; 0 for no code
    bool outOfRange = false;      // a code other than 0 outside 1000..9999, set to no code
};

// A new code as typed: the entry read by the leading-number rule (an empty
// entry, or one that reads as 0, is no code). 1000 and 9999 are valid, and a
// code need not be whole; the code times 11 is rounded to four decimals.
NewSensitiveCode ReadNewSensitiveCode(std::string_view entry);

}  // namespace settings
