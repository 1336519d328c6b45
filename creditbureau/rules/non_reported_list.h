#pragma once
// The list of accounts left out of the credit-bureau data file, as it is
// laid out on the print surface from CBIErrors.Dat: a heading line, a rule
// of underscores, and one line per record with an empty line after it.
// Plain C++ over the files and the print surface; no window.
#include <array>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/print/print_surface.h"

namespace creditbureau {

inline constexpr const char* kErrorsFile = "M:\\CBIErrors.Dat";
// The report's name, which names its document (and its PDF file).
inline constexpr const char* kListName = "CBI Non-Reported Accounts";

// What the heading line says: the company name, the program date and the
// time of day as hh:mm:ss.
struct ListHeading {
    std::string company;
    std::string programDate;
    std::string time;
};

// One record of CBIErrors.Dat: six text fields, as read.
using ErrorRecord = std::array<std::string, 6>;

// "times new roman" bold 10: the company at column 1 and, at column 32,
// "CBI Non-Reported Accounts as of", the date and the time, four blanks
// between; then 9 point, not bold: 116 "_" and a line holding one blank.
void PrintListHeading(platform::PrintSurface& ps, const ListHeading& h);
// Field 1 trimmed at column 1; fields 2 and 3 trimmed and joined by one blank
// at column 20; fields 4, 5 and 6 as read at columns 60, 80 and 100. Then an
// empty line.
void PrintErrorRecord(platform::PrintSurface& ps, const ErrorRecord& r);

// The heading, then every record of CBIErrors.Dat read by the sequential-text
// reader (fields end at commas and line ends; a quoted field may hold
// commas). A missing or empty file gives the heading alone; a last record
// cut short prints the fields it has; line ends after the last record make
// no record. The file is opened before anything is printed, so a file that
// cannot be read (a failure to the caller) prints nothing. The document is
// left open for the caller to end. Returns field 1 of the last record, as
// read (nullopt when there was none).
std::optional<std::string> PrintNonReportedList(platform::FileChannels& files, platform::PrintSurface& ps,
                                                const ListHeading& h);

}  // namespace creditbureau
