#include "platform/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/failure.h"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The value is `digits` with a point after `pointPos` of them, times 10^exponent; "1,234.5E2"
// gives "12345", 4 and 2.
struct Parsed {
    bool negative = false;
    std::string digits;  // whole and fraction digits together
    int pointPos = 0;    // number of whole digits in `digits`
    int exponent = 0;
};

// What a reading takes beyond blanks, "$", grouping commas, a decimal point
// and a leading minus.
enum class Form { Conversion /* also "+" and an exponent */, Entered /* nothing more */ };

// Strict parse of the whole text; false when it is no number.
bool parseStrict(std::string_view t, Parsed& p, Form form) {
    // Blanks are trimmed at both ends first, so trailing blanks do not break the final i == n
    // test.
    size_t i = 0, n = t.size();
    while (i < n && isBlank(t[i])) ++i;
    while (n > i && isBlank(t[n - 1])) --n;
    bool sawSign = false, sawDollar = false;
    // At most one sign and one "$", in either order and each followed by optional blanks, so "-$5"
    // and "$ -5" both parse; a repeated one is left for the digit loop to reject.
    for (int k = 0; k < 2 && i < n; ++k) {
        if (!sawSign && (t[i] == '-' || (t[i] == '+' && form == Form::Conversion))) {
            p.negative = t[i] == '-';
            sawSign = true;
            ++i;
        } else if (!sawDollar && t[i] == '$') {
            sawDollar = true;
            ++i;
        }
        while (i < n && isBlank(t[i])) ++i;
    }
    bool anyDigit = false;
    while (i < n && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == ',')) {
        if (t[i] != ',') { p.digits += t[i]; anyDigit = true; }
        else if (!anyDigit) return false;  // a grouping comma needs digits before it
        ++i;
    }
    // Taken before the fraction digits are appended, so it counts the whole digits only.
    p.pointPos = static_cast<int>(p.digits.size());
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) {
            p.digits += t[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit) return false;
    if (form == Form::Conversion && i < n && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        ++i;
        bool eneg = false;
        if (i < n && (t[i] == '-' || t[i] == '+')) eneg = t[i++] == '-';
        if (i >= n || !std::isdigit(static_cast<unsigned char>(t[i]))) return false;
        long e = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) {
            e = e * 10 + (t[i++] - '0');
            // Capping keeps `e` from overflowing; such an exponent already gives infinity (an
            // overflow in readDouble) or zero.
            if (e > 100000) e = 100000;
        }
        p.exponent = static_cast<int>(eneg ? -e : e);
    }
    return i == n;
}

// Builds text such as "1234.50e2" for strtod; the "0" before "e" keeps the text valid when there
// are no fraction digits.
double toDouble(const Parsed& p) {
    std::string s = p.negative ? "-" : "";
    s += p.digits.substr(0, p.pointPos);
    if (s.empty() || s == "-") s += "0";
    s += ".";
    s += p.digits.substr(p.pointPos);
    s += "0e" + std::to_string(p.exponent);
    return std::strtod(s.c_str(), nullptr);
}

std::string fixSmall(std::string s) {
    // "0.5" -> ".5", "-0.5" -> "-.5"
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    return s;
}

std::string formatG(double v, int digits) {
    // Zero, including -0.0, is returned as "0" before %G could print "-0".
    if (v == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, v);
    return buf;  // %G trims zeros and switches to "1E+15"/"1E-05" at the platform's limits
}

std::optional<double> readDouble(std::string_view text, Form form) {
    Parsed p;
    if (!parseStrict(text, p, form)) return std::nullopt;
    double v = toDouble(p);
    if (!std::isfinite(v)) throw overflowError();
    return v;
}

}  // namespace

std::optional<double> readNumber(std::string_view text) { return readDouble(text, Form::Conversion); }

std::optional<double> numberReading(std::string_view text) { return readDouble(text, Form::Entered); }

std::optional<Money> readMoney(std::string_view text) {
    Parsed p;
    if (!parseStrict(text, p, Form::Conversion)) return std::nullopt;
    // The point's place in `d` once the exponent is applied; "1.23456E2" gives point 3, wantLen 7
    // and d "1234560".
    int point = p.pointPos + p.exponent;
    std::string d = p.digits;
    // A point before the first digit: lead with zeros so that the rounding
    // digit is still seen (6E-5 is 0.0001, not 0).
    if (point < 0) {
        // Too many leading zeros to round to anything: a default Money is returned without
        // building the string.
        if (-point > 100000) return Money();
        d.insert(0, static_cast<size_t>(-point), '0');
        point = 0;
    }
    // Shift the decimal point to four places after it.
    int wantLen = point + 4;
    bool roundUp = false;
    if (static_cast<int>(d.size()) > wantLen) {
        std::string rest = d.substr(wantLen);
        d.resize(wantLen);
        char first = rest[0];
        bool beyond = rest.find_first_not_of('0', 1) != std::string::npos;
        int last = d.empty() ? 0 : d.back() - '0';
        // Half to even on the dropped digits. "0.00015" keeps "00001" and drops "5" with nothing
        // beyond; the last kept digit 1 is odd, so it rounds up to 2, that is 0.0002.
        roundUp = first > '5' || (first == '5' && (beyond || (last % 2 == 1)));
    } else {
        d.append(wantLen - d.size(), '0');
    }
    size_t nz = d.find_first_not_of('0');
    d = nz == std::string::npos ? "0" : d.substr(nz);
    // Nineteen digits always fit in unsigned long long, and any longer number already exceeds the
    // int64 range.
    if (d.size() > 19) throw overflowError();
    unsigned long long u = std::strtoull(d.c_str(), nullptr, 10);
    if (roundUp) ++u;
    constexpr unsigned long long kMax = static_cast<unsigned long long>(INT64_MAX);
    // A negative amount may reach one past INT64_MAX, which is INT64_MIN; that case is built
    // directly because negating it would overflow.
    if (u > kMax + (p.negative ? 1 : 0)) throw overflowError();
    if (p.negative) return Money::fromTenThousandths(u == kMax + 1 ? INT64_MIN : -static_cast<int64_t>(u));
    return Money::fromTenThousandths(static_cast<int64_t>(u));
}

// Blanks and line breaks are removed everywhere first, so "1 2" reads as 12. The longest numeric
// prefix is taken: text with no digits gives 0, an exponent counts only with digits ("3e" gives
// 3), and a non-finite result gives 0.
double leadingNumber(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    size_t i = 0;
    std::string out;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) out += s[i++];
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { out += s[i++]; digits = true; }
    if (i < s.size() && s[i] == '.') {
        out += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { out += s[i++]; digits = true; }
    }
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string e = "e";
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) e += s[j++];
        bool ed = false;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) { e += s[j++]; ed = true; }
        if (ed) out += e;
    }
    double v = std::strtod(out.c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value) || value == 0) return value;
    // The 15 significant digits d1..d15 of |value|, the first one standing at
    // 10^exponent.
    char buf[64];
    // "%.14e" yields d.dddddddddddddde±XX: the first digit, the point, 14 digits, then 'e' at
    // index 16 and the exponent's sign at 17.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
    const int exponent = std::atoi(buf + 17);
    // 2.5 with decimals 0 has kept 1, whole 2 and rest "5000…", an exact half, so it stays 2; 3.5
    // becomes 4. When kept is below zero, the value is under half of the last kept unit.
    const int kept = exponent + 1 + decimals;  // digits that stay
    if (kept >= 15) return value;
    if (kept < 0) return 0;
    const std::string rest = digits.substr(static_cast<size_t>(kept));
    const long long whole = kept > 0 ? std::stoll(digits.substr(0, static_cast<size_t>(kept))) : 0;
    bool up = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    if (rest[0] == '5' && !up) up = whole % 2 != 0;  // exactly a half
    double r = static_cast<double>(whole + (up ? 1 : 0)) / std::pow(10.0, decimals);
    return value < 0 ? -r : r;
}

std::string numberText(double v) { return formatG(v, 15); }
std::string singleText(float v) { return formatG(static_cast<double>(v), 7); }

std::string moneyText(Money m) {
    int64_t v = m.tenThousandths();
    bool neg = v < 0;
    // Negating through v+1 avoids overflow for INT64_MIN.
    unsigned long long u = neg ? static_cast<unsigned long long>(-(v + 1)) + 1 : static_cast<unsigned long long>(v);
    std::string whole = std::to_string(u / 10000);
    std::string frac = std::to_string(u % 10000);
    // The fraction is padded to four digits, then trailing zeros are dropped: 10500 gives "1.05",
    // and 30000 gives "3".
    frac.insert(0, 4 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    std::string s = (neg ? "-" : "") + whole;
    if (!frac.empty()) s += "." + frac;
    return s;
}

// A non-negative number gets a space where the minus would be, and the sequential forms add one
// after, so 0.5 becomes " .5 ".
std::string signedNumber(double v) {
    std::string s = fixSmall(numberText(v));
    return v < 0 ? s : " " + s;
}
std::string sequentialNumber(double v) { return signedNumber(v) + " "; }
std::string sequentialSingle(float v) {
    std::string s = fixSmall(singleText(v));
    return (v < 0 ? s : " " + s) + " ";
}
std::string sequentialMoney(Money m) {
    std::string s = fixSmall(moneyText(m));
    return (m.tenThousandths() < 0 ? s : " " + s) + " ";
}

// ---- Money text

namespace {

// "$##,##0.00" from the decimal digits of a whole number of cents.
std::string moneyFromCents(std::string cents, bool negative) {
    // Leading zeros are stripped, the digits are padded so a whole digit exists, grouped in threes
    // from the right, and right-aligned to 10 columns: "123456" becomes " $1,234.56".
    size_t nz = cents.find_first_not_of('0');
    cents = nz == std::string::npos ? std::string() : cents.substr(nz);
    if (cents.empty()) negative = false;  // no "-$0.00"
    if (cents.size() < 3) cents.insert(0, 3 - cents.size(), '0');
    std::string whole = cents.substr(0, cents.size() - 2);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    std::string s = std::string(negative ? "-" : "") + "$" + grouped + "." + cents.substr(cents.size() - 2);
    if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
    return s;
}

// Adds one to a string of decimal digits.
void incrementDigits(std::string& d) {
    // Carries leftward, and a carry out of the top adds a digit: "999" becomes "1000".
    for (size_t i = d.size(); i-- > 0;) {
        if (d[i] != '9') {
            ++d[i];
            return;
        }
        d[i] = '0';
    }
    d.insert(d.begin(), '1');
}

}  // namespace

std::string formatMoney(double value) {
    if (!std::isfinite(value)) throw overflowError();
    // The value's 15 significant digits, as the platform's formatting sees a
    // double, rounded half away from zero to cents.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
    int exponent = std::atoi(buf + 17);
    // 1234.565 prints as 1.23456500000000e+03, so point is 4, whole "1234" and frac "565…". Cents
    // "123456" goes up on the '5' to "$1,234.57", half away from zero since the magnitude is used.
    int point = exponent + 1;  // digits before the decimal point
    std::string whole, frac;
    if (point <= 0) {
        whole = "0";
        frac = std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (point >= 15) {
        whole = digits + std::string(static_cast<size_t>(point - 15), '0');
    } else {
        whole = digits.substr(0, static_cast<size_t>(point));
        frac = digits.substr(static_cast<size_t>(point));
    }
    // Padding guarantees frac[2] exists, including when point >= 15 leaves frac empty.
    if (frac.size() < 3) frac.resize(3, '0');
    std::string cents = whole + frac.substr(0, 2);
    if (frac[2] >= '5') incrementDigits(cents);
    return moneyFromCents(cents, value < 0);
}

std::string formatMoney(Money value) {
    int64_t v = value.tenThousandths();
    uint64_t magnitude = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // The magnitude is taken in unsigned arithmetic so INT64_MIN works. Remainders of 50 or more
    // round up: 12345 ten-thousandths gives 123 cents, "$1.23".
    uint64_t cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
    return moneyFromCents(std::to_string(cents), v < 0);
}

}  // namespace platform
