/*
 * Converts calendar dates to and from serial day numbers counted from 12/30/1899. It also reads
 * typed dates in the order of the locale's short-date format and writes dates in that format or in
 * fixed forms. Serials are built on day-count routines that count from 1970-01-01, with kEpoch
 * subtracted. recognise first splits text into parts and only then assigns them through partOrder,
 * so the same text can mean different dates under different formats.
 */
#include "platform/dates.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace platform {

namespace {
// Gregorian rule: 1900 is not a leap year, but 2000 is.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // isCalendarDate tests the month range before calling this, so the table index stays in range.
    return m == 2 && leap(y) ? 29 : d[m - 1];
}
// Days from civil, after H. Hinnant's algorithm.
long daysFromCivil(long y, unsigned m, unsigned d) {
    // Counts the year from March so the leap day falls at its end; January and February belong to
    // the previous year.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // doy is the day within the March-based year: March 1 is 0, and the last day of February is
    // 364 or 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}
void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long yy = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
// kEpoch is 1899-12-30 counted in days from 1970-01-01. Subtracting it makes that date serial 0
// and 1900-01-01 serial 2.
const long kEpoch = daysFromCivil(1899, 12, 30);

// Order of the parts in a short-date format: 'M', 'd', 'y'.
std::string partOrder(const std::string& fmt) {
    // Only the first M, d and y count, so "dd.MM.yyyy" gives "dMy". A format missing any of the
    // three falls back to month-day-year.
    std::string order;
    for (char c : fmt) {
        char k = c == 'M' ? 'M' : (c == 'd' ? 'd' : (c == 'y' ? 'y' : 0));
        if (k && order.find(k) == std::string::npos) order += k;
    }
    return order.size() == 3 ? order : "Mdy";
}
}  // namespace

bool isCalendarDate(int y, int m, int d) {
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysIn(y, m);
}

double toSerial(const Date& d) {
    // The time adds as a fraction of 86400 seconds, so 12:00:00 adds 0.5.
    double days = static_cast<double>(daysFromCivil(d.year, d.month, d.day) - kEpoch);
    return days + (d.hour * 3600 + d.minute * 60 + d.second) / 86400.0;
}

Date fromSerial(double s) {
    // floor is used rather than truncation, so -0.5 becomes 1899-12-29 at 12:00.
    double whole = std::floor(s);
    Date d;
    civilFromDays(static_cast<long>(whole) + kEpoch, d.year, d.month, d.day);
    long secs = std::lround((s - whole) * 86400.0);
    // A fraction close to 1 can round to 86400 seconds. It is held at 23:59:59 instead of rolling
    // into the next day.
    if (secs >= 86400) secs = 86399;
    d.hour = static_cast<int>(secs / 3600);
    d.minute = static_cast<int>(secs / 60 % 60);
    d.second = static_cast<int>(secs % 60);
    return d;
}

// Only the year and month count, so January 31 to February 1 is 1.
int monthsBetween(const Date& a, const Date& b) { return (b.year - a.year) * 12 + (b.month - a.month); }

int expandTwoDigitYear(int yy) { return yy < 30 ? 2000 + yy : 1900 + yy; }

Locale::Locale(std::string shortFormat) : shortFormat_(std::move(shortFormat)) {}

std::optional<Date> Locale::recognise(std::string_view t) const {
    // Leading and trailing blanks are dropped by moving i and n inward, and everything after that
    // is read between them.
    size_t i = 0, n = t.size();
    while (i < n && t[i] == ' ') ++i;
    while (n > i && t[n - 1] == ' ') --n;
    std::vector<std::string> parts;
    for (int k = 0; k < 3; ++k) {
        std::string digits;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) digits += t[i++];
        // Each part is one to four digits. The separators may differ, so "3-4/2005" reads like
        // "3/4/2005".
        if (digits.empty() || digits.size() > 4) return std::nullopt;
        parts.push_back(digits);
        if (k < 2) {
            if (i >= n || (t[i] != '/' && t[i] != '-' && t[i] != '.')) return std::nullopt;
            ++i;
        }
    }
    Date d;
    // Any text left after the date must be a blank followed by a time; trailing blanks were
    // already trimmed.
    if (i < n) {  // optional time of day
        if (t[i] != ' ') return std::nullopt;
        while (i < n && t[i] == ' ') ++i;
        int fields[3] = {0, 0, 0};
        int count = 0;
        while (count < 3) {
            std::string digits;
            while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) digits += t[i++];
            if (digits.empty() || digits.size() > 2) return std::nullopt;
            fields[count++] = std::stoi(digits);
            if (i < n && t[i] == ':') { ++i; continue; }
            break;
        }
        // The time needs at least hours and minutes, and nothing may follow it. A missing seconds
        // field stays 0.
        if (i != n || count < 2) return std::nullopt;
        if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
        d.hour = fields[0]; d.minute = fields[1]; d.second = fields[2];
    }
    std::string order = partOrder(shortFormat_);
    int m = 0, day = 0, y = 0;
    std::string yearText;
    for (int k = 0; k < 3; ++k) {
        int v = std::stoi(parts[k]);
        switch (order[k]) {
            // A month or day of three or four digits is refused here, after the time has already
            // been parsed.
            case 'M': if (parts[k].size() > 2) return std::nullopt; m = v; break;
            case 'd': if (parts[k].size() > 2) return std::nullopt; day = v; break;
            default: y = v; yearText = parts[k]; break;
        }
    }
    // Only one- or two-digit years are widened: "05" and "5" become 2005, and "45" becomes 1945. A
    // three-digit year is taken as written and must still be at least 100.
    if (yearText.size() <= 2) y = expandTwoDigitYear(y);
    if (!isCalendarDate(y, m, day)) return std::nullopt;
    d.year = y; d.month = m; d.day = day;
    return d;
}

std::string Locale::shortDate(const Date& d) const {
    std::string out = shortDateOnly(d);
    if (d.hour || d.minute || d.second) out += " " + formatTime(d);
    return out;
}

std::string Locale::shortDateOnly(const Date& d) const {
    std::string out;
    const std::string& f = shortFormat_;
    // The format is read in runs of one letter. M or d pads to two digits when doubled, a run of
    // one or two y gives the year mod 100, and three or more give four digits. Any other character
    // is copied as often as it appears; under M/d/yy, March 4, 2005 prints as "3/4/05".
    for (size_t i = 0; i < f.size();) {
        char c = f[i];
        size_t j = i;
        while (j < f.size() && f[j] == c) ++j;
        size_t run = j - i;
        char buf[16];
        if (c == 'M') { std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", d.month); out += buf; }
        else if (c == 'd') { std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", d.day); out += buf; }
        else if (c == 'y') {
            if (run <= 2) std::snprintf(buf, sizeof buf, "%02d", d.year % 100);
            else std::snprintf(buf, sizeof buf, "%04d", d.year);
            out += buf;
        } else out.append(run, c);
        i = j;
    }
    return out;
}

std::string formatMDY(const Date& d, char sep) {
    char buf[32];
    // Always month, day and year with two, two and four digits, whatever the locale.
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", d.month, sep, d.day, sep, d.year);
    return buf;
}

std::string formatTime(const Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.hour, d.minute, d.second);
    return buf;
}

}  // namespace platform
