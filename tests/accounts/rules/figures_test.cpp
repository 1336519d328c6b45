// The account card's figures as functions of the record, the settings and the
// program date, without a window.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "accounts/rules/account_figures.h"
#include "platform/numbers.h"

using namespace accounts;
using platform::Money;

namespace {

Money amount(const char* text) { return *platform::readMoney(text); }

const platform::Locale& locale() {
    static const platform::Locale l("MM/dd/yyyy");
    return l;
}

// The worked example: 23 even payments of 50.00 and one of 45.00 from
// 01/15/2005, 1045.00 owed; 10 grace days, 5 % of a payment per payment
// behind, at least 5 and at most 10.
AccountRecord example() {
    AccountRecord r;
    r.tmon1 = 23;
    r.tamt1 = amount("50");
    r.tmon2 = 1;
    r.tamt2 = amount("45");
    r.curbal = amount("1045");
    r.origduedate = "01/15/2005";
    return r;
}

settings::SystemSpec exampleSpec() {
    settings::SystemSpec s;
    s.SPLATENO = 10;
    s.LATEPCT = 0.05;
    s.BotLate = 5;
    s.TOPLATE = 10;
    return s;
}

TEST(CountPaymentsDue, CountsDueDaysAndDaysSinceTheLatest) {
    struct Case {
        const char* firstDue;
        const char* today;
        float months, days;
    } cases[] = {
        {"03/15/2005", "05/20/2005", 3, 6},
        {"03/15/2005", "05/10/2005", 2, 27},   // back into March: 31 days
        {"03/15/2005", "03/01/2005", 0, 0},    // before the first due day
        {"03/15/2005", "03/15/2005", 1, 1},    // the first due day itself
        {"01/31/2005", "03/01/2005", 2, 2},    // the first due date's month gives the length
        {"02/10/2005", "03/05/2005", 1, 24},   // February is always 28 days
        {"11/15/2005", "01/14/2006", 2, 30},   // across the year; November gives the length
        {"07/15/2005", "05/20/2005", -1, 0},   // months ahead: negative
    };
    for (const Case& c : cases) {
        auto due = CountPaymentsDue(locale(), c.firstDue, c.today);
        ASSERT_TRUE(due) << c.firstDue << " " << c.today;
        EXPECT_EQ(c.months, due->MonthsDue) << c.firstDue << " " << c.today;
        EXPECT_EQ(c.days, due->DaysIntoPeriod) << c.firstDue << " " << c.today;
    }
    EXPECT_FALSE(CountPaymentsDue(locale(), "13/45/2005", "05/20/2005"));
    EXPECT_FALSE(CountPaymentsDue(locale(), "03/15/2005", ""));
}

TEST(ComputeDueFigures, TheWorkedExample) {
    DueFigures f = ComputeDueFigures(example(), exampleSpec(), "05/20/2005", locale());
    EXPECT_TRUE(f.scheduleWorkedOut);
    EXPECT_EQ(amount("1195"), f.ContractTotal);
    EXPECT_EQ(5, f.MonthsDue);
    EXPECT_EQ(6, f.DaysIntoPeriod);
    EXPECT_EQ(amount("945"), f.BalanceShouldBe);
    EXPECT_EQ(0, f.PastFinalPayment);
    EXPECT_EQ(amount("100"), f.AmountNeeded);
    EXPECT_EQ(1, f.MonthsBehind);
    EXPECT_EQ(5, f.LateChargePerMonth);
    EXPECT_EQ(amount("5"), f.LateCharge);
    EXPECT_EQ(amount("105"), f.TotalDue);
}

// Each case changes the worked example: the record, the settings, the date.
struct FigureCase {
    const char* name;
    void (*change)(AccountRecord&, settings::SystemSpec&);
    const char* today;
    const char* needed;
    const char* late;
    float behind;
    int16_t pastFinal = 0;
};

TEST(ComputeDueFigures, TableOfCases) {
    const FigureCase cases[] = {
        // One payment behind (995.00 owed): on day SPLATENO + 1 of the period
        // the payment is not late yet, on day SPLATENO + 2 it is.
        {"grace day 11", [](AccountRecord& r, settings::SystemSpec&) { r.curbal = amount("995"); }, "05/25/2005",
         "50", "0", 0},
        {"grace day 12", [](AccountRecord& r, settings::SystemSpec&) { r.curbal = amount("995"); }, "05/26/2005",
         "50", "5", 1},
        // Ahead of schedule: nothing needed, and the -1 after the grace gives no negative charge.
        {"ahead", [](AccountRecord& r, settings::SystemSpec&) { r.curbal = amount("900"); }, "05/20/2005", "0", "0",
         -1},
        {"method P", [](AccountRecord&, settings::SystemSpec& s) { s.LateChMethod = "P"; }, "05/20/2005", "100", "0",
         1},
        {"method p is not P", [](AccountRecord&, settings::SystemSpec& s) { s.LateChMethod = "p"; }, "05/20/2005",
         "100", "5", 1},
        // All 23 even payments due (the 24th due day): nothing should be left
        // but the odd payment is still in its grace.
        {"past the last even payment", [](AccountRecord& r, settings::SystemSpec&) { r.curbal = amount("200"); },
         "12/20/2006", "200", "15", 3, 1},
        // Past every payment: no grace any more.
        {"past every payment", [](AccountRecord& r, settings::SystemSpec&) { r.curbal = amount("200"); },
         "01/20/2007", "200", "20", 4, 1},
        {"no odd payment", [](AccountRecord& r, settings::SystemSpec&) { r.tamt2 = Money(); }, "05/20/2005", "1045",
         "0", 0},
        {"no even payments", [](AccountRecord& r, settings::SystemSpec&) { r.tmon1 = 0; }, "05/20/2005", "1045", "0",
         0},
        {"empty first due date", [](AccountRecord& r, settings::SystemSpec&) { r.origduedate = ""; }, "05/20/2005",
         "1045", "0", 0},
        // A first due date that reads as a number but is no date: as no schedule.
        {"first due date no date", [](AccountRecord& r, settings::SystemSpec&) { r.origduedate = "13/45/2005"; },
         "05/20/2005", "1045", "0", 0},
        // A number of payments beyond what an amount holds: as no schedule.
        {"schedule beyond money", [](AccountRecord& r, settings::SystemSpec&) { r.tmon1 = 1e300; }, "05/20/2005",
         "1045", "0", 0},
        {"first due date ahead", [](AccountRecord& r, settings::SystemSpec&) { r.origduedate = "07/15/2005"; },
         "05/20/2005", "0", "0", -1},
        // 0.6 of a payment counts as a whole one, 0.58 as none (after the grace).
        {"0.6 of a payment", [](AccountRecord& r, settings::SystemSpec&) { r.curbal = amount("975"); }, "05/26/2005",
         "30", "5", 1},
        {"0.58 of a payment", [](AccountRecord& r, settings::SystemSpec&) { r.curbal = amount("974"); },
         "05/26/2005", "29", "0", 0},
        // Bounds: 2.50 a payment is raised to BotLate (the example); 15.00 is
        // cut to TOPLATE; no percentage means no charge, not BotLate.
        {"TOPLATE", [](AccountRecord&, settings::SystemSpec& s) { s.LATEPCT = 0.3; }, "05/20/2005", "100", "10", 1},
        {"no percentage", [](AccountRecord&, settings::SystemSpec& s) { s.LATEPCT = 0; }, "05/20/2005", "100", "0",
         1},
        // 50.00 x 0.0333333 = 1.666665 a payment, rounded to 1.6667 as money.
        {"rounding", [](AccountRecord&, settings::SystemSpec& s) { s.LATEPCT = 0.0333333; s.BotLate = 1; },
         "05/20/2005", "100", "1.6667", 1},
    };
    for (const FigureCase& c : cases) {
        AccountRecord r = example();
        settings::SystemSpec s = exampleSpec();
        c.change(r, s);
        DueFigures f = ComputeDueFigures(r, s, c.today, locale());
        EXPECT_EQ(amount(c.needed), f.AmountNeeded) << c.name;
        EXPECT_EQ(amount(c.late), f.LateCharge) << c.name;
        EXPECT_EQ(f.AmountNeeded + f.LateCharge, f.TotalDue) << c.name;
        EXPECT_EQ(c.behind, f.MonthsBehind) << c.name;
        EXPECT_EQ(c.pastFinal, f.PastFinalPayment) << c.name;
    }
}

TEST(ComputeDueFigures, AFractionalScheduleIsRoundedToTheFourthDecimal) {
    AccountRecord r = example();
    r.tmon1 = 1.123456;  // 50.00 x 1.123456 = 56.1728, 45.00 x 1.123456 = 50.55552
    r.tmon2 = 1.123456;
    DueFigures f = ComputeDueFigures(r, exampleSpec(), "05/20/2005", locale());
    EXPECT_EQ(amount("106.7283"), f.ContractTotal);  // 106.72832
}

TEST(WholeRatio, RoundsAHalfToEven) {
    struct Case {
        double x, y, ratio;
    } cases[] = {{0, 50, 0}, {100, 0, 0}, {100, 50, 2}, {125, 50, 2}, {175, 50, 4}, {130, 50, 3}, {-125, 50, -2}};
    for (const Case& c : cases) EXPECT_EQ(c.ratio, WholeRatio(c.x, c.y)) << c.x << " / " << c.y;
}

TEST(RefreshAccountCard, MonthsLeftMonthsLateFrameAndTimer) {
    settings::SystemSpec s = exampleSpec();
    s.TxtUseAccountTimer = "Y";
    AccountRecord r = example();
    r.CMNT = "IQ called twice";
    CardFace face = RefreshAccountCard(r, s, "05/20/2005", locale());
    EXPECT_EQ(amount("100"), face.figures.AmountNeeded);
    EXPECT_EQ(2, face.monthslate);
    EXPECT_EQ(std::optional<double>(21), face.MonthsLeft);  // 1045.00 / 50.00 = 20.9
    EXPECT_EQ(kCardLightRed, face.cfgBack);
    EXPECT_TRUE(face.restartTimer);

    r.tamt1 = Money();
    r.CMNT = "iq";  // exact case only
    s.TxtUseAccountTimer = "N";
    face = RefreshAccountCard(r, s, "05/20/2005", locale());
    EXPECT_FALSE(face.MonthsLeft);
    EXPECT_EQ(0, face.monthslate);
    EXPECT_EQ(kCardWhite, face.cfgBack);
    EXPECT_FALSE(face.restartTimer);
}

}  // namespace
