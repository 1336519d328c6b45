#pragma once
// Change Date: sets the program date (the date the tools treat as today) and
// the workstation's clock to a date the user types, behind the store's
// sensitive code, and writes slot file 0 on every use.
#include <cstdint>

#include "maintenance/rules/slot_file.h"

namespace ui {
class Program;
}

namespace maintenance {

// The slot file's number and the sales working values it carries.
struct SlotState {
    int16_t SlotNumber = 0;
    SalesWorkingValues sales;
};
SlotState& slotState(ui::Program& p);

// The date the slot file carries as its last-written date.
inline constexpr platform::Date kSlotFileDate{.year = 2003, .month = 12, .day = 23};

// The click of the utility menu's "&C. Change Date". With a sensitive code
// set, the password screen asks for it first; a wrong code asks no date and
// shows the utility menu again. Otherwise the program date becomes the
// workstation's date, then the answer to "Enter new Date" when it is accepted
// (ReadNewProgramDate; an answer that passes the tests but is no calendar date
// is refused with a message). Either way the account record's origduedate
// takes the program date and slot file 0 is written, dated 12/23/2003 (the
// time of day of now). Then the workstation's clock takes the program date,
// its time of day running on; not after a refused date, and not when the
// slot file could not be written (the failure is shown, the program goes on).
void ChangeDate(ui::Program& p);
// Writes slot file SlotNumber from the account record and the sales working
// values, and dates it 12/23/2003. File failures reach the caller.
void WriteSlot(ui::Program& p);

// Registers the reset of the sales working values and the shared values
// "SlotNumber" and "WorkstationDate" (the workstation clock's date).
void registerChangeDate(ui::Program& p);

}  // namespace maintenance
