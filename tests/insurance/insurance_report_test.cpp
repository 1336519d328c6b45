// The insurance report's layout against the recording printer, and the
// clearing of the insurance file, on a real insurance file and without any
// screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "insurance/rules/insurance_file.h"
#include "insurance/rules/insurance_report.h"
#include "platform/dates.h"
#include "platform/failure.h"
#include "platform/print/print_surface.h"
#include "platform/print/recording_backend.h"
#include "tests/support/temp_drives.h"
#include "tools/store/store.h"

namespace {

using platform::Money;
using platform::Value;
using Fields = std::vector<std::pair<std::string, Value>>;

// The company, program date and time every report here is printed with; kHeadingLine is the line
// they must give, and the page-break test finds each page's first line by comparing against it.
const insurance::ReportHeading kHeading{.company = "Torvane Demo Furniture", .programDate = "12/28/2005",
                                        .time = "14:03:59"};
const std::string kHeadingLine = "Insurance Report for Torvane Demo Furniture as of 12/28/2005 14:03:59";
// The heads as the report prints them, "Descriptiion" included. Each expected row below lines up
// under them, and the "Account #" head shares column 76 with every row's account number, which the
// page-break test uses to tell rows apart.
const std::string kColumnHeads =
    "Date        Last Name      First Name       Descriptiion       Amount      Account #";

class InsuranceFile : public ::testing::Test {
protected:
    // Each test gets a fresh insurance.mdb holding only the insurance table from the store tool's
    // definitions, so the report reads the real column layout. The MM/dd/yyyy locale is what makes
    // the stored dates print as 12/01/2005.
    InsuranceFile() : locale_("MM/dd/yyyy"), engine_(platform::makeSqliteEngine(drives_.map(), locale_)) {
        for (const auto& d : storetool::storeDatabases(true)) {
            if (d.file != "insurance.mdb") continue;
            auto db = engine_->create("M:\\insurance.mdb");
            db->createTable(d.table);
            db->close();
        }
        // The surface takes ownership of the backend, so the raw pointer is kept before the move
        // to read the recorded documents afterwards.
        auto backend = std::make_unique<platform::RecordingBackend>(std::vector<std::string>{"Okidata"});
        printer_ = backend.get();
        surface_ = std::make_unique<platform::PrintSurface>(std::move(backend));
    }

    // Adds all rows in one transaction. A column left out of a row is never set, which is how rows
    // without a type, amount or date are made.
    void add(const std::vector<Fields>& rows) {
        auto db = engine_->open("M:\\insurance.mdb");
        auto rs = db->openTable("table1");
        db->beginTrans();
        for (const Fields& row : rows) {
            rs->addNew();
            for (const auto& [c, v] : row) rs->setField(c, v);
            rs->update();
        }
        db->commitTrans();
    }
    // Counts through a fresh open. The page-break test uses this count as the index of the next
    // row to add.
    long long rows() {
        auto db = engine_->open("M:\\insurance.mdb");
        return db->openTable("table1")->recordCount();
    }
    // The amount goes through stod and Money::fromDouble, so "2500.5" is stored as 2500.50 and
    // prints as $2,500.50. Date, first name and description are the same on every row.
    static Fields row(const std::string& account, const std::string& last, int type, const char* amount) {
        return {{"accountnumber", account}, {"lastname", last},       {"firstmiddle", "MARY A."},
                {"insurancetype", type},    {"amount", Value(Money::fromDouble(std::stod(amount)))},
                {"dateinsured", "12/01/2005"}, {"Description", "SINGLE LIFE"}};
    }
    // Prints the report once and expects exactly one recorded document. A test that prints more
    // than once has to clear the printer first.
    const platform::RecordedDocument& report() {
        insurance::PrintInsuranceReport(*engine_, *surface_, kHeading);
        EXPECT_EQ(1u, printer_->documents().size());
        return printer_->documents().back();
    }

    vtest::TempDrives drives_;
    platform::Locale locale_;
    std::unique_ptr<platform::Engine> engine_;
    platform::RecordingBackend* printer_;
    std::unique_ptr<platform::PrintSurface> surface_;
};

// Two blank lines, TOTALS, a blank line, then one line per label joined to its amount by two
// blanks. Callers pass the amounts already padded to ten characters, e.g. "   $100.00" beside
// "$99,999.99".
std::vector<std::string> totalsBlock(const char* amounts[9]) {
    const char* labels[9] = {"Single Life ---> ", "Joint Life ----> ", "A & H ---------> ",
                             "Property ------> ", "Unemployment --> ", "CL Refund -----> ",
                             "A & H Refund --> ", "Property Ref --> ", "Unempl Ref ----> "};
    std::vector<std::string> v = {"", "", "TOTALS", ""};
    for (int i = 0; i < 9; ++i) v.push_back(std::string(labels[i]) + "  " + amounts[i]);
    return v;
}

TEST_F(InsuranceFile, EveryRowInTheTablesOrderWithItsColumnsAndTheNineTotals) {
    const std::string longName = "ABERCROMBIE-WHITTAK";  // 19 letters ...
    // "ABERCROMBIE-WHI" is printed and runs straight into "MARY A." with no blank. Types 1 and 12
    // both add to Single Life, so 1500 + 0.5 gives the first total of $1,500.50.
    add({row("10001", longName + "Z", 1, "1500"),  // ... and a 20th: printed as its first 15
         row("10002", "BROWN", 2, "2500.5"),       row("10003", "CLARK", 3, "100"),
         row("10004", "DAVIS", 4, "99999.99"),     row("10005", "EVANS", 5, "-12.3"),
         row("10006", "FOX", 6, "40"),             row("10007", "GRAY", 7, "7"),
         row("10008", "HALL", 8, "800"),           row("10009", "IRWIN", 9, "9.99"),
         row("10010", "JONES", 0, "1000"),         // type 0 and 10: listed, in no total
         row("10011", "KING", 10, "1000"),         row("10012", "LEE", 1, "0.5")});
    // Without a type, and without an amount: $0.00 and in no total.
    add({{{"accountnumber", "10013"}, {"lastname", "MOORE"}, {"amount", Value(Money::fromWhole(50))}},
         {{"accountnumber", "10014"}, {"lastname", "NASH"}, {"insurancetype", 2}, {"Description", "JOINT"}}});

    // MOORE has $50 but no type and prints $0.00. NASH has type 2 but no amount and adds nothing
    // to Joint Life. Neither has a date, so their date column is blank. Descriptions are cut to
    // ten letters, as in "SINGLE LIF".
    const platform::RecordedDocument& doc = report();
    EXPECT_EQ("Insurance Report", doc.name);
    EXPECT_EQ("Okidata", doc.printer);
    EXPECT_TRUE(doc.ended);
    std::vector<std::string> want = {
        kHeadingLine, "", kColumnHeads, "", "",
        "12/01/2005  ABERCROMBIE-WHIMARY A.          SINGLE LIF      $1,500.00      10001",
        "12/01/2005  BROWN          MARY A.          SINGLE LIF      $2,500.50      10002",
        "12/01/2005  CLARK          MARY A.          SINGLE LIF        $100.00      10003",
        "12/01/2005  DAVIS          MARY A.          SINGLE LIF     $99,999.99      10004",
        "12/01/2005  EVANS          MARY A.          SINGLE LIF        -$12.30      10005",
        "12/01/2005  FOX            MARY A.          SINGLE LIF         $40.00      10006",
        "12/01/2005  GRAY           MARY A.          SINGLE LIF          $7.00      10007",
        "12/01/2005  HALL           MARY A.          SINGLE LIF        $800.00      10008",
        "12/01/2005  IRWIN          MARY A.          SINGLE LIF          $9.99      10009",
        "12/01/2005  JONES          MARY A.          SINGLE LIF      $1,000.00      10010",
        "12/01/2005  KING           MARY A.          SINGLE LIF      $1,000.00      10011",
        "12/01/2005  LEE            MARY A.          SINGLE LIF          $0.50      10012",
        "            MOORE                                               $0.00      10013",
        "            NASH                            JOINT               $0.00      10014",
    };
    // The totals are not in type order. The fifth line, Unemployment, holds type 8's $800.00; then
    // CL Refund, A & H Refund, Property Ref and Unempl Ref hold types 5, 6, 7 and 9: -$12.30,
    // $40.00, $7.00 and $9.99.
    const char* totals[9] = {" $1,500.50", " $2,500.50", "   $100.00", "$99,999.99", "   $800.00",
                             "   -$12.30", "    $40.00", "     $7.00", "     $9.99"};
    for (const std::string& t : totalsBlock(totals)) want.push_back(t);
    EXPECT_EQ(want, doc.pageLines(1));
    EXPECT_EQ(1, doc.pages);
    // The amount ends under "Amount" (columns 64 to 69).
    EXPECT_EQ(69, static_cast<int>(want[5].find("$1,500.00")) + 9);
    // Every item is in one fixed-width font, which is why whole lines can be compared as strings.
    for (const auto& item : doc.items) EXPECT_EQ("Courier New", item.font.name);
}

TEST_F(InsuranceFile, AnEmptyFilePrintsTheHeadingAndNineZeroTotals) {
    const platform::RecordedDocument& doc = report();
    std::vector<std::string> want = {kHeadingLine, "", kColumnHeads, "", ""};
    const char* zeros[9];
    // With no rows, every total is $0.00, padded to the same ten characters as in the full report.
    for (auto& z : zeros) z = "     $0.00";
    for (const std::string& t : totalsBlock(zeros)) want.push_back(t);
    EXPECT_EQ(want, doc.pageLines(1));
    EXPECT_TRUE(doc.ended);
}

// For a range of lengths around the second page's end: a row met past 14000
// twips starts a new page with its own heading, and the totals follow the
// last row on its page without a heading of their own, also where they run
// past 14000 twips (and on to the paper's end).
TEST_F(InsuranceFile, RowsPastTheBreakGoOnANewPageAndTheTotalsDoNot) {
    std::vector<Fields> all;
    // Types cycle 1 to 9 so every total gets rows. Only 95 rows are added now; the loop adds just
    // the rows between the current count and n.
    for (int i = 0; i < 116; ++i) all.push_back(row(std::to_string(20000 + i), "ROW", 1 + i % 9, "1"));
    add(std::vector<Fields>(all.begin(), all.begin() + 95));
    bool totalsPastBreak = false;
    // Where the totals cross 14000 twips, and where the last row ends a page.
    for (int n = 96; n <= 116; n += n == 104 ? 8 : 1) {
        SCOPED_TRACE(n);
        add(std::vector<Fields>(all.begin() + rows(), all.begin() + n));
        // report() expects a single document, so the previous length's report is cleared first.
        printer_->clear();
        const platform::RecordedDocument& doc = report();
        int rowsSeen = 0, lastRowPage = 0;
        for (const auto& it : doc.items) {
            // Any item at the account column other than the head is one printed row.
            bool account = it.column == 76 && it.text != "Account #";
            if (account) {
                ++rowsSeen;
                EXPECT_LE(it.y, insurance::kPageBreakTwips);
                lastRowPage = it.page;
            }
            // A heading only ever opens a page, and never comes after the n-th row, so the totals
            // never get a heading of their own.
            if (it.text == kHeadingLine) {
                EXPECT_EQ(1, it.line);
                EXPECT_LT(rowsSeen, n) << "a heading after the last row";
            }
            // On the last row's page, or at the top of the next when the paper ran out.
            if (it.text == "TOTALS" && it.page != lastRowPage) {
                EXPECT_EQ(lastRowPage + 1, it.page);
                EXPECT_EQ(0, it.y);
            }
            // Any item past the break on the last row's page, after the n-th row, can only belong
            // to the totals. At least one of the lengths must show this.
            if (rowsSeen == n && !account && it.page == lastRowPage && it.y > insurance::kPageBreakTwips)
                totalsPastBreak = true;
        }
        EXPECT_EQ(n, rowsSeen);
        ASSERT_GE(lastRowPage, 2);
        for (int p = 1; p <= lastRowPage; ++p) EXPECT_EQ(kHeadingLine, doc.pageLines(p).at(0)) << "page " << p;
        // rfind with start 0 only matches at the beginning of the line, so the document must end
        // with the last totals line.
        EXPECT_EQ(0u, doc.lines().back().rfind("Unempl Ref ---->", 0)) << "the totals block whole";
    }
    EXPECT_TRUE(totalsPastBreak);
}

// With the file gone, the engine's failure 3024 comes out of the call, and no document is started
// on the printer.
TEST_F(InsuranceFile, AFileThatCannotBeOpenedPrintsNothing) {
    std::filesystem::remove(drives_.M() / "insurance.mdb");
    try {
        insurance::PrintInsuranceReport(*engine_, *surface_, kHeading);
        FAIL() << "printed";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(3024, f.number());
    }
    EXPECT_TRUE(printer_->documents().empty());
}

TEST(InsuranceClearingText, NumbersWithABlankInPlaceOfTheirSign) {
    // Each number gets a blank in front where its sign would be, so 1 and 12 both sit after two
    // blanks.
    EXPECT_EQ("Clearing Record  1  of   12", insurance::ClearingText(1, 12));
    EXPECT_EQ("Clearing Record  12  of   12", insurance::ClearingText(12, 12));
}

TEST_F(InsuranceFile, ClearingDeletesEveryRowCountingFromOne) {
    std::vector<Fields> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(row(std::to_string(i), "ROW", 1, "1"));
    add(twelve);
    int opened = 0;
    std::vector<std::pair<long long, long long>> steps;
    // opened fires once per call. row fires once per row with a 1-based index and the count taken
    // before deleting, 1 of 12 through 12 of 12.
    long long n = insurance::ClearInsuranceFile(
        *engine_, {.opened = [&] { ++opened; }, .row = [&](long long i, long long of) { steps.emplace_back(i, of); }});
    EXPECT_EQ(12, n);
    EXPECT_EQ(1, opened);
    ASSERT_EQ(12u, steps.size());
    for (long long i = 1; i <= 12; ++i) EXPECT_EQ(std::make_pair(i, 12LL), steps[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(0, rows());

    // An empty file: opened, nothing counted or deleted.
    steps.clear();
    // On the empty table, opened still fires (the count goes to 2), but row never does and the
    // result is 0.
    EXPECT_EQ(0, insurance::ClearInsuranceFile(
                     *engine_, {.opened = [&] { ++opened; }, .row = [&](long long i, long long of) {
                         steps.emplace_back(i, of);
                     }}));
    EXPECT_EQ(2, opened);
    EXPECT_TRUE(steps.empty());
}

TEST_F(InsuranceFile, AClearingStoppedPartWayLeavesEveryRow) {
    std::vector<Fields> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(row(std::to_string(i), "ROW", 1, "1"));
    add(twelve);
    struct Stop {};
    // The exception thrown at row 6 escapes the call, and all 12 rows remain, including rows 1 to
    // 5 that were already reported.
    EXPECT_THROW(insurance::ClearInsuranceFile(*engine_, {.row =
                                                              [](long long i, long long) {
                                                                  if (i == 6) throw Stop{};
                                                              }}),
                 Stop);
    EXPECT_EQ(12, rows());
}

}  // namespace
