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

GroupedWrites::GroupedWrites(Database& db, Clock::duration interval) : db_(db), interval_(interval) {
    db_.setBatchCache(true);
}

GroupedWrites::~GroupedWrites() {
    try {
        commit();
    } catch (...) {
    }
    try {
        db_.setBatchCache(false);
    } catch (...) {
    }
}

void GroupedWrites::beforeChange() {
    if (open_) return;
    db_.beginTrans();
    open_ = true;
    begun_ = Clock::now();
}

void GroupedWrites::changed() {
    if (open_ && Clock::now() - begun_ >= interval_) commit();
}

void GroupedWrites::commit() {
    if (!open_) return;
    // A commit the library refuses (the file busy past the wait) leaves the
    // group open: the destructor tries once more.
    db_.commitTrans();
    open_ = false;
}

}  // namespace platform
