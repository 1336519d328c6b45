#include "platform/engine/transaction.h"

namespace platform {

Transaction::Transaction(Database& db) : db_(db) { begin(); }

Transaction::~Transaction() {
    if (!open_) return;
    try {
        db_.rollback();
    } catch (...) {
    }
}

void Transaction::begin() {
    db_.beginTrans();
    open_ = true;
}

void Transaction::commit() {
    db_.commitTrans();
    open_ = false;
}

}  // namespace platform
