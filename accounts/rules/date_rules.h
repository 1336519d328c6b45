#pragma once
// The date rules of the account record and of the bad-data scan's
// correction, as functions of their inputs: the load's normalisation to the
// short-date form, and the tidying and the checks that decide whether a date
// text needs the correction dialog.
#include <string>
#include <string_view>

#include "accounts/rules/account_record.h"
#include "platform/dates.h"

namespace accounts {

// The date in the workstation's short-date form, the date alone, when the
// platform recognises the text as a date ("1/2/2005" becomes "01/02/2005");
// any other text is returned unchanged.
std::string NormalisedDate(const platform::Locale& locale, const std::string& text);

// The correction's tidying, in this order: a space as 9th character becomes
// "0"; then the day (characters 4 and 5, by the leading-number rule) is cut to
// 28 in month "02" (no leap years) and to 30 in "04", "06", "09" and "11". A
// day is replaced by rebuilding the text from its first three characters, the
// new day and its last five characters, whatever the text's length.
std::string TidyDateText(std::string_view value);

// The form checks: fewer than 5 or more than 10 characters; a month (first
// two characters) outside 1..12, a day (characters 4 and 5) outside 1..31 or
// a year (last four characters) below 1000, each read by the leading-number
// rule and rounded to even; a 3rd or 6th character that is neither "-" nor "/".
bool HasBadDateForm(std::string_view value);

// The platform's date arithmetic takes the value: it is recognised as a date,
// so the months from it to the program date can be counted. Without a program
// date (settings not loaded) the workstation's date stands in.
bool DateArithmeticTakes(const AccountsEnv& env, std::string_view value);

// A tidied value passes when its form is sound and the date arithmetic takes it.
bool DatePasses(const AccountsEnv& env, std::string_view tidied);

}  // namespace accounts
