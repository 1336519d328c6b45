/*
 * Reads the errors file six fields at a time and prints the list heading, then one formatted line
 * per record, on the given surface, remembering the first field of the last record printed.
 */
#include "creditbureau/rules/non_reported_list.h"

#include <algorithm>

namespace creditbureau {

namespace {

constexpr const char* kFont = "times new roman";

// Blanks trimmed at both ends, as the platform's Trim does (spaces only).
std::string trimmed(const std::string& s) {
    // Only spaces are stripped; tabs stay. Example: "  AB 1 " gives "AB 1", and a string of spaces
    // alone gives an empty string.
    size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

void PrintListHeading(platform::PrintSurface& ps, const ListHeading& h) {
    ps.setFont(kFont, 10, true);
    ps.print({{1, h.company},
              {32, "CBI Non-Reported Accounts as of" + std::string(4, ' ') + h.programDate + std::string(4, ' ') +
                       h.time}});
    ps.setFont(kFont, 9, false);
    ps.print({std::string(116, '_')});
    ps.print({" "});
}

void PrintErrorRecord(platform::PrintSurface& ps, const ErrorRecord& r) {
    ps.print({{1, trimmed(r[0])},
              {20, trimmed(r[1]) + " " + trimmed(r[2])},
              {60, r[3]},
              {80, r[4]},
              {100, r[5]}});
    ps.printLine();
}

std::optional<std::string> PrintNonReportedList(platform::FileChannels& files, platform::PrintSurface& ps,
                                                const ListHeading& h) {
    std::shared_ptr<platform::TextInput> in;
    // A missing file leaves in empty, so the loop is skipped and only the heading prints.
    if (files.exists(kErrorsFile)) in = files.openInput(kErrorsFile);
    ps.setDocumentName(kListName);
    PrintListHeading(ps, h);
    std::optional<std::string> last;
    while (in && !in->atEnd()) {
        ErrorRecord r;
        size_t read = 0;
        while (read < r.size() && !in->atEnd()) r[read++] = in->readField();
        // What follows the last record is only blank lines.
        bool cutShort = read < r.size();
        // A full record of empty fields still prints; only a short, all-empty record ends the
        // loop.
        if (cutShort && std::all_of(r.begin(), r.end(), [](const std::string& f) { return f.empty(); })) break;
        PrintErrorRecord(ps, r);
        // Kept as read, untrimmed, unlike the printed column.
        last = r[0];
    }
    if (in) in->close();
    return last;
}

}  // namespace creditbureau
