#pragma once
// Slot files: the account record and the sales working values written as
// text, one value a line, then 14 item rows. Within this program only Change
// Date writes one (slot 0), and nothing reads one back. And the reading of
// the new date Change Date asks for.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/rules/account_record.h"
#include "platform/files.h"
#include "platform/money.h"

namespace maintenance {

// The sales side's working values that a slot file carries besides the
// account record. Nothing in this program sets them: they hold empty texts
// and zeros. The names say which line of the file each one fills.
struct SalesWorkingValues {
    platform::Money line79, line80;
    std::string line82;
    platform::Money line112;
    std::string line118;
    double line119 = 0;
    std::string line121, line122;
    platform::Money line123, line124;
    platform::Money line126, line127, line128, line129;
    // The item tables (entries 0 to 200; row i of the file is entry i).
    static constexpr int kEntries = 201;
    std::array<std::array<std::string, kEntries>, 5> itemText;
    std::array<std::array<platform::Money, kEntries>, 2> itemAmount;
};

inline constexpr int kSlotValueLines = 129;
inline constexpr int kSlotRows = 14;

// "M:\Temp" + the number with a blank in place of its plus sign + ".slot":
// slot 0 is "M:\Temp 0.slot".
std::string SlotFileName(int16_t slot);

// The file's lines without their line ends: lines 1 to 129, then rows 1 to 14.
// Texts as held; numbers and amounts in the sequential-text form (" 12.5 ",
// "-3 "); reserved lines empty.
std::vector<std::string> SlotLines(const accounts::AccountRecord& r, const SalesWorkingValues& s);

// Creates the slot file anew (replacing one of that name) with SlotLines.
// The file is put in place whole, or not at all: file failures (a missing
// data directory, no permission) reach the caller and leave an old file as it was.
void WriteSlot(platform::FileChannels& files, int16_t slot, const accounts::AccountRecord& r,
               const SalesWorkingValues& s);

// What the answer to Change Date's "Enter new Date" makes of the program date.
enum class NewDateVerdict {
    NotAccepted,     // empty, or fails the tests of month, day and year: the program date stays, silently
    Accepted,        // becomes the program date as typed
    NoCalendarDate,  // passes the tests but names no day of the calendar as MM/DD/YYYY: refused with a message
};
// The tests: by the leading-number rule, characters 1 and 2 (the month) above
// 0, characters 4 and 5 (the day) above 0, characters 7 to 10 (the year)
// above 1900. An answer that passes them is accepted only when it is a date
// of the calendar in the form MM/DD/YYYY and nothing else (13/45/2004,
// 01/05/2004 with text after the year, 01-05-2004 are not), since it becomes
// the program date exactly as typed and sets the workstation's clock.
NewDateVerdict ReadNewProgramDate(std::string_view answer);

}  // namespace maintenance
