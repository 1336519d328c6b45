/*
 * Builds the text of a slot file, writes it, and judges the answer to the new-date prompt.
 * SlotLines lays out the 129 value lines from the account record and the sales working values in a
 * fixed order, then appends the item rows. WriteSlot streams those lines into an output channel
 * that is discarded on any failure and kept only on close. ReadNewProgramDate applies the loose
 * numeric tests first and the strict shape and calendar checks second.
 */
#include "maintenance/rules/slot_file.h"

#include "accounts/rules/text.h"
#include "platform/dates.h"
#include "platform/numbers.h"

namespace maintenance {

namespace {

using accounts::AccountRecord;
using platform::sequentialMoney;
using platform::sequentialNumber;

}  // namespace

std::string SlotFileName(int16_t slot) { return "M:\\Temp" + platform::signedNumber(slot) + ".slot"; }

std::vector<std::string> SlotLines(const AccountRecord& r, const SalesWorkingValues& s) {
    auto money = [](const platform::Money& m) { return sequentialMoney(m); };
    auto number = [](double d) { return sequentialNumber(d); };
    // Each entry's position in this list is its line number in the file, so inserting or dropping
    // an entry shifts every later line; reserved lines are held in place by empty texts.
    std::vector<std::string> l = {
        // 1 to 17
        r.contract, r.lastname, r.firstname, r.section, r.purchaserss, r.zipcode, r.hometele, r.telelocation,
        r.workphone, r.spousename, r.addressone, r.addresstwo, r.city, r.state, r.howlongthere, r.DoB, r.spousedob,
        // 18 to 30
        number(r.purchaserage), number(r.spouseage), money(r.curbal), r.pchdate, r.origduedate, number(r.tmon1),
        money(r.tamt1), number(r.tmon2), money(r.tamt2), money(r.creditlimit), r.Title, r.status,
        number(r.numberofchildren),
        // 31 to 45
        r.prevstreet, r.prevcity, r.prevzipcode, r.homeowned, r.employer, r.employeraddress,
        number(r.employedhowlong), money(r.salary), r.spouseemployer, money(r.spousesalary), money(r.otherincome),
        r.otherincomedesc, r.autodescription, r.autofinancedwith, money(r.autobalance),
        // 46 to 61
        r.relative1, r.relation1, r.rphone1, r.radd1, r.relative2, r.relation2, r.rphone2, r.radd2, r.relative3,
        r.relation3, r.rphone3, r.radd3, r.CMNT, r.credit1, r.credit2, r.credit3,
        // 62 to 78
        money(r.origpurchase), money(r.SalesTax), money(r.financecharge), money(r.Cl), money(r.ans), money(r.Prop),
        money(r.unempl), money(r.recordfee), money(r.downpayment), money(r.current), money(r.thirty),
        money(r.sixty), money(r.ninety), money(r.over), money(r.pastc), money(r.pastt), money(r.pasts),
        // 79 to 82
        money(s.line79), money(s.line80), money(r.prompayamount), s.line82,
        // 83 to 94
        r.prioraccountnumber, r.priorpurchasedate, r.cosignerlastname, r.cosignerfirstname, r.cosignerstreet1,
        r.cosignerstreet2, r.cosignercity, r.cosignerstate, r.cosignerzipcode, r.cosignerphone, r.cosignernotes,
        r.dateopened,
        // 95 to 107
        money(r.highbalance), r.prevemployer, r.mailflag, r.cosignerss, r.accountstatus, money(r.rebatefc),
        r.dateofoccurrence, r.datelastpay, money(r.highcredit), r.associationcode, r.generationcode,
        r.portfoliotype, r.dateclosed,
        // 108 to 110 reserved, 111, 112, 113 to 117 reserved
        "", "", "", number(r.payout), money(s.line112), "", "", "", "", "",
        // 118 to 129 (125 reserved)
        s.line118, number(s.line119), money(r.fcst), s.line121, s.line122, money(s.line123), money(s.line124), "",
        money(s.line126), money(s.line127), money(s.line128), money(s.line129),
    };
    // Rows 1 to 14 use entries 1 to kSlotRows of each table, so entry 0 is never written; each row
    // is the five texts, each followed by a comma, then the two amounts joined by a comma, seven
    // fields in all.
    for (int i = 1; i <= kSlotRows; ++i) {
        std::string row;
        for (const auto& t : s.itemText) row += t[i] + ",";
        row += money(s.itemAmount[0][i]) + "," + money(s.itemAmount[1][i]);
        l.push_back(row);
    }
    return l;
}

void WriteSlot(platform::FileChannels& files, int16_t slot, const AccountRecord& r, const SalesWorkingValues& s) {
    auto out = files.openOutput(SlotFileName(slot));
    // A failure partway discards the partial output and rethrows, so an older file of that name
    // stays as it was; the new file replaces it only when close is reached.
    try {
        for (const std::string& line : SlotLines(r, s)) out->writeLine(line);
    } catch (...) {
        out->discard();
        throw;
    }
    out->close();
}

NewDateVerdict ReadNewProgramDate(std::string_view answer) {
    if (answer.empty()) return NewDateVerdict::NotAccepted;
    // The three fields sit at characters 1-2, 4-5 and 7-10: "03/15/2004" gives month 3, day 15 and
    // year 2004, which passes the tests.
    const double m = platform::leadingNumber(accounts::midCharacters(answer, 1, 2));
    const double d = platform::leadingNumber(accounts::midCharacters(answer, 4, 2));
    const double y = platform::leadingNumber(accounts::midCharacters(answer, 7, 4));
    // Failing here gives NotAccepted with no message; only answers that pass these tests reach the
    // strict checks below.
    if (!(m > 0 && d > 0 && y > 1900)) return NewDateVerdict::NotAccepted;
    auto digits = [&](size_t from, size_t n) {
        for (size_t i = from; i < from + n; ++i)
            if (answer[i] < '0' || answer[i] > '9') return false;
        return true;
    };
    // The size test comes first and short-circuits the rest, so the digit lambda never indexes
    // past the end; "01/05/2004x" has size 11 and becomes NoCalendarDate although its numbers
    // passed.
    const bool shaped = answer.size() == 10 && answer[2] == '/' && answer[5] == '/' && digits(0, 2) &&
                        digits(3, 2) && digits(6, 4);
    // The calendar check uses the same numbers the tests read, so "02/30/2004" is well shaped but
    // still NoCalendarDate.
    if (!shaped || !platform::isCalendarDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)))
        return NewDateVerdict::NoCalendarDate;
    return NewDateVerdict::Accepted;
}

}  // namespace maintenance
