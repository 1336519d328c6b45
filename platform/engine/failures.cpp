/*
 * Builds each Failure the engine reports, pairing a number constant with its fixed user message.
 * Functions given a file name put it in the message where the text calls for it and also pass it
 * as the Failure's third argument. Those about a statement, field or argument pass none. Each call
 * returns a new value, and nothing is shared between calls.
 */
#include "platform/engine/failures.h"

namespace platform {

// The caller's own code goes into the text, not into the Failure's number: code 42 with message
// "x" gives "Reserved error (42); x" under kReservedError.
Failure reservedError(int code, const std::string& message, const std::string& f) {
    return Failure(kReservedError, "Reserved error (" + std::to_string(code) + "); " + message, f);
}
Failure invalidArgument() { return Failure(kInvalidArgument, "Invalid argument."); }
Failure noCurrentIndex() { return Failure(kNoCurrentIndex, "Operation invalid without a current index."); }
Failure updateWithoutEdit() { return Failure(kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit."); }
Failure noCurrentRecord() { return Failure(kNoCurrentRecord, "No current record."); }
// The file name is passed along but, unlike most file failures here, is not part of the message.
Failure duplicateKey(const std::string& f) {
    return Failure(kDuplicateKey,
                   "The changes you requested to the table were not successful because they would create duplicate "
                   "values in the index, primary key, or relationship. Change the data in the field or fields that "
                   "contain duplicate data, remove the index, or redefine the index to permit duplicate entries and "
                   "try again.",
                   f);
}
Failure databaseNotFound(const std::string& f) {
    return Failure(kDatabaseNotFound, "Could not find file '" + f + "'.", f);
}
Failure notEnoughSpace(const std::string& f) { return Failure(kNotEnoughSpace, "Not enough space on disk.", f); }
Failure noTransaction() {
    return Failure(kNoTransaction,
                   "You tried to commit or rollback a transaction without first beginning a transaction.");
}
Failure diskOrNetworkError(const std::string& f) { return Failure(kDiskError, "Disk or network error.", f); }
Failure databaseInUse(const std::string& f) {
    return Failure(kInUse, "Could not use '" + f + "'; file already in use.", f);
}
// Three kDamaged failures differ only in text. This one is for a file that cannot be opened as a
// database, the next is for salvaged content that failed its check, and damagedFile is for a
// finding plus advice the caller supplies.
Failure databaseCorrupt(const std::string& f) {
    return Failure(kDamaged,
                   "Cannot open database '" + f +
                       "'. It may not be a database that your application recognizes, or the file may be corrupt.",
                   f);
}
Failure salvageFailedCheck(const std::string& f, const std::string& finding) {
    return Failure(kDamaged,
                   "Cannot open database '" + f + "'. The salvaged content failed its check (" + finding +
                       "); the file is left as it was.",
                   f);
}
// With f "M:\a", finding "page 3" and advice "Repair it.", the message reads "'M:\a' is damaged
// (page 3). Repair it."
Failure damagedFile(const std::string& f, const std::string& finding, const std::string& advice) {
    return Failure(kDamaged, "'" + f + "' is damaged (" + finding + "). " + advice, f);
}
Failure cannotOpenFile(const std::string& f) {
    return Failure(kCannotOpenFile,
                   "The database engine cannot open the file '" + f +
                       "'. It is already opened exclusively by another user, or you need permission to view its "
                       "data.",
                   f);
}
// General statement syntax uses kStatementSyntax. A malformed ALTER TABLE gets kAlterTableSyntax
// below, and a statement of another kind gets kInvalidStatement.
Failure statementSyntax() { return Failure(kStatementSyntax, "Syntax error in statement."); }
// The string_view is turned into a std::string first, so the + below joins std::string values.
Failure tableNotFound(std::string_view table) {
    return Failure(kTableNotFound, "The database engine cannot find the input table or query '" + std::string(table) +
                                      "'. Make sure it exists and that its name is spelled correctly.");
}
Failure invalidStatement() {
    return Failure(kInvalidStatement,
                   "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
}
Failure fieldTooSmall() {
    return Failure(kFieldTooSmall,
                   "The field is too small to accept the amount of data you attempted to add. Try inserting or "
                   "pasting less data.");
}
Failure fieldNotUpdatable() { return Failure(kFieldNotUpdatable, "Field can't be updated."); }
Failure recordDeleted() { return Failure(kRecordDeleted, "Record is deleted."); }
// Names the database both in the message and as the file; the copy appears only in the text.
Failure changedSinceCompacted(const std::string& database, const std::string& copy) {
    return Failure(kChangedSinceCompacted,
                   "'" + database + "' is not as it was when '" + copy +
                       "' was made from it (it has changed since, or the copy is already in place). Nothing was "
                       "copied; compact it again to make a new copy.",
                   database);
}
Failure databaseExists(const std::string& f) { return Failure(kDatabaseExists, "Database already exists.", f); }
Failure currentlyLocked(const std::string& f) {
    return Failure(kCurrentlyLocked, "Could not update; currently locked.", f);
}
// Unlike currentlyLocked, this message names the file.
Failure lockedByAnotherUser(const std::string& f) {
    return Failure(kLockedByAnotherUser, "Couldn't update; currently locked by another user of '" + f + "'.", f);
}
Failure itemNotFound() { return Failure(kItemNotFound, "Item not found in this collection."); }
Failure indexExists() { return Failure(kIndexExists, "Index already exists."); }
Failure alterTableSyntax() { return Failure(kAlterTableSyntax, "Syntax error in ALTER TABLE statement."); }
Failure unrecognizedDatabase(const std::string& f) {
    return Failure(kUnrecognizedFormat, "Unrecognized database format '" + f + "'.", f);
}
Failure numericOverflow() { return Failure(kNumericOverflow, "Numeric field overflow."); }
// Names both field and table in the text but passes no file.
Failure fieldExists(const std::string& field, const std::string& table) {
    return Failure(kFieldExists, "Field '" + field + "' already exists in table '" + table + "'.");
}
Failure objectInvalid() { return Failure(kObjectInvalid, "Object invalid or no longer set."); }
Failure conversionError() { return Failure(kConversionError, "Data type conversion error."); }
Failure notAnIndex(std::string_view index) {
    return Failure(kNotAnIndex, "'" + std::string(index) + "' is not an index in this table.");
}

}  // namespace platform
