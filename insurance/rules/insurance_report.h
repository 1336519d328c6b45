#pragma once
// The month's insurance report as it is laid out on the print surface: a
// page heading, one line per row of the insurance file in the table's
// natural order, a new page with its heading once the position passes 14000
// twips, and the nine totals. Plain C++ over the engine and the print
// surface; no window.
#include <string>

#include "insurance/rules/insurance_file.h"
#include "platform/print/print_surface.h"

namespace insurance {

// The report's name, which names its document (and its PDF file).
inline constexpr const char* kReportName = "Insurance Report";
// A row met past this vertical position starts a new page.
inline constexpr double kPageBreakTwips = 14000;

// What the heading line says: the company name, the program date and the
// time of day as hh:mm:ss.
struct ReportHeading {
    std::string company;
    std::string programDate;
    std::string time;
};

// The font, the heading line, an empty line, the column heads, two empty lines.
void PrintPageHeading(platform::PrintSurface& ps, const ReportHeading& h);
// One row, after a new page with its heading when the position has passed
// kPageBreakTwips. A row without a type or an amount shows $0.00.
void PrintReportRow(platform::PrintSurface& ps, const ReportHeading& h, const ReportRow& row);
// Two empty lines, "TOTALS", an empty line and the nine totals, never
// starting a page by themselves.
void PrintTotals(platform::PrintSurface& ps, const Totals& totals);

// The whole report, ended as one document: the heading, every row of the
// insurance file (opened and closed here), the totals. An empty file gives
// the heading and nine zero totals. Returns the totals. The engine's
// failures reach the caller; a value that cannot be converted never does.
Totals PrintInsuranceReport(platform::Engine& engine, platform::PrintSurface& ps, const ReportHeading& h);

}  // namespace insurance
