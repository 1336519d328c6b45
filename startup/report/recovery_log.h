#pragma once
// The recovery report: what every run of the recovery pass did, appended to a
// plain text file in the data directory (M:\Recovery.log) that every
// workstation's pass shares. Lines are in the workstation's code page and end
// CR LF, like the store's other text files. Each line carries its time, the
// workstation and the run's process number, so that the lines of two passes
// running at once stay readable where they meet.
//
// The file is only ever appended to, one database's lines at a time in one
// write under an exclusive lock on the file, and flushed to disk before the
// lock is let go: a kill at any moment leaves every earlier line whole. The
// report never stops the pass: a file that cannot be written is said once
// through the warning function and the pass goes on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dates.h"
#include "platform/engine/engine.h"

namespace startup::report {

// Past this size, the run that finds the report so moves it to the old name
// (replacing an older one) and starts a new file.
inline constexpr std::uintmax_t kReportLimit = 1024 * 1024;

inline constexpr const char* kReportFile = "M:\\Recovery.log";
inline constexpr const char* kOldReportFile = "M:\\Recovery.old";

// The workstation's host name ("" when the system gives none).
std::string workstationName();

// "12/13/2026 04:10:22"
std::string stamp(const platform::Date& at);

// The lines that tell what the repair of one database found and did.
std::vector<std::string> repairLines(const std::string& name, const platform::RepairReport& rep);

class RecoveryLog {
public:
    using Warn = std::function<void(const std::string&)>;
    // `file` and `old` are host paths; an empty `file` means the report's
    // place could not be found (`why` then says so, through `warn` at the
    // first line written). `clock` gives the time of each line.
    RecoveryLog(std::filesystem::path file, std::filesystem::path old, std::string workstation, long process,
                std::function<platform::Date()> clock, Warn warn, std::string why = {});

    // The start of a run: moves a report past the limit aside first.
    void started();
    // Appends the lines as one piece. Returns whether they were written.
    bool write(const std::vector<std::string>& lines);
    void settingsRestored(const std::string& file, const std::string& reason, const std::string& backup,
                          const std::string& keptAs);
    void repaired(const std::string& name, const platform::RepairReport& rep);
    // A failure that stopped the pass at `where` (a database's name, or a
    // settings file); `error` is "Error <number>: <description>".
    void stopped(const std::string& where, const std::string& error);
    void complete();
    // False once a write failed (the warning was given).
    bool written() const { return ok_; }

private:
    bool writeLines(const std::vector<std::string>& lines, bool rotate);
    bool append(const std::string& bytes, bool rotate);
    void warnOnce(const std::string& why);

    std::filesystem::path file_, old_;
    std::string prefixHost_;
    long process_;
    std::function<platform::Date()> clock_;
    Warn warn_;
    std::string why_;
    bool ok_ = true;
    bool warned_ = false;
};

}  // namespace startup::report

namespace startup::report {

// What a desktop notification tells the person at the workstation after a
// pass; an empty summary when there is nothing to tell (a pass that found
// everything sound and completed).
struct Notice {
    std::string summary, body;
};
// `restored`: the settings files put back from their backups; `salvaged`: the
// databases found damaged; `stoppedAt` and `error`: where and why the pass
// stopped ("" when it completed); `reportWritten`: whether the report holds
// what the pass did.
Notice noticeFor(const std::vector<std::string>& restored, const std::vector<std::string>& salvaged,
                 const std::string& stoppedAt, const std::string& error, bool reportWritten);

}  // namespace startup::report
