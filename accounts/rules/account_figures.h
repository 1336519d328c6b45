#pragma once
// The account card's figures: what the customer must pay to be current, the
// late charge now due and their total, worked out from the payment schedule,
// the first due date and the program date; with them the payments late and
// the months left. Pure functions of the account record, the store's settings
// and the program date, so they run without a window.
//
// Types follow the figures' own: amounts are money (four decimals, exact),
// counts of months and days are singles, the late charge per payment is a
// double. Where a double becomes money it is rounded to the fourth decimal,
// a true half to the even digit (platform::Money::fromDouble).
#include <cstdint>
#include <optional>
#include <string_view>

#include "accounts/rules/account_record.h"
#include "platform/dates.h"
#include "platform/money.h"
#include "settings/system_spec.h"

namespace accounts {

// The monthly due days from the first due date up to the program date.
struct PaymentsDue {
    float MonthsDue = 0;       // due days so far, the first due date's own day counting as the first
    float DaysIntoPeriod = 0;  // days since the latest of them, that day being day 1; 0 before the first
};

// Counts the payments due on `programDate` for a schedule whose first payment
// fell due on `firstDue`, both read as dates by the workstation's locale.
// nullopt when either text is not a date. MonthsDue may be negative when the
// first due date lies in a later month.
std::optional<PaymentsDue> CountPaymentsDue(const platform::Locale& locale, std::string_view firstDue,
                                            std::string_view programDate);

// The figures and the working values they are made from.
struct DueFigures {
    // Results, shown on the card.
    platform::Money AmountNeeded;   // to be current
    platform::Money LateCharge;     // now due
    platform::Money TotalDue;       // AmountNeeded + LateCharge
    float MonthsBehind = 0;
    float MonthsDue = 0;
    float DaysIntoPeriod = 0;
    // Working values.
    platform::Money ContractTotal;
    platform::Money BalanceShouldBe;
    int16_t PastFinalPayment = 0;
    double LateChargePerMonth = 0;
    // False when the schedule could not be worked out (no schedule, a first
    // due date that is no date, amounts beyond what money holds): the whole
    // balance is then needed and no late charge is due.
    bool scheduleWorkedOut = false;
};

// AmountNeeded, LateCharge and MonthsBehind of the account on `programDate`,
// by the store's late-charge rules (LATEPCT, BotLate, TOPLATE, SPLATENO,
// LateChMethod). Never fails: a schedule that cannot be worked out gives the
// whole balance as the amount needed, 0 payments behind and no late charge.
DueFigures ComputeDueFigures(const AccountRecord& r, const settings::SystemSpec& spec,
                             std::string_view programDate, const platform::Locale& locale);

// x / y rounded to the nearest whole number, a true half to the even one; 0
// when x or y is 0.
double WholeRatio(double x, double y);

// The card's computed values beside the record's own fields.
struct CardFace {
    DueFigures figures;
    double monthslate = 0;               // WholeRatio(AmountNeeded, tamt1)
    std::optional<double> MonthsLeft;    // empty unless tamt1 > 0
    int64_t cfgBack = 0;                 // colour number of the comment frame
    bool restartTimer = false;           // TxtUseAccountTimer is "Y"
};

// Colour numbers of the comment frame: white, light red for an account whose
// comment begins with "IQ".
inline constexpr int64_t kCardWhite = 16777215;
inline constexpr int64_t kCardLightRed = 8421631;

// What RefreshAccountCard computes for the card from the record, the settings
// and the program date.
CardFace RefreshAccountCard(const AccountRecord& r, const settings::SystemSpec& spec, std::string_view programDate,
                            const platform::Locale& locale);

}  // namespace accounts
