#include "accounts/rules/account_figures.h"

#include <cmath>

#include "platform/failure.h"
#include "platform/numbers.h"

namespace accounts {

using platform::Money;

namespace {

// The length of each month as the count takes it: February always 28.
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A double as money: rounded to the fourth decimal, a true half to even; the
// Overflow failure beyond what money holds.
Money asMoney(double d) { return Money::fromDouble(d); }

// The figures of a schedule that cannot be worked out.
DueFigures wholeBalanceNeeded(const AccountRecord& r) {
    DueFigures f;
    f.AmountNeeded = r.curbal;
    f.TotalDue = r.curbal;
    return f;
}

}  // namespace

std::optional<PaymentsDue> CountPaymentsDue(const platform::Locale& locale, std::string_view firstDue,
                                            std::string_view programDate) {
    auto d = locale.recognise(firstDue);
    auto t = locale.recognise(programDate);
    if (!d || !t) return std::nullopt;
    int m = 12 * (t->year - d->year) + (t->month - d->month);
    int days = t->day - d->day + 1;
    if (days < 1) {
        days += kMonthLength[d->month - 1];
        m -= 1;
    }
    if (m < 0) days = 0;
    m += 1;
    return PaymentsDue{static_cast<float>(m), static_cast<float>(days)};
}

DueFigures ComputeDueFigures(const AccountRecord& r, const settings::SystemSpec& spec, std::string_view programDate,
                             const platform::Locale& locale) {
    // 1-2. No schedule (a zero count or amount, a first due date that reads
    // as 0): the whole balance is needed. A first due date that reads as a
    // number but is no date (13/45/2005) cannot be counted from either.
    if (r.tmon1 == 0 || r.tmon2 == 0 || r.tamt1 == Money() || r.tamt2 == Money() ||
        platform::leadingNumber(r.origduedate) == 0)
        return wholeBalanceNeeded(r);
    auto due = CountPaymentsDue(locale, r.origduedate, programDate);
    if (!due) return wholeBalanceNeeded(r);

    DueFigures f;
    try {
        const double tamt1 = r.tamt1.toDouble(), tamt2 = r.tamt2.toDouble();
        // 3. In double precision; as money it is rounded to the fourth decimal
        // (only a fractional number of payments leaves anything to round).
        f.ContractTotal = asMoney(tamt1 * r.tmon1 + tamt2 * r.tmon2);
        // 4.
        f.MonthsDue = due->MonthsDue;
        f.DaysIntoPeriod = due->DaysIntoPeriod;
        if (f.MonthsDue < 0) f.MonthsDue = 0;
        // 5. MonthsDue is whole, so the payments due are exact as money.
        f.BalanceShouldBe = f.ContractTotal - asMoney(tamt1 * static_cast<double>(f.MonthsDue));
        // 6. The odd payments fall due in the month after the last even one.
        if (static_cast<float>(r.tmon1) < f.MonthsDue) {
            f.BalanceShouldBe = Money();
            f.PastFinalPayment = 1;
        }
        // 7.
        f.AmountNeeded = r.curbal - f.BalanceShouldBe;
        if (f.AmountNeeded < Money()) f.AmountNeeded = Money();
        // 8.
        f.LateChargePerMonth = tamt1 * spec.LATEPCT;
        // 9. The ratio is held as a single; 0.4 is added in double precision
        // and the whole part taken: 0.6 of a payment or more counts as one.
        f.MonthsBehind = static_cast<float>(f.AmountNeeded.toDouble() / tamt1);
        f.MonthsBehind = static_cast<float>(std::floor(static_cast<double>(f.MonthsBehind) + 0.4));
        // 10. The current period's payment is late only from day SPLATENO + 2.
        bool pastEveryPayment = f.PastFinalPayment == 1 && r.tmon1 + r.tmon2 < f.MonthsDue;
        if (!pastEveryPayment && spec.SPLATENO + 2 > f.DaysIntoPeriod) f.MonthsBehind -= 1;
        // 11. Bounds, the smallest first.
        if (f.LateChargePerMonth > 0 && f.LateChargePerMonth < spec.BotLate) f.LateChargePerMonth = spec.BotLate;
        if (f.LateChargePerMonth > 0 && f.LateChargePerMonth > spec.TOPLATE) f.LateChargePerMonth = spec.TOPLATE;
        // A single times a double; as money rounded to the fourth decimal.
        f.LateCharge = asMoney(static_cast<double>(f.MonthsBehind) * f.LateChargePerMonth);
        if (spec.LateChMethod == "P") f.LateCharge = Money();
        if (f.LateCharge < Money()) f.LateCharge = Money();
        // 12. What the card shows as the total.
        f.TotalDue = f.AmountNeeded + f.LateCharge;
    } catch (const platform::Failure&) {
        // Amounts beyond what money holds (a mistyped number of payments):
        // no figure can be trusted, so none is made up.
        return wholeBalanceNeeded(r);
    }
    f.scheduleWorkedOut = true;
    return f;
}

double WholeRatio(double x, double y) {
    if (x == 0 || y == 0) return 0;
    return std::nearbyint(x / y);  // the default rounding mode takes a half to even
}

CardFace RefreshAccountCard(const AccountRecord& r, const settings::SystemSpec& spec, std::string_view programDate,
                            const platform::Locale& locale) {
    CardFace face;
    face.figures = ComputeDueFigures(r, spec, programDate, locale);
    face.monthslate = WholeRatio(face.figures.AmountNeeded.toDouble(), r.tamt1.toDouble());
    if (r.tamt1 > Money()) face.MonthsLeft = std::floor(r.curbal.toDouble() / r.tamt1.toDouble()) + 1;
    face.cfgBack = r.CMNT.rfind("IQ", 0) == 0 ? kCardLightRed : kCardWhite;
    face.restartTimer = spec.TxtUseAccountTimer == "Y";
    return face;
}

}  // namespace accounts
