// The list of accounts not reported, laid out on a recording printer from
// CBIErrors.Dat.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "creditbureau/rules/non_reported_list.h"
#include "platform/files.h"
#include "platform/print/print_surface.h"
#include "platform/print/recording_backend.h"
#include "tests/support/temp_drives.h"

namespace {

using namespace creditbureau;

// A line of the recorded page: each text at its column.
std::string line(const std::vector<std::pair<int, std::string>>& texts) {
    std::string l;
    for (const auto& [col, text] : texts) {
        l.resize(static_cast<size_t>(col - 1), ' ');
        l += text;
    }
    return l;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += (s.empty() ? "" : "\n") + l;
    return s;
}

const std::vector<std::string> kHeading = {
    line({{1, "Torvane Demo Furniture"}, {32, "CBI Non-Reported Accounts as of    03/15/2005    14:03:59"}}),
    std::string(116, '_'),
    "",  // the line holding one blank
};

class NonReportedList : public ::testing::Test {
protected:
    // Prints the list from a CBIErrors.Dat holding `bytes` (none for
    // nullptr) on a fresh recording printer; the page as text.
    std::string printFrom(const char* bytes) {
        std::filesystem::remove(drives_.M() / "CBIErrors.Dat");
        if (bytes) vtest::writeBytes(drives_.M() / "CBIErrors.Dat", bytes);
        auto b = std::make_unique<platform::RecordingBackend>(std::vector<std::string>{"Okidata"});
        rec_ = b.get();
        surface_ = std::make_unique<platform::PrintSurface>(std::move(b));
        last_ = PrintNonReportedList(files_, *surface_, heading_);
        surface_->endDocument();
        return rec_->documents().at(0).text();
    }

    vtest::TempDrives drives_;
    platform::FileChannels files_{drives_.map()};
    platform::RecordingBackend* rec_ = nullptr;
    std::unique_ptr<platform::PrintSurface> surface_;
    ListHeading heading_{"Torvane Demo Furniture", "03/15/2005", "14:03:59"};
    std::optional<std::string> last_;
};

TEST_F(NonReportedList, PrintsEachRecordAtItsColumnsUnderTheHeading) {
    // Quoted commas; blanks trimmed from fields 1 to 3 and kept in quoted
    // fields 4 to 6; empty fields.
    std::string page = printFrom(
        "\"  10234 \",\" SMITH \",\"JOHN, JR \",\" NO ADDRESS\",\"BAD DOB \",\r\n"
        "\" 10235 \",JONES,,ZIP,,\r\n");
    std::vector<std::string> expected = kHeading;
    expected.insert(expected.end(),
                    {line({{1, "10234"}, {20, "SMITH JOHN, JR"}, {60, " NO ADDRESS"}, {80, "BAD DOB"}}), "",
                     line({{1, "10235"}, {20, "JONES"}, {60, "ZIP"}})});
    EXPECT_EQ(page, joined(expected));
    // The account record's contract gets field 1 of the last record, as read.
    EXPECT_EQ(last_, " 10235 ");

    // The heading in bold 10, the rest in 9 point, not bold; the blanks
    // that stay are printed.
    const auto& items = rec_->documents().at(0).items;
    EXPECT_EQ(items.at(0).font, (platform::PrintFont{"times new roman", 10, true}));
    EXPECT_EQ(items.at(1).column, 32);
    EXPECT_EQ(items.at(2).font, (platform::PrintFont{"times new roman", 9, false}));
    EXPECT_EQ(items.back().font, (platform::PrintFont{"times new roman", 9, false}));
    int kept = 0;
    for (const auto& it : items) kept += it.text == "BAD DOB " && it.column == 80;
    EXPECT_EQ(kept, 1);
}

TEST_F(NonReportedList, MissingEmptyOrShortFilesPrintWhatTheyHave) {
    struct Case {
        const char* file;  // nullptr: no file
        std::optional<std::string> last;
        std::vector<std::string> body;
    } cases[] = {
        {nullptr, std::nullopt, {}},
        {"", std::nullopt, {}},
        {"\r\n  \r\n", std::nullopt, {}},  // line ends after the records make none
        {"1,A,B,C,D,E\r\n\r\n", "1",
         {line({{1, "1"}, {20, "A B"}, {60, "C"}, {80, "D"}, {100, "E"}})}},
        {"7,A,B,C", "7", {line({{1, "7"}, {20, "A B"}, {60, "C"}})}},  // the last record cut short
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected = kHeading;
        expected.insert(expected.end(), c.body.begin(), c.body.end());
        EXPECT_EQ(printFrom(c.file), joined(expected)) << (c.file ? c.file : "(none)");
        EXPECT_EQ(last_, c.last) << (c.file ? c.file : "(none)");
    }
}

}  // namespace
