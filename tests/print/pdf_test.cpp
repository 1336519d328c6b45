// A real document written to a PDF file, rendered back with poppler and
// checked where the ink is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/failure.h"
#include "platform/print/pdf_backend.h"
#include "platform/print/print_surface.h"
#include "tests/support/temp_drives.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// At 100 dpi, a Letter page of 8.5 by 11 inches renders as 850 by 1100 pixels.
constexpr int kDpi = 100;
// A half-inch margin, which is 50 pixels at this resolution; all the layout checks measure from it
// on the left and at the top.
constexpr double kMarginPx = 0.5 * kDpi;

// Each test gets temporary drives, and surface() builds a PrintSurface over a PdfBackend whose
// clock is fixed, so file names can be predicted exactly.
class PdfPrint : public ::testing::Test {
protected:
    // The default moment 2026-12-11 14:03:59 becomes the "2026-12-11 14-03-59" prefix of every
    // file name.
    std::unique_ptr<PrintSurface> surface(Date when = {2026, 12, 11, 14, 3, 59}) {
        return std::make_unique<PrintSurface>(std::make_unique<PdfBackend>(drives, [when] { return when; }));
    }
    // Waits up to 60 seconds, expects exit code 0 (showing standard error if not), and returns
    // standard output.
    static std::string run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput().toStdString();
    }

    // temp_ is declared first because members are initialized in declaration order, and dir and
    // drives are taken from it.
    vtest::TempDrives temp_;
    const fs::path dir = temp_.root();
    const DriveMap& drives = temp_.map();
};

// column is the 1-based character column at which the text starts.
struct Cell { int column; std::string text; };

// Columns of ink in the band of rows [top, bottom).
std::vector<bool> inkColumns(const QImage& img, int top, int bottom) {
    // A pixel whose gray level (0 to 255) is below 160 counts as ink; the whole band of rows is
    // folded into one flag per x.
    std::vector<bool> ink(img.width(), false);
    for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 160) ink[x] = true;
    return ink;
}

// Returns the first ink x in [from, to), clamped to the image, or -1 if there is none.
int firstInk(const std::vector<bool>& ink, int from, int to) {
    for (int x = std::max(0, from); x < std::min<int>(ink.size(), to); ++x)
        if (ink[x]) return x;
    return -1;
}

// Scans the same clamped range backwards and returns the rightmost ink x, or -1.
int lastInk(const std::vector<bool>& ink, int from, int to) {
    for (int x = std::min<int>(ink.size(), to) - 1; x >= std::max(0, from); --x)
        if (ink[x]) return x;
    return -1;
}

TEST_F(PdfPrint, ColumnsLineUpOnTheRenderedPage) {
    // Both poppler tools are needed: one renders the page, the other reads the text back.
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftoppm.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "pdftoppm/pdftotext (poppler-utils) not installed: the PDF is not rendered and checked";

    auto s = surface();
    s->setDocumentName("Insurance Report");
    s->setFont("Courier New", 10);
    const std::vector<Cell> heads = {{1, "Date"}, {13, "Last Name"}, {28, "First Name"},
                                     {45, "Descriptiion"}, {64, "Amount"}, {76, "Account #"}};
    // The amounts are padded to 10 characters from column 60, so they end at column 69. That is
    // the last letter of "Amount", which spans columns 64 to 69.
    const std::vector<std::vector<Cell>> rows = {
        {{1, "12/01/2026"}, {13, "Whitaker"}, {28, "Ann Marie"}, {45, "Single Lif"}, {60, "   $120.50"}, {76, "10233"}},
        {{1, "12/03/2026"}, {13, "Oyelaran-Smithe"}, {28, "Jo"}, {45, "A & H"}, {60, " $1,204.00"}, {76, "77"}},
    };
    s->print({"Insurance Report for Torvane Furniture as of 12/11/2026 14:03:59"});
    s->printLine();
    std::vector<PrintItem> line;
    for (const auto& h : heads) line.emplace_back(h.column, h.text);
    s->print(line);
    s->printLine();
    s->printLine();
    for (const auto& r : rows) {
        line.clear();
        for (const auto& c : r) line.emplace_back(c.column, c.text);
        s->print(line);
    }
    // Line height and column width are in twips, 1440 to the inch, which is what pxPerTw below
    // converts.
    const double lineTw = s->lineHeight();
    const double colTw = s->columnWidth();
    auto written = s->endDocument();
    ASSERT_TRUE(written);
    const fs::path pdf = written->file;
    // The file lands in G\Printed and is named from the fixed clock and the document name.
    EXPECT_EQ(pdf, dir / "G" / "Printed" / "2026-12-11 14-03-59 Insurance Report.pdf");
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(s->lastDocument()->file, pdf);

    const fs::path pngBase = dir / "page";
    // Renders only page 1, at kDpi, to pngBase plus ".png" (-singlefile drops the page-number
    // suffix).
    run(pdftoppm, {"-png", "-r", QString::number(kDpi), "-f", "1", "-l", "1", "-singlefile",
                   QString::fromStdString(pdf.string()), QString::fromStdString(pngBase.string())});
    const fs::path png = pngBase.string() + ".png";
    ASSERT_TRUE(fs::exists(png));
    QImage img(QString::fromStdString(png.string()));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 850);  // Letter at 100 dpi
    EXPECT_EQ(img.height(), 1100);

    const double pxPerTw = kDpi / 1440.0;
    // Column 1 sits at the margin. If colTw were 120 twips, column 13 would be at 50 +
    // 12*120*100/1440 = 150 px.
    auto colX = [&](int column) { return kMarginPx + (column - 1) * colTw * pxPerTw; };
    // Converts a 0-based page line to its band of pixel rows and returns that band's ink columns.
    auto band = [&](int lineIndex) {  // 0-based line of the page
        return inkColumns(img, int(kMarginPx + lineIndex * lineTw * pxPerTw),
                          int(kMarginPx + (lineIndex + 1) * lineTw * pxPerTw));
    };
    const int charPx = int(colTw * pxPerTw);  // about 8 pixels

    // Nothing in the left margin or above the first line.
    EXPECT_EQ(firstInk(inkColumns(img, 0, int(kMarginPx) - 2), 0, img.width()), -1);
    EXPECT_EQ(firstInk(band(0), 0, int(kMarginPx) - 2), -1);

    // Each heading starts at its column, with blank paper between headings.
    const auto headInk = band(2);
    // Holds the x just past the previous heading, so the gap up to the next heading can be checked
    // for blank paper.
    int previousEnd = int(kMarginPx);
    for (const auto& h : heads) {
        const int left = int(colX(h.column));
        // The window runs from 2 px left of the column to one character width right of it, and the
        // start must fall within 3 px.
        const int first = firstInk(headInk, left - 2, left + charPx);
        EXPECT_NE(first, -1) << h.text;
        EXPECT_NEAR(first, left, 3) << h.text;
        if (h.column > 1) {
            EXPECT_EQ(firstInk(headInk, previousEnd + 2, left - 2), -1) << "ink before " << h.text;
        }
        // The x of the column just after the heading's last character.
        previousEnd = int(colX(h.column + int(h.text.size())));
        // Ink in the 3 px right after a heading would mean the text drew wider than its columns.
        EXPECT_EQ(firstInk(headInk, previousEnd + 1, previousEnd + 4), -1) << "ink right after " << h.text;
    }
    // The column-76 heading lies wholly to the right of the column-64 one.
    EXPECT_GT(firstInk(headInk, int(colX(76)) - 2, img.width()), lastInk(headInk, 0, int(colX(70)) + 2));

    // Row texts line up under the headings; the amounts end under "Amount".
    const int amountRight = lastInk(headInk, int(colX(64)), int(colX(70)) + 2);
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto rowInk = band(5 + int(r));
        for (const auto& c : rows[r]) {
            const int left = int(colX(c.column));
            // Amounts are checked by their right edge against the right edge of the "Amount"
            // heading, not by their left edge.
            if (c.column == 60) {
                EXPECT_NEAR(lastInk(rowInk, left, int(colX(70)) + 2), amountRight, 3) << c.text;
                continue;
            }
            EXPECT_NEAR(firstInk(rowInk, left - 2, left + charPx), left, 3) << c.text;
        }
    }

    // The text reads back in order, each line's texts in column order.
    const std::string text = run(pdftotext, {"-layout", QString::fromStdString(pdf.string()), "-"});
    // Each text is searched for from the end of the previous match, so finding them all proves the
    // reading order.
    size_t at = text.find("Insurance Report for Torvane Furniture");
    ASSERT_NE(at, std::string::npos) << text;
    for (const auto& h : heads) {
        size_t next = text.find(h.text, at);
        ASSERT_NE(next, std::string::npos) << h.text << " in\n" << text;
        at = next + h.text.size();
    }
    for (const auto& r : rows)
        for (const auto& c : r) {
            // Leading spaces are dropped, since -layout need not keep them: "   $120.50" becomes
            // "$120.50".
            std::string want = c.text.substr(c.text.find_first_not_of(' '));
            size_t next = text.find(want, at);
            ASSERT_NE(next, std::string::npos) << want << " in\n" << text;
            at = next + want.size();
        }
}

TEST_F(PdfPrint, FilesAreNamedByTimeAndReportAndNeverReplaced) {
    auto s = surface();
    std::vector<fs::path> files;
    // A repeated name gets " (2)", the '/' becomes '-', and an empty name becomes "Document", as
    // the expected list shows.
    for (const char* name : {"Insurance Report", "Insurance Report", "CBI Non-Reported/List", ""}) {
        s->setDocumentName(name);
        s->print({"page"});
        files.push_back(s->endDocument()->file);
    }
    const fs::path folder = dir / "G" / "Printed";
    EXPECT_EQ(files, (std::vector<fs::path>{folder / "2026-12-11 14-03-59 Insurance Report.pdf",
                                            folder / "2026-12-11 14-03-59 Insurance Report (2).pdf",
                                            folder / "2026-12-11 14-03-59 CBI Non-Reported-List.pdf",
                                            folder / "2026-12-11 14-03-59 Document.pdf"}));
    // More than 500 bytes, so each file holds a real PDF and not an empty stub.
    for (const auto& f : files) EXPECT_GT(fs::file_size(f), 500u) << f;
    // Only the finished files are left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);

    // printImage writes its own document at once, under the name given.
    QImage screen(640, 480, QImage::Format_RGB32);
    screen.fill(Qt::darkBlue);
    PrintedDocument d = s->printImage(screen, "Info Page 1");
    EXPECT_EQ(d.file, folder / "2026-12-11 14-03-59 Info Page 1.pdf");
    EXPECT_TRUE(fs::exists(d.file));

    // Nothing printed: no file.
    EXPECT_FALSE(s->endDocument().has_value());
    // Still five files: the empty endDocument added none.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 5);

    // A report left unended when the program closes still comes out.
    s->setDocumentName("Unended");
    s->print({"last words"});
    // Destroying the surface finishes the open document, so it is written.
    s.reset();
    EXPECT_TRUE(fs::exists(folder / "2026-12-11 14-03-59 Unended.pdf"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 6);
}

// With an empty drive map, the first print throws failure number 76 and leaves no document open.
TEST_F(PdfPrint, NoLocalDriveIsAPathFailure) {
    DriveMap none;
    PrintSurface s(std::make_unique<PdfBackend>(none));
    try {
        s.print({"x"});
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 76);
    }
    EXPECT_FALSE(s.documentOpen());
}

// createPrintBackend is expected to give a PDF-writing backend with no printers when the system
// lists none.
TEST_F(PdfPrint, FactoryWritesPdfWhenNoPrinterIsInstalled) {
    auto backend = createPrintBackend(drives);
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_FALSE(backend->printers().empty());
        GTEST_SKIP() << "this machine has printers; the PDF fallback is not reached";
    }
    EXPECT_TRUE(backend->printers().empty());
    PrintSurface s(std::move(backend));
    EXPECT_EQ(s.currentPrinter(), "");
    s.setDocumentName("Insurance Report");
    s.print({"x"});
    auto d = s.endDocument();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->file.parent_path(), dir / "G" / "Printed");
    EXPECT_TRUE(fs::exists(d->file));
}

}  // namespace
