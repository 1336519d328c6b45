#pragma once
// A transaction over one database handle's changes, as a scope: what is
// written while it is open goes to disk once, at the commit.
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

}  // namespace platform
