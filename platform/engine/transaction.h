#pragma once
// A transaction over one database handle's changes, as a scope: what is
// written while it is open goes to disk once, at the commit.
#include <chrono>

#include "platform/engine/engine.h"

namespace platform {

class Transaction {
public:
    // Begins it (the engine's failures of beginTrans).
    explicit Transaction(Database& db);
    // Rolls back what was not committed: dropped by a failure unwinding, the
    // changes since the begin are undone (a failure of the rollback itself,
    // say of a handle already closed, is not reported then).
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    // Begins the next one after a commit, for work that has to be done
    // outside a transaction (a table made) in the middle of a long write.
    void begin();

private:
    Database& db_;
    bool open_ = false;
};

// A batch routine's row changes grouped into transactions, so that a row
// costs no write to disk of its own: a group is begun before the first change
// after a commit and committed once it has been open `interval` (250 ms), at
// the end, and whenever the routine calls commit() (before a dialog asks the
// user anything, on an orderly stop).
//
// Why this is safe: rows changed in an open group keep their row locks until
// the commit (another workstation editing one gets "in use", as while the row
// is edited), and the routine commits before anything waits on the user, so
// the file's write lock is held for at most one interval of automatic work. A
// kill loses at most that interval's automatic changes, each of them whole
// (the library undoes the open group as one), and a second run makes them
// again. Nothing else of this program may write through the same handle while
// a group is open: the batch's screen keeps the other tools closed.
class GroupedWrites {
public:
    using Clock = std::chrono::steady_clock;
    explicit GroupedWrites(Database& db, Clock::duration interval = std::chrono::milliseconds(250));
    // Commits what is open: an orderly end, or a failure unwinding, after
    // which the rows stored before it keep their changes (a failure of the
    // commit then, say of a handle already closed, is not reported).
    ~GroupedWrites();
    GroupedWrites(const GroupedWrites&) = delete;
    GroupedWrites& operator=(const GroupedWrites&) = delete;

    // Before a row's change: begins a group when none is open (the engine's
    // failures of beginTrans).
    void beforeChange();
    // After a row's change: commits when the group has been open long enough.
    void changed();
    // Commits the open group now; nothing when none is open.
    void commit();
    bool open() const { return open_; }

private:
    Database& db_;
    Clock::duration interval_;
    Clock::time_point begun_{};
    bool open_ = false;
};

}  // namespace platform
