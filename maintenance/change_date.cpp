/*
 * Writes the slot file and lets the user change the program date, then sets the workstation's date
 * to match. When a sensitive code is set, a wrong password skips the date prompt. The slot file is
 * still written and the clock is still set, to the program date as it stood. The slot file's
 * last-written time keeps the current time of day but takes the date in kSlotFileDate.
 */
#include "maintenance/change_date.h"

#include "accounts/program/account_program.h"
#include "platform/failure.h"
#include "settings/program/program_settings.h"
#include "settings/system_spec.h"
#include "ui/dialogs.h"
#include "ui/password.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace maintenance {

using ui::Program;

SlotState& slotState(Program& p) { return p.part<SlotState>(); }

void WriteSlot(Program& p) {
    SlotState& slot = slotState(p);
    const std::string name = SlotFileName(slot.SlotNumber);
    // This calls the file-level WriteSlot in this namespace, with slot number, account and sales
    // values.
    maintenance::WriteSlot(p.files(), slot.SlotNumber, accounts::account(p), slot.sales);
    // The sales side takes a slot file's date from the file. Giving the file
    // that date, rather than setting the clock back to it while the file is
    // written, leaves the clock alone for every other program of the workstation.
    platform::Date stamp = p.workstation().now();
    stamp.year = kSlotFileDate.year;
    stamp.month = kSlotFileDate.month;
    stamp.day = kSlotFileDate.day;
    platform::setLastWritten(p.drives().resolve(name), stamp, name);
}

void ChangeDate(Program& p) {
    settings::SettingsState& st = settings::state(p);
    accounts::AccountRecord& r = accounts::account(p);
    r.origduedate = st.programDate;
    bool askDate = true;
    const platform::Money code = st.spec.SensitiveCodeTimes11;
    if (code != platform::Money()) {
        // Yielding here lets pending screen work finish before the password prompt opens.
        p.yield();
        const std::string entry = ui::AskPassword(p, 9);
        if (!ui::SensitiveCodeMatches(entry, code)) {
            p.yield();
            p.shared().PasswordWait = "";
            p.screens().get("Utility").show();
            p.yield();
            askDate = false;
        }
    }
    bool setClock = true;
    if (askDate) {
        // The program date becomes today's date before the prompt, so a date that is not accepted
        // leaves today in place.
        st.programDate = p.workstation().today();
        const std::string answer = p.dialogs()
                                       .input("Enter new Date\rMM/DD/YYYY", "Change Date", " ",
                                              (p.displayWidthTwips() - 5000) / 2, (p.displayHeightTwips() - 3500) / 2)
                                       .value_or("");
        switch (ReadNewProgramDate(answer)) {
            case NewDateVerdict::Accepted: st.programDate = answer; break;
            case NewDateVerdict::NotAccepted: break;
            case NewDateVerdict::NoCalendarDate:
                // It would become the program date as typed and set the clock.
                p.dialogs().message("The date " + answer + " was not accepted: it is no date of the calendar in "
                                    "the form MM/DD/YYYY. The program date stays " + st.programDate + ".",
                                    "Change Date");
                setClock = false;
                break;
        }
    }
    r.origduedate = st.programDate;
    // Slot number 0 picks the file that SlotFileName names for slot 0.
    slotState(p).SlotNumber = 0;
    try {
        WriteSlot(p);
    } catch (const platform::Failure& f) {
        p.dialogs().message(std::string(f.what()) + "\r\n\r\nThe slot file was not written. The workstation's date was "
                            "not changed.",
                            "Change Date");
        return;
    }
    // The clock is set only after the slot file has been written, so a failed write changes
    // nothing on the workstation.
    if (!setClock) return;
    try {
        auto d = p.workstation().locale().recognise(st.programDate);
        // A program date the locale cannot read reaches the same message as a refused setDate.
        if (!d) throw platform::Failure(5, "Invalid procedure call or argument");
        p.workstation().setDate(d->year, d->month, d->day);
    } catch (const platform::Failure& f) {
        p.dialogs().message(std::string(f.what()) + "\r\n\r\nThe workstation's date could not be set to " + st.programDate +
                                ".",
                            "Change Date");
    }
}

void registerChangeDate(Program& p) {
    SlotState* s = &slotState(p);
    // Resetting the other settings also clears the slot's sales working values.
    settings::hooks(p).resetOthers.push_back([s] { s->sales = SalesWorkingValues{}; });
    // These shared values are computed each time they are read, so they always show the current
    // slot number and today's date.
    p.registerShared("SlotNumber", [s] { return std::to_string(s->SlotNumber); });
    p.registerShared("WorkstationDate", [&p] { return p.workstation().today(); });
}

}  // namespace maintenance
