#pragma once
// The two readings of a text as a number that the whole program uses, and the
// platform's general number formatting. Nothing else parses or prints numbers
// by hand.
#include <optional>
#include <string>
#include <string_view>

#include "platform/money.h"

namespace platform {

// The platform's conversion of a text to a number, as the engine converts a
// text written to a number column and reads a number literal: the whole text
// must be a number. Leading and trailing blanks, a "$", grouping commas in the
// whole part, a decimal point, a leading sign and an exponent are accepted;
// anything else is no number (nullopt). A number beyond the range of a double
// is the Overflow failure.
std::optional<double> readNumber(std::string_view text);
// The same conversion, exact to four decimals for amounts (rounded half to
// even beyond that). nullopt for no number; the Overflow failure for too large.
std::optional<Money> readMoney(std::string_view text);

// Number reading, as the screens read what is typed into a field: the whole
// text must be a number made of exactly leading and trailing blanks, a "$",
// grouping commas in the whole part, a decimal point and a leading minus, so
// every money text reads back as the number it shows. A "+" or an exponent
// ("+5", "1e3") is no number (nullopt); too large is the Overflow failure.
std::optional<double> numberReading(std::string_view text);

// The leading-number rule: blanks anywhere are ignored; an optional sign,
// digits, an optional decimal point with digits and an optional exponent are
// read up to the first character that cannot continue a number. Never fails:
// "1,500" -> 1, "$15" -> 0, "" -> 0.
double leadingNumber(std::string_view text);

// The platform's rounding to `decimals` places (0 to 10): a half goes to the
// even neighbour, decided on the value's 15 significant digits (so 2.675
// rounds to 2.68, as it reads). Values that are not finite come back as they are.
double roundHalfEven(double value, int decimals);

// General formatting, 15 significant digits for doubles, 7 for singles, up to
// four decimals for money; exponent form outside 1E-5 .. 1E15.
// Text form: "0.5", "-12.25", "1E+16".
std::string numberText(double v);
std::string singleText(float v);
std::string moneyText(Money v);
// The sequential-file form: a blank in place of a plus sign, no zero before the
// decimal point of a value between -1 and 1, one blank after: " .25 ", "-3 ".
std::string sequentialNumber(double v);
std::string sequentialSingle(float v);
std::string sequentialMoney(Money v);
// The same without the trailing blank (" .5", "-3"), as slot and status texts use.
std::string signedNumber(double v);

// Money text: "$##,##0.00" in exactly 10 characters, right-aligned, "-"
// before "$", rounded half away from zero (a double on its 15 significant
// digits, an amount exact to its four decimals). A value too large for 10
// characters is given wider, never cut. A double that is not finite is the
// Overflow failure.
std::string formatMoney(double value);
std::string formatMoney(Money value);

}  // namespace platform
