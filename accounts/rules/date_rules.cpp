/*
 * Implements the date rules as functions of text, the workstation's locale and the program date:
 * NormalisedDate rewrites a recognised date in short form, TidyDateText repairs a typed date, and
 * DatePasses combines the fixed-position form check with the platform's recognition.
 */
#include "accounts/rules/date_rules.h"

#include <cmath>

#include "accounts/rules/text.h"
#include "platform/numbers.h"

namespace accounts {

namespace {

double leading(std::string_view s) { return platform::leadingNumber(s); }
double rounded(double d) { return std::nearbyint(d); }  // to even, as the platform rounds

bool isSeparator(const std::string& ch) { return ch == "-" || ch == "/"; }

}  // namespace

std::string NormalisedDate(const platform::Locale& locale, const std::string& text) {
    auto d = locale.recognise(text);
    return d ? locale.shortDateOnly(*d) : text;
}

std::string TidyDateText(std::string_view value) {
    std::string v(value);
    // Example: "03/15/20 5" has a space as 9th character; its first eight characters, "0" and the
    // rest from the 10th give "03/15/2005".
    if (characterCount(v) >= 9 && midCharacters(v, 9, 1) == " ")
        v = firstCharacters(v, 8) + "0" + midCharacters(v, 10, characterCount(v));
    auto cutDay = [&v](const char* day) { v = firstCharacters(v, 3) + day + rightCharacters(v, 5); };
    // Example: "02/30/2024" becomes "02/28/2024", rebuilt from "02/", "28" and "/2024"; the cut to
    // 28 applies in every year.
    if (firstCharacters(v, 2) == "02" && leading(midCharacters(v, 4, 2)) > 28) cutDay("28");
    std::string m = firstCharacters(v, 2);
    if ((m == "04" || m == "09" || m == "06" || m == "11") && leading(midCharacters(v, 4, 2)) > 30) cutDay("30");
    return v;
}

bool HasBadDateForm(std::string_view v) {
    int n = characterCount(v);
    if (n < 5 || n > 10) return true;
    // Positions are fixed, so only the two-digit MM/DD/YYYY shape passes: "1/2/2005" fails the
    // separator check, its 3rd character being "2".
    double month = rounded(leading(firstCharacters(v, 2)));
    if (month < 1 || month > 12) return true;
    double day = rounded(leading(midCharacters(v, 4, 2)));
    if (day < 1 || day > 31) return true;
    if (rounded(leading(rightCharacters(v, 4))) < 1000) return true;
    return !isSeparator(midCharacters(v, 3, 1)) || !isSeparator(midCharacters(v, 6, 1));
}

bool DateArithmeticTakes(const AccountsEnv& env, std::string_view value) {
    const platform::Locale& loc = env.workstation.locale();
    auto from = loc.recognise(value);
    if (!from) return false;
    auto to = loc.recognise(env.settings.programDate);
    platform::Date today = to ? *to : platform::Workstation::dateOnly(env.workstation.now());
    (void)platform::monthsBetween(*from, today);  // counted, as the platform does, and not used
    return true;
}

bool DatePasses(const AccountsEnv& env, std::string_view tidied) {
    return !HasBadDateForm(tidied) && DateArithmeticTakes(env, tidied);
}

}  // namespace accounts
