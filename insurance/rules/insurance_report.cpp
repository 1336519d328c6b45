#include "insurance/rules/insurance_report.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/numbers.h"

namespace insurance {

namespace {

using platform::PrintItem;

// The first n characters (not bytes) of a text.
std::string firstCharacters(const std::string& s, size_t n) {
    std::u32string chars = platform::utf8Characters(s);
    return platform::utf8Text(std::u32string_view(chars).substr(0, std::min(n, chars.size())));
}

// The totals block: label and type, in the order the report lists them.
struct TotalLine {
    const char* label;
    int type;
};
constexpr TotalLine kTotalLines[] = {
    {"Single Life ---> ", 1}, {"Joint Life ----> ", 2}, {"A & H ---------> ", 3},
    {"Property ------> ", 4}, {"Unemployment --> ", 8}, {"CL Refund -----> ", 5},
    {"A & H Refund --> ", 6}, {"Property Ref --> ", 7}, {"Unempl Ref ----> ", 9},
};

}  // namespace

void PrintPageHeading(platform::PrintSurface& ps, const ReportHeading& h) {
    ps.setFont("Courier New", 10);
    ps.print({"Insurance Report for " + h.company + " as of " + h.programDate + " " + h.time});
    ps.printLine();
    // "Descriptiion" is the heading's own spelling.
    ps.print({{1, "Date"}, {13, "Last Name"}, {28, "First Name"}, {45, "Descriptiion"}, {64, "Amount"},
              {76, "Account #"}});
    ps.printLine();
    ps.printLine();
}

void PrintReportRow(platform::PrintSurface& ps, const ReportHeading& h, const ReportRow& row) {
    if (ps.verticalPosition() > kPageBreakTwips) {
        ps.newPage();
        PrintPageHeading(ps, h);
    }
    // Ten characters ending at column 69, under "Amount".
    std::string amount = platform::formatMoney(row.insurancetype && row.amount ? *row.amount : platform::Money());
    ps.print({{1, row.dateinsured},
              {13, firstCharacters(row.lastname, 15)},
              {28, firstCharacters(row.firstmiddle, 15)},
              {45, firstCharacters(row.Description, 10)},
              {60, amount},
              {76, row.accountnumber}});
}

void PrintTotals(platform::PrintSurface& ps, const Totals& totals) {
    ps.printLine();
    ps.printLine();
    ps.print({"TOTALS"});
    ps.printLine();
    for (const TotalLine& t : kTotalLines) ps.print({{1, t.label}, {20, platform::formatMoney(totals.of(t.type))}});
}

Totals PrintInsuranceReport(platform::Engine& engine, platform::PrintSurface& ps, const ReportHeading& h) {
    // The file is opened before anything is printed, so that a file that
    // cannot be opened leaves no page with a heading alone in the printer.
    std::shared_ptr<platform::Database> db = engine.open(kInsuranceFile);
    Totals totals;
    {
        std::unique_ptr<platform::Recordset> rs = db->openTable(kInsuranceTable);
        rs->setIndex("");
        ps.setDocumentName(kReportName);
        PrintPageHeading(ps, h);
        rs->moveFirst();
        while (!rs->eof()) {
            ReportRow row = ReadReportRow(*rs);
            PrintReportRow(ps, h, row);
            totals.add(row);
            rs->moveNext();
        }
        rs->close();
    }
    db->close();
    PrintTotals(ps, totals);
    ps.endDocument();
    return totals;
}

}  // namespace insurance
